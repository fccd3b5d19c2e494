/*
 * Supplies report rows from memory and resolves the field names that templates use. A source
 * answers by row and column number, and a dataset wraps a shared source with a case-folded table
 * that turns a name or alias into a column number. Callers look up the number first, then read the
 * value with it. The table is built when aliases are set, so it reflects the source's fields at
 * that moment.
 */
#include "platform/report/ReportData.h"

#include <algorithm>

namespace platform::report {

OleVariant TableDataSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return OleVariant::null();
    const QList<OleVariant> &r = m_rows[row];
    return field >= 0 && field < r.size() ? r[field] : OleVariant::null();
}

std::shared_ptr<TableDataSource> TableDataSource::blankLines(int lineCount, int minimum)
{
    auto table = std::make_shared<TableDataSource>(QStringList{QStringLiteral("xh")});
    // A negative count is treated as zero. With 3 lines and a minimum of 5 the rows are 4 and 5;
    // with 5 or more lines the loop never runs.
    for (int n = std::max(0, lineCount) + 1; n <= minimum; ++n)
        table->addRow({OleVariant(n)});
    return table;
}

DeclaredFieldsSource::DeclaredFieldsSource(std::shared_ptr<const ReportDataSource> source,
                                           QStringList fields)
    : m_source(std::move(source)), m_fields(std::move(fields))
{
    // Adds one entry per declared field, so m_map stays parallel to m_fields. The first matching
    // source column wins, and a null source leaves every entry at -1.
    for (const QString &name : m_fields) {
        int found = -1;
        for (int i = 0; m_source && i < m_source->fieldCount() && found < 0; ++i)
            if (m_source->fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        m_map.append(found);
    }
}

OleVariant DeclaredFieldsSource::value(int row, int field) const
{
    // An out-of-range field also yields -1. A non-negative entry exists only if the constructor
    // had a source, so the dereference below needs no null check.
    const int f = m_map.value(field, -1);
    return f >= 0 ? m_source->value(row, f) : OleVariant::null();
}

ReportDataset ReportDataset::declared(QString userName,
                                      std::shared_ptr<const ReportDataSource> source,
                                      const QStringList &aliasLines)
{
    QStringList fields;
    for (const QString &line : aliasLines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            fields.append(line.left(eq).trimmed());
    }
    return ReportDataset(std::move(userName),
                         std::make_shared<DeclaredFieldsSource>(std::move(source), fields),
                         aliasLines);
}

ReportDataset::ReportDataset(QString userName, std::shared_ptr<const ReportDataSource> source,
                             const QStringList &aliasLines)
    : m_userName(std::move(userName)), m_source(std::move(source))
{
    setAliasLines(aliasLines);
}

void ReportDataset::setAliasLines(const QStringList &lines)
{
    m_aliasLines.clear();
    m_lookup.clear();
    if (!m_source)
        return;
    for (int i = 0; i < m_source->fieldCount(); ++i)
        m_lookup.insert(m_source->fieldName(i).toCaseFolded(), i);
    // Aliases win over field names: the template author sees only the aliases.
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString field = line.left(eq).trimmed();
        const QString alias = line.mid(eq + 1).trimmed();
        for (int i = 0; i < m_source->fieldCount(); ++i) {
            if (m_source->fieldName(i).compare(field, Qt::CaseInsensitive) == 0) {
                if (!alias.isEmpty())
                    m_lookup.insert(alias.toCaseFolded(), i);
                // Stored with the source's spelling and no outer spaces: " name = Client " for
                // field Name becomes "Name=Client". displayNames relies on this, as it compares
                // without trimming. Lines naming an unknown field are dropped.
                m_aliasLines.append(m_source->fieldName(i) + u'=' + alias);
                break;
            }
        }
    }
}

int ReportDataset::fieldIndex(const QString &nameOrAlias) const
{
    return m_lookup.value(nameOrAlias.trimmed().toCaseFolded(), -1);
}

QStringList ReportDataset::displayNames() const
{
    QStringList names;
    if (!m_source)
        return names;
    for (int i = 0; i < m_source->fieldCount(); ++i) {
        QString shown = m_source->fieldName(i);
        for (const QString &line : m_aliasLines) {
            const qsizetype eq = line.indexOf(u'=');
            // An empty alias, as in "Name=", fails the size test, so the field name is shown. If a
            // field has several aliases the first is shown, though fieldIndex can find the others
            // too.
            if (line.left(eq).compare(shown, Qt::CaseInsensitive) == 0 && eq + 1 < line.size()) {
                shown = line.mid(eq + 1);
                break;
            }
        }
        names.append(shown);
    }
    return names;
}

OleVariant ReportDataset::value(int row, int field) const
{
    return m_source ? m_source->value(row, field) : OleVariant::null();
}

} // namespace platform::report
