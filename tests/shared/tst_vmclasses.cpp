#include "shared/VmClasses.h"

#include <QtTest>

#include <atomic>
#include <thread>

using platform::OleVariant;

Q_DECLARE_METATYPE(OleVariant)
Q_DECLARE_METATYPE(TCommandInfo)

namespace {

TCommandInfo makeCommand(int id, OleVariant p1, OleVariant p2, OleVariant neiRon,
                         std::uint32_t handle)
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = std::move(p1);
    c.Par2 = std::move(p2);
    c.NeiRon = std::move(neiRon);
    c.CtrlFormHandle = handle;
    return c;
}

} // namespace

class TestVmClasses final : public QObject
{
    Q_OBJECT

private slots:
    void commandRoundTrip_data();
    void commandRoundTrip();
    void commandPackedShape();
    void commandFromOleNotACommand_data();
    void commandFromOleNotACommand();
    void commandFromOleRejects_data();
    void commandFromOleRejects();

    void emptyQueue();
    void queueOrderAndCopies();
    void reentrantLock();
    void concurrentWritersLoseNothing();

    void permissionNames();
    void refusalTexts();
    void getQuanXian_data();
    void getQuanXian();
    void userRoundTrip_data();
    void userRoundTrip();
    void userFromOleRejects_data();
    void userFromOleRejects();

    void enumOrdinals();
};

void TestVmClasses::commandRoundTrip_data()
{
    QTest::addColumn<TCommandInfo>("command");
    const OleVariant packet = OleVariant(QStringLiteral("<DATAPACKET Version=\"2.0\"/>"));
    QTest::newRow("empty fields") << makeCommand(1147, {}, {}, {}, 0);
    QTest::newRow("none") << makeCommand(-1, {}, {}, {}, 0);
    QTest::newRow("chinese texts")
        << makeCommand(1140, QStringLiteral("张三"), QStringLiteral("1101"), {}, 12);
    QTest::newRow("handle above 2^31")
        << makeCommand(1134, QStringLiteral("shdzbst"), {}, {}, 0x80000001u);
    QTest::newRow("handle max") << makeCommand(1135, {}, {}, {}, 0xFFFFFFFFu);
    QTest::newRow("nested NeiRon")
        << makeCommand(1134, QStringLiteral("spzlst"), OleVariant::null(),
                       OleVariant::array({packet, OleVariant(), packet}), 77);
    QTest::newRow("NeiRon bounds 3..4")
        << makeCommand(1135, {}, {}, OleVariant::array({packet, packet}, 3), 5);
    QTest::newRow("mixed kinds in Par")
        << makeCommand(1136, QStringLiteral("shdzbst"), OleVariant(qint64(1) << 40), {}, 9);
    QTest::newRow("negative id") << makeCommand(INT32_MIN, true, 1.5, {}, 1);
}

void TestVmClasses::commandRoundTrip()
{
    QFETCH(TCommandInfo, command);
    const OleVariant ole = TCommandList::CmdInfoToOle(command);
    QCOMPARE(TCommandList::CmdInfoFromOle(ole), command);
}

void TestVmClasses::commandPackedShape()
{
    const TCommandInfo c =
        makeCommand(1134, QStringLiteral("v"), QStringLiteral("k"), {}, 0x90000000u);
    const OleVariant ole = TCommandList::CmdInfoToOle(c);
    QVERIFY(ole.isArray());
    QCOMPARE(ole.lowBound(), 0);
    QCOMPARE(ole.highBound(), 4);
    QCOMPARE(ole.at(0).type(), platform::VariantType::Int64);
    QCOMPARE(ole.at(0).toInt64(), 1134);
    QCOMPARE(ole.at(1), OleVariant(QStringLiteral("v")));
    QCOMPARE(ole.at(2), OleVariant(QStringLiteral("k")));
    QVERIFY(ole.at(3).isEmpty());
    QCOMPARE(ole.at(4).toInt64(), qint64(0x90000000u)); // unsigned, not wrapped negative
}

void TestVmClasses::commandFromOleNotACommand_data()
{
    QTest::addColumn<OleVariant>("value");
    const OleVariant e;
    QTest::newRow("four elements") << OleVariant::array({1134, e, e, e});
    QTest::newRow("six elements") << OleVariant::array({1134, e, e, e, 0, e});
    QTest::newRow("no elements") << OleVariant::arrayOfBounds(0, -1);
    QTest::newRow("one element") << OleVariant::array({1134});
}

