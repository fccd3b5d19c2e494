// The numbering-rule dialog against a real server on loopback: what it loads and previews
// for a stored rule is the first number the server's own routine makes from that rule on the
// same day, and what it saves is what the server numbers by afterwards.

#include "client/shell/BianHaoBuiZe.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "server/SuJuKuCaoZuo.h"
#include "shared/MD5.h"
#include "shared/SqlText.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestUtil.h"
#include "tests/support/WidgetChild.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace clienttest;
using testsupport::child;

namespace {

const QString kZt = QStringLiteral("zt001");

// A logged-in client and its server for one test. It leaves the rule table alone, so a test that
// needs a known starting rule empties or fills that table itself.
struct Setup
{
    ProgramState state;
    testsupport::TestServer server;
    std::unique_ptr<TDm1> dm = std::make_unique<TDm1>();
    bool ready = false;

    Setup()
    {
        state.setConnectionPassword(server.password());
        if (!server.isValid() || !state.connectOnLoopback(*dm, server.port()))
            return;
        QString text;
        ready = dm->dmDenLuYanZen(QStringLiteral("默认员工"), MD5StringHex(QString()), text);
    }

    // The server's own first number of `name` on `day`, read from the stored rule; with
    // `day` invalid only the rule is read.
    QString serverNumber(const QString &name, const QDate &day, TBianHaoGuiZeInfo *rule)
    {
        // This opens the account set's database directly and passes by the dialog and the client
        // connection. Failures come back as text starting "attach: " or "rule: ", so a failed
        // comparison shows the reason in place of a number.
        platform::db::Database db;
        QString error;
        if (!db.attach(server.databasePath(kZt), {}, &error))
            return QStringLiteral("attach: ") + error;
        // Read-only, so asking for the number cannot change the stored data that the test goes on
        // to use.
        platform::db::Transaction tr(db, platform::db::TransactionMode::ReadOnly);
        TBianHaoGuiZeInfo read;
        if (!GetBianHaoGuiZe(tr, name, read, QString(), &error))
            return QStringLiteral("rule: ") + error;
        // Copied out before the day is looked at, so the caller gets the rule even when no number
        // is wanted. After a failure above, the caller's rule is left as it was.
        if (rule)
            *rule = read;
        return day.isValid() ? GetNewBianHao(tr, read, name, day, QString(), &error) : QString();
    }

    // Makes a dialog for the delivery-note rule with the date fixed, so that previews are
    // predictable. The rule is not loaded yet: the caller does that with LoadRule, and owns the
    // dialog.
    std::unique_ptr<TFrmBianHaoBuiZe> dialog(const QDate &day)
    {
        auto dlg = std::make_unique<TFrmBianHaoBuiZe>(dm.get());
        dlg->RuleName = QStringLiteral("shdzbst");
        // The day is captured by value because the dialog calls this long after the parameter is
        // gone.
        dlg->Today = [day] { return day; };
        return dlg;
    }
};

// Puts the controls into one string, the prefix before the bar and the four lists after it in the
// digit order of bhw. Prefix SH with lists 2, 2, 2 and 4 reads "SH|2224", so one comparison covers
// all five controls.
QString controls(QWidget *d)
{
    return child<QLineEdit>(d, "edtQianZui")->text() + u'|' +
           child<QComboBox>(d, "cbbNian")->currentText() +
           child<QComboBox>(d, "cbbYue")->currentText() +
           child<QComboBox>(d, "cbbRi")->currentText() +
           child<QComboBox>(d, "cbbSun")->currentText();
}

} // namespace

class TestNumberingRule final : public QObject
{
    Q_OBJECT

private slots:
    void previewIsTheServersNumber_data();
    void previewIsTheServersNumber();
    void saveIsWhatTheServerNumbersBy_data();
    void saveIsWhatTheServerNumbersBy();
    void duplicatePrefixRefused();
    void nextNoteTakesTheSavedRule();
};

