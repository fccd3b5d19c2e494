// The database-server settings of section [Server] and what they make of locations and folder
// access; without DbHost everything stays as the embedded engine always had it.

#include "server/DbServer.h"
#include "shared/IniUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>

class tst_DbServerSettings final : public QObject
{
    Q_OBJECT

private slots:
    void readSettings_data();
    void readSettings();
    void location();
    void accessHintNamesTheCommands();
};

void tst_DbServerSettings::readSettings_data()
{
    QTest::addColumn<QStringList>("keys"); // key=value lines of [Server]
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dataPath"); // "<own>" for the program's own data folder
    QTest::addColumn<bool>("samePc");
    QTest::newRow("nothing set") << QStringList{} << ""
                                 << "SYSDBA"
                                 << ""
                                 << "<own>" << true;
    QTest::newRow("embedded ignores user and folder")
        << QStringList{"DbUser=TALLYVAN", "DbDataPath=/srv/db", "DbPassword=pw"} << ""
        << "SYSDBA"
        << "pw"
        << "<own>" << true;
    QTest::newRow("host only") << QStringList{"DbHost= localhost "} << "localhost"
                               << "SYSDBA"
                               << ""
                               << "<own>" << true;
    QTest::newRow("dedicated user on another host")
        << QStringList{"DbHost=db1/3051", "DbUser=TALLYVAN", "DbPassword= p w ",
                       "DbDataPath=/var/lib/firebird/3.0/data/tv"}
        << "db1/3051"
        << "TALLYVAN"
        << "p w" // the ini module trims values, as Windows profiles do
        << "/var/lib/firebird/3.0/data/tv" << false;
    QTest::newRow("own folder spelled with a slash")
        << QStringList{"DbHost=localhost", "DbDataPath=<own>/"} << "localhost"
        << "SYSDBA"
        << ""
        << "<own>/" << true;
}

void tst_DbServerSettings::readSettings()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, dataPath);
    QFETCH(bool, samePc);
    QTemporaryDir root;
    const QString own = QDir(root.path()).filePath(QStringLiteral("data"));
    const QString ini = QDir(root.path()).filePath(QStringLiteral("Set.Ini"));
    for (const QString &line : keys) {
        const int eq = line.indexOf(u'=');
        QString value = line.mid(eq + 1);
        value.replace(QStringLiteral("<own>"), own);
        QVERIFY(IniWriteString(line.left(eq), QStringLiteral("Server"), value, ini));
    }
    const TDbServer db = ReadDbServer(ini, own + u'/');
    QCOMPARE(db.Host, host);
    QCOMPARE(db.IsServer(), !host.isEmpty());
    QCOMPARE(db.Options.user, user);
    QCOMPARE(db.Options.password, password);
    QCOMPARE(db.DataPath, QString(dataPath).replace(QStringLiteral("<own>"), own));
    QCOMPARE(db.SamePc, samePc);
}

void tst_DbServerSettings::location()
{
    TDbServer db;
    db.DataPath = QStringLiteral("/srv/tv/data/");
    QCOMPARE(db.Location(QStringLiteral("shop1")), QStringLiteral("/srv/tv/data/shop1/data.mdb"));
    db.Host = QStringLiteral("db1/3051");
    QCOMPARE(db.Location(QStringLiteral("shop1"), QStringLiteral("data.restoring")),
             QStringLiteral("db1/3051:/srv/tv/data/shop1/data.restoring"));
}

// For a server on this PC: what the account "firebird" lacks is said as commands.
void tst_DbServerSettings::accessHintNamesTheCommands()
{
    if (!getgrnam("firebird"))
        QSKIP("this PC has no account firebird (firebird3.0-server is not installed)");
    QTemporaryDir root; // made for its owner only: opened for passage here
    QVERIFY(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ExeOther));
    const QString closed = QDir(root.path()).filePath(QStringLiteral("home"));
    const QString folder = QDir(closed).filePath(QStringLiteral("shop1"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString hint = DbServerAccessHint(folder);
    QVERIFY2(hint.contains(QStringLiteral("sudo chmod o+x '%1'").arg(closed)), qPrintable(hint));
    QVERIFY2(hint.contains(
                 QStringLiteral("sudo chgrp firebird '%1' && sudo chmod 2770 '%1'").arg(folder)),
             qPrintable(hint));
    QVERIFY(!hint.contains(QStringLiteral("'%1'").arg(root.path())));
    // For a folder that is about to go again (a failed creation) only what stays is named.
    const QString passing = DbServerAccessHint(folder, false);
    QVERIFY2(passing.contains(QStringLiteral("'%1'").arg(closed)), qPrintable(passing));
    QVERIFY2(!passing.contains(QStringLiteral("'%1'").arg(folder)), qPrintable(passing));

    // Once shared (this program may when its user is in the group, or is root), nothing is
    // asked for the folder itself.
    QString why;
    if (!ShareFolderWithDbServer(folder, &why)) {
        QCOMPARE(why,
                 QStringLiteral("sudo chgrp firebird '%1' && sudo chmod 2770 '%1'").arg(folder));
        return;
    }
    QVERIFY(QFile::setPermissions(closed, QFile::permissions(closed) | QFile::ExeOther));
    QCOMPARE(DbServerAccessHint(folder), QString());
}

QTEST_GUILESS_MAIN(tst_DbServerSettings)
#include "tst_dbserversettings.moc"
