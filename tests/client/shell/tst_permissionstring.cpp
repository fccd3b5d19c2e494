// The permission string of the editor: reading a stored string, writing exactly 44
// characters, and which positions have a box at all.

#include "client/shell/CaoZuoYuanLogic.h"

#include <QSet>
#include <QtTest>

// Positions in the string count from 1, so position p is the character at index p - 1.
class TestPermissionString final : public QObject
{
    Q_OBJECT

private slots:
    void padded_data();
    void padded();
    void encode_data();
    void encode();
    void boxesCoverEveryCheckedPositionOnce();
};

void TestPermissionString::padded_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("padded");
    // Ten stored characters plus 34 zeros make the full 44.
    QTest::newRow("ten characters")
        << "1010101010" << QStringLiteral("1010101010") + QString(34, u'0');
    QTest::newRow("empty") << "" << QString(44, u'0');
    QTest::newRow("exactly 44 kept") << QString(44, u'1') << QString(44, u'1');
    // Padding fills up short strings but does not cut long ones: all 300 characters survive
    // reading.
    QTest::newRow("longer kept for reading") << QString(300, u'1') << QString(300, u'1');
}

void TestPermissionString::padded()
{
    QFETCH(QString, stored);
    QFETCH(QString, padded);
    QCOMPARE(QxPadded(stored), padded);
}

void TestPermissionString::encode_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("rights");
    QList<int> all;
    // Runs past both ends on purpose: 0 and 45 to 50 lie outside the 44 characters and must
    // neither lengthen the result nor disturb it.
    for (int i = 0; i <= 50; ++i)
        all << i;
    QTest::newRow("everything: boxless positions stay 0")
        << all << QStringLiteral("00111111111110011111111111111111111111110000");
    QTest::newRow("nothing") << QList<int>{} << QString(44, u'0');
    // Three zeros and a 1 reach position 4, 35 zeros reach 39, then come the 1 at 40 and four
    // zeros: 4 + 35 + 5 = 44.
    QTest::newRow("only 4 and 40")
        << QList<int>{4, 40}
        << QStringLiteral("0001") + QString(35, u'0') + QStringLiteral("10000");
    QTest::newRow("boxless 1, 2, 14, 15, 41..44 ignored")
        << QList<int>{1, 2, 14, 15, 41, 42, 43, 44} << QString(44, u'0');
}

void TestPermissionString::encode()
{
    QFETCH(QList<int>, checked);
    QFETCH(QString, rights);
    QCOMPARE(QxEncode(checked), rights);
    QCOMPARE(QxEncode(checked).size(), 44);
}

void TestPermissionString::boxesCoverEveryCheckedPositionOnce()
{
    QSet<int> positions;
    int visible = 0;
    for (const QxBox &box : QxBoxes()) {
        // Boxes without a positive position stand for no character; they skip the duplicate check
        // but still count as visible unless hidden.
        if (box.position > 0) {
            QVERIFY2(!positions.contains(box.position), box.name);
            positions.insert(box.position);
        }
        visible += box.hidden ? 0 : 1;
    }
    QSet<int> expected;
    // 3 to 40 are 38 positions; without 14 and 15, 36 remain.
    for (int p = 3; p <= 40; ++p) {
        if (p != 14 && p != 15)
            expected.insert(p);
    }
    QCOMPARE(positions, expected);
    QCOMPARE(visible, 34);
    QVERIFY(QxHeld(QStringLiteral("0001"), 4));
    // A position past the end of a short string reads as not held.
    QVERIFY(!QxHeld(QStringLiteral("0001"), 5));
}

QTEST_MAIN(TestPermissionString)
#include "tst_permissionstring.moc"
