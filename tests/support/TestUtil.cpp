#include "tests/support/TestUtil.h"

#include "platform/db/DataPacket.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QWidget>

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
    QTest::qWait(300);
    widget->grab().save(QDir(dir).filePath(name));
}

} // namespace testsupport
