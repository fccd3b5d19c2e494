#include "tests/support/TestUtil.h"

#include "platform/db/DataPacket.h"

#include <QFile>
#include <QStringList>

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

} // namespace testsupport