void TestNumberingRule::previewIsTheServersNumber_data()
{
    QTest::addColumn<QString>("qz"); // "-": no stored row
    // One digit each for year, month, day and serial, giving the length of that part, with 0 for a
    // part left out. "4204" on 3 December 2016 gives 2016, 12, no day and 0001.
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("shown"); // prefix|year month day serial
    QTest::addColumn<QString>("preview");

    // Month and day have one digit each, so the padding zeros in "0305" are tested too.
    const QDate mar5(2016, 3, 5);
    QTest::newRow("year, month, day, 4 digits") << "SH"
                                                << "2224" << mar5 << "SH|2224"
                                                << "SH1603050001";
    QTest::newRow("four-digit year and month") << "No-"
                                               << "4204" << QDate(2016, 12, 3) << "No-|4204"
                                               << "No-2016120001";
    QTest::newRow("no date part") << "P"
                                  << "0003" << mar5 << "P|0003"
                                  << "P001";
    // The stored month and day lengths are 2, but with year 0 both are shown as 0 and stay out of
    // the number: 0223 acts as 0003.
    QTest::newRow("month and day unused without a year") << "P"
                                                         << "0223" << mar5 << "P|0003"
                                                         << "P001";
    // Only year and month are stored; the missing day and serial are expected to read as 2 and 3,
    // so "42" acts as 4223.
    QTest::newRow("short bhw read as the server reads it") << "B"
                                                           << "42" << mar5 << "B|4223"
                                                           << "B20160305001";
    // Lengths that do not fit are expected to be replaced: year 3 becomes 4, month 1 and day 1
    // become 2, and serial 3 stays, which gives 4223.
    QTest::newRow("odd digits read as the server reads them") << "C"
                                                              << "3113" << mar5 << "C|4223"
                                                              << "C20160305001";
    // The "-" leaves the table empty, so bhw is not used in this row. The built-in rule has no
    // date part and a serial of nine digits.
    QTest::newRow("no stored rule: the built-in one") << "-"
                                                      << "" << mar5 << "No.|0009"
                                                      << "No.000000001";
    QTest::newRow("a quote in the prefix") << "O'K"
                                           << "0004" << mar5 << "O'K|0004"
                                           << "O'K0001";
}

// The preview and the server's number are each compared with the same literal, so the two cannot
// agree on a wrong value unnoticed.
void TestNumberingRule::previewIsTheServersNumber()
{
    QFETCH(QString, qz);
    QFETCH(QString, bhw);
    QFETCH(QDate, day);
    QFETCH(QString, shown);
    QFETCH(QString, preview);

    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    QString error;
    // The table is emptied so that the inserted row, if there is one, is the only rule. It is
    // stored as SHDZBST while the dialog asks for shdzbst and the server check for Shdzbst, so the
    // look-up must ignore case.
    QStringList sql{QStringLiteral("delete from bhgz")};
    if (qz != u"-")
        sql << QStringLiteral("insert into bhgz(stm, qz, bhw) values ('SHDZBST', %1, %2)")
                   .arg(SqlQuoted(qz), SqlQuoted(bhw));
    QVERIFY2(s.server.runSql(kZt, sql, &error), qPrintable(error));

    auto dlg = s.dialog(day);
    QVERIFY(dlg->LoadRule());
    QCOMPARE(controls(dlg.get()), shown);
    QCOMPARE(child<QLineEdit>(dlg.get(), "edtShiLi")->text(), preview);
    // One data row is enough for the picture. The tag is wrapped so that its text is compared and
    // not its address.
    if (QTest::currentDataTag() == QLatin1String("year, month, day, 4 digits")) {
        dlg->SetHeader(QStringLiteral("送货单编号规则设置"));
        testsupport::screenshotIfAsked(dlg.get(), QStringLiteral("numbering_rule.png"));
    }
    QCOMPARE(s.serverNumber(QStringLiteral("Shdzbst"), day, nullptr), preview);
    QVERIFY(s.state.prompts().unexpected.isEmpty());
}

// Control changes, then save: the stored rule and the server's number after it.
void TestNumberingRule::saveIsWhatTheServerNumbersBy_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("shownAfter"); // the lists after the rule was read back
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<QString>("number");

    // Lists set to 0, 2, 2, 3 must end as 0003: without a year neither month nor day is kept, and
    // the number is the prefix and 001.
    QTest::newRow("year 0 sets month and day back to 0") << "No."
                                                         << "0"
                                                         << "2"
                                                         << "2"
                                                         << "3"
                                                         << "No.|0003"
                                                         << "0003"
                                                         << "No.001";
    // Here the year stays: 2, 0, 2, 5 ends as 2005, which gives A, 16 and 00001.
    QTest::newRow("month 0 sets the day back to 0") << "A"
                                                    << "2"
                                                    << "0"
                                                    << "2"
                                                    << "5"
                                                    << "A|2005"
                                                    << "2005"
                                                    << "A1600001";
    QTest::newRow("everything") << "XS-"
                                << "4"
                                << "2"
                                << "2"
                                << "2"
                                << "XS-|4222"
                                << "4222"
                                << "XS-2016030501";
}

