/*
 * Serves the rows of a data packet to Qt views through a list of columns, and works out the footer
 * texts and sums that go with them. A column names its field; refreshFieldMap turns the names into
 * field indexes, and cell texts, check boxes and sums go through that map, so it is rebuilt
 * whenever the packet or the columns change. Sums are computed on first request and cached by
 * column until invalidateSums drops them. Columns and footer rows must exist before footer cells
 * are set, since setFooter ignores a position that is not there yet.
 */
#include "platform/grid/DataGridModel.h"

#include "platform/grid/DisplayFormat.h"

#include <limits>

namespace platform::grid {

using db::FieldType;

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

// The field map is rebuilt before endResetModel, because views read cells again from then on and
// an old map could point at fields the new packet lacks.
void DataGridModel::setDataPacket(db::DataPacket packet)
{
    beginResetModel();
    m_packet = std::move(packet);
    refreshFieldMap();
    invalidateSums();
    endResetModel();
}

// The fields go together with the rows, while columns, formats and footer cells stay for the next
// packet.
void DataGridModel::clearData()
{
    setDataPacket(db::DataPacket());
}

void DataGridModel::appendRow(const QList<OleVariant> &values)
{
    const int row = m_packet.rowCount();
    beginInsertRows({}, row, row);
    QList<OleVariant> line = values;
    // The new row gets exactly one value per field: with three fields, two values are filled up
    // with a Null and five lose the last two.
    line.resize(m_packet.fieldCount(), OleVariant::null());
    m_packet.rows.append(line);
    endInsertRows();
    invalidateSums();
}

void DataGridModel::setRowValues(int row, const QList<OleVariant> &values)
{
    if (row < 0 || row >= m_packet.rowCount())
        return;
    QList<OleVariant> line = values;
    line.resize(m_packet.fieldCount(), OleVariant::null());
    m_packet.rows[row] = line;
    // Without columns the last index would have column -1, so there is nothing to announce.
    if (!m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    invalidateSums();
}

void DataGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_packet.rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_packet.rows.removeAt(row);
    endRemoveRows();
    invalidateSums();
}

namespace {

// Equal values match at once. Unequal ones are compared by text only when their types differ, so
// the number 7 finds "7" but not "07". Null, empty and array values are kept out of the text
// comparison, so a missing key cannot match an empty string that way.
bool sameKey(const OleVariant &a, const OleVariant &b)
{
    if (a == b)
        return true;
    if (a.type() == b.type() || a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty() ||
        a.isArray() || b.isArray())
        return false;
    return a.displayText() == b.displayText();
}

} // namespace

int DataGridModel::findRow(QStringView keyField, const OleVariant &key) const
{
    const int field = m_packet.fieldIndex(keyField);
    if (field < 0)
        return -1;
    for (int r = 0; r < m_packet.rowCount(); ++r) {
        // Using value() instead of at() tolerates a row shorter than the field list.
        if (sameKey(m_packet.rows.at(r).value(field), key))
            return r;
    }
    return -1;
}

int DataGridModel::setRowFromPacket(int row, const db::DataPacket &source, int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= source.rowCount() || row < -1 || row >= m_packet.rowCount())
        return -1;
    // Starting from the present row is what keeps the fields the source lacks. With fields ID,
    // NAME and PRICE and a source holding only ID and PRICE, NAME stays as it was.
    QList<OleVariant> line = row < 0 ? QList<OleVariant>() : m_packet.rows.at(row);
    line.resize(m_packet.fieldCount(), OleVariant::null());
    const QList<OleVariant> &from = source.rows.at(sourceRow);
    for (int f = 0; f < m_packet.fieldCount(); ++f) {
        const int at = source.fieldIndex(m_packet.fields.at(f).name);
        // The source row may itself be shorter than its field list; a value missing there is
        // treated like a missing field.
        if (at >= 0 && at < from.size())
            line[f] = from.at(at);
    }
    if (row < 0) {
        appendRow(line);
        return m_packet.rowCount() - 1;
    }
    setRowValues(row, line);
    return row;
}

