#include "shared/IniFile.h"
#include "shared/IniUtils.h"
#include "shared/TextCodec.h"
#include "tests/support/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

QByteArray crlf(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A hand-made file with comments, blank lines and a second section of the same keys.
const QStringList kSample{
    QStringLiteral("; settings of the client"),
    QStringLiteral("[Server]"),
    QStringLiteral("HostName = 192.168.1.5 "),
    QStringLiteral("Port=211"),
    QStringLiteral("Quoted=\" padded \""),
    QStringLiteral("Single='x'"),
    QStringLiteral("Half=\"open"),
    QStringLiteral("Empty="),
    QStringLiteral("no equals sign here"),
    QStringLiteral(""),
    QStringLiteral("[系统]"),
    QStringLiteral("用户=管理员"),
    QStringLiteral("Port=999"),
    QStringLiteral(""),
    QStringLiteral("[server]"),
    QStringLiteral("Port=1"),
    QStringLiteral("Extra=later section is not read"),
};

} // namespace

class TestIni final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readString_data();
    void readString();
    void readsEveryEncodingAndLineEnd_data();
    void readsEveryEncodingAndLineEnd();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readStrArr_data();
    void readStrArr();
    void missingFileReadsDefaults();
    void replaceKeepsEveryOtherLine();
    void newKeyGoesToTheEndOfItsSection();
    void newSectionAndFileOnDemand();
    void writeRoundTrip();
    void gbkFileIsRewrittenAsUtf8();
    void valuesCannotAddLines();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void unwritableFileFails();
    void concurrentWritersKeepEveryKey();

private:
    QTemporaryDir m_dir;
    QString m_sample;
};

void TestIni::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sample = m_dir.filePath(QStringLiteral("sample.ini"));
    QVERIFY(testsupport::writeBytes(m_sample, crlf(kSample)));
}

void TestIni::readString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks around value dropped") << "Server"
                                                 << "HostName"
                                                 << "192.168.1.5";
    QTest::newRow("section case ignored") << "SERVER"
                                          << "Port"
                                          << "211";
    QTest::newRow("key case ignored") << "server"
                                      << "hostname"
                                      << "192.168.1.5";
    QTest::newRow("first section wins") << "server"
                                        << "Extra"
                                        << "(default)";
    QTest::newRow("double quotes dropped") << "Server"
                                           << "Quoted"
                                           << " padded ";
    QTest::newRow("single quotes dropped") << "Server"
                                           << "Single"
                                           << "x";
    QTest::newRow("unmatched quote kept") << "Server"
                                          << "Half"
                                          << "\"open";
    QTest::newRow("empty value is a value") << "Server"
                                            << "Empty"
                                            << "";
    QTest::newRow("line without equals is no key") << "Server"
                                                   << "no equals sign here"
                                                   << "(default)";
    QTest::newRow("Chinese") << "系统"
                             << "用户"
                             << "管理员";
    QTest::newRow("same key, other section") << "系统"
                                             << "Port"
                                             << "999";
    QTest::newRow("missing key") << "Server"
                                 << "Missing"
                                 << "(default)";
    QTest::newRow("missing section") << "None"
                                     << "Port"
                                     << "(default)";
    QTest::newRow("comment is no key") << "Server"
                                       << "; settings of the client"
                                       << "(default)";
}

void TestIni::readString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(IniReadString(key, section, m_sample, QStringLiteral("(default)")), value);
}

void TestIni::readsEveryEncodingAndLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[系统]\nLastUser=张三\n[账套]\nName=总公司\n");
    QString crlfText = text;
    crlfText.replace(u'\n', QStringLiteral("\r\n"));
    QTest::newRow("utf-8 crlf") << crlfText.toUtf8();
    QTest::newRow("utf-8 lf") << text.toUtf8();
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + crlfText.toUtf8();
    QTest::newRow("gbk crlf") << EncodeGbk(crlfText);
    QTest::newRow("gbk lf") << EncodeGbk(text);
    QByteArray le("\xFF\xFE");
    for (QChar c : crlfText)
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QTest::newRow("utf-16 bom") << le;
    QTest::newRow("no final break")
        << QStringLiteral("[系统]\r\nLastUser=张三\r\n[账套]\r\nName=总公司").toUtf8();
}

void TestIni::readsEveryEncodingAndLineEnd()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("enc.ini"));
    QVERIFY(testsupport::writeBytes(path, bytes));
    QCOMPARE(IniReadString(QStringLiteral("lastuser"), QStringLiteral("系统"), path, {}),
             QStringLiteral("张三"));
    QCOMPARE(IniReadString(QStringLiteral("Name"), QStringLiteral("账套"), path, {}),
             QStringLiteral("总公司"));
}

