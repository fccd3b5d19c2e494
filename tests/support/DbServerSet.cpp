/*
 * Prepares account sets on a test's Firebird server and builds the request and reply that tests
 * exchange about a delivery note. UseDbServer makes the set through the administration class and
 * then directs the test server's settings to the same database server. RunOnDbServer and
 * ScalarOnDbServer each open a connection of their own, so they work beside a running server. The
 * customer and operator constants tie the inserted data to the requests built later.
 */
#include "tests/support/DbServerSet.h"

#include "platform/db/Database.h"
#include "server/ZangTaoGuanLi.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>

using platform::OleVariant;

namespace testsupport {

const QString kCustomer = QStringLiteral("甲公司");
const QString kHandler = QStringLiteral("默认员工");

TDbServer DbServerFor(const FirebirdServer &fb, const TestServer &server)
{
    TDbServer db;
    db.Host = fb.host();
    db.DataPath = QDir::cleanPath(server.dataPath());
    db.SamePc = true;
    db.Options.user = fb.user();
    db.Options.password = fb.password();
    return db;
}

// `error` must not be null here, as the failure paths write to it directly. The order matters: the
// template files must be in the data folder before Create, and the set must exist before the
// customer can be inserted.
bool UseDbServer(TestServer &server, const FirebirdServer &fb, const QString &folder,
                 QString *error)
{
    // The template and its backup, as a root of the program holds them.
    for (const QString &name : {QStringLiteral("data.VmBak"), QStringLiteral("data.mdb")}) {
        const QString from = QDir(binaryDir()).filePath(QStringLiteral("data/") + name);
        const QString target = QDir(server.dataPath()).filePath(name);
        // QFile::copy does not overwrite, so a file left by an earlier call is kept and a second
        // account set can be made in the same root.
        if (!QFile::exists(target) && !QFile::copy(from, target)) {
            *error = QStringLiteral("cannot copy ") + from;
            return false;
        }
    }
    const TDbServer db = DbServerFor(fb, server);
    TZangTaoGuanLi admin(server.listDb(), server.dataPath(), {});
    admin.SetDbServer(db);
    TAdminFailure failure;
    if (!admin.Create(QStringLiteral("账套 ") + folder, folder, QString(), &failure)) {
        *error = failure.Box + u' ' + failure.Log;
        return false;
    }
    // The current settings are read, changed and written back, so that the fields not named here
    // keep their values.
    TServerSettings settings = server.container().Settings();
    settings.DbHost = db.Host;
    settings.DbOptions = db.Options;
    server.container().SetSettings(settings);
    return RunOnDbServer(
        db, folder,
        {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(kCustomer)}, error);
}

bool RunOnDbServer(const TDbServer &db, const QString &folder, const QStringList &statements,
                   QString *error)
{
    platform::db::Database con;
    if (!con.attach(db.Location(folder), db.Options, error))
        return false;
    // Stops at the first statement that fails and names it in `error`; the ones after it are not
    // run.
    for (const QString &sql : statements) {
        QString why;
        if (!con.execute(sql, {}, &why)) {
            if (error)
                *error = sql + QStringLiteral(": ") + why;
            return false;
        }
    }
    // A failing detach counts as a failure of the whole call.
    return con.detach(error);
}

QString ScalarOnDbServer(const TDbServer &db, const QString &folder, const QString &sql,
                         QString *error)
{
    platform::db::Database con;
    QString why;
    if (!con.attach(db.Location(folder), db.Options, &why)) {
        if (error)
            *error = why;
        return {};
    }
    const auto packet = con.query(sql, {}, &why);
    // A query without rows gives the same empty string as a failing one, so a caller that must
    // tell them apart has to look at `error`.
    if (!packet || packet->rowCount() < 1) {
        if (error)
            *error = why;
        return {};
    }
    return packet->value(0, 0).displayText();
}

OleVariant NoteRequest(const QString &folder, int lines)
{
    // The same placeholder stands in the header, in the lines and in the select below, so all of
    // them must keep this exact spelling to mean one note.
    const QString lsh = QStringLiteral("||L|S|H||");
    QStringList sql{QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, djje, "
                                   "yx) values ('%1', '||D|J|B|H||', '%2', '%3', '2016-12-3', "
                                   "current_timestamp, '%3', 110, 1)")
                        .arg(lsh, kCustomer, kHandler)};
    for (int i = 1; i <= lines; ++i) {
        sql << QStringLiteral("insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                              "('%1', %2, '商品%2', 'M%2', '个', 2.5, %2, %3)")
                   .arg(lsh)
                   .arg(i)
                   .arg(2.5 * i);
    }
    TUser user;
    user.Name = kHandler;
    user.Pass = MD5StringHex(QString());
    TsmDjbcA_in in;
    in.User = user.ToOle();
    in.NeedQx = QxNoneNeeded;
    in.ExeSql = StrArrToOle(sql);
    // Reads the saved note back within the same request.
    in.OpenSql = StrArrToOle({QStringLiteral("select * from shdzbst where lsh = '||L|S|H||'")});
    in.StName = QStringLiteral("Shdzbst");
    in.DbDir = folder;
    return in.ToOle();
}

OleVariant NoteReply()
{
    TsmDjbcA_out out;
    out.Cmd.MessageID = cmd::RecordAdded;
    // The same name as StName in NoteRequest, so the reply refers to the dataset the request asked
    // for.
    out.Cmd.Par1 = QStringLiteral("Shdzbst");
    return out.ToOle();
}

} // namespace testsupport