void TestVmClasses::commandFromOleNotACommand()
{
    QFETCH(OleVariant, value);
    const TCommandInfo c = TCommandList::CmdInfoFromOle(value);
    QCOMPARE(c, TCommandInfo{});
    QCOMPARE(c.MessageID, -1);
}

void TestVmClasses::commandFromOleRejects_data()
{
    QTest::addColumn<OleVariant>("value");
    const OleVariant e;
    QTest::newRow("empty variant") << OleVariant();
    QTest::newRow("null") << OleVariant::null();
    QTest::newRow("bare string") << OleVariant(QStringLiteral("1134"));
    QTest::newRow("integer") << OleVariant(1134);
    QTest::newRow("bounds 1..5") << OleVariant::array({1134, e, e, e, 0}, 1);
    QTest::newRow("id as string") << OleVariant::array({QStringLiteral("1134"), e, e, e, 0});
    QTest::newRow("id empty") << OleVariant::array({e, e, e, e, 0});
    QTest::newRow("id above int32") << OleVariant::array({qint64(1) << 31, e, e, e, 0});
    QTest::newRow("handle negative") << OleVariant::array({1134, e, e, e, -1});
    QTest::newRow("handle above uint32") << OleVariant::array({1134, e, e, e, qint64(1) << 32});
    QTest::newRow("handle as double") << OleVariant::array({1134, e, e, e, 3.0});
}

void TestVmClasses::commandFromOleRejects()
{
    QFETCH(OleVariant, value);
    QVERIFY_THROWS_EXCEPTION(RecordError, TCommandList::CmdInfoFromOle(value));
}

void TestVmClasses::emptyQueue()
{
    TCommandList list;
    QCOMPARE(list.CmdCount(), 0);
    list.DelFirstCommand(); // nothing to remove, nothing happens
    QCOMPARE(list.CmdCount(), 0);
    const TCommandInfo c = list.PeekFirstCommand();
    QCOMPARE(c.MessageID, -1);
    QVERIFY(c.Par1.isEmpty() && c.Par2.isEmpty() && c.NeiRon.isEmpty());
    QCOMPARE(c.CtrlFormHandle, 0u);
}

void TestVmClasses::queueOrderAndCopies()
{
    TCommandList list;
    TCommandInfo first = makeCommand(1134, QStringLiteral("a"), {}, {}, 42);
    list.AddCommand(first);
    first.Par1 = QStringLiteral("changed after adding");
    list.AddCommand(1136, QStringLiteral("b"), QStringLiteral("id7"), {});
    QCOMPARE(list.CmdCount(), 2);

    TCommandInfo peeked = list.PeekFirstCommand();
    QCOMPARE(peeked.MessageID, 1134);
    QCOMPARE(peeked.Par1, OleVariant(QStringLiteral("a")));
    QCOMPARE(peeked.CtrlFormHandle, 42u);
    peeked.Par1 = QStringLiteral("changed the copy");
    QCOMPARE(list.PeekFirstCommand().Par1, OleVariant(QStringLiteral("a")));
    QCOMPARE(list.CmdCount(), 2); // peeking removes nothing

    list.DelFirstCommand();
    const TCommandInfo second = list.PeekFirstCommand();
    QCOMPARE(second.MessageID, 1136);
    QCOMPARE(second.Par2, OleVariant(QStringLiteral("id7")));
    QCOMPARE(second.CtrlFormHandle, 0u); // the four-argument form carries no window
    list.DelFirstCommand();
    QCOMPARE(list.CmdCount(), 0);
    QCOMPARE(list.PeekFirstCommand().MessageID, -1);
}

void TestVmClasses::reentrantLock()
{
    TCommandList list;
    list.AddCommand(1137, QStringLiteral("shdzbst"), {}, {});
    std::atomic<bool> added{false};
    bool addedWhileHeld = false;
    int peekedWhileHeld = 0;
    int countWhileHeld = -1;
    {
        auto held = list.lock();
        // The holder may call further operations.
        peekedWhileHeld = list.PeekFirstCommand().MessageID;
        std::thread other([&] {
            list.AddCommand(1141, {}, {}, {});
            added = true;
        });
        QTest::qWait(50);
        addedWhileHeld = added; // the other thread must wait for the holder
        list.DelFirstCommand();
        countWhileHeld = list.CmdCount();
        held.unlock();
        other.join();
    }
    QCOMPARE(peekedWhileHeld, 1137);
    QVERIFY(!addedWhileHeld);
    QCOMPARE(countWhileHeld, 0);
    QVERIFY(added);
    QCOMPARE(list.PeekFirstCommand().MessageID, 1141);
}

