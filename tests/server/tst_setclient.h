#pragma once

// A client's side of one account set of a running TestServer: login, polling, and the first row
// of a query read straight from the set's database.

#include "platform/db/Database.h"
#include "platform/rpc/RpcClient.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/TestServer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace setclient {

inline platform::OleVariant userOle(const QString &name = QStringLiteral("默认员工"),
                                    const QString &password = QString())
{
    TUser u;
    u.Name = name;
    u.Pass = MD5StringHex(password);
    return u.ToOle();
}

// The new session's ID; empty when the login failed.
inline QString login(platform::rpc::RpcClient &client, const QString &dbDir,
                     const platform::OleVariant &user = userOle())
{
    TsmDlYz_In in;
    in.DbDir = dbDir;
    TsmDlYz_Out out;
    out.YhOle = user;
    platform::OleVariant varOut = out.ToOle();
    if (!testsupport::TestServer::callVar(client, QStringLiteral("smDlYz"), in.ToOle(), varOut))
        return {};
    out.FromOle(varOut);
    return out.Id;
}

inline TCommandInfo poll(platform::rpc::RpcClient &client, const QString &id)
{
    TsmGetCmd_In in;
    in.ID = id;
    platform::OleVariant varOut;
    if (!testsupport::TestServer::callVar(client, QStringLiteral("smGetCmd"), in.ToOle(), varOut))
        return {};
    return TCommandList::CmdInfoFromOle(varOut);
}

// Every command still waiting for a session.
inline QList<TCommandInfo> drain(platform::rpc::RpcClient &client, const QString &id)
{
    QList<TCommandInfo> got;
    for (;;) {
        const TCommandInfo c = poll(client, id);
        if (c.MessageID == cmd::None)
            return got;
        got << c;
    }
}

// The first row of `sql` as "a|b|c" ("<null>" for NULL, "<none>" without a row, "ERROR ...").
inline QString firstRow(const QString &databasePath, const QString &sql)
{
    platform::db::Database db;
    QString why;
    if (!db.attach(databasePath, {}, &why))
        return QStringLiteral("ERROR ") + why;
    const auto packet = db.query(sql, {}, &why);
    if (!packet)
        return QStringLiteral("ERROR ") + why;
    if (packet->rowCount() == 0)
        return QStringLiteral("<none>");
    QStringList cells;
    for (const auto &v : packet->rows.first())
        cells << (v.isNull() ? QStringLiteral("<null>") : v.displayText());
    return cells.join(u'|');
}

} // namespace setclient
