#pragma once

#include "shared/Cols_vm.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which sort the user chose in the sort dialog.
enum class SortChoice { None, Single, Multi };

// The sort dialog without widgets: the captions offered and the rows of a multi-column sort
// (caption and "升"/"降").
class TPaiXuRows final
{
public:
    struct Row
    {
        QString caption;
        QString direction; // "升" asc, "降" desc
    };

    explicit TPaiXuRows(const TCols_vm &cols);

    const QStringList &captions() const { return m_captions; }
    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    // Appends `caption` with "降"; the refusal text when it is already a row.
    QString Add(const QString &caption);
    void Remove(int row);
    void SetDirection(int row, const QString &direction);
    // Swap with the neighbour; `row` follows.  Nothing at the first / last row.
    void MoveUp(int &row);
    void MoveDown(int &row);

    // Checks everything first and only then stores fields, directions and the sort type into
    // `cols`; a refusal gives its text and leaves `cols` exactly as it was.
    QString SaveTo(TCols_vm &cols, SortChoice choice) const;

private:
    QStringList m_captions;
    QList<Row> m_rows;
};
