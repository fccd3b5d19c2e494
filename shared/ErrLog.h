#pragma once

#include <QDateTime>
#include <QString>

// The error log of both programs: newest entry first, at most the entry plus the first
// hundred lines the file held before.

inline constexpr int ErrLogKeptLines = 100;

// The entry for one failure: "yyyy-mm-dd hh:nn:ss 错误号：N", CR LF,
// "    错误内容：" and the text (whose own line breaks become CR LF).
QString ErrLogEntry(const QDateTime &when, qint64 errNo, const QString &logText);

// Adds one entry stamped with the local time.  Safe from any thread: writers are
// serialised, and the file is replaced through a temporary file so a reader never sees
// half of it.  Never throws; false with a reason in `error` when the log could not be
// read or written.
bool WriteErrLog(const QString &logText, const QString &logFile, qint64 errNo,
                 QString *error = nullptr);

// The same with a given time stamp.
bool WriteErrLogAt(const QDateTime &when, const QString &logText, const QString &logFile,
                   qint64 errNo, QString *error = nullptr);
