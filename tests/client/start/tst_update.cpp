#include "client/shell/UpdateForm.h"

#include "tests/support/ScriptedPrompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "tests/support/UpdateSigning.h"

#include <sodium.h>

#include <stdexcept>

using testsupport::KeyPair;
using testsupport::makeKeys;

namespace {

// The packed form: 8-byte little-endian length, then the zlib stream.
QByteArray pack(const QByteArray &program)
{
    // The eight zero bytes reserve the header, because qToLittleEndian writes straight into
    // existing storage. A program of 50019 bytes gets 63 C3 00 00 00 00 00 00 here.
    QByteArray out(8, '\0');
    qToLittleEndian<quint64>(quint64(program.size()), out.data());
    out += qCompress(program, 9).mid(4); // qCompress puts a 4-byte length first
    return out;
}

// A client package of a release newer than this build.
QByteArray sign(const QByteArray &packed, const QByteArray &secretKey)
{
    // The stamp is one above this build, the smallest value that counts as newer. The tests that
    // need an equal stamp, another kind or no release build their package themselves.
    return testsupport::releasePackage(packed, UpdateClientKind, ClientBuildStamp + 1,
                                       "release-one-id..", secretKey);
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing and an empty file look alike.
    // Tests that care about the difference ask QFile::exists.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Differs from newProgram() in both text and length, so a comparison tells which of the two is
// installed.
const QByteArray OldProgram = "#!/bin/sh\necho old\n";

// A program folder with a settings folder and a running "program" of mode 0755.
struct Install
{
    // Declared before the paths because they all lie below it. The folder and its contents go when
    // the Install is destroyed.
    QTemporaryDir dir;
    TUpdatePaths paths;

    explicit Install(const QByteArray &key)
    {
        QDir(dir.path()).mkpath("set");
        paths.AppPath = dir.path() + "/";
        paths.SetPath = dir.path() + "/set/";
        paths.ProgramFile = dir.path() + "/TallyvanClient";
        // May be empty: the "noKey" row installs a client that has no publisher key.
        paths.PublisherKey = key;
        writeAll(paths.ProgramFile, OldProgram);
        // Set after the write, which creates the file with default permissions. The execute bits
        // are what a careless replacement would lose.
        QFile::setPermissions(paths.ProgramFile, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther);
    }
};

QByteArray newProgram()
{
    // Gives 50019 bytes: 19 of script, then 50000 letters running from a to w and starting again
    // (i = 22 is w, i = 23 is a). There is no randomness, so calls return equal bytes, and the
    // repetition packs very small.
    QByteArray p = "#!/bin/sh\necho new\n";
    for (int i = 0; i < 50000; ++i)
        p += char('a' + i % 23);
    return p;
}

} // namespace

class TestUpdate final : public QObject
{
    Q_OBJECT

private slots:
    // sodium_init returns 1 when the library is already initialised and a negative value on
    // failure, so both 0 and 1 pass.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void keyFromHex_data();
    void keyFromHex();
    void copyInBlocks_data();
    void copyInBlocks();
    void replace_data();
    void replace();
    void updateWindow_data();
    void updateWindow();
    void leftOverDownloadIsReplaced();
    void downloadFailureChangesNothing();
};

void TestUpdate::keyFromHex_data()
{
    // Two hex digits make one byte, so 64 digits give a key of 32. A size of 0 stands for a
    // refused text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("64 digits") << QString(64, 'a') << 32;
    QTest::newRow("upper case with blanks") << " " + QString(64, 'F') + " " << 32;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("63 digits") << QString(63, '1') << 0;
    // This text has the right length of 64, so the bad last digit alone must cause the refusal.
    QTest::newRow("not hex") << QString(63, '1') + "g" << 0;
}

void TestUpdate::keyFromHex()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(PublisherKeyFromHex(text).size(), size);
}

void TestUpdate::copyInBlocks_data()
{
    // The expected count is size / UpdateBlockSize + 1. A full block does not tell whether the
    // source has ended, so an exact multiple costs one more read that finds nothing: two blocks
    // take 3 reads, as do two blocks and 7 bytes. The "short" row needs a block size above 1000.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reads");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("short") << 1000 << 1;
    QTest::newRow("one block") << UpdateBlockSize << 2;
    QTest::newRow("two blocks") << 2 * UpdateBlockSize << 3;
    QTest::newRow("two and a bit") << 2 * UpdateBlockSize + 7 << 3;
}

