#include "shared/ErrLog.h"
#include "shared/TextCodec.h"
#include "tests/support/TestUtil.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

const QDateTime kWhen(QDate(2011, 1, 25), QTime(16, 18, 5));

QStringList oldLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("old line %1").arg(i);
    return lines;
}

} // namespace

class TestErrLog final : public QObject
{
    Q_OBJECT

private slots:
    void entryLayout();
    void cutToHundredLines_data();
    void cutToHundredLines();
    void readsLfAndGbkLogs_data();
    void readsLfAndGbkLogs();
    void multiLineTextMakesLongerEntry();
    void newLogInExistingFolder();
    void unwritableLogReportsWithoutThrowing();
    void concurrentWritersLoseNothing();
    void concurrentWritersKeepTheCut();
};

void TestErrLog::entryLayout()
{
    QCOMPARE(ErrLogEntry(kWhen, 201101251618, QStringLiteral("连接失败")),
             QStringLiteral("2011-01-25 16:18:05 错误号：201101251618\r\n    错误内容：连接失败"));
    QCOMPARE(ErrLogEntry(kWhen, -5, QString()),
             QStringLiteral("2011-01-25 16:18:05 错误号：-5\r\n    错误内容："));
}

void TestErrLog::cutToHundredLines_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("kept");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("99") << 99 << 99;
    QTest::newRow("100 is not cut") << 100 << 100;
    QTest::newRow("101") << 101 << 100;
    QTest::newRow("150") << 150 << 100;
}

void TestErrLog::cutToHundredLines()
{
    QFETCH(int, before);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(testsupport::writeBytes(
        log, (oldLines(before).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()));

    QString error;
    QVERIFY2(WriteErrLogAt(kWhen, QStringLiteral("新的错误"), log, 201101251618, &error),
             qPrintable(error));

    const QByteArray bytes = testsupport::readBytes(log);
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(!bytes.contains("\n\n"));
    QVERIFY(!QByteArray(bytes).replace("\r\n", "").contains('\n'));
    const QStringList lines = SplitTextLines(QString::fromUtf8(bytes));
    QStringList expected{QStringLiteral("2011-01-25 16:18:05 错误号：201101251618"),
                         QStringLiteral("    错误内容：新的错误")};
    expected << oldLines(kept);
    QCOMPARE(lines, expected);
}

void TestErrLog::readsLfAndGbkLogs_data()
{
    QTest::addColumn<QByteArray>("content");
    const QString old = QStringLiteral("旧的一行\r\n第二行\r\n");
    QTest::newRow("lf")
        << QString(old).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    QTest::newRow("gbk") << EncodeGbk(old);
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF") + old.toUtf8();
    QTest::newRow("no final break") << QStringLiteral("旧的一行\r\n第二行").toUtf8();
}

void TestErrLog::readsLfAndGbkLogs()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(testsupport::writeBytes(log, content));
    QVERIFY(WriteErrLogAt(kWhen, QStringLiteral("x"), log, 1));
    const QByteArray expected =
        QStringLiteral("2011-01-25 16:18:05 错误号：1\r\n    错误内容：x\r\n"
                       "旧的一行\r\n第二行\r\n")
            .toUtf8();
    QCOMPARE(testsupport::readBytes(log), expected);
}

void TestErrLog::multiLineTextMakesLongerEntry()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(WriteErrLogAt(kWhen, QStringLiteral("first"), log, 1));
    QVERIFY(WriteErrLogAt(kWhen, QStringLiteral("a\nb\r\nc sql:select 1"), log, 2));
    const QStringList lines = SplitTextLines(QString::fromUtf8(testsupport::readBytes(log)));
    QCOMPARE(lines, (QStringList{QStringLiteral("2011-01-25 16:18:05 错误号：2"),
                                 QStringLiteral("    错误内容：a"), QStringLiteral("b"),
                                 QStringLiteral("c sql:select 1"),
                                 QStringLiteral("2011-01-25 16:18:05 错误号：1"),
                                 QStringLiteral("    错误内容：first")}));
}

void TestErrLog::newLogInExistingFolder()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(WriteErrLog(QStringLiteral("无法连接"), log, 201101251618));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList lines = SplitTextLines(QString::fromUtf8(testsupport::readBytes(log)));
    QCOMPARE(lines.size(), 2);
    const QRegularExpression first(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) 错误号：201101251618$"));
    const auto match = first.match(lines[0]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);
    QCOMPARE(lines[1], QStringLiteral("    错误内容：无法连接"));
}

void TestErrLog::unwritableLogReportsWithoutThrowing()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!WriteErrLog(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/Log.txt")), 1,
                         &error));
    QVERIFY(!error.isEmpty());
    // A folder in the log's place can be neither read nor replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Log.txt")));
    error.clear();
    const QString folder = dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(!WriteErrLog(QStringLiteral("x"), folder, 1, &error));
    QVERIFY(!error.isEmpty());
}

void TestErrLog::concurrentWritersLoseNothing()
{
    // 40 two-line entries stay below the cut, so every one of them must survive.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                if (!WriteErrLog(QStringLiteral("thread %1 entry %2").arg(t).arg(i), log, t))
                    ++failures;
        });
    for (auto &th : threads)
        th.join();
    QCOMPARE(failures.load(), 0);

    const QStringList lines = SplitTextLines(QString::fromUtf8(testsupport::readBytes(log)));
    QCOMPARE(lines.size(), kThreads * kEach * 2);
    QSet<QString> seen;
    for (int i = 0; i < lines.size(); i += 2) {
        QVERIFY2(lines[i].contains(QStringLiteral(" 错误号：")), qPrintable(lines[i]));
        QVERIFY2(lines[i + 1].startsWith(QStringLiteral("    错误内容：thread ")),
                 qPrintable(lines[i + 1]));
        seen.insert(lines[i + 1]);
    }
    QCOMPARE(seen.size(), kThreads * kEach);
    // Newest first: each thread's entries appear in reverse order of writing.
    for (int t = 0; t < kThreads; ++t) {
        int last = kEach;
        for (int i = 1; i < lines.size(); i += 2) {
            const QString prefix = QStringLiteral("    错误内容：thread %1 entry ").arg(t);
            if (!lines[i].startsWith(prefix))
                continue;
            const int n = lines[i].mid(prefix.size()).toInt();
            QVERIFY(n < last);
            last = n;
        }
    }
}

void TestErrLog::concurrentWritersKeepTheCut()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i)
                if (!WriteErrLog(QStringLiteral("t%1 e%2").arg(t).arg(i), log, 7))
                    ++failures;
        });
    for (auto &th : threads)
        th.join();
    QCOMPARE(failures.load(), 0);
    const QStringList lines = SplitTextLines(QString::fromUtf8(testsupport::readBytes(log)));
    QCOMPARE(lines.size(), ErrLogKeptLines + 2);
    for (int i = 0; i < lines.size(); i += 2) {
        QVERIFY(lines[i].endsWith(QStringLiteral(" 错误号：7")));
        QVERIFY(lines[i + 1].startsWith(QStringLiteral("    错误内容：t")));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Log.txt"});
}

QTEST_GUILESS_MAIN(TestErrLog)
#include "tst_errlog.moc"
