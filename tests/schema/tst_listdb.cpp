// The account-set list database: its keys and the stored administration password.

#include "tests/schema/SchemaFixture.h"
#include "tools/MakeTemplateDb/TemplateBuilder.h"

#include <QTest>

#include <sodium.h>

namespace {

// The hash string is plain ASCII, so Latin-1 loses nothing. The password goes in as UTF-8 and its
// length counts bytes, not characters: "管理员" is 9, not 3. libsodium returns 0 for a match.
bool verifies(const QString &hash, const QString &password)
{
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

} // namespace

class TestListDb final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passwordStoredHashed_data();
    void passwordStoredHashed();
    void saltedEachTime();
    void oneAdministrationRow();
    void accountSetRows_data();
    void accountSetRows();

private:
    // Built once in initTestCase, then opened and closed around each test function and data row.
    // accountSetRows depends on this: its counts hold only if ztlb is empty after every open.
    SchemaFixture m_fx;
};

void TestListDb::initTestCase()
{
    // libsodium returns 1 when it was initialised before, which is also a success; only a negative
    // value is a failure.
    QVERIFY(sodium_init() >= 0);
    QString error;
    QVERIFY2(m_fx.build(SchemaFixture::Kind::List, &error, QStringLiteral("123")),
             qPrintable(error));
}

void TestListDb::init()
{
    QString error;
    QVERIFY2(m_fx.open(&error), qPrintable(error));
}

void TestListDb::cleanup()
{
    m_fx.close();
}

void TestListDb::passwordStoredHashed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    // The same text that initTestCase hands to the fixture as the password. The other rows must
    // fail, including the one with a trailing blank, so input may not be trimmed before it is
    // hashed.
    QTest::newRow("the setting") << "123" << true;
    QTest::newRow("another number") << "124" << false;
    QTest::newRow("with a blank") << "123 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestListDb::passwordStoredHashed()
{
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    SELECT_SQL(rows, m_fx, "select * from ZTGLMM");
    QCOMPARE(rows.rowCount(), 1);
    const QString mm = cellText(rows, 0, "mm");
    QVERIFY2(mm.startsWith(QLatin1String("$argon2id$")), qPrintable(mm));
    // The encoded salt and hash can contain "123" by chance, so a hit counts as plain text only in
    // a value of 60 characters or fewer.
    QVERIFY(!mm.contains(QLatin1String("123")) || mm.size() > 60);
    QCOMPARE(verifies(mm, typed), matches);
}

void TestListDb::saltedEachTime()
{
    QString error;
    const QString a = tools::hashAdminPassword(QStringLiteral("管理员"), &error);
    const QString b = tools::hashAdminPassword(QStringLiteral("管理员"), &error);
    QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(error));
    // The salt is random, so equal passwords give different strings. A hash can therefore be
    // checked only with verifies, not by comparing it with a second one.
    QVERIFY(a != b);
    QVERIFY(verifies(a, QStringLiteral("管理员")));
    QVERIFY(verifies(b, QStringLiteral("管理员")));
    QVERIFY(!verifies(a, QStringLiteral("管理")));
}

void TestListDb::oneAdministrationRow()
{
    // refusal gives the engine's message, or an empty string if the statement was accepted. The
    // table must refuse a second row both when ID is left out and when a different ID is given.
    const QString second = m_fx.refusal("insert into ZTGLMM (MM) values ('x')");
    QVERIFY2(!second.isEmpty(), "a second password row was accepted");
    const QString other = m_fx.refusal("insert into ZTGLMM (ID, MM) values (2, 'x')");
    QVERIFY2(!other.isEmpty(), "a second password row was accepted");
    // The password change of the server is an update with the value as a parameter.
    QString error;
    QVERIFY2(
        m_fx.db().execute("update ZTGLMM set mm = ?", {platform::OleVariant(QString("n"))}, &error),
        qPrintable(error));
    SELECT_SQL(rows, m_fx, "select mm from ZTGLMM");
    QCOMPARE(rowsText(rows), QStringList{"n"});
}

void TestListDb::accountSetRows_data()
{
    QTest::addColumn<QString>("ztm");
    QTest::addColumn<QString>("ztdir");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("letters and digits") << "分店"
                                        << "shop2" << true;
    // The folder shop2 is free here, so only the name clash with 'Shop' can cause the refusal.
    QTest::newRow("name differing only in case") << "SHOP"
                                                 << "shop2" << false;
    QTest::newRow("folder taken") << "分店"
                                  << "shop1" << false;
    // No row holds shop2, so this is refused for its capital letter and not as a duplicate.
    QTest::newRow("folder in upper case") << "分店"
                                          << "Shop2" << false;
    QTest::newRow("underscore") << "分店"
                                << "shop_2" << false;
    QTest::newRow("hyphen") << "分店"
                            << "shop-2" << false;
    QTest::newRow("full-width letter") << "分店"
                                       << "ｓhop" << false;
    QTest::newRow("chinese folder") << "分店"
                                    << "分店" << false;
    QTest::newRow("dots") << "分店"
                          << ".." << false;
    QTest::newRow("empty folder") << "分店"
                                  << "" << false;
}

void TestListDb::accountSetRows()
{
    QFETCH(QString, ztm);
    QFETCH(QString, ztdir);
    QFETCH(bool, accepted);
    RUN_SQL(m_fx, "insert into ztlb(ztm, ztdir, bz, jlrq) values ('Shop','shop1','',"
                  "current_timestamp)");
    // The values are pasted into the SQL text, so a data row must not contain a single quote.
    const QString message = m_fx.refusal(
        QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) values ('%1','%2','备注',"
                       "current_timestamp)")
            .arg(ztm, ztdir));
    QCOMPARE(message.isEmpty(), accepted);
    SELECT_SQL(rows, m_fx, "select count(*) from ztlb");
    // The first insert always leaves one row; an accepted second one makes 2, a refused one must
    // leave 1.
    QCOMPARE(cellText(rows, 0, "COUNT"), QString::number(accepted ? 2 : 1));
}

QTEST_GUILESS_MAIN(TestListDb)
#include "tst_listdb.moc"