void TestIni::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "211" << 211;
    QTest::newRow("blanks") << "  12 " << 12;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("plus") << "+4" << 4;
    QTest::newRow("letters") << "abc" << 77;
    QTest::newRow("trailing letters") << "12abc" << 77;
    QTest::newRow("decimal") << "1.5" << 77;
    QTest::newRow("empty") << "" << 77;
    QTest::newRow("lone sign") << "-" << 77;
    QTest::newRow("too big") << "99999999999" << 77;
}

void TestIni::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, value);
    const QString path = m_dir.filePath(QStringLiteral("int.ini"));
    QVERIFY(testsupport::writeBytes(path,
                                    crlf({QStringLiteral("[a]"), QStringLiteral("k=") + stored})));
    QCOMPARE(IniReadInteger(QStringLiteral("k"), QStringLiteral("a"), path, 77), value);
}

void TestIni::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("value");
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("5") << "5" << false << true;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("word keeps default true") << "True" << true << true;
    QTest::newRow("word keeps default false") << "True" << false << false;
}

void TestIni::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, value);
    const QString path = m_dir.filePath(QStringLiteral("bool.ini"));
    QVERIFY(testsupport::writeBytes(
        path, crlf({QStringLiteral("[a]"), QStringLiteral("IsShowModal=") + stored})));
    QCOMPARE(IniReadBool(QStringLiteral("IsShowModal"), QStringLiteral("a"), path, defaultValue),
             value);
}

void TestIni::readStrArr_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("value");
    const QStringList ab{"a", "b"};
    QTest::newRow("no key") << "" << ab;
    QTest::newRow("blanks around") << "k=  a,b  " << ab;
    QTest::newRow("one item") << "k=c" << QStringList{"c"};
    QTest::newRow("empty value") << "k=" << QStringList();
    QTest::newRow("trailing comma") << "k=x,y," << QStringList{"x", "y"};
    QTest::newRow("empty inner item") << "k=x,,y" << QStringList{"x", "", "y"};
}

void TestIni::readStrArr()
{
    QFETCH(QString, line);
    QFETCH(QStringList, value);
    const QString path = m_dir.filePath(QStringLiteral("arr.ini"));
    QVERIFY(testsupport::writeBytes(path, crlf({QStringLiteral("[sort]"), line})));
    QCOMPARE(IniReadStrArr(QStringLiteral("k"), QStringLiteral("sort"), path, {"a", "b"}), value);
}

void TestIni::missingFileReadsDefaults()
{
    const QString path = m_dir.filePath(QStringLiteral("none/none.ini"));
    QCOMPARE(IniReadString(QStringLiteral("k"), QStringLiteral("s"), path, QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(IniReadInteger(QStringLiteral("k"), QStringLiteral("s"), path, 211), 211);
    QCOMPARE(IniReadBool(QStringLiteral("k"), QStringLiteral("s"), path, true), true);
    QCOMPARE(IniReadStrArr(QStringLiteral("k"), QStringLiteral("s"), path, {"x"}),
             QStringList{"x"});
}

void TestIni::replaceKeepsEveryOtherLine()
{
    const QString path = m_dir.filePath(QStringLiteral("replace.ini"));
    QVERIFY(testsupport::writeBytes(path, crlf(kSample)));
    QString error;
    QVERIFY2(IniWriteString(QStringLiteral("PORT"), QStringLiteral("SERVER"), QStringLiteral("212"),
                            path, &error),
             qPrintable(error));
    QStringList expected = kSample;
    expected[3] = QStringLiteral("Port=212"); // the stored spelling of the key stays
    QCOMPARE(testsupport::readBytes(path), crlf(expected));

    QVERIFY(IniWriteString(QStringLiteral("hostname"), QStringLiteral("server"),
                           QStringLiteral("srv"), path));
    expected[2] = QStringLiteral("HostName=srv");
    QCOMPARE(testsupport::readBytes(path), crlf(expected));
}

void TestIni::newKeyGoesToTheEndOfItsSection()
{
    const QString path = m_dir.filePath(QStringLiteral("append.ini"));
    QVERIFY(testsupport::writeBytes(path, crlf(kSample)));
    QVERIFY(IniWriteInteger(QStringLiteral("FormWidth"), QStringLiteral("系统"), 640, path));
    QStringList expected = kSample;
    expected.insert(13, QStringLiteral("FormWidth=640"));
    QCOMPARE(testsupport::readBytes(path), crlf(expected));
    QCOMPARE(IniReadInteger(QStringLiteral("formwidth"), QStringLiteral("系统"), path, 0), 640);
}

void TestIni::newSectionAndFileOnDemand()
{
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    QFile::remove(path);
    QVERIFY(IniWriteString(QStringLiteral("LastUser"), QStringLiteral("系统"),
                           QStringLiteral("李四"), path));
    QVERIFY(IniWriteBool(QStringLiteral("IsShowModal"), QStringLiteral("FrmShdXin"), false, path));
    QVERIFY(IniWriteBool(QStringLiteral("Max"), QStringLiteral("系统"), true, path));
    QCOMPARE(
        testsupport::readBytes(path),
        crlf({QStringLiteral("[系统]"), QStringLiteral("LastUser=李四"), QStringLiteral("Max=1"),
              QStringLiteral("[FrmShdXin]"), QStringLiteral("IsShowModal=0")}));
}

void TestIni::writeRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("round.ini"));
    QVERIFY(IniWriteInteger(QStringLiteral("Port"), QStringLiteral("Set"), -42, path));
    QVERIFY(IniWriteBool(QStringLiteral("Flag"), QStringLiteral("Set"), true, path));
    QVERIFY(IniWriteString(QStringLiteral("Cols"), QStringLiteral("Set"),
                           QStringLiteral("spmc,spbh"), path));
    QCOMPARE(IniReadInteger(QStringLiteral("port"), QStringLiteral("set"), path, 0), -42);
    QCOMPARE(IniReadBool(QStringLiteral("flag"), QStringLiteral("set"), path, false), true);
    QCOMPARE(IniReadStrArr(QStringLiteral("cols"), QStringLiteral("set"), path, {}),
             (QStringList{"spmc", "spbh"}));
}

