// Build-time program: makes the template databases the programs ship with.
//   MakeTemplateDb account SCHEMA.sql OUT.mdb TEMPLATES
//                                              account-set template with default contents
//                                              and the print templates of folder TEMPLATES
//   MakeTemplateDb list    SCHEMA.sql OUT.mdb   account-set list; the initial administration
//                                              password comes from TALLYVAN_ADMIN_PASSWORD
//   MakeTemplateDb store   SCHEMA.sql OUT.mdb   the client's local template store
//   MakeTemplateDb backup  IN.mdb OUT.VmBak     the engine's backup of a built database
// The database is built under a temporary name and renamed at the end, so an interrupted
// build never leaves a half-built file under the output's name.

#include "platform/db/Services.h"
#include "tools/MakeTemplateDb/TemplateBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

int fail(const QString &text)
{
    QTextStream(stderr) << "MakeTemplateDb: " << text << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(1);
    if (args.size() != (kind == QLatin1String("account") ? 5 : 4)) {
        return fail(QStringLiteral("usage: MakeTemplateDb account SCHEMA OUT TEMPLATES | "
                                   "list|store SCHEMA OUT | backup DATABASE OUT"));
    }
    const QString schema = args.at(2); // the database to back up for "backup"
    const QString target = QFileInfo(args.at(3)).absoluteFilePath();
    const QString partial = target + QStringLiteral(".partial");

    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        return fail(QStringLiteral("cannot create the folder of %1").arg(target));
    }
    QFile::remove(partial);

    QString error;
    bool ok = false;
    if (kind == QLatin1String("account")) {
        ok = tools::buildAccountTemplate(partial, schema, args.at(4), &error);
    } else if (kind == QLatin1String("list")) {
        if (!qEnvironmentVariableIsSet("TALLYVAN_ADMIN_PASSWORD")) {
            return fail(QStringLiteral("TALLYVAN_ADMIN_PASSWORD is not set"));
        }
        ok = tools::buildListTemplate(partial, schema,
                                      qEnvironmentVariable("TALLYVAN_ADMIN_PASSWORD"), &error);
    } else if (kind == QLatin1String("store")) {
        ok = tools::buildTemplateStore(partial, schema, &error);
    } else if (kind == QLatin1String("backup")) {
        // From a copy: attaching writes to a database's header, and the built template must
        // not look newer than its backup.
        const QString copy = partial + QStringLiteral(".source");
        QFile::remove(copy);
        if (!QFile::copy(schema, copy)) {
            return fail(QStringLiteral("cannot copy %1").arg(schema));
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        ok = platform::db::backupDatabase(copy, partial, {}, {}, &error);
        QFile::remove(copy);
    } else {
        return fail(QStringLiteral("unknown kind %1").arg(kind));
    }
    // The engine's threads (a service's among them) end before the program does.
    platform::db::shutdownEngine();
    if (!ok) {
        return fail(error);
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot replace %1").arg(target));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot rename %1 to %2").arg(partial, target));
    }
    return 0;
}
