#pragma once

#include "shared/Cols_vm.h"

#include <QList>
#include <QString>

#include <optional>

// What the column dialog edits: fill states of an entry grid (Tx) or show states of a data
// grid (Xs).
enum TSetType : int { Tx = 0, Xs = 1 };

// The rows of the column dialog without widgets: one per listed column, in position order,
// with the texts the grid shows.  Forced-hidden (Xs) and never-filled (Tx) columns are not
// listed; saving puts them after the listed ones.
class TColInfoSetRows final
{
public:
    struct Row
    {
        QString caption;
        QString align; // "左对齐", "右对齐", "中间对齐"
        QString state; // "显示"/"隐藏"/"必显" or "填写"/"不填"/"必填"
    };

    // Sorts `cols` by position first: the caller has just taken its grid's order into it.
    TColInfoSetRows(TCols_vm &cols, TSetType type);

    TSetType type() const { return m_type; }
    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    // Swap row `row` (0-based) with its neighbour; `row` follows the moved row.  Nothing
    // happens at the first / last row.
    void MoveUp(int &row);
    void MoveDown(int &row);
    // Each gives the refusal text, or empty when the row changed.
    QString ToggleAlign(int row);
    QString ToggleState(int row);

    // Replaces the list's columns by the rows' order and states; `locked` (the spin edit,
    // shown in Xs mode) becomes the locked-column count when given.
    void SaveTo(TCols_vm &cols, std::optional<int> locked) const;

    static QString AlignText(int dqfs);
    QString StateText(int state) const;

private:
    TSetType m_type;
    QList<Row> m_rows;
};