void TestUpdate::copyInBlocks()
{
    QFETCH(int, size);
    QFETCH(int, reads);
    QByteArray data(size, Qt::Uninitialized);
    // The values 0 to 250 repeat with a period of 251 bytes, so blocks that were swapped or
    // written twice would normally show in the comparison.
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 % 251);
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QByteArray copy;
    QBuffer dest(&copy);
    dest.open(QIODevice::WriteOnly);
    int made = 0;
    QVERIFY(CopyInBlocks(source, dest, &made, nullptr));
    QCOMPARE(made, reads);
    QCOMPARE(copy, data);
}

void TestUpdate::replace_data()
{
    // The kind selects how replace() builds the package. The result is kept as an int, so the enum
    // needs no registration with the test framework.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    QTest::newRow("good") << "good" << int(ReplaceResult::Ok);
    QTest::newRow("signed by another key") << "otherKey" << int(ReplaceResult::BadPackage);
    QTest::newRow("damaged after signing") << "damaged" << int(ReplaceResult::BadPackage);
    QTest::newRow("signed but zlib damaged") << "signedDamaged" << int(ReplaceResult::BadPackage);
    QTest::newRow("signed but short") << "signedShort" << int(ReplaceResult::BadPackage);
    QTest::newRow("no signature") << "unsigned" << int(ReplaceResult::BadPackage);
    QTest::newRow("signed without a release") << "noRelease" << int(ReplaceResult::BadPackage);
    QTest::newRow("signed release not newer") << "notNewer" << int(ReplaceResult::BadPackage);
    QTest::newRow("the server's package") << "serverKind" << int(ReplaceResult::BadPackage);
    QTest::newRow("no publisher key") << "noKey" << int(ReplaceResult::BadPackage);
}

void TestUpdate::replace()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    const KeyPair keys = makeKeys();
    const KeyPair other = makeKeys();
    // The "noKey" package is itself properly signed, so the absent key is the sole ground for
    // refusing it.
    Install install(kind == "noKey" ? QByteArray() : keys.publicKey);
    const QByteArray program = newProgram();
    QByteArray packed = pack(program);
    // Apart from "good", each branch spoils one thing. "damaged" flips one bit after signing, so
    // the signature no longer fits. "signedShort" announces 50029 bytes for a stream that yields
    // 50019, and signs that. "notNewer" carries this build's own stamp. The last branch stores the
    // packed form with no signature.
    QByteArray package;
    if (kind == "good" || kind == "noKey") {
        package = sign(packed, keys.secretKey);
    } else if (kind == "otherKey") {
        package = sign(packed, other.secretKey);
    } else if (kind == "damaged") {
        package = sign(packed, keys.secretKey);
        package[package.size() / 2] = char(package[package.size() / 2] ^ 0x40);
    } else if (kind == "signedDamaged") {
        // Bytes 0 to 7 are the length, so index 20 lies 12 bytes into the zlib stream, past its
        // two-byte header. Signing comes afterwards, so the signature is valid and unpacking has
        // to notice the damage.
        packed[20] = char(packed[20] ^ 0x55);
        package = sign(packed, keys.secretKey);
    } else if (kind == "signedShort") {
        // The header promises more than the stream gives.
        qToLittleEndian<quint64>(quint64(program.size() + 10), packed.data());
        package = sign(packed, keys.secretKey);
    } else if (kind == "noRelease") {
        package = testsupport::signedPackage(packed, keys.secretKey);
    } else if (kind == "notNewer") {
        package = testsupport::releasePackage(packed, UpdateClientKind, ClientBuildStamp,
                                              "release-one-id..", keys.secretKey);
    } else if (kind == "serverKind") {
        package = testsupport::releasePackage(packed, UpdateServerKind, ClientBuildStamp + 1,
                                              "release-one-id..", keys.secretKey);
    } else {
        package = packed;
    }
    QVERIFY(writeAll(install.paths.DownloadFile(), package));
    // Read back from the disk rather than assumed to be 0755, since a file system need not keep
    // all the bits.
    const auto modeBefore = QFileInfo(install.paths.ProgramFile).permissions();

    QString error;
    QCOMPARE(int(ReplaceProgramFile(install.paths, &error)), result);
    if (result == int(ReplaceResult::Ok)) {
        QCOMPARE(readAll(install.paths.ProgramFile), program);
        QCOMPARE(readAll(install.paths.OldProgramFile()), OldProgram);
        // A replacement without the old mode could not be started again.
        QCOMPARE(QFileInfo(install.paths.ProgramFile).permissions(), modeBefore);
        QVERIFY(!QFile::exists(install.paths.NewProgramFile()));
    } else {
        // A refusal has to come with a reason for the user.
        QVERIFY(!error.isEmpty());
        // Nothing changed: the old program is in place and nothing new was written.
        QCOMPARE(readAll(install.paths.ProgramFile), OldProgram);
        QCOMPARE(QFileInfo(install.paths.ProgramFile).permissions(), modeBefore);
        QVERIFY(!QFile::exists(install.paths.OldProgramFile()));
        QVERIFY(!QFile::exists(install.paths.NewProgramFile()));
    }
}