void TestIni::gbkFileIsRewrittenAsUtf8()
{
    const QString path = m_dir.filePath(QStringLiteral("gbk.ini"));
    QVERIFY(testsupport::writeBytes(path,
                                    EncodeGbk(QStringLiteral("[系统]\nLastUser=张三\n; 备注\n"))));
    QVERIFY(IniWriteString(QStringLiteral("LastZt"), QStringLiteral("系统"),
                           QStringLiteral("总公司"), path));
    QCOMPARE(testsupport::readBytes(path),
             crlf({QStringLiteral("[系统]"), QStringLiteral("LastUser=张三"),
                   QStringLiteral("; 备注"), QStringLiteral("LastZt=总公司")}));
}

void TestIni::valuesCannotAddLines()
{
    const QString path = m_dir.filePath(QStringLiteral("inject.ini"));
    QFile::remove(path);
    QVERIFY(IniWriteString(QStringLiteral("Name"), QStringLiteral("a"),
                           QStringLiteral("x\r\n[b]\nPassword=1"), path));
    QCOMPARE(IniReadString(QStringLiteral("Password"), QStringLiteral("b"), path,
                           QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(IniReadString(QStringLiteral("Name"), QStringLiteral("a"), path, {}),
             QStringLiteral("x [b] Password=1"));
}

void TestIni::badNamesAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("key with equals") << "a"
                                     << "k=v";
    QTest::newRow("empty key") << "a"
                               << "  ";
    QTest::newRow("key with break") << "a"
                                    << "k\nx";
    QTest::newRow("key like a header") << "a"
                                       << "[b]";
    QTest::newRow("section with bracket") << "a]b"
                                          << "k";
    QTest::newRow("section with break") << "a\r\nb"
                                        << "k";
}

void TestIni::badNamesAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QString path = m_dir.filePath(QStringLiteral("bad.ini"));
    QVERIFY(testsupport::writeBytes(path, crlf({QStringLiteral("[a]"), QStringLiteral("x=1")})));
    QString error;
    QVERIFY(!IniWriteString(key, section, QStringLiteral("v"), path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(testsupport::readBytes(path), crlf({QStringLiteral("[a]"), QStringLiteral("x=1")}));
}

void TestIni::unwritableFileFails()
{
    QString error;
    QVERIFY(!IniWriteInteger(QStringLiteral("Port"), QStringLiteral("Set"), 1,
                             m_dir.filePath(QStringLiteral("no/such/folder/Set.Ini")), &error));
    QVERIFY(!error.isEmpty());
}

void TestIni::concurrentWritersKeepEveryKey()
{
    const QString path = m_dir.filePath(QStringLiteral("threads.ini"));
    QFile::remove(path);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                if (!IniWriteInteger(QStringLiteral("k%1_%2").arg(t).arg(i),
                                     QStringLiteral("s%1").arg(t % 2), i, path))
                    ++failures;
        });
    for (auto &th : threads)
        th.join();
    QCOMPARE(failures.load(), 0);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            QCOMPARE(IniReadInteger(QStringLiteral("k%1_%2").arg(t).arg(i),
                                    QStringLiteral("s%1").arg(t % 2), path, -1),
                     i);
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
