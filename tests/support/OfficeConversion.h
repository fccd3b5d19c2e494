#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// LibreOffice headless as a second, independent reader of our spreadsheets and documents.
// It counts as usable only when it turns a tiny known file of the kind into what it must
// give: an installed `soffice` without the spreadsheet component (Writer alone) cannot load
// a spreadsheet, one without Writer no RTF.
class OfficeConversion final
{
public:
    // Checked once per process: spreadsheets to CSV, documents (RTF) to PDF.
    static const OfficeConversion &spreadsheets();
    static const OfficeConversion &documents();

    bool usable() const { return m_reason.isEmpty(); }
    // Why it is not usable, for the skip message; empty when it is.
    const QString &reason() const { return m_reason; }

    // The first sheet of `path` as CSV lines (UTF-8, comma separated), converted into
    // `outDir` with a profile of its own there; empty when the conversion fails, with the
    // reason in `error`.
    QStringList toCsv(const QString &path, const QString &outDir, QString *error = nullptr) const;
    // `path` converted to a PDF file in `outDir`: its path, empty when the conversion fails.
    QString toPdf(const QString &path, const QString &outDir, QString *error = nullptr) const;

private:
    enum class Kind { Spreadsheet, Document };
    explicit OfficeConversion(Kind kind);
    // Runs the conversion of `path` to `format` into `outDir`; the file written, or empty.
    QString convert(const QString &path, const QString &outDir, const QString &format,
                    const QString &extension, QString *error) const;

    QString m_program;
    QString m_reason;
};

} // namespace testsupport

// Skips the running test, saying why, unless LibreOffice converts spreadsheets here.
#define TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS()                                                     \
    do {                                                                                           \
        if (!testsupport::OfficeConversion::spreadsheets().usable())                               \
            QSKIP(qPrintable(testsupport::OfficeConversion::spreadsheets().reason()));             \
    } while (false)

// Skips the running test, saying why, unless LibreOffice converts RTF documents to PDF here.
#define TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS_DOCUMENTS()                                           \
    do {                                                                                           \
        if (!testsupport::OfficeConversion::documents().usable())                                  \
            QSKIP(qPrintable(testsupport::OfficeConversion::documents().reason()));                \
    } while (false)
