// The publishing road as a publisher walks it: a key pair and a release made with the
// PublishRelease tool from a build, served by an update server on loopback; a copy of the
// server program updates itself from it, and a client then updates from that server.  Mixed
// releases and a release that is not newer are refused on the way.

#include "client/shell/SuJuMuKuai.h"
#include "client/shell/UpdateForm.h"
#include "client/shell/ZuCuangKou.h"
#include "server/Update.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/server/tst_update_http.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace clienttest;

namespace {

// File names are joined straight onto this prefix, so its closing slash is needed.
const QString kFolder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");
// Every release stamp in these tests is counted from this one, so "newer" and "not newer" keep
// their meaning whatever stamp the tests are built with.
const qint64 kInstalled = ServerUpdate::TFrmUpdateForm::BuildStamp;

// An unreadable file yields a marker instead of empty bytes, so comparing it with a real file's
// content fails and the test output shows why.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates missing parent folders and replaces earlier content. The owner's execute bit is set on
// every file, text files included, because the program copies need it. True only if all bytes were
// taken and the mode was set.
bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString tool()
{
    return testsupport::binaryDir() + QStringLiteral("/tools/PublishRelease/PublishRelease");
}

// Runs the tool; its exit code, with what it printed in *out.
int publish(const QStringList &args, QString *out)
{
    QProcess proc;
    proc.start(tool(), args);
    // waitForFinished is false for a tool that never started as well as for one still running
    // after two minutes. Both give -1 and leave *out as it was.
    if (!proc.waitForFinished(120000))
        return -1;
    *out = QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError());
    // An exit code means something only after a normal exit; a crash is mapped to -1, so it can't
    // be taken for one of the tool's own codes.
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

// A build folder as the tool reads it: the stamp the build was configured with and the two
// programs where the build puts them.  The programs are the real ones with a mark of their
// release appended, so that each release's files differ.
QString fakeBuild(const QString &root, qint64 stamp)
{
    // The folder is named by the stamp alone, so a second call with the same stamp rewrites all
    // three files in the same place.
    const QString dir = QDir(root).filePath(QStringLiteral("build-%1").arg(stamp));
    const QString built = testsupport::binaryDir();
    const QByteArray mark = "\nrelease " + QByteArray::number(stamp) + '\n';
    writeAll(dir + QStringLiteral("/CMakeCache.txt"),
             "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nTALLYVAN_BUILD_STAMP:STRING=" +
                 QByteArray::number(stamp) + '\n');
    writeAll(dir + QStringLiteral("/server/app/TallyvanServer"),
             readAll(built + QStringLiteral("/server/app/TallyvanServer")) + mark);
    writeAll(dir + QStringLiteral("/client/app/TallyvanClient"),
             readAll(built + QStringLiteral("/client/app/TallyvanClient")) + mark);
    return dir;
}

} // namespace

// QtTest runs initTestCase before the other slots, and they all depend on the key pair it leaves
// in m_keyFile and m_publicKey. Tests share one temporary folder and stay apart by the stamps and
// names they choose for their subfolders.
class TestPublishRoad final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void releaseUpdatesServerThenClient();
    void mixedOrOlderReleasesAreRefused_data();
    void mixedOrOlderReleasesAreRefused();
    void releaseNeedsAStampedBuild_data();
    void releaseNeedsAStampedBuild();

private:
    // Publishes the build of `stamp` into <root>/out-<stamp>.
    QString release(qint64 stamp);
    // A copy of the installed server program and its settings folder under <root>/<name>.
    std::unique_ptr<ServerUpdate::TFrmUpdateForm> serverCopy(const QString &name,
                                                             const HttpResponder &http);

    // Holds keys, builds, releases and program copies; QTemporaryDir removes it all when the test
    // object goes.
    QTemporaryDir m_root;
    QString m_keyFile;
    // The key in binary form, decoded from the 64 hex digits the tool prints, which makes 32
    // bytes.
    QByteArray m_publicKey;
};

