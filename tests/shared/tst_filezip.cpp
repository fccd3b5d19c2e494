#include "shared/FileZip.h"
#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

QByteArray header(quint64 length)
{
    QByteArray h(8, '\0');
    for (int i = 0; i < 8; ++i)
        h[i] = char((length >> (8 * i)) & 0xFF);
    return h;
}

QByteArray packed(const QByteArray &data, quint64 declared)
{
    return header(declared) + deflated(data);
}

// Data that compresses but not to nothing: words from a small vocabulary in random order.
QByteArray programLike(qsizetype size)
{
    static const char *words[] = {"push", "mov", "call", "ret", "jmp", "lea", "xor", "add"};
    QRandomGenerator rng(1234);
    QByteArray out;
    while (out.size() < size) {
        out += words[rng.bounded(8)];
        out += char(rng.bounded(256));
    }
    out.resize(size);
    return out;
}

} // namespace

class TestFileZip final : public QObject
{
    Q_OBJECT

private slots:
    void unpacks_data();
    void unpacks();
    void refuses_data();
    void refuses();
    void capIsAParameter();
    void fileIsReplacedWhole();
    void failedUnpackLeavesTargetAlone_data();
    void failedUnpackLeavesTargetAlone();
    void newTargetIsCreated();
};

void TestFileZip::unpacks_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("short") << packed("hello", 5) << QByteArray("hello");
    const QByteArray big = programLike(3 * 1024 * 1024 + 17);
    QTest::newRow("long, several output steps") << packed(big, quint64(big.size())) << big;
    QTest::newRow("declared 10, inflates to 12")
        << packed("0123456789AB", 10) << QByteArray("0123456789");
    QTest::newRow("high half of the length ignored")
        << packed("abcdef", (quint64(7) << 32) | 6) << QByteArray("abcdef");
    QTest::newRow("zero length") << packed("abc", 0) << QByteArray();
    QTest::newRow("trailing bytes after the stream")
        << packed("xyz", 3) + QByteArray("garbage") << QByteArray("xyz");
}

void TestFileZip::unpacks()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, result);
    QByteArray dest("old");
    QString error;
    QVERIFY2(UnpackStream(source, &dest, &error), qPrintable(error));
    QCOMPARE(dest.size(), result.size());
    QVERIFY(dest == result);
}

void TestFileZip::refuses_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than the header") << QByteArray("\x05\0\0\0\0\0\0", 7);
    QTest::newRow("header only") << header(5);
    QTest::newRow("declared 10, inflates to 8") << packed("01234567", 10);
    QTest::newRow("not zlib") << header(5) + QByteArray(32, '\xFF');
    const QByteArray big = programLike(200000);
    const QByteArray whole = packed(big, quint64(big.size()));
    QTest::newRow("cut in the middle") << whole.left(whole.size() / 2);
    QByteArray damaged = whole;
    for (qsizetype i = 40; i < 200; ++i)
        damaged[i] = char(0xA5 ^ i);
    QTest::newRow("damaged deflate data") << damaged;
    // A forged header must not make us allocate what it claims.
    QTest::newRow("declares 4 GiB") << packed("tiny", 0xFFFFFFFFull);
    QTest::newRow("declares just above the cap") << packed("tiny", UnpackMaxSize + 1ull);
    QTest::newRow("declares the cap, holds four bytes") << packed("tiny", UnpackMaxSize);
}

void TestFileZip::refuses()
{
    QFETCH(QByteArray, source);
    QByteArray dest("untouched");
    QString error;
    QVERIFY(!UnpackStream(source, &dest, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(dest, QByteArray("untouched"));
}

void TestFileZip::capIsAParameter()
{
    QByteArray dest;
    QVERIFY(UnpackStream(packed("0123456789", 10), &dest, nullptr, 10));
    QVERIFY(!UnpackStream(packed("0123456789", 10), &dest, nullptr, 9));
}

void TestFileZip::fileIsReplacedWhole()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("app.zip"));
    const QString target = dir.filePath(QStringLiteral("TallyvanClient"));
    const QByteArray program = programLike(100000);
    QVERIFY(testsupport::writeBytes(source, packed(program, quint64(program.size()))));
    QVERIFY(testsupport::writeBytes(target, "old program"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QVERIFY(QFile::setPermissions(target, mode));

    QString error;
    QVERIFY2(UnpackFile(source, target, &error), qPrintable(error));
    QVERIFY(testsupport::readBytes(target) == program);
    QCOMPARE(QFile::permissions(target) & 0x7077, mode); // owner, group, others
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestFileZip::failedUnpackLeavesTargetAlone_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("sourceExists");
    QTest::newRow("corrupt") << header(5) + QByteArray(20, '\x11') << true;
    QTest::newRow("too short") << packed("abc", 30) << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestFileZip::failedUnpackLeavesTargetAlone()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, sourceExists);
    QTemporaryDir dir;
    const QString packedPath = dir.filePath(QStringLiteral("app.zip"));
    const QString target = dir.filePath(QStringLiteral("TallyvanClient"));
    if (sourceExists)
        QVERIFY(testsupport::writeBytes(packedPath, source));
    QVERIFY(testsupport::writeBytes(target, "old program"));
    QString error;
    QVERIFY(!UnpackFile(packedPath, target, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(testsupport::readBytes(target), QByteArray("old program"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), sourceExists ? 2 : 1);
}

void TestFileZip::newTargetIsCreated()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("app2.zip"));
    QVERIFY(testsupport::writeBytes(source, packed("new file", 8)));
    QVERIFY(UnpackFile(source, dir.filePath(QStringLiteral("new.bin"))));
    QCOMPARE(testsupport::readBytes(dir.filePath(QStringLiteral("new.bin"))),
             QByteArray("new file"));
    QString error;
    QVERIFY(!UnpackFile(source, dir.filePath(QStringLiteral("no/such/new.bin")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileZip)
#include "tst_filezip.moc"
