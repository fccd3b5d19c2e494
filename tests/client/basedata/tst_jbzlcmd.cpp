// Which change commands a base-data list follows.
#include "client/basedata/JiBenZiLiaoCmd.h"

#include <QTest>

using jbzl::CmdEffect;

// Lets QtTest store the effect in a data column and fetch it again.
Q_DECLARE_METATYPE(CmdEffect)

class TestJbzlCmd final : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void firstPacket();
};

// The kind is not in the same parameter for each command: 1131 to 1133 carry it in par2, while
// 1147 and the record commands 1134 to 1136 carry it in par1.
void TestJbzlCmd::decide_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    QTest::addColumn<uint>("from");
    QTest::addColumn<bool>("searchShown");
    QTest::addColumn<bool>("hasRows");
    QTest::addColumn<CmdEffect>("effect");
    QTest::addColumn<bool>("own");

    // self is the handle that decide() gives the list, so only commands from 77 can count as its
    // own.
    const uint self = 77, other = 99;
    // The kind is matched without regard to case: SPFL fits the list's spfl.
    QTest::newRow("class added, own")
        << 1131 << ""
        << "SPFL" << self << false << true << CmdEffect::ClassAdded << true;
    // An ignored command is not reported as own, even when it came from this window.
    QTest::newRow("class added, other kind")
        << 1131 << ""
        << "wldwfl" << self << false << true << CmdEffect::Ignore << false;
    QTest::newRow("class renamed, other window")
        << 1132 << "k"
        << "spfl" << other << false << false << CmdEffect::ClassRenamed << false;
    QTest::newRow("class deleted")
        << 1133 << "k"
        << "spfl" << other << true << true << CmdEffect::ClassDeleted << false;
    QTest::newRow("all classes gone")
        << 1147 << "spfl"
        << "" << other << true << false << CmdEffect::AllClassesGone << false;
    QTest::newRow("all classes, other kind")
        << 1147 << "ygfl"
        << "" << other << false << true << CmdEffect::Ignore << false;
    QTest::newRow("record added") << 1134 << "spzl"
                                  << "" << other << false << false << CmdEffect::RecordAdded
                                  << false;
    // While search results are shown, a new record is ignored, but a modified one is still
    // followed.
    QTest::newRow("record added while searching")
        << 1134 << "spzl"
        << "" << self << true << true << CmdEffect::Ignore << false;
    QTest::newRow("record of another kind")
        << 1134 << "wldwzl"
        << "" << self << false << true << CmdEffect::Ignore << false;
    QTest::newRow("record modified")
        << 1135 << "SPZL"
        << "" << self << true << true << CmdEffect::RecordModified << true;
    // With no rows there is nothing to refresh or remove, so a change or deletion is ignored. An
    // added record is followed even on an empty page.
    QTest::newRow("record modified, empty page")
        << 1135 << "spzl"
        << "" << self << false << false << CmdEffect::Ignore << false;
    QTest::newRow("record deleted")
        << 1136 << "spzl"
        << "p1" << other << false << true << CmdEffect::RecordDeleted << false;
    QTest::newRow("record deleted, empty page")
        << 1136 << "spzl"
        << "p1" << other << false << false << CmdEffect::Ignore << false;
    // The settings command names no kind and is followed all the same.
    QTest::newRow("settings") << 1138 << ""
                              << "" << other << false << false << CmdEffect::SettingsChanged
                              << false;
    // Ignored although both the kind and the sender match the list.
    QTest::newRow("excel import") << 1146 << "spzl"
                                  << "" << self << false << true << CmdEffect::Ignore << false;
    // Handle 0 means no window sent the command: it is followed, but not as the list's own.
    QTest::newRow("no window is not this window")
        << 1134 << "spzl"
        << "" << 0u << false << true << CmdEffect::RecordAdded << false;
}

void TestJbzlCmd::decide()
{
    QFETCH(int, id);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(uint, from);
    QFETCH(bool, searchShown);
    QFETCH(bool, hasRows);
    QFETCH(CmdEffect, effect);
    QFETCH(bool, own);

    TCommandInfo cmd;
    cmd.MessageID = id;
    cmd.Par1 = par1;
    cmd.Par2 = par2;
    cmd.CtrlFormHandle = from;
    // The first two values are the class kind and the record kind; class commands are matched
    // against spfl, record commands against spzl.
    const jbzl::ListSituation list{"spfl", "spzl", 77, searchShown, hasRows};
    const jbzl::CmdDecision d = jbzl::decideCmd(cmd, list);
    QCOMPARE(d.effect, effect);
    QCOMPARE(d.own, own);
}

void TestJbzlCmd::firstPacket()
{
    using platform::OleVariant;
    QCOMPARE(jbzl::firstPacket(OleVariant::array({QString("<x/>"), QString()})), QString("<x/>"));
    // This array starts at index 1, so the first element has to be found from the lower bound, not
    // at index 0.
    QCOMPARE(jbzl::firstPacket(OleVariant::array({QString("<y/>")}, 1)), QString("<y/>"));
    // A result of another shape gives an empty string instead of a guess: a bare text, an array
    // inside the array, or an array with no elements.
    QCOMPARE(jbzl::firstPacket(OleVariant(QString("<x/>"))), QString());
    QCOMPARE(jbzl::firstPacket(OleVariant::array({OleVariant::array({QString("<x/>")})})),
             QString());
    QCOMPARE(jbzl::firstPacket(OleVariant::array({})), QString());
}

QTEST_GUILESS_MAIN(TestJbzlCmd)
#include "tst_jbzlcmd.moc"
