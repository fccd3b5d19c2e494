#include "shared/TextCodec.h"

#include <QtTest>

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void cutToGbkBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("N=0") << "张三" << 0 << "";
        QTest::newRow("N below 0") << "abc" << -3 << "";
        QTest::newRow("empty text") << "" << 5 << "";
        QTest::newRow("ascii cut") << "abcdef" << 3 << "abc";
        QTest::newRow("ascii fits") << "abc" << 3 << "abc";
        QTest::newRow("chinese exact") << "张三丰" << 4 << "张三";
        QTest::newRow("odd N inside a character") << "张三丰" << 5 << "张三";
        QTest::newRow("N=1 inside the first") << "张三" << 1 << "";
        QTest::newRow("chinese fits") << "张三丰" << 6 << "张三丰";
        QTest::newRow("mixed, cut before") << "a张b" << 2 << "a";
        QTest::newRow("mixed, cut after") << "a张b" << 3 << "a张";
        QTest::newRow("mixed, all") << "a张b" << 4 << "a张b";
        QTest::newRow("full-width comma") << "甲，乙" << 3 << "甲";
        QTest::newRow("no GBK form takes one byte, pair kept whole")
            << "\U0001F600张" << 1 << "\U0001F600";
        QTest::newRow("no GBK form then chinese") << "\U0001F600张" << 3 << "\U0001F600张";
        QTest::newRow("long text") << QString(600, u'货') << 1024 << QString(512, u'货');
        QTest::newRow("long text, odd width")
            << u'a' + QString(600, u'货') << 1024 << u'a' + QString(511, u'货');
    }

    void cutToGbkBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        const QString cut = CutToGbkBytes(text, maxBytes);
        QCOMPARE(cut, expected);
        QVERIFY(text.startsWith(cut));
        QVERIFY(EncodeGbk(cut).size() <= std::max(maxBytes, 0));
        // The bytes of the cut are the start of the whole text's bytes: nothing split.
        QVERIFY(EncodeGbk(text).startsWith(EncodeGbk(cut)));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
