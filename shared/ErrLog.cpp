/*
 * Puts each new entry at the top of a text log by reading the old file, cutting it to its first
 * lines and writing the whole anew. WriteErrLog only adds the current time; WriteErrLogAt does the
 * work.
 */
#include "shared/ErrLog.h"

#include "shared/TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <exception>
#include <mutex>

namespace {

// One lock for every log file: the server's connection threads all write the same one.
std::mutex g_logLock;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString ErrLogEntry(const QDateTime &when, qint64 errNo, const QString &logText)
{
    QString text = logText;
    // CR LF goes first, otherwise its CR would become a second line break. Once all breaks are LF,
    // the last step can widen them without doubling a CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" 错误号：") +
           QString::number(errNo) + QStringLiteral("\r\n    错误内容：") + text;
}

bool WriteErrLog(const QString &logText, const QString &logFile, qint64 errNo, QString *error)
{
    return WriteErrLogAt(QDateTime::currentDateTime(), logText, logFile, errNo, error);
}

bool WriteErrLogAt(const QDateTime &when, const QString &logText, const QString &logFile,
                   qint64 errNo, QString *error)
{
    try {
        const QString entry = ErrLogEntry(when, errNo, logText);
        // Held from reading to commit: two writers starting from the same old text would lose one
        // entry.
        std::lock_guard lock(g_logLock);

        QStringList lines;
        QFile in(logFile);
        if (in.exists()) {
            if (!in.open(QIODevice::ReadOnly)) {
                setError(error, in.errorString());
                return false;
            }
            lines = SplitTextLines(DecodeTextFile(in.readAll()));
            in.close();
        }
        // The limit counts lines, not entries. An entry takes at least two, so the oldest one kept
        // may be cut short.
        if (lines.size() > ErrLogKeptLines)
            lines.resize(ErrLogKeptLines);

        QString text = entry + QStringLiteral("\r\n");
        for (const QString &line : std::as_const(lines))
            text += line + QStringLiteral("\r\n");

        QSaveFile out(logFile);
        if (!out.open(QIODevice::WriteOnly)) {
            setError(error, out.errorString());
            return false;
        }
        const QByteArray bytes = text.toUtf8();
        // Returning before a commit leaves the old log as it was.
        if (out.write(bytes) != bytes.size() || !out.commit()) {
            setError(error, out.errorString());
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        setError(error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        setError(error, QStringLiteral("unknown failure"));
    }
    return false;
}
