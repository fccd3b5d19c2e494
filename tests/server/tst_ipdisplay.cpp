// The address display: extraction from page text, the choice of the local address, and the
// pages tried in order against a responder on loopback.

#include "server/IpDisplay.h"
#include "tests/server/tst_update_http.h"

#include <QSignalSpy>
#include <QTest>

// Feeds TFrmGetIp page texts, local address lists and pages served on loopback, and compares the
// addresses it finds and shows. The tests that refresh keep one order: set the responder's pages,
// hand them to the object, place a spy on Refreshed, start the refresh, and read the results once
// the signal has come. Each builds its own responder and object, so neither requests nor shown
// texts carry over from one row to the next.
class TestIpDisplay final : public QObject
{
    Q_OBJECT

private slots:
    void extract_data();
    void extract();
    void localAddress_data();
    void localAddress();
    void pagesTriedInOrder_data();
    void pagesTriedInOrder();
    void requestHeaders();
    void hangingPageTimesOut();
    void restartsAfterInterval();
};

void TestIpDisplay::extract_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ip");
    QTest::newRow("bare") << QStringLiteral("203.0.113.7\n") << QStringLiteral("203.0.113.7");
    QTest::newRow("in html") << QStringLiteral("<body>Current IP Address: 1.2.3.4</body>")
                             << QStringLiteral("1.2.3.4");
    // Nothing holds a group to 255, so 999 comes back as it stands; a range check in ExtractIp
    // would fail this row.
    QTest::newRow("ranges unchecked") << QStringLiteral("999.1.2.3") << QStringLiteral("999.1.2.3");
    QTest::newRow("first of two") << QStringLiteral("via 10.0.0.1 for 8.8.8.8")
                                  << QStringLiteral("10.0.0.1");
    // The match starts at the first digit and stops after four groups: the "v" is passed over and
    // ".5" left behind.
    QTest::newRow("five groups") << QStringLiteral("v1.2.3.4.5") << QStringLiteral("1.2.3.4");
    // QCOMPARE holds null and empty strings equal, so either passes for "no address".
    QTest::newRow("three groups") << QStringLiteral("1.2.3") << QString();
    QTest::newRow("no digits") << QStringLiteral("<html>busy</html>") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestIpDisplay::extract()
{
    QFETCH(QString, text);
    QFETCH(QString, ip);
    QCOMPARE(TFrmGetIp::ExtractIp(text), ip);
}

void TestIpDisplay::localAddress_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("shown");
    QTest::newRow("only loopback")
        << QStringList{QStringLiteral("127.0.0.1")} << QStringLiteral("内网IP：无内网连接");
    QTest::newRow("other loopback")
        << QStringList{QStringLiteral("127.0.1.1"), QStringLiteral("127.255.0.3")}
        << QStringLiteral("内网IP：无内网连接");
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("内网IP：无内网连接");
    // fe80::1 is not loopback, so it is passed over for being IPv6.
    QTest::newRow("ipv6 only") << QStringList{QStringLiteral("::1"), QStringLiteral("fe80::1")}
                               << QStringLiteral("内网IP：无内网连接");
    QTest::newRow("lan after loopback")
        << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                       QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.2")}
        << QStringLiteral("内网IP：192.168.1.20");
    QTest::newRow("128 is not loopback")
        << QStringList{QStringLiteral("128.0.0.1")} << QStringLiteral("内网IP：128.0.0.1");
}

void TestIpDisplay::localAddress()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, shown);
    QList<QHostAddress> list;
    for (const QString &a : addresses)
        list << QHostAddress(a);
    HttpResponder http;
    http.set(QStringLiteral("/ip"), 200, "1.1.1.1");
    TFrmGetIp ip;
    ip.SetPages({http.url(QStringLiteral("/ip"))});
    ip.SetLocalAddresses(list);
    // wait() counts only signals that arrive while it runs, so Refreshed must come from the event
    // loop; emitted inside Refresh() it would leave the wait to time out.
    QSignalSpy done(&ip, &TFrmGetIp::Refreshed);
    ip.Refresh();
    QVERIFY(done.wait(5000));
    QCOMPARE(ip.NwIp, shown);
}

