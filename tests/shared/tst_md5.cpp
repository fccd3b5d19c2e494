#include "shared/MD5.h"
#include "shared/TextCodec.h"
#include "tests/support/TestUtil.h"

#include <QTemporaryDir>
#include <QtTest>

class TestMD5 final : public QObject
{
    Q_OBJECT

private slots:
    void textDigest_data();
    void textDigest();
    void unmappableCharactersDigestAsQuestionMarks();
    void fileDigest_data();
    void fileDigest();
    void missingFileIsDigestOfNothing();
    void gbkRoundTrip_data();
    void gbkRoundTrip();
    void decodeBrokenGbk();
    void decodeTextFile_data();
    void decodeTextFile();
    void splitLines_data();
    void splitLines();
};

void TestMD5::textDigest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // RFC 1321, appendix A.5.
    QTest::newRow("empty") << ""
                           << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << "a"
                       << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << "abc"
                         << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest") << "message digest"
                                    << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                              << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("alphanumeric")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("eighty digits")
        << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
        << "57edf4a22be3c955ac49da2e2107b67a";
    // printf '管理员' | iconv -t GBK | md5sum
    QTest::newRow("GBK text") << "管理员"
                              << "8178134ede762c42e41a7b1695082e28";
    QTest::newRow("GBK mixed") << "管理员123"
                               << "82319127b7564366893f75d2be6902ac";
}

void TestMD5::textDigest()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(MD5StringHex(text), digest);
}

void TestMD5::unmappableCharactersDigestAsQuestionMarks()
{
    // Characters outside GBK convert to '?', so texts that convert alike digest alike.
    QCOMPARE(EncodeGbk(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    QCOMPARE(MD5StringHex(QString::fromUtf8("a😀b")),
             QStringLiteral("0166d849f21a9d699d896ea2a79a375f"));
    QCOMPARE(MD5StringHex(QString::fromUtf8("aกb")), MD5StringHex(QStringLiteral("a?b")));
    QCOMPARE(MD5StringHex(QString::fromUtf8("한")),
             QStringLiteral("d1457b72c3fb323a2671125aef3eab5d"));
}

void TestMD5::fileDigest_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    // Larger than one read, so the pieces must chain: 200,000 bytes of 'a'.
    const QByteArray big(200000, 'a');
    const QByteArray bigDigest = QCryptographicHash::hash(big, QCryptographicHash::Md5);
    QTest::newRow("several pieces") << big << QString::fromLatin1(bigDigest.toHex());
}

void TestMD5::fileDigest()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, digest);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("temp.fr3"));
    QVERIFY(testsupport::writeBytes(path, content));
    QCOMPARE(MD5FileHex(path), digest);
}

void TestMD5::missingFileIsDigestOfNothing()
{
    QTemporaryDir dir;
    QCOMPARE(MD5FileHex(dir.filePath(QStringLiteral("none"))), MD5StringHex(QString()));
    QCOMPARE(MD5FileHex(dir.path()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

void TestMD5::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "abc=1" << QByteArray("abc=1");
    QTest::newRow("chinese") << "管理员" << QByteArray("\xb9\xdc\xc0\xed\xd4\xb1");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestMD5::gbkRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeGbk(text), bytes);
    QCOMPARE(DecodeGbk(bytes), text);
}

void TestMD5::decodeBrokenGbk()
{
    // A stray lead byte at the end and a bad pair in the middle do not lose the rest.
    QCOMPARE(DecodeGbk(QByteArray("\xb9\xdc\xff"
                                  "a\xb9")),
             QString::fromUtf8("管\uFFFDa\uFFFD"));
}

void TestMD5::decodeTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString chinese = QStringLiteral("[系统]\r\n用户=管理员\r\n");
    QTest::newRow("utf-8") << chinese.toUtf8() << chinese;
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + chinese.toUtf8() << chinese;
    QTest::newRow("gbk") << EncodeGbk(chinese) << chinese;
    QByteArray le("\xFF\xFE");
    for (QChar c : chinese)
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QTest::newRow("utf-16 LE with BOM") << le << chinese;
    // Half a surrogate pair is no character: it reads as U+FFFD, as bad UTF-8 does, so the
    // line saves (as UTF-8) and reads back the same.
    QTest::newRow("utf-16 LE lone low surrogate") << QByteArray("\xFF\xFE"
                                                                "a\0\xF4\xDF"
                                                                "b\0",
                                                                8)
                                                  << QString::fromUtf8("a\uFFFDb");
    QTest::newRow("utf-16 BE lone high surrogate at the end")
        << QByteArray("\xFE\xFF\0a\xD8\x3D", 6) << QString::fromUtf8("a\uFFFD");
    // A mark read as text would become the file's own mark when saved again: dropped (the
    // decoders skip one mark after the file's own, not more).
    QTest::newRow("utf-16 LE with the mark three times") << QByteArray("\xFF\xFE\xFF\xFE\xFF\xFE"
                                                                       "a\0",
                                                                       8)
                                                         << "a";
    QTest::newRow("utf-8 with the mark three times")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[a]") << "[a]";
    QTest::newRow("utf-16 LE pair kept")
        << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << QString::fromUtf8("\U0001F600");
    QTest::newRow("ascii") << QByteArray("a=1\n") << "a=1\n";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestMD5::decodeTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeTextFile(bytes), text);
}

void TestMD5::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("lf") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("lone cr") << "a\rb\r" << QStringList{"a", "b"};
    QTest::newRow("blank lines kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one break") << "\n" << QStringList{""};
}

void TestMD5::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitTextLines(text), lines);
}

QTEST_GUILESS_MAIN(TestMD5)
#include "tst_md5.moc"