int DataGridModel::applyPacketRow(const db::DataPacket &source, int sourceRow, QStringView keyField)
{
    if (sourceRow < 0 || sourceRow >= source.rowCount())
        return -1;
    const int keyAt = source.fieldIndex(keyField);
    // A source without the key field and a key that is not found both give -1, which
    // setRowFromPacket takes as an append.
    const int row = keyAt < 0 ? -1 : findRow(keyField, source.rows.at(sourceRow).value(keyAt));
    return setRowFromPacket(row, source, sourceRow);
}

void DataGridModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    // The number of footer rows survives but their cells are emptied, as they belonged to the
    // removed columns; footers must be set again after new columns are added.
    m_footers = QList<QList<FooterCell>>(m_footers.size());
    refreshFieldMap();
    invalidateSums();
    endResetModel();
}

void DataGridModel::addColumn(const GridColumn &column)
{
    const int at = int(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(column);
    // The map must cover the new column before endInsertColumns lets views ask for its cells.
    refreshFieldMap();
    endInsertColumns();
    emit footersChanged();
}

void DataGridModel::setColumnTitle(int index, const QString &title)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].title = title;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

// Only the mark in the header changes; the rows are not reordered here.
void DataGridModel::setSortMark(int index, SortMark mark)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].sortMark = mark;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

