#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace platform::report {

enum class ExportFormat { Xls, SpreadsheetXml, Pdf, Jpeg, Html, Rtf };

// Writers of prepared reports to files.  Each replaces the file at `path`.
namespace exports {

bool toPdf(const PreparedReport &report, const QString &path, QString *error);
// One JPEG per page: `path` itself for a single page, else "name_1.jpg", "name_2.jpg", ...
bool toJpeg(const PreparedReport &report, const QString &path, QString *error,
            QStringList *written = nullptr, int dpi = 150);
bool toHtml(const PreparedReport &report, const QString &path, QString *error);
bool toRtf(const PreparedReport &report, const QString &path, QString *error);
// Excel 2003 XML: one worksheet, the text cells in rows and columns as they stand on the pages.
bool toSpreadsheetXml(const PreparedReport &report, const QString &path, QString *error);
// Excel 97-2003 workbook with the same grid as the XML form.
bool toXls(const PreparedReport &report, const QString &path, QString *error);
bool toFile(ExportFormat format, const PreparedReport &report, const QString &path, QString *error);

// Asks for the file through platform::prompts(), offering `presetName` (no folder, no
// extension; may be empty) in `folder`, then writes it.  True when the export went ahead;
// false with an empty error when the operator cancelled.
bool exportWithDialog(QWidget *parent, ExportFormat format, const PreparedReport &report,
                      const QString &presetName, const QString &folder, QString *error);

// File extension and file-dialog filter of a format.
QString extension(ExportFormat format);
QString filter(ExportFormat format);

// The text cells of a report as a grid: what the table exports write.
struct Cell
{
    int row = 0;
    int column = 0;
    QString text; // as evaluated, without the breaks the printout wrapped it at
    // A cell that prints one numeric value: that value and the decimals it printed with; a
    // cell of any other text (a code like "0015" included) holds Empty and stays text.
    OleVariant number;
    int decimals = 0;
    bool numeric() const { return !number.isEmpty(); }
};
struct Grid
{
    int rows = 0;
    int columns = 0;
    QList<double> columnWidths; // millimetres
    QList<double> rowHeights;
    QList<Cell> cells; // by row, then column
};
Grid toGrid(const PreparedReport &report);

} // namespace exports

} // namespace platform::report