// If a check fails here, QtTest skips the remaining tests, which could do nothing without the key.
void TestPublishRoad::initTestCase()
{
    QVERIFY2(QFileInfo(tool()).isExecutable(), qPrintable(tool()));
    m_keyFile = m_root.filePath(QStringLiteral("publisher.key"));
    QString out;
    QCOMPARE(publish({QStringLiteral("keygen"), m_keyFile}, &out), 0);
    // With MultilineOption the anchors match at line ends, so the key line is found even when the
    // tool prints other lines around it.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^UpdatePublicKey=([0-9a-f]{64})$"),
                           QRegularExpression::MultilineOption)
            .match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    m_publicKey = PublisherKeyFromHex(m.captured(1));
    QCOMPARE(m_publicKey.size(), UpdatePublicKeySize);
    // The secret stays its owner's, and a second keygen does not overwrite it.
    QCOMPARE(QFile::permissions(m_keyFile) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    const QByteArray secret = readAll(m_keyFile);
    QVERIFY(publish({QStringLiteral("keygen"), m_keyFile}, &out) != 0);
    QCOMPARE(readAll(m_keyFile), secret);
    QCOMPARE(publish({QStringLiteral("publickey"), m_keyFile}, &out), 0);
    // By now out has been overwritten twice, but the match still holds the whole line keygen
    // printed. The publickey command must print that same line, prefix included, and nothing else
    // but surrounding white space.
    QCOMPARE(out.trimmed(), m.captured(0));
}

// Returns the output folder, or an empty string when the tool fails; callers check for that before
// reading from it. The tool's text then goes to the test log.
QString TestPublishRoad::release(qint64 stamp)
{
    const QString out = m_root.filePath(QStringLiteral("out-%1").arg(stamp));
    QString printed;
    const int code = publish(
        {QStringLiteral("release"), m_keyFile, fakeBuild(m_root.path(), stamp), out}, &printed);
    if (code != 0)
        qWarning("%s", qPrintable(printed));
    return code == 0 ? out : QString();
}

// The copy is the built program without a release mark, so it differs from every fakeBuild
// program. All paths are set to the copy's own folder, which keeps the update off the build's
// files. The form keeps only the URL of http, so the responder must live as long as the form may
// fetch.
std::unique_ptr<ServerUpdate::TFrmUpdateForm> TestPublishRoad::serverCopy(const QString &name,
                                                                          const HttpResponder &http)
{
    const QString dir = m_root.filePath(name);
    writeAll(dir + QStringLiteral("/TallyvanServer"),
             readAll(testsupport::binaryDir() + QStringLiteral("/server/app/TallyvanServer")));
    QDir().mkpath(dir + QStringLiteral("/set"));
    auto form = std::make_unique<ServerUpdate::TFrmUpdateForm>();
    form->SetUpdateServer(http.url(QString()));
    form->PublicKey = m_publicKey;
    form->SetPath = dir + QStringLiteral("/set");
    form->AppPath = dir;
    form->AppFile = dir + QStringLiteral("/TallyvanServer");
    form->LogFile = dir + QStringLiteral("/set/Log.txt");
    return form;
}