// Follows a rule all the way round: set in the controls, previewed, saved, read from the database,
// used for a number, and loaded again by a second dialog.
void TestNumberingRule::saveIsWhatTheServerNumbersBy()
{
    QFETCH(QString, prefix);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, serial);
    QFETCH(QString, shownAfter);
    QFETCH(QString, bhw);
    QFETCH(QString, number);

    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    const QDate mar5(2016, 3, 5);
    auto dlg = s.dialog(mar5);
    QVERIFY(dlg->LoadRule());
    child<QLineEdit>(dlg.get(), "edtQianZui")->setText(prefix);
    // The lists are set from the serial back to the year, so that a month or year of 0 arrives
    // when the parts below it are already chosen and has something to clear.
    child<QComboBox>(dlg.get(), "cbbSun")->setCurrentText(serial);
    child<QComboBox>(dlg.get(), "cbbRi")->setCurrentText(day);
    child<QComboBox>(dlg.get(), "cbbYue")->setCurrentText(month);
    child<QComboBox>(dlg.get(), "cbbNian")->setCurrentText(year);
    QCOMPARE(controls(dlg.get()), shownAfter);
    const QString preview = child<QLineEdit>(dlg.get(), "edtShiLi")->text();
    QCOMPARE(preview, number);
    child<QPushButton>(dlg.get(), "btnSave")->click();
    // value(0) gives a blank string when no message was shown, so a missing prompt fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(s.state.prompts().messages().value(0),
             QStringLiteral("友情提示：|单据编号规则修改成功！"));
    QCOMPARE(dlg->result(), int(QDialog::Accepted));

    TBianHaoGuiZeInfo stored;
    // A single call checks the number and fills stored for the field checks that follow.
    QCOMPARE(s.serverNumber(QStringLiteral("Shdzbst"), mar5, &stored), preview);
    QCOMPARE(stored.QianZui, prefix);
    // The four lengths are joined as text to compare with bhw: 4, 2, 2 and 2 give "4222".
    QCOMPARE(QString::number(stored.Nian) + QString::number(stored.Yue) +
                 QString::number(stored.Ri) + QString::number(stored.Sun),
             bhw);
    // A new dialog has none of the first one's state, so what it shows must come from the saved
    // rule.
    auto again = s.dialog(mar5);
    QVERIFY(again->LoadRule());
    QCOMPARE(controls(again.get()), shownAfter);
}

// The prefix QT already belongs to the rule QTDJ. Saving it for the delivery note must be refused,
// and both stored rules must stay as they were.
void TestNumberingRule::duplicatePrefixRefused()
{
    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    QString error;
    QVERIFY2(s.server.runSql(kZt,
                             {QStringLiteral("delete from bhgz"),
                              QStringLiteral("insert into bhgz(stm, qz, bhw) values "
                                             "('SHDZBST', 'SH', '4203')"),
                              QStringLiteral("insert into bhgz(stm, qz, bhw) values "
                                             "('QTDJ', 'QT', '0004')")},
                             &error),
             qPrintable(error));
    auto dlg = s.dialog(QDate(2016, 3, 5));
    QVERIFY(dlg->LoadRule());
    child<QLineEdit>(dlg.get(), "edtQianZui")->setText(QStringLiteral("QT"));
    child<QPushButton>(dlg.get(), "btnSave")->click();
    // The whole list is compared, so the refusal must be the only message, with no success prompt
    // after it.
    QCOMPARE(
        s.state.prompts().messages(),
        QStringList{QStringLiteral("友情提示：|已经有其他单据使用了该前缀！单据前缀不可相同！")});
    QVERIFY(dlg->result() != QDialog::Accepted);
    TBianHaoGuiZeInfo kept;
    // The old rule still numbers: SH with 4203 on 5 March 2016 gives 2016, 03, no day and 001.
    QCOMPARE(s.serverNumber(QStringLiteral("Shdzbst"), QDate(2016, 3, 5), &kept),
             QStringLiteral("SH201603001"));
    TBianHaoGuiZeInfo other;
    // The invalid date asks for the rule alone. A blank result also shows that it was read, since
    // a failure would come back as text.
    QCOMPARE(s.serverNumber(QStringLiteral("QTDJ"), QDate(), &other), QString());
    QCOMPARE(other.QianZui, QStringLiteral("QT"));
}