void TestIpDisplay::pagesTriedInOrder_data()
{
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<QByteArray>("secondBody");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("pagesAsked");
    QTest::newRow("first answers")
        << 200 << QByteArray("5.6.7.8") << QStringLiteral("公网IP：1.2.3.4") << 1;
    QTest::newRow("error status skipped")
        << 500 << QByteArray("5.6.7.8") << QStringLiteral("公网IP：5.6.7.8") << 2;
    QTest::newRow("no address skipped")
        << 404 << QByteArray("<html>busy</html>") << QStringLiteral("公网IP：9.9.9.9") << 3;
}

void TestIpDisplay::pagesTriedInOrder()
{
    QFETCH(int, firstStatus);
    QFETCH(QByteArray, secondBody);
    QFETCH(QString, shown);
    QFETCH(int, pagesAsked);
    HttpResponder http;
    http.set(QStringLiteral("/a"), firstStatus, "1.2.3.4");
    http.set(QStringLiteral("/b"), 200, secondBody);
    http.set(QStringLiteral("/c"), 200, "ip 9.9.9.9");
    TFrmGetIp ip;
    ip.SetPages({http.url(QStringLiteral("/a")), http.url(QStringLiteral("/b")),
                 http.url(QStringLiteral("/c"))});
    ip.SetLocalAddresses({QHostAddress(QStringLiteral("192.168.0.9"))});
    QSignalSpy done(&ip, &TFrmGetIp::Refreshed);
    QVERIFY(ip.NwIp.isEmpty() && ip.GwIp.isEmpty());
    ip.Refresh();
    QVERIFY(done.wait(5000));
    QCOMPARE(ip.GwIp, shown);
    QCOMPARE(http.requested.size(), pagesAsked);
}

void TestIpDisplay::requestHeaders()
{
    HttpResponder http;
    http.set(QStringLiteral("/x"), 503, "1.2.3.4");
    // A port nobody listens on: the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), after which serverPort() returns 0.
    const quint16 deadPort = closed.serverPort();
    closed.close();
    TFrmGetIp ip;
    ip.SetPages({QStringLiteral("http://127.0.0.1:%1/").arg(deadPort),
                 http.url(QStringLiteral("/x")), http.url(QStringLiteral("/y"))});
    QSignalSpy done(&ip, &TFrmGetIp::Refreshed);
    ip.Refresh();
    QVERIFY(done.wait(5000));
    QCOMPARE(ip.GwIp, QStringLiteral("公网IP：取公网IP失败！"));
    // The refused connection never reaches the responder, so the list starts at /x; /y shows that
    // a 503 does not end the round.
    QCOMPARE(http.requested, (QStringList{QStringLiteral("/x"), QStringLiteral("/y")}));
    // Lower-casing covers names and values alike, so the expected texts below must be lower case
    // too.
    const QByteArray head = http.requestHeads.value(0).toLower();
    QVERIFY2(head.contains("user-agent: mozilla/3.0 (compatible; indy library)"), head.constData());
    QVERIFY2(head.contains("accept: text/html, */*"), head.constData());
}

void TestIpDisplay::hangingPageTimesOut()
{
    HttpResponder http;
    http.set(QStringLiteral("/hang"), 200, "1.2.3.4 and more text", true);
    http.set(QStringLiteral("/ok"), 200, "4.3.2.1");
    TFrmGetIp ip;
    ip.SetPageTimeout(300);
    ip.SetPages({http.url(QStringLiteral("/hang")), http.url(QStringLiteral("/ok"))});
    QSignalSpy done(&ip, &TFrmGetIp::Refreshed);
    ip.Refresh();
    QVERIFY(ip.IsRefreshing());
    QVERIFY(done.wait(10000));
    QCOMPARE(ip.GwIp, QStringLiteral("公网IP：4.3.2.1"));
}

void TestIpDisplay::restartsAfterInterval()
{
    HttpResponder http;
    http.set(QStringLiteral("/ip"), 200, "1.2.3.4");
    TFrmGetIp ip;
    ip.JgSj = 50;
    ip.SetPages({http.url(QStringLiteral("/ip"))});
    QSignalSpy done(&ip, &TFrmGetIp::Refreshed);
    ip.Start();
    QVERIFY(ip.IsStarted());
    // One wait() would end at the first signal; polling the count to three proves that rounds keep
    // following without another call.
    QTRY_VERIFY_WITH_TIMEOUT(done.size() >= 3, 10000);
    QVERIFY(http.requested.size() >= 3);
}

QTEST_GUILESS_MAIN(TestIpDisplay)
#include "tst_ipdisplay.moc"