void TestPublishRoad::releaseUpdatesServerThenClient()
{
    const qint64 stamp = kInstalled + 1;
    const QString out = release(stamp);
    QVERIFY(!out.isEmpty());
    // The version text is the bare digits of the stamp, without even a line end.
    QCOMPARE(readAll(out + QStringLiteral("/vertxt.html")), QByteArray::number(stamp));
    const QString build = m_root.filePath(QStringLiteral("build-%1").arg(stamp));

    // The update server offers what the tool wrote, as it stands.
    HttpResponder http;
    for (const QString &file :
         {QStringLiteral("vertxt.html"), QStringLiteral("app.zip"), QStringLiteral("app2.zip")})
        http.set(kFolder + file, 200, readAll(out + u'/' + file));

    testsupport::ScriptedPrompts prompts;
    // Declared outside the block because the checks below still read it after the scripted prompts
    // are withdrawn. The client half uses the prompts of its own ProgramState.
    std::unique_ptr<ServerUpdate::TFrmUpdateForm> form;
    {
        platform::ScopedPrompts scope(&prompts);
        form = serverCopy(QStringLiteral("server"), http);
        QCOMPARE(form->AppVer, kInstalled);
        // The answer is queued before the click, since the question is asked while click() runs.
        // The update is also complete when click() returns, so the results can be checked at once.
        prompts.questionAnswers.push_back(true);
        form->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    }
    QCOMPARE(prompts.messages(),
             QStringList{infoText(QStringLiteral("软件升级成功，软件将自动关闭！"))});
    QVERIFY(form->HasUpdate);
    QCOMPARE(readAll(form->AppFile), readAll(build + QStringLiteral("/server/app/TallyvanServer")));
    // Equal bytes say nothing about the file mode, so the execute bit is checked separately.
    QVERIFY(QFileInfo(form->AppFile).isExecutable());
    // The server keeps the client package whole under this name in its settings folder, ready to
    // hand on to clients.
    const QString held = form->SetPath + QStringLiteral("/app2.tmp");
    QCOMPARE(readAll(held), readAll(out + QStringLiteral("/app2.zip")));

    // A server over the updated settings folder offers the new client to an older one.
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    ProgramState state;
    state.setConnectionPassword(server.password());
    QString text;
    const auto dm = loggedIn(state, server.port(), QStringLiteral("默认员工"), &text);
    QVERIFY2(dm, qPrintable(text));

    const QString client = m_root.filePath(QStringLiteral("client"));
    QVERIFY(
        writeAll(client + QStringLiteral("/TallyvanClient"),
                 readAll(testsupport::binaryDir() + QStringLiteral("/client/app/TallyvanClient"))));
    QDir().mkpath(client + QStringLiteral("/set"));
    TUpdatePaths paths;
    // The client's folder paths end in a slash, unlike those given to the server form in
    // serverCopy.
    paths.AppPath = client + u'/';
    paths.SetPath = client + QStringLiteral("/set/");
    paths.ProgramFile = client + QStringLiteral("/TallyvanClient");
    paths.PublisherKey = m_publicKey;
    QCOMPARE(paths.RunningStamp, kInstalled);
    // Without a package the server offers its own build: nothing to do.
    QCOMPARE(CheckClientVersion(*dm, paths), QStringLiteral("not_need_update"));

    // QFile::copy refuses to overwrite, so success also shows that the server held no package
    // during the check above. That check has to come before this copy.
    QVERIFY(QFile::copy(held, QDir(server.setPath()).filePath(QStringLiteral("app2.tmp"))));
    // The handler calls the form's timer method directly instead of waiting for the timer. The
    // cast relies on the update form being the only dialog this step opens.
    state.prompts().dialogHandlers.push_back([](QDialog *dialog) {
        static_cast<TFrmUpdateForm *>(dialog)->tmr1Timer();
        return dialog->result();
    });
    QCOMPARE(CheckClientVersion(*dm, paths), QStringLiteral("update_true"));
    // Only the last message is compared, so earlier ones from the login don't matter.
    QCOMPARE(state.prompts().messages().last(),
             infoText(QStringLiteral("客户端已更新完毕，软件将自动退出，请重新启动！")));
    QCOMPARE(readAll(paths.ProgramFile),
             readAll(build + QStringLiteral("/client/app/TallyvanClient")));
    QVERIFY(QFileInfo(paths.ProgramFile).isExecutable());
    dm->CloseDm();
}

void TestPublishRoad::mixedOrOlderReleasesAreRefused_data()
{
    QTest::addColumn<qint64>("serverRelease");
    QTest::addColumn<qint64>("clientRelease");
    QTest::addColumn<qint64>("versionText");
    // Both packages are newer than the installed program and the version text matches the
    // client's, so the only thing wrong is that the stamps differ: +2 against +3.
    QTest::newRow("packages of two releases") << kInstalled + 2 << kInstalled + 3 << kInstalled + 3;
    // The text promises +5 and so gets the update offered, while both packages carry the installed
    // stamp itself.
    QTest::newRow("older release, newer version text")
        << kInstalled << kInstalled << kInstalled + 5;
}