void TestUpdate::updateWindow_data()
{
    QTest::addColumn<bool>("goodSignature");
    QTest::addColumn<bool>("hadUpdated");
    QTest::addColumn<QStringList>("messages");
    // Messages are compared as "title|text". A failed check shows two in a row: the reason, then
    // the notice that the program will exit.
    QTest::newRow("good") << true << true
                          << QStringList{
                                 "友情提示：|客户端已更新完毕，软件将自动退出，请重新启动！"};
    QTest::newRow("bad signature")
        << false << false
        << QStringList{"友情提示：|文件较验失败！",
                       "友情提示：|客户端升级失败，软件将自动退出，请重新启动再试！"};
}

void TestUpdate::updateWindow()
{
    QFETCH(bool, goodSignature);
    QFETCH(bool, hadUpdated);
    QFETCH(QStringList, messages);
    const KeyPair keys = makeKeys();
    const KeyPair other = makeKeys();
    Install install(keys.publicKey);
    const QByteArray program = newProgram();
    const QByteArray package =
        sign(pack(program), goodSignature ? keys.secretKey : other.secretKey);

    // The prompts and their scope are declared before the form and are therefore destroyed after
    // it.
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TFrmUpdateForm form;
    form.Paths = install.paths;
    form.LogFile = install.paths.SetPath + "Log.txt";
    // The lambda refers to the local package, which outlives the form.
    form.Download = [&package] { return package; };
    // Called directly instead of waiting for the timer. The whole update runs inside this call, so
    // the results can be checked at once.
    form.tmr1Timer();

    QCOMPARE(form.HadUpdated, hadUpdated);
    QCOMPARE(prompts.messages(), messages);
    // The download is written before it is checked, so it stays on disk even when the signature is
    // bad.
    QCOMPARE(readAll(install.paths.DownloadFile()), package);
    QCOMPARE(readAll(install.paths.ProgramFile), hadUpdated ? program : OldProgram);
}

void TestUpdate::leftOverDownloadIsReplaced()
{
    const KeyPair keys = makeKeys();
    Install install(keys.publicKey);
    // Far longer than the new package, so writing over it without truncating would leave a tail of
    // x and fail the comparison below.
    QVERIFY(writeAll(install.paths.DownloadFile(), QByteArray(300000, 'x')));
    const QByteArray package = sign(pack(newProgram()), keys.secretKey);
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TFrmUpdateForm form;
    form.Paths = install.paths;
    form.Download = [&package] { return package; };
    form.tmr1Timer();
    QVERIFY(form.HadUpdated);
    QCOMPARE(readAll(install.paths.DownloadFile()), package);
}

void TestUpdate::downloadFailureChangesNothing()
{
    Install install(makeKeys().publicKey);
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TFrmUpdateForm form;
    form.Paths = install.paths;
    form.LogFile = install.paths.SetPath + "Log.txt";
    // The return type is spelled out because a body that just throws would be deduced as void,
    // which does not fit a function returning bytes.
    form.Download = []() -> QByteArray { throw std::runtime_error("link lost"); };
    form.tmr1Timer();
    QVERIFY(!form.HadUpdated);
    QCOMPARE(prompts.messages().size(), 1);
    QVERIFY(prompts.messages().first().contains("取得新客户端时出错！"));
    // The log must hold this error number, by which the failing place can be found.
    QVERIFY(readAll(form.LogFile).contains("201111022229"));
    // The failure comes before anything is written, so not even an empty download file may appear.
    QVERIFY(!QFile::exists(install.paths.DownloadFile()));
    QCOMPARE(readAll(install.paths.ProgramFile), OldProgram);
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
