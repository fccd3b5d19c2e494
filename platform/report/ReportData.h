#pragma once

#include "platform/variant/OleVariant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::report {

// Rows and named columns the engine reads; data packets and test tables adapt to it.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual int rowCount() const = 0;
    virtual OleVariant value(int row, int field) const = 0;
};

// A plain table held in memory.
class TableDataSource final : public ReportDataSource
{
public:
    TableDataSource() = default;
    explicit TableDataSource(QStringList fields, QList<QList<OleVariant>> rows = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {}

    void setFields(QStringList fields) { m_fields = std::move(fields); }
    void addRow(QList<OleVariant> row) { m_rows.append(std::move(row)); }
    void clearRows() { m_rows.clear(); }

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    int rowCount() const override { return int(m_rows.size()); }
    OleVariant value(int row, int field) const override;

    // The blank lines that pad a printout of `lineCount` lines to `minimum`: one field "xh"
    // numbered lineCount + 1 .. minimum; no row when the lines already reach the minimum.
    static std::shared_ptr<TableDataSource> blankLines(int lineCount, int minimum);

private:
    QStringList m_fields;
    QList<QList<OleVariant>> m_rows;
};

// The fields a print window declares for a record, in that order, over the record as it
// arrived: fields the record has beyond them stay hidden, and a declared field the record
// lacks reads Null.
class DeclaredFieldsSource final : public ReportDataSource
{
public:
    DeclaredFieldsSource(std::shared_ptr<const ReportDataSource> source, QStringList fields);

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    int rowCount() const override { return m_source ? m_source->rowCount() : 0; }
    OleVariant value(int row, int field) const override;

private:
    std::shared_ptr<const ReportDataSource> m_source;
    QStringList m_fields;
    QList<int> m_map; // declared field -> source field, -1 when absent
};

// A data source registered with a report under a user name.  Alias lines "Field=Alias"
// give the names templates show; fields are found by alias or by name, ignoring case.
class ReportDataset final
{
public:
    ReportDataset() = default;
    ReportDataset(QString userName, std::shared_ptr<const ReportDataSource> source,
                  const QStringList &aliasLines = {});

    const QString &userName() const { return m_userName; }
    const ReportDataSource *source() const { return m_source.get(); }
    int rowCount() const { return m_source ? m_source->rowCount() : 0; }

    // A dataset that shows only the fields its alias lines name (see DeclaredFieldsSource).
    static ReportDataset declared(QString userName, std::shared_ptr<const ReportDataSource> source,
                                  const QStringList &aliasLines);

    // Replaces the aliases; a line without "=" is ignored.
    void setAliasLines(const QStringList &lines);
    QStringList aliasLines() const { return m_aliasLines; }

    // The field index for an alias or a field name, -1 when there is none.
    int fieldIndex(const QString &nameOrAlias) const;
    // The names a template can use: the alias where there is one, else the field name.
    QStringList displayNames() const;
    OleVariant value(int row, int field) const;

private:
    QString m_userName;
    std::shared_ptr<const ReportDataSource> m_source;
    QStringList m_aliasLines;
    QHash<QString, int> m_lookup; // case-folded alias or name -> field
};

} // namespace platform::report