void TestNumberingRule::nextNoteTakesTheSavedRule()
{
    // The rule saved in the dialog numbers the next delivery note the server saves.
    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    QString error;
    // Without a stored rule the dialog starts from the built-in one. The customer is added because
    // the note below names it.
    QVERIFY2(
        s.server.runSql(kZt,
                        {QStringLiteral("delete from bhgz"),
                         QStringLiteral("insert into wldwzl (id, dwmc) values ('w1', '甲方')")},
                        &error),
        qPrintable(error));
    // The real date is used here, not a fixed one, because the note is inserted with the server's
    // current_date and its number has to carry the same day.
    const QDate today = QDate::currentDate();
    auto dlg = s.dialog(today);
    QVERIFY(dlg->LoadRule());
    child<QLineEdit>(dlg.get(), "edtQianZui")->setText(QStringLiteral("XS-"));
    // The built-in rule starts with year 0, which holds month and day at 0, so the year is chosen
    // first, then the month, then the day.
    child<QComboBox>(dlg.get(), "cbbSun")->setCurrentText(QStringLiteral("2"));
    child<QComboBox>(dlg.get(), "cbbNian")->setCurrentText(QStringLiteral("4"));
    child<QComboBox>(dlg.get(), "cbbYue")->setCurrentText(QStringLiteral("2"));
    child<QComboBox>(dlg.get(), "cbbRi")->setCurrentText(QStringLiteral("2"));
    const QString preview = child<QLineEdit>(dlg.get(), "edtShiLi")->text();
    // With 4222 on 5 March 2016 this would be XS-2016030501; the serial is 01 because no note has
    // used the new prefix yet.
    QCOMPARE(preview, QStringLiteral("XS-") + today.toString(QStringLiteral("yyyyMMdd")) + "01");
    child<QPushButton>(dlg.get(), "btnSave")->click();
    QCOMPARE(dlg->result(), int(QDialog::Accepted));

    // A note head and one line of it, saved together. Both carry '||L|S|H||', which must be
    // replaced by one common key, and '||D|J|B|H||' marks where the number made from the rule has
    // to land.
    const platform::OleVariant statements = platform::OleVariant::array(
        {platform::OleVariant(QStringLiteral(
             "insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) values "
             "('||L|S|H||', '||D|J|B|H||', '甲方', '默认员工', current_date, current_timestamp, "
             "'默认员工', 1)")),
         platform::OleVariant(
             QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) "
                            "values ('||L|S|H||', 1, '商品1', '个', 2.5, 2, 5)"))});
    TCommandInfo added;
    added.MessageID = cmd::RecordAdded;
    added.Par1 = platform::OleVariant(QStringLiteral("shdzbst"));
    // On failure text holds the reason that the check prints; on success lsh holds the new note's
    // key, by which it is found again below.
    QString text, lsh;
    QVERIFY2(s.dm->dmDjbcA(statements,
                           platform::OleVariant::array({platform::OleVariant(
                               QStringLiteral("select djbh from shdzb where lsh = '||L|S|H||'"))}),
                           QxNoneNeeded, added, QStringLiteral("Shdzbst"), text, lsh),
             qPrintable(text));
    // The note is read straight from the database, so the comparison is with what was stored and
    // not with what the client was told.
    platform::db::Database db;
    QVERIFY2(db.attach(s.server.databasePath(kZt), {}, &error), qPrintable(error));
    platform::db::Transaction tr(db, platform::db::TransactionMode::ReadOnly);
    const platform::db::DataPacket saved =
        tr.query(QStringLiteral("select djbh from shdzb where lsh = ") + SqlQuoted(lsh));
    // Exactly one row must carry the key. This comes first because the next line reads row 0.
    QCOMPARE(saved.rowCount(), 1);
    // The number promised in the dialog before saving is the one the note received.
    QCOMPARE(saved.value(0, 0).displayText(), preview);
}

QTEST_MAIN(TestNumberingRule)
#include "tst_numberingrule.moc"