QString DataGridModel::shownTitle(int index) const
{
    if (index < 0 || index >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(index);
    switch (c.sortMark) {
    case SortMark::Ascending:
        return c.title + u'↓';
    case SortMark::Descending:
        return c.title + u'↑';
    case SortMark::None:
        break;
    }
    return c.title;
}

// No signal goes out, so a view is not told of the new width; it serves whoever reads the column,
// as the .xls export does.
void DataGridModel::setColumnWidth(int index, int width)
{
    if (index >= 0 && index < m_columns.size())
        m_columns[index].width = width;
}

int DataGridModel::fieldOfColumn(int index) const
{
    return index >= 0 && index < m_fieldOfColumn.size() ? m_fieldOfColumn.at(index) : -1;
}

// Entry i belongs to column i. A column whose field is missing still gets an entry, a negative
// one, so the positions stay aligned.
void DataGridModel::refreshFieldMap()
{
    m_fieldOfColumn.clear();
    for (const GridColumn &c : m_columns)
        m_fieldOfColumn.append(m_packet.fieldIndex(c.fieldName));
}

// Must follow each change to the rows, or columnSum would go on giving the cached totals.
void DataGridModel::invalidateSums()
{
    m_sums.clear();
    emit footersChanged();
}

void DataGridModel::setDisplayFormat(const QString &fieldName, const QString &format)
{
    if (format.isEmpty())
        m_formats.remove(fieldName.toLower());
    else
        m_formats.insert(fieldName.toLower(), format);
    // The whole grid is announced because several columns may show the field. Cached sums can
    // stay, as a format alters only their text.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit footersChanged();
}

QString DataGridModel::displayFormat(const QString &fieldName) const
{
    return m_formats.value(fieldName.toLower());
}

void DataGridModel::clearDisplayFormats()
{
    m_formats.clear();
    emit footersChanged();
}

QString DataGridModel::cellText(int row, int column) const
{
    const int field = fieldOfColumn(column);
    if (field < 0 || row < 0 || row >= m_packet.rowCount())
        return QString();
    const db::FieldDef &def = m_packet.fields.at(field);
    // The format is looked up under the packet's own field name, lower-cased in the same way as
    // setDisplayFormat stores it.
    return formatValue(m_packet.rows.at(row).value(field), def.type,
                       m_formats.value(def.name.toLower()));
}

void DataGridModel::setFooterRowCount(int count)
{
    // A negative count is taken as 0. Shrinking drops the cells of the removed rows, and added
    // rows start without cells.
    m_footers.resize(qMax(count, 0));
    emit footersChanged();
}

void DataGridModel::setFooter(int footerRow, int column, const FooterCell &cell)
{
    if (footerRow < 0 || footerRow >= m_footers.size() || column < 0 || column >= m_columns.size())
        return;
    // A footer row grows only as far as needed: setting column 3 of an empty row makes four cells,
    // the first three of kind None.
    QList<FooterCell> &row = m_footers[footerRow];
    if (row.size() <= column)
        row.resize(column + 1);
    row[column] = cell;
    emit footersChanged();
}

FooterCell DataGridModel::footer(int footerRow, int column) const
{
    if (footerRow < 0 || footerRow >= m_footers.size())
        return {};
    // A column the footer row has not grown to gives a default cell, of kind None.
    return m_footers.at(footerRow).value(column);
}

void DataGridModel::setSumListActive(bool active)
{
    m_sumsActive = active;
    emit footersChanged();
}

OleVariant DataGridModel::columnSum(int column) const
{
    if (auto it = m_sums.constFind(column); it != m_sums.cend())
        return it.value();
    const int field = fieldOfColumn(column);
    OleVariant sum = OleVariant::null();
    // A value of the wrong kind or a total out of range gives no sum rather than a wrong one.
    try {
        if (field >= 0)
            sum = sumOfField(field);
    } catch (const std::exception &) {
        sum = OleVariant::null();
    }
    // A failed sum is cached as Null too, so it is not tried again until invalidateSums is called.
    m_sums.insert(column, sum);
    return sum;
}

// Blank values are skipped, and a summable field with nothing to add gives 0, not Null.
OleVariant DataGridModel::sumOfField(int field) const
{
    switch (m_packet.fields.at(field).type) {
    case FieldType::Numeric: {
        Currency total;
        for (const QList<OleVariant> &row : m_packet.rows) {
            const OleVariant v = row.value(field);
            if (!v.isNull() && !v.isEmpty())
                total += v.toCurrency();
        }
        return OleVariant(total);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: {
        // The wide total lets partial sums leave the 64-bit range: the largest qint64 followed by
        // 1 and -1 still ends at that largest value. Only the final total is checked, and one that
        // does not fit gives Null.
        __int128 total = 0;
        for (const QList<OleVariant> &row : m_packet.rows) {
            const OleVariant v = row.value(field);
            if (!v.isNull() && !v.isEmpty())
                total += v.toInt64();
        }
        if (total > std::numeric_limits<qint64>::max() ||
            total < std::numeric_limits<qint64>::min())
            return OleVariant::null();
        return OleVariant(static_cast<long long>(total));
    }
    case FieldType::Double: {
        double total = 0;
        for (const QList<OleVariant> &row : m_packet.rows) {
            const OleVariant v = row.value(field);
            if (!v.isNull() && !v.isEmpty())
                total += v.toDouble();
        }
        return OleVariant(total);
    }
    default:
        return OleVariant::null();
    }
}

QString DataGridModel::footerText(int footerRow, int column) const
{
    const FooterCell cell = footer(footerRow, column);
    switch (cell.kind) {
    case FooterKind::None:
        return QString();
    case FooterKind::StaticText:
        return cell.text;
    case FooterKind::Sum: {
        if (!m_sumsActive)
            return QString();
        const int field = fieldOfColumn(column);
        if (field < 0)
            return QString();
        const db::FieldDef &def = m_packet.fields.at(field);
        // The sum takes the type and format of its field, so it looks like the cells above it; a
        // Null sum becomes an empty text.
        return formatValue(columnSum(column), def.type, m_formats.value(def.name.toLower()));
    }
    }
    return QString();
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : m_packet.rowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn &col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A check box column gives no text, or the view would draw it beside the box.
        return col.checkBox ? QVariant() : QVariant(cellText(index.row(), index.column()));
    case Qt::CheckStateRole: {
        if (!col.checkBox)
            return {};
        const int field = fieldOfColumn(index.column());
        if (field < 0)
            return {};
        const OleVariant v = m_packet.rows.at(index.row()).value(field);
        // A Bool is turned into 1 or 0 first, so flags kept as a Bool, a number or a text all meet
        // the same test; a 2 ends up partially checked.
        QString key = v.displayText();
        if (v.type() == VariantType::Bool)
            key = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        if (key == u"1")
            return Qt::Checked;
        if (key == u"0")
            return Qt::Unchecked;
        return Qt::PartiallyChecked;
    }
    case Qt::TextAlignmentRole:
        return int((col.checkBox ? Qt::AlignHCenter : col.alignment) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Record numbers count from 1: odd records white, even ones light grey.
        return index.row() % 2 == 0 ? OddRowColour : EvenRowColour;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return shownTitle(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are neither editable nor checkable by the user, so a check box only shows a state.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace platform::grid
