#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// LibreOffice headless as a second, independent reader of our spreadsheets.  It counts as
// usable only when it turns a tiny known spreadsheet into the CSV it must give: an installed
// `soffice` without the spreadsheet component (Writer alone) cannot load one.
class OfficeConversion final
{
public:
    // Checked once per process.
    static const OfficeConversion &spreadsheets();

    bool usable() const { return m_reason.isEmpty(); }
    // Why it is not usable, for the skip message; empty when it is.
    const QString &reason() const { return m_reason; }

    // The first sheet of `path` as CSV lines (UTF-8, comma separated), converted into
    // `outDir` with a profile of its own there; empty when the conversion fails, with the
    // reason in `error`.
    QStringList toCsv(const QString &path, const QString &outDir, QString *error = nullptr) const;

private:
    OfficeConversion();

    QString m_program;
    QString m_reason;
};

} // namespace testsupport

// Skips the running test, saying why, unless LibreOffice converts spreadsheets here.
#define TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS()                                                   \
    do {                                                                                         \
        if (!testsupport::OfficeConversion::spreadsheets().usable())                             \
            QSKIP(qPrintable(testsupport::OfficeConversion::spreadsheets().reason()));           \
    } while (false)
