#pragma once

#include "platform/db/DataPacket.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace platform::grid {

// One column of the data grid.
// Ascending is marked with a down arrow, descending with an up arrow, as the
// list windows have always shown them.
enum class SortMark { None, Ascending, Descending };

struct GridColumn
{
    QString fieldName;
    QString title;
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
    // Shows a check box: "1" checked, "0" unchecked, anything else greyed.
    bool checkBox = false;
    // The title reacts to clicks.
    bool titleButton = true;
    // Shown after the title in the header; never part of the title itself.
    SortMark sortMark = SortMark::None;
};

enum class FooterKind { None, Sum, StaticText };

struct FooterCell
{
    FooterKind kind = FooterKind::None;
    QString text;
    Qt::Alignment alignment = Qt::AlignRight;
};

// The rows of a data packet shown through a list of columns, with per-field
// display formats, row colours and footer rows.  Read-only for the user; the
// owner changes rows through the operations below.
class DataGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static inline const QColor OddRowColour = QColor(0xFF, 0xFF, 0xFF);
    static inline const QColor EvenRowColour = QColor(0xF9, 0xF9, 0xF9);

    explicit DataGridModel(QObject *parent = nullptr);

    void setDataPacket(db::DataPacket packet);
    const db::DataPacket &dataPacket() const { return m_packet; }
    void clearData();
    void appendRow(const QList<OleVariant> &values);
    void setRowValues(int row, const QList<OleVariant> &values);
    void removeRowAt(int row);

    // The first row whose field keyField holds key; -1 when none or no such field.  Values
    // of different kinds match by their text (a command may carry the id 7 as "7").
    int findRow(QStringView keyField, const OleVariant &key) const;
    // Row sourceRow of another packet into `row` (-1 appends), fields matched by name without
    // regard to case or order; fields the source lacks keep their value (Null when appended).
    // Gives the row written, -1 when row or sourceRow is out of range.
    int setRowFromPacket(int row, const db::DataPacket &source, int sourceRow);
    // The row of the grid with the same keyField value as that source row is set, or the
    // source row is appended when the grid has none.
    int applyPacketRow(const db::DataPacket &source, int sourceRow, QStringView keyField);

    void clearColumns();
    void addColumn(const GridColumn &column);
    int columnCountOfGrid() const { return int(m_columns.size()); }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    void setColumnTitle(int index, const QString &title);
    void setSortMark(int index, SortMark mark);
    // The title with its sort mark, as the header shows it.
    QString shownTitle(int index) const;
    void setColumnWidth(int index, int width);
    // Index of the packet field a column shows; -1 when the packet has none.
    int fieldOfColumn(int index) const;

    // Formats by field name (case ignored); an empty format removes one.
    void setDisplayFormat(const QString &fieldName, const QString &format);
    QString displayFormat(const QString &fieldName) const;
    void clearDisplayFormats();

    // Text of a cell as the grid shows it.
    QString cellText(int row, int column) const;

    void setFooterRowCount(int count);
    int footerRowCount() const { return int(m_footers.size()); }
    void setFooter(int footerRow, int column, const FooterCell &cell);
    FooterCell footer(int footerRow, int column) const;
    // Sums are shown only while the sum list is active.
    void setSumListActive(bool active);
    bool sumListActive() const { return m_sumsActive; }
    // Sum of a column over every row: Currency for numeric fields (exact), Int64 for
    // integer fields, Double for floating fields; Null for other fields.
    OleVariant columnSum(int column) const;
    QString footerText(int footerRow, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void footersChanged();

private:
    void refreshFieldMap();
    OleVariant sumOfField(int field) const;
    void invalidateSums();

    db::DataPacket m_packet;
    QList<GridColumn> m_columns;
    QList<int> m_fieldOfColumn;
    QHash<QString, QString> m_formats;  // lower-case field name -> format
    QList<QList<FooterCell>> m_footers; // [footer row][column]
    bool m_sumsActive = false;
    mutable QHash<int, OleVariant> m_sums;
};

} // namespace platform::grid
