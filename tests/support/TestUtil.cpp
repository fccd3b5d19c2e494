/*
 * Helpers for tests: whole-file reads and writes, a check of the default print templates in a
 * query result, an optional picture of a widget, and a scoped limit on file growth. The free
 * functions keep no state between calls. The limit changes settings of the whole process, the soft
 * RLIMIT_FSIZE and the SIGXFSZ handler, in its constructor and puts them back in its destructor.
 */
#include "tests/support/TestUtil.h"

#include "platform/db/DataPacket.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString defaultTemplatesProblem(const platform::db::DataPacket &rows)
{
    QStringList types;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString type = rows.value(r, 0).toString();
        if (rows.value(r, 1).toString().isEmpty())
            return type + QStringLiteral(" has no name");
        if (rows.value(r, 2).toInt() < 500)
            return type + QStringLiteral(" is nearly empty");
        types << type;
    }
    // Sorted because the rows come in whatever order the query gave them; the expected list is in
    // sorted order too, so a missing, extra or repeated type makes the lists differ.
    types.sort();
    const QStringList expected = {"ShMxTjMb",     "ShdMb",       "ShdjTjMb",    "XsMxtjAnJsrMb",
                                  "XsMxtjAnKhMb", "XsMxtjAnNMb", "XsMxtjAnRMb", "XsMxtjAnSpMb",
                                  "XsMxtjAnYMb",  "XstjAnJsrMb", "XstjAnKhMb",  "XstjAnNMb",
                                  "XstjAnRMb",    "XstjAnYMb"};
    if (types != expected)
        return QStringLiteral("types ") + types.join(u',');
    return QString();
}

void screenshotIfAsked(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->show();
    // Lets the event loop run, so that the widget is laid out and painted before it is grabbed.
    QTest::qWait(300);
    widget->grab().save(QDir(dir).filePath(name));
}

} // namespace testsupport

namespace testsupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_oldSoft = limit.rlim_cur;
    // Ignored before the limit goes down, so that no write meets the new limit while the signal
    // still has its old effect.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it is, which lets the destructor raise the soft one again without
    // privileges.
    limit.rlim_cur = rlim_t(bytes);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit
    {
    };
    if (m_set && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(m_oldSoft);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, m_oldHandler ? m_oldHandler : SIG_DFL);
}

} // namespace testsupport