void TestPublishRoad::mixedOrOlderReleasesAreRefused()
{
    QFETCH(qint64, serverRelease);
    QFETCH(qint64, clientRelease);
    QFETCH(qint64, versionText);
    const QString serverOut = release(serverRelease);
    // With equal stamps the one output folder serves for both packages, and the tool isn't run
    // again over its own output.
    const QString clientOut = clientRelease == serverRelease ? serverOut : release(clientRelease);
    QVERIFY(!serverOut.isEmpty() && !clientOut.isEmpty());
    HttpResponder http;
    http.set(kFolder + QStringLiteral("vertxt.html"), 200, QByteArray::number(versionText));
    http.set(kFolder + QStringLiteral("app.zip"), 200,
             readAll(serverOut + QStringLiteral("/app.zip")));
    http.set(kFolder + QStringLiteral("app2.zip"), 200,
             readAll(clientOut + QStringLiteral("/app2.zip")));

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    // The row's name goes into the folder name, so no row sees files left by another.
    auto form = serverCopy(QStringLiteral("refused-%1").arg(QTest::currentDataTag()), http);
    const QByteArray before = readAll(form->AppFile);
    // The user agrees to the update, so the refusal comes from checking the files and not from the
    // answer.
    prompts.questionAnswers.push_back(true);
    form->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    QCOMPARE(prompts.messages(), QStringList{infoText(QStringLiteral("文件较验失败！"))});
    QVERIFY(!form->HasUpdate);
    // A refusal must leave no trace: the program is unchanged, and the client package isn't kept
    // for clients either.
    QCOMPARE(readAll(form->AppFile), before);
    QVERIFY(!QFile::exists(form->SetPath + QStringLiteral("/app2.tmp")));
}

void TestPublishRoad::releaseNeedsAStampedBuild_data()
{
    QTest::addColumn<QString>("fault"); // what the build folder lacks
    QTest::addColumn<QString>("said");
    QTest::newRow("no CMakeCache.txt")
        << QStringLiteral("cache") << QStringLiteral("CMakeCache.txt");
    QTest::newRow("stamp of 11 digits") << QStringLiteral("stamp") << QStringLiteral("12 digits");
    QTest::newRow("no client program")
        << QStringLiteral("client") << QStringLiteral("TallyvanClient");
}

void TestPublishRoad::releaseNeedsAStampedBuild()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    const qint64 stamp = kInstalled + 7;
    // Each row starts from a complete build and then spoils one thing. All rows share a stamp, so
    // this call also repairs what the row before removed or changed.
    const QString build = fakeBuild(m_root.path(), stamp);
    if (fault == QStringLiteral("cache"))
        QVERIFY(QFile::remove(build + QStringLiteral("/CMakeCache.txt")));
    else if (fault == QStringLiteral("stamp"))
        QVERIFY(writeAll(build + QStringLiteral("/CMakeCache.txt"),
                         "TALLYVAN_BUILD_STAMP:STRING=20161001123\n"));
    else
        QVERIFY(QFile::remove(build + QStringLiteral("/client/app/TallyvanClient")));
    // A separate output folder for each fault, so the checks for absent files can't be upset by
    // another row.
    const QString out = m_root.filePath(QStringLiteral("out-fault-") + fault);
    QString printed;
    // Exactly 1 is the tool's own refusal; publish gives -1 for a crash or a timeout, which would
    // fail here.
    QCOMPARE(publish({QStringLiteral("release"), m_keyFile, build, out}, &printed), 1);
    QVERIFY2(printed.contains(said), qPrintable(printed));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/vertxt.html")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/app.zip")));
}

QTEST_MAIN(TestPublishRoad)
#include "tst_publish_road.moc"
