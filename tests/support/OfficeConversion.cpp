/*
 * Runs LibreOffice as a child process to turn a spreadsheet into CSV lines or a document into a
 * PDF, after proving that the installed copy can do it. The constructor finds the program and
 * sends a tiny probe through the same toCsv or toPdf that tests call later; an empty m_reason
 * afterwards means usable. Both conversions go through convert, which judges success by the output
 * file being there. The two static accessors each keep one object, so a probe runs once per kind
 * and process.
 */
#include "tests/support/OfficeConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace testsupport {

namespace {

// One sheet, one row: a text and a number, as flat ODF so that no reader of ours made it.
const char kProbe[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="S"><table:table-row>
<table:table-cell office:value-type="string"><text:p>probe</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>
</table:table-row></table:table></office:spreadsheet></office:body></office:document>
)";

// The probe's single row as toCsv returns it: both cells joined by a comma, the text without
// quotes.
const QStringList kProbeCsv{QStringLiteral("probe,42")};

// A one-line RTF document; its PDF must hold the line.
const char kProbeRtf[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 probe 42\\par}\n";

} // namespace

OfficeConversion::OfficeConversion(Kind kind)
{
    m_program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    // Installations differ in the launcher name they put on the PATH, so the second name is tried
    // when the first is not found.
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_program.isEmpty()) {
        m_reason = QStringLiteral("LibreOffice is not installed: the conversion check did not run");
        return;
    }
    // Holds the probe, the LibreOffice profile and the output, and removes them when the
    // constructor returns.
    QTemporaryDir dir;
    const bool document = kind == Kind::Document;
    const QString probe =
        dir.filePath(document ? QStringLiteral("probe.rtf") : QStringLiteral("probe.fods"));
    QFile file(probe);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(document ? kProbeRtf : kProbe) < 0) {
        m_reason = QStringLiteral("no temporary folder for the LibreOffice check");
        return;
    }
    // Closing flushes the buffered probe to disk before another process reads it.
    file.close();
    QString error;
    if (document) {
        const QString pdf = toPdf(probe, dir.path(), &error);
        QProcess text;
        // A PDF that merely exists proves little, so its text is read back; "-" sends it to
        // standard output.
        if (!pdf.isEmpty())
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // The first test keeps waitForFinished away from a process that was never started.
        // Trimming drops the line and page breaks after the text, so the comparison below can be
        // exact.
        const QString read = !pdf.isEmpty() && text.waitForFinished(30000)
                                 ? QString::fromUtf8(text.readAllStandardOutput()).trimmed()
                                 : QString();
        if (read != u"probe 42")
            m_reason = QStringLiteral("LibreOffice (%1) cannot convert an RTF document to a PDF "
                                      "that pdftotext reads here, the conversion check did not "
                                      "run: %2")
                           .arg(m_program, error.isEmpty() ? read : error);
        return;
    }
    const QStringList lines = toCsv(probe, dir.path(), &error);
    if (lines != kProbeCsv)
        m_reason = QStringLiteral("LibreOffice (%1) cannot convert a spreadsheet to CSV here, "
                                  "the conversion check did not run: %2")
                       .arg(m_program, error.isEmpty() ? lines.join(u'|') : error);
}

const OfficeConversion &OfficeConversion::spreadsheets()
{
    static const OfficeConversion conversion(Kind::Spreadsheet);
    return conversion;
}

const OfficeConversion &OfficeConversion::documents()
{
    static const OfficeConversion conversion(Kind::Document);
    return conversion;
}

QString OfficeConversion::convert(const QString &path, const QString &outDir, const QString &format,
                                  const QString &extension, QString *error) const
{
    // LibreOffice names its output after the input with the last extension replaced, so the path
    // is known beforehand: "a.b.fods" with extension "csv" gives "a.b.csv" in outDir.
    const QString out =
        QDir(outDir).filePath(QFileInfo(path).completeBaseName() + u'.' + extension);
    QFile::remove(out); // an earlier conversion's answer is not this one's
    QProcess proc;
    // A separate profile keeps this run apart from a LibreOffice already open on the user's
    // default profile, which could otherwise take over the request.
    const QString profile =
        QUrl::fromLocalFile(QDir(outDir).filePath(QStringLiteral("lo-profile"))).toString();
    proc.start(m_program,
               {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, path});
    if (!proc.waitForFinished(120000)) {
        proc.kill();
        proc.waitForFinished();
        if (error)
            *error = QStringLiteral("did not finish within two minutes");
        return {};
    }
    // The exit code is not consulted. With the older file removed above, the file's presence
    // stands for this run's success.
    if (!QFile::exists(out)) {
        if (error) {
            *error =
                QString::fromLocal8Bit(proc.readAllStandardError() + proc.readAllStandardOutput())
                    .simplified();
            if (error->isEmpty())
                *error = QStringLiteral("no %1 written").arg(extension.toUpper());
        }
        return {};
    }
    return out;
}

QStringList OfficeConversion::toCsv(const QString &path, const QString &outDir,
                                    QString *error) const
{
    // The numbers are options of the CSV filter: character 44, a comma, between fields, character
    // 34, a double quote, around texts, and 76 for UTF-8, which the decoding below relies on.
    QFile csv(convert(path, outDir, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("csv"), error));
    // An empty name means convert failed and has already filled `error`.
    if (csv.fileName().isEmpty() || !csv.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so an index in the list can be lower than the row's place in the
    // sheet.
    return QString::fromUtf8(csv.readAll())
        .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

QString OfficeConversion::toPdf(const QString &path, const QString &outDir, QString *error) const
{
    return convert(path, outDir, QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("pdf"),
                   error);
}

} // namespace testsupport
