#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::report {

// A function templates may call, shown by the designer under its category.
struct ReportFunction
{
    QString name;
    QString category;
    QString declaration; // e.g. "function f数字转大写金额(xx: extended): string;"
    QString description;
};

// Answers every registered function: the name as the template wrote it and the arguments.
// It may throw std::exception to report a failure; the output then shows the error marker.
using FunctionHandler =
    std::function<OleVariant(const QString &name, const QList<OleVariant> &args)>;

// A template with its datasets and functions: loads, checks, prepares pages.
class Report final
{
public:
    Report() = default;

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(ReportTemplate t) { m_template = std::move(t); }
    bool loadFromFile(const QString &path, QString *error);
    bool saveToFile(const QString &path, QString *error) const;
    const QString &fileName() const { return m_fileName; }

    // Registers `dataset` under its user name, replacing one of the same name.
    void setDataset(ReportDataset dataset);
    void clearDatasets() { m_datasets.clear(); }
    const QList<ReportDataset> &datasets() const { return m_datasets; }
    const ReportDataset *dataset(const QString &userName) const;

    void registerFunction(const ReportFunction &function);
    const QList<ReportFunction> &functions() const { return m_functions; }
    const ReportFunction *function(const QString &name) const;
    void setFunctionHandler(FunctionHandler handler) { m_handler = std::move(handler); }
    const FunctionHandler &functionHandler() const { return m_handler; }

    // The date that "Date" prints; the current date unless set.
    void setReportDate(const QDateTime &date) { m_reportDate = date; }
    QDateTime reportDate() const;

    // Problems a print would meet: syntax errors, unknown datasets, fields, functions and
    // bands.  Each entry names the band or object.  Empty when the template is sound.
    QStringList check() const;

    // Lays out the pages.  Expression errors print the error marker and are listed in
    // prepared().errors; the result is false only when there is nothing to lay out.
    bool prepare(QString *error = nullptr);
    const PreparedReport &prepared() const { return m_prepared; }

private:
    ReportTemplate m_template;
    QString m_fileName;
    QList<ReportDataset> m_datasets;
    QList<ReportFunction> m_functions;
    FunctionHandler m_handler;
    QDateTime m_reportDate;
    PreparedReport m_prepared;
};

} // namespace platform::report
