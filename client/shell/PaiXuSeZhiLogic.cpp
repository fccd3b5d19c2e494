/*
 * Keeps the rows of a multi-column sort as plain data: loads them from a column set, edits them by
 * index and writes them back as field names with "asc" or "desc". Rows hold the caption, not the
 * field, so loading turns fields into captions and SaveTo turns them back. Edits touch this copy
 * alone.
 */
#include "client/shell/PaiXuSeZhiLogic.h"

namespace {

const QString kAsc = QStringLiteral("升");
const QString kDesc = QStringLiteral("降");

} // namespace

TPaiXuRows::TPaiXuRows(const TCols_vm &cols)
{
    for (const TColInfo_vm &c : cols.ColInfos) {
        if (c.XSFS != lxsBiYin)
            m_captions.append(c.CxXsm);
    }
    for (int i = 0; i < cols.SortFields.size(); ++i) {
        const int col = cols.IndexOfDbZdm(cols.SortFields.at(i));
        const QString value = cols.SortValues.value(i);
        // A field without a column becomes a row with an empty caption. A missing direction reads
        // as an empty string and so becomes "降".
        m_rows.append({col >= 0 ? cols.ColInfos.at(col).CxXsm : QString(),
                       value.compare(u"asc", Qt::CaseInsensitive) == 0 ? kAsc : kDesc});
    }
}

QString TPaiXuRows::Add(const QString &caption)
{
    for (const Row &r : m_rows) {
        if (r.caption == caption)
            return QStringLiteral("此列已在排序列中，不可重复添加！");
    }
    // A blank first row makes way for a real column: rows "", "A" become "A", "B" when "B" is
    // added.
    if (!m_rows.isEmpty() && m_rows.first().caption.isEmpty())
        m_rows.removeFirst();
    m_rows.append({caption, kDesc});
    return {};
}

void TPaiXuRows::Remove(int row)
{
    if (row >= 0 && row < count())
        m_rows.removeAt(row);
}

void TPaiXuRows::SetDirection(int row, const QString &direction)
{
    if (row >= 0 && row < count())
        m_rows[row].direction = direction == kAsc ? kAsc : kDesc;
}

void TPaiXuRows::MoveUp(int &row)
{
    if (row <= 0 || row >= count())
        return;
    m_rows.swapItemsAt(row, row - 1);
    --row;
}

void TPaiXuRows::MoveDown(int &row)
{
    if (row < 0 || row >= count() - 1)
        return;
    m_rows.swapItemsAt(row, row + 1);
    ++row;
}

QString TPaiXuRows::SaveTo(TCols_vm &cols, SortChoice choice) const
{
    TStrArr_vm fields;
    TStrArr_vm values;
    // The rows are checked before the choice, so an unknown caption is refused for a single-column
    // sort too.
    for (int r = 0; r < count(); ++r) {
        const int col = cols.IndexOfCxXsm(m_rows.at(r).caption);
        if (col < 0)
            return QStringLiteral("第%1行的列不存在！").arg(r + 1);
        fields.append(cols.ColInfos.at(col).DbZdm);
        values.append(m_rows.at(r).direction == kAsc ? QStringLiteral("asc")
                                                     : QStringLiteral("desc"));
    }
    // Nothing is stored before every check passed: an empty multi-column sort kept in the
    // list would end the next page query in "order by " with nothing after it.
    if (choice == SortChoice::None)
        return QStringLiteral("请指定排序方式！");
    if (choice == SortChoice::Multi && fields.isEmpty())
        return QStringLiteral("多列排序时，至少有一个列参与排序！");
    cols.SortFields = fields;
    cols.SortValues = values;
    cols.SortType = choice == SortChoice::Multi ? MuiltFieldSort : SingleFieldSort;
    return {};
}