void TestVmClasses::concurrentWritersLoseNothing()
{
    // Two writers while this thread peeks and removes, as the polling thread and the
    // dispatcher do.  Every command carries its own number in several fields so that a
    // half-written copy would show.
    constexpr int perWriter = 20000;
    TCommandList list;
    auto writer = [&](int base) {
        for (int i = 0; i < perWriter; ++i) {
            const int n = base + i;
            const QString text = QString::number(n);
            if (i % 2)
                list.AddCommand(
                    makeCommand(n, text, OleVariant::array({n, text}), text, std::uint32_t(n)));
            else
                list.AddCommand(n, text, OleVariant::array({n, text}), text);
        }
    };
    std::thread a(writer, 1000000);
    std::thread b(writer, 2000000);

    int nextA = 1000000;
    int nextB = 2000000;
    QString fault;
    while (fault.isEmpty() && (nextA < 1000000 + perWriter || nextB < 2000000 + perWriter)) {
        const TCommandInfo c = list.PeekFirstCommand();
        if (c.MessageID == -1) {
            std::this_thread::yield();
            continue;
        }
        list.DelFirstCommand();
        const QString text = QString::number(c.MessageID);
        int &next = c.MessageID < 2000000 ? nextA : nextB;
        if (c.Par1 != OleVariant(text) || c.Par2 != OleVariant::array({c.MessageID, text}) ||
            c.NeiRon != OleVariant(text) ||
            (c.CtrlFormHandle != 0 && c.CtrlFormHandle != std::uint32_t(c.MessageID)))
            fault = QStringLiteral("command %1 half written").arg(c.MessageID);
        else if (c.MessageID != next) // each writer's commands in its own order
            fault = QStringLiteral("got %1, expected %2").arg(c.MessageID).arg(next);
        ++next;
    }
    a.join();
    b.join();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(list.CmdCount(), 0);
}

void TestVmClasses::permissionNames()
{
    QCOMPARE(QuanXianMinCen(1), QStringLiteral("起"));
    QCOMPARE(QuanXianMinCen(2), QStringLiteral("无需"));
    QCOMPARE(QuanXianMinCen(3), QStringLiteral("系统设置"));
    QCOMPARE(QuanXianMinCen(8), QStringLiteral("送货单添加"));
    QCOMPARE(QuanXianMinCen(18), QStringLiteral("送货单批量结账"));
    QCOMPARE(QuanXianMinCen(24), QStringLiteral("商品资料导出"));
    QCOMPARE(QuanXianMinCen(36), QStringLiteral("员工资料导出"));
    QCOMPARE(QuanXianMinCen(40), QStringLiteral("清除所有数据"));
    QCOMPARE(QuanXianMinCen(43), QStringLiteral("论坛删贴"));
    QCOMPARE(QuanXianMinCen(44), QStringLiteral("止"));
    QCOMPARE(QuanXianMinCen(0), QString());
    QCOMPARE(QuanXianMinCen(45), QString());
    QCOMPARE(QuanXianMinCen(-1), QString());
    QSet<QString> names;
    for (int i = 1; i <= QuanXianCount; ++i) {
        QVERIFY2(!QuanXianMinCen(i).isEmpty(), qPrintable(QString::number(i)));
        names.insert(QuanXianMinCen(i));
    }
    QCOMPARE(names.size(), QuanXianCount); // no name given twice
}

void TestVmClasses::refusalTexts()
{
    QCOMPARE(QxMeiYouText(3), QStringLiteral("当前用户没有“系统设置”权限！"));
    QCOMPARE(QxXuYaoText(10), QStringLiteral("该操作需要“送货单删除”权限"));
    QCOMPARE(QxCiXuYaoText(4), QStringLiteral("此操作需要：“操作员管理”权限"));
    QCOMPARE(QxServerText(4), QStringLiteral("该操作需要：操作员管理 权限"));
}

void TestVmClasses::getQuanXian_data()
{
    QTest::addColumn<QString>("quanXian");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("held");
    const QString all300 = QString(300, u'1');
    const QString all44 = QString(44, u'1');
    QTest::newRow("empty, index 0") << QString() << 0 << false;
    QTest::newRow("empty, index 1") << QString() << 1 << false;
    QTest::newRow("empty, index 2 needs nothing") << QString() << 2 << true;
    QTest::newRow("empty, index 3") << QString() << 3 << false;
    QTest::newRow("empty, index 44") << QString() << 44 << false;
    QTest::newRow("300 ones, index 0") << all300 << 0 << false;
    QTest::newRow("300 ones, index 1") << all300 << 1 << true;
    QTest::newRow("300 ones, index 44") << all300 << 44 << true;
    QTest::newRow("300 ones, index 45") << all300 << 45 << false;
    QTest::newRow("300 ones, index 255") << all300 << 255 << false;
    QTest::newRow("300 ones, index -1") << all300 << -1 << false;
    QTest::newRow("44 ones, index 44") << all44 << 44 << true;
    QTest::newRow("44 ones, index 45") << all44 << 45 << false;
    QTest::newRow("43 ones, index 44 beyond the string") << QString(43, u'1') << 44 << false;
    QTest::newRow("zeros, index 2 needs nothing") << QString(44, u'0') << 2 << true;
    QTest::newRow("zeros, index 3") << QString(44, u'0') << 3 << false;
    QTest::newRow("short, last character") << QStringLiteral("0001") << 4 << true;
    QTest::newRow("short, one past the end") << QStringLiteral("0001") << 5 << false;
    QTest::newRow("position counted from 1") << QStringLiteral("1000") << 1 << true;
    QTest::newRow("position counted from 1, next") << QStringLiteral("1000") << 2 << true;
    QTest::newRow("position counted from 1, third") << QStringLiteral("1000") << 3 << false;
    QTest::newRow("other character is no") << QStringLiteral("11Y1") << 3 << false;
    QTest::newRow("full-width one is no") << QStringLiteral("11１1") << 3 << false;
}

void TestVmClasses::getQuanXian()
{
    QFETCH(QString, quanXian);
    QFETCH(int, index);
    QFETCH(bool, held);
    TUser user;
    user.QuanXian = quanXian;
    QCOMPARE(user.GetQuanXian(index), held);
}

void TestVmClasses::userRoundTrip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("quanXian");
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
    QTest::newRow("chinese") << QStringLiteral("20161001") << QStringLiteral("管理员")
                             << QStringLiteral("e10adc3949ba59abbe56e057f20f883e")
                             << QString(300, u'1');
    QTest::newRow("quotes and blanks") << QStringLiteral(" 1 ") << QStringLiteral("O'Neil \"x\"")
                                       << QString() << QStringLiteral("0101");
}

void TestVmClasses::userRoundTrip()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, pass);
    QFETCH(QString, quanXian);
    TUser user;
    user.ID = id;
    user.Name = name;
    user.Pass = pass;
    user.QuanXian = quanXian;
    const OleVariant ole = user.ToOle();
    QCOMPARE(ole.lowBound(), 0);
    QCOMPARE(ole.highBound(), 3);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ole.at(i).type(), platform::VariantType::String);
    TUser back;
    back.Name = QStringLiteral("stale");
    back.FromOle(ole);
    QCOMPARE(back, user);
}

void TestVmClasses::userFromOleRejects_data()
{
    QTest::addColumn<OleVariant>("value");
    const OleVariant s = QStringLiteral("x");
    QTest::newRow("empty variant") << OleVariant();
    QTest::newRow("bare string") << s;
    QTest::newRow("three elements") << OleVariant::array({s, s, s});
    QTest::newRow("five elements") << OleVariant::array({s, s, s, s, s});
    QTest::newRow("bounds 1..4") << OleVariant::array({s, s, s, s}, 1);
    QTest::newRow("integer element") << OleVariant::array({s, s, s, 1});
    QTest::newRow("nested array element") << OleVariant::array({s, OleVariant::array({s}), s, s});
}

void TestVmClasses::userFromOleRejects()
{
    QFETCH(OleVariant, value);
    TUser user;
    user.Name = QStringLiteral("kept");
    QVERIFY_THROWS_EXCEPTION(RecordError, user.FromOle(value));
    QCOMPARE(user.Name, QStringLiteral("kept")); // a failed read changes nothing
}

void TestVmClasses::enumOrdinals()
{
    // These ordinals are stored in settings files and sent as numbers.
    QCOMPARE(int(ConIp), 0);
    QCOMPARE(int(ConDomainname), 1);
    QCOMPARE(int(sjlxZs), 0);
    QCOMPARE(int(sjlxLj), 5);
    QCOMPARE(int(lxsBiYin), 3);
    QCOMPARE(int(ltxBiBuTian), 3);
    QCOMPARE(int(MuiltFieldSort), 1);
    QCOMPARE(int(MbXzQx), 2);
}

QTEST_GUILESS_MAIN(TestVmClasses)
#include "tst_vmclasses.moc"
