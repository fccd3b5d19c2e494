// The online update against an update server on loopback, with a test key pair: version
// check, downloads, signature, release and zlib checks, cancelling (button and window), time
// limits, the checks before downloading, progress, and the program file replaced only after
// everything verified (and put back when the second move fails).

#include "server/Update.h"
#include "tests/server/tst_update_http.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>
#include <zlib.h>

#include <memory>

#include "tests/support/UpdateSigning.h"

using namespace ServerUpdate;

using testsupport::KeyPair;
using testsupport::makeKeys;
using testsupport::releasePackage;
using testsupport::signedPackage;

namespace {

// Folder part of every address the tests serve; vertxt.html, app.zip or app2.zip is appended to
// it. addresses() spells the same folder out in full, so a change here has to be made there too.
const QString kFolder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");
// Twelve digits do not fit in 32 bits, hence qint64. The data rows repeat this number and the next
// as text ("201610011236", "201610011237"), so the constants and the rows must change together.
const qint64 kRunning = 201610011236;
// 201610011237, the smallest number that counts as newer, so the tests sit right at the boundary.
const qint64 kNewer = kRunning + 1;
// Sixteen bytes, the same length as the "another-release." that flow() uses, so the two ids differ
// in content and not in size.
const QByteArray kRelease("release-one-id..");

// Builds the content of a package before signing: the unpacked length as 8 bytes, then the zlib
// stream. With damageZlib the stream is spoiled here, before the caller signs it, so the signature
// still matches and only unpacking can notice.
QByteArray packed(const QByteArray &data, bool damageZlib = false)
{
    QByteArray out(8, '\0');
    const quint64 n = quint64(data.size());
    // Lowest byte first, by shifting, so the result does not depend on the byte order of the
    // machine. A length of 5012 (0x1394) gives 94 13 and six zero bytes.
    for (int i = 0; i < 8; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    // compressBound gives the worst case, so the buffer is large enough even for data that does
    // not shrink. compress2 takes the capacity in `size` and puts the real length back there,
    // which the resize below relies on.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray z(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &size,
              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    z.resize(int(size));
    // XOR with a nonzero value is certain to change the byte. The length in front stays right, so
    // only the stream is wrong.
    if (damageZlib)
        z[z.size() / 2] = char(z[z.size() / 2] ^ 0x5A);
    return out + z;
}

// A package of the newer release, of `kind`.
QByteArray good(const QByteArray &content, char kind, const QByteArray &secretKey)
{
    return releasePackage(packed(content), kind, kNewer, kRelease, secretKey);
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file and
// shows up plainly in a failed comparison. A log that was never written therefore contains no
// error number either.
QByteArray fileData(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Has to stay equal to verifyFailed in flow_data(): flow() compares the row's message with this
// text to decide whether the log must hold a verification error.
QString verifyFailedText()
{
    return QStringLiteral("文件较验失败！");
}

// Questions are recorded in the same list as messages, so tests that count messages go through
// this filter, while cancelDuringFirstDownload() indexes the unfiltered list.
QStringList messageTexts(const testsupport::ScriptedPrompts &prompts)
{
    QStringList out;
    for (const auto &s : prompts.shown) {
        if (s.kind == QStringLiteral("message"))
            out << s.text;
    }
    return out;
}

} // namespace

// Runs the update form through its real button against a responder on the same thread. Each test
// sets the served files and queues the answers to the questions in the order they will be asked,
// then calls click(), which returns only when the whole update has ended. Anything that must
// happen during the update therefore comes from a timer started before click(). Afterwards the
// messages, the log and the files on disk are compared.
class TestUpdate final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each data row, so every
    // row starts with a fresh folder, responder and prompt script. A slot named X_data supplies
    // the rows of X.
    void initTestCase();
    void init();
    void cleanup();

    void publicKeySetting_data();
    void publicKeySetting();
    void flow_data();
    void flow();
    void cancelDuringFirstDownload();
    void closingWindowAsksAndCancels_data();
    void closingWindowAsksAndCancels();
    void hangingServerTimesOut_data();
    void hangingServerTimesOut();
    void notReadyStopsBeforeDownloading_data();
    void notReadyStopsBeforeDownloading();
    void progressRunsFromZeroToHundredPerFile();
    void failingMovesRolledBack_data();
    void failingMovesRolledBack();
    void addresses();

private:
    // Both paths hang off m_root, so they are valid only between init() and cleanup().
    QString appFile() const { return m_root->filePath(QStringLiteral("app/TallyvanServer")); }
    QString setPath() const { return m_root->filePath(QStringLiteral("set")); }
    std::unique_ptr<TFrmUpdateForm> makeForm();
    // The update server offers a good newer release.
    void serveRelease();
    // Presses the button and stays inside the update until it is over.
    void click(TFrmUpdateForm &form);

    KeyPair m_keys;
    // The form never gets this pair's public key, so whatever it signs must be refused.
    KeyPair m_otherKeys;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<HttpResponder> m_http;
    // m_scope holds a plain pointer to this object, so it has to be declared after it and released
    // before it.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    std::unique_ptr<platform::ScopedPrompts> m_scope;
};

void TestUpdate::initTestCase()
{
    // sodium_init() returns 1 when the library was already initialised and a negative number on
    // failure, so 0 and 1 both pass. It has to come before the keys are made.
    QVERIFY(sodium_init() >= 0);
    m_keys = makeKeys();
    m_otherKeys = makeKeys();
}

void TestUpdate::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("app"))));
    QVERIFY(QDir().mkpath(setPath()));
    QFile program(appFile());
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("old program");
    program.close();
    // The execute bit is added to the permissions the file already has. Later tests check it on
    // the program file, both after a replacement and after a rollback.
    QVERIFY(QFile::setPermissions(appFile(), QFile::permissions(appFile()) | QFile::ExeOwner));
    m_http = std::make_unique<HttpResponder>();
    m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    m_scope = std::make_unique<platform::ScopedPrompts>(m_prompts.get());
}

// Undoes init() in reverse: the scope goes before the prompts it points to, and the folder last,
// once the other objects are gone.
void TestUpdate::cleanup()
{
    m_scope.reset();
    m_prompts.reset();
    m_http.reset();
    m_root.reset();
}

// Every path and address points into this test's own folder and responder, so init() must have
// run. The limits and the move function keep their defaults, and a test overrides them before
// click().
std::unique_ptr<TFrmUpdateForm> TestUpdate::makeForm()
{
    auto form = std::make_unique<TFrmUpdateForm>();
    // url() of an empty path ends at the port number, so the slash is added here. addresses()
    // covers surplus slashes.
    form->SetUpdateServer(m_http->url(QString()) + QStringLiteral("/"));
    form->PublicKey = m_keys.publicKey;
    form->SetPath = setPath();
    form->AppPath = m_root->filePath(QStringLiteral("app"));
    form->AppFile = appFile();
    form->LogFile = QDir(setPath()).filePath(QStringLiteral("Log.txt"));
    form->AppVer = kRunning;
    return form;
}

// Only offers the files. The test still has to queue a yes for the question whether to update.
void TestUpdate::serveRelease()
{
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                good("new program", UpdateServerKind, m_keys.secretKey));
    m_http->set(kFolder + QStringLiteral("app2.zip"), 200,
                good("client", UpdateClientKind, m_keys.secretKey));
}

// The caption and state are checked before and after, so every test using this also proves that
// the form returns to idle, whether the update succeeded, failed or was cancelled. A failed check
// returns from this helper only; the calling test goes on to its next line.
void TestUpdate::click(TFrmUpdateForm &form)
{
    auto *btn = form.findChild<QPushButton *>(QStringLiteral("btn1"));
    QVERIFY(btn);
    QCOMPARE(btn->text(), QStringLiteral("检测更新"));
    // The slot runs inside this call and spins the event loop while it waits for the network,
    // which is what lets the responder and the tests' timers work.
    btn->click();
    QCOMPARE(btn->text(), QStringLiteral("检测更新"));
    QCOMPARE(form.CurrState, TUpdateState::UsNone);
}

void TestUpdate::publicKeySetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("64 hex digits") << QString(64, u'a') << true;
    // 65 characters: the leading blank must be dropped and capital digits accepted.
    QTest::newRow("upper case, blanks") << QStringLiteral(" ") + QString(64, u'F') << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("63 digits") << QString(63, u'1') << false;
    // 64 characters in all, so a check of the length alone would let it through.
    QTest::newRow("not hex") << QString(63, u'1') + u'g' << false;
}

void TestUpdate::publicKeySetting()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QByteArray key = UpdatePackage::ParsePublicKey(text);
    // For a bad text any size other than that of a real key will do; the test does not fix what is
    // returned.
    QCOMPARE(key.size() == UpdatePackage::PublicKeySize, valid);
}

void TestUpdate::flow_data()
{
    QTest::addColumn<int>("versionStatus");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("answerYes");
    // good, badsig, otherkey, zlib, short, missing; unsigned (no release record), old (signed
    // release not newer), otherrelease (the client's is of another release), swapped (each
    // package at the other's address)
    QTest::addColumn<QString>("serverKind");
    QTest::addColumn<QString>("clientKind");
    QTest::addColumn<QString>("message"); // the first message shown, compared by its start
    QTest::addColumn<bool>("replaced");

    const QString ok = QStringLiteral("软件升级成功，软件将自动关闭！");
    const QString latest = QStringLiteral("当前已是最新版本！");
    const QString checkFailed =
        QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网");
    const QString verifyFailed = QStringLiteral("文件较验失败！");
    const QString g = QStringLiteral("good");
    // The lower side of the boundary: the same number as the running version is not an update, so
    // the packages on offer must stay unused.
    QTest::newRow("equal version")
        << 200 << QByteArray("201610011236") << true << g << g << latest << false;
    QTest::newRow("older version")
        << 200 << QByteArray("201510011236") << true << g << g << latest << false;
    // The number comes with a leading blank and a line end, as a page may deliver it, and must
    // still be read as 201610011237.
    QTest::newRow("newer by one") << 200 << QByteArray(" 201610011237\r\n") << true << g << g << ok
                                  << true;
    // No message is expected here: declining ends the update quietly.
    QTest::newRow("newer, declined")
        << 200 << QByteArray("201610011237") << false << g << g << QString() << false;
    // Zero is a valid answer with a meaning of its own, so it must not be reported as an old
    // version or as a failed check.
    QTest::newRow("zero: busy") << 200 << QByteArray("0") << true << g << g
                                << QStringLiteral("服务器忙，请稍候再试！") << false;
    QTest::newRow("not a number") << 200 << QByteArray("<html>") << true << g << g << checkFailed
                                  << false;
    // The body holds a good newer number, so only the 404 status can make this check fail.
    QTest::newRow("version page missing")
        << 404 << QByteArray("201610011237") << true << g << g << checkFailed << false;
    QTest::newRow("server signature bad") << 200 << QByteArray("201610011237") << true
                                          << QStringLiteral("badsig") << g << verifyFailed << false;
    QTest::newRow("signed by another key")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("otherkey") << g
        << verifyFailed << false;
    QTest::newRow("client signature bad") << 200 << QByteArray("201610011237") << true << g
                                          << QStringLiteral("badsig") << verifyFailed << false;
    // The signature covers the damaged bytes and is valid, so this row fails only if unpacking is
    // checked as well.
    QTest::newRow("damaged zlib, signed") << 200 << QByteArray("201610011237") << true
                                          << QStringLiteral("zlib") << g << verifyFailed << false;
    QTest::newRow("shorter than a signature")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("short") << g << verifyFailed
        << false;
    QTest::newRow("no signed release") << 200 << QByteArray("201610011237") << true
                                       << QStringLiteral("unsigned") << g << verifyFailed << false;
    QTest::newRow("client without signed release")
        << 200 << QByteArray("201610011237") << true << g << QStringLiteral("unsigned")
        << verifyFailed << false;
    // The version page carries no signature and can name any number. Here it says ...237 while
    // both signed packages say ...236, and the signed number has to decide.
    QTest::newRow("signed release not newer, version text newer")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("old")
        << QStringLiteral("old") << verifyFailed << false;
    // Both packages are properly signed and newer, but their release ids differ, so they must not
    // be installed together.
    QTest::newRow("client of another release")
        << 200 << QByteArray("201610011237") << true << g << QStringLiteral("otherrelease")
        << verifyFailed << false;
    // Each package is genuine, but its signed kind belongs to the other address. Without a check
    // of the kind, the client would be installed as the server program.
    QTest::newRow("packages swapped") << 200 << QByteArray("201610011237") << true
                                      << QStringLiteral("swapped") << QStringLiteral("swapped")
                                      << verifyFailed << false;
    QTest::newRow("server package missing")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("missing") << g
        << QStringLiteral("出现意外错误，升级停止！") << false;
    // The text for the client is the server's text plus a 2, so comparing the start alone would
    // let this message pass in the row above; flow() rules that out separately.
    QTest::newRow("client package missing")
        << 200 << QByteArray("201610011237") << true << g << QStringLiteral("missing")
        << QStringLiteral("出现意外错误，升级停止！2") << false;
}

void TestUpdate::flow()
{
    QFETCH(int, versionStatus);
    QFETCH(QByteArray, version);
    QFETCH(bool, answerYes);
    QFETCH(QString, serverKind);
    QFETCH(QString, clientKind);
    QFETCH(QString, message);
    QFETCH(bool, replaced);

    // Differs from the old program in size and content; 12 + 5000 bytes make 5012.
    const QByteArray newProgram = QByteArray("new program ") + QByteArray(5000, 'p');
    // Each kind spoils one property and leaves the rest valid, so a refusal can be traced to one
    // check. Names not listed, "missing" among them, fall through to a good package.
    auto package = [&](const QString &kind, const QByteArray &content, char role) {
        const char other = role == UpdateServerKind ? UpdateClientKind : UpdateServerKind;
        if (kind == QStringLiteral("badsig")) {
            QByteArray p = good(content, role, m_keys.secretKey);
            // One bit is flipped after signing, so signature and content no longer belong
            // together.
            p[10] = char(p[10] ^ 1);
            return p;
        }
        if (kind == QStringLiteral("otherkey"))
            return good(content, role, m_otherKeys.secretKey);
        if (kind == QStringLiteral("zlib"))
            return releasePackage(packed(content, true), role, kNewer, kRelease,
                                  m_keys.secretKey);
        if (kind == QStringLiteral("short"))
            return QByteArray(40, 'x');
        if (kind == QStringLiteral("unsigned"))
            return signedPackage(packed(content), m_keys.secretKey);
        // Signed with the running version, so equal and not newer.
        if (kind == QStringLiteral("old"))
            return releasePackage(packed(content), role, kRunning, kRelease, m_keys.secretKey);
        if (kind == QStringLiteral("otherrelease"))
            return releasePackage(packed(content), role, kNewer, "another-release.",
                                  m_keys.secretKey);
        if (kind == QStringLiteral("swapped"))
            return good(content, other, m_keys.secretKey);
        return good(content, role, m_keys.secretKey);
    };
    m_http->set(kFolder + QStringLiteral("vertxt.html"), versionStatus, version);
    // With no route set, the responder answers 404.
    if (serverKind != QStringLiteral("missing"))
        m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                    package(serverKind, newProgram, UpdateServerKind));
    // Built even when it is not served, because a successful update is compared with these exact
    // bytes below.
    const QByteArray clientPackage =
        package(clientKind, QByteArray("client program"), UpdateClientKind);
    if (clientKind != QStringLiteral("missing"))
        m_http->set(kFolder + QStringLiteral("app2.zip"), 200, clientPackage);
    // Only one answer is queued: the sole question expected here is whether to update.
    m_prompts->questionAnswers.push_back(answerYes);

    auto form = makeForm();
    click(*form);
    const QStringList shown = messageTexts(*m_prompts);
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
    } else {
        QVERIFY2(!shown.isEmpty() && shown.first().startsWith(message),
                 qPrintable(shown.join(u'|')));
        // A message ending in ！ must not be followed by a 2, or a failure of the client file would
        // pass for one of the server file: "…升级停止！2" also starts with "…升级停止！".
        if (message.endsWith(u'！'))
            QVERIFY2(!shown.first().startsWith(message + u'2'), qPrintable(shown.first()));
    }
    // A failed check leaves the address and the reason in the log.
    const QString log = QString::fromUtf8(fileData(form->LogFile));
    // The error number is checked both ways: it must be in the log after a failed version check,
    // and must be absent in every other row.
    if (message.startsWith(QStringLiteral("检测新版本时失败")))
        QVERIFY2(log.contains(QStringLiteral("vertxt.html")) &&
                     log.contains(QString::number(TFrmUpdateForm::ErrNoCheckNews)),
                 qPrintable(log));
    else
        QVERIFY2(!log.contains(QString::number(TFrmUpdateForm::ErrNoCheckNews)), qPrintable(log));
    // A package that did not verify is logged with the reason.
    if (message == verifyFailedText())
        QVERIFY2(log.contains(QString::number(TFrmUpdateForm::ErrNoVerify)) &&
                     log.contains(QRegularExpression(verifyFailedText() + QStringLiteral(" \\S"))),
                 qPrintable(log));
    QCOMPARE(form->HasUpdate, replaced);
    const QString app2 = QDir(setPath()).filePath(QStringLiteral("app2.tmp"));
    if (replaced) {
        QCOMPARE(fileData(appFile()), newProgram);
        // A freshly written file is normally not executable, so the update has to give the new
        // program this bit or it could not be started again.
        QVERIFY(QFile::permissions(appFile()) & QFile::ExeOwner);
        // The replaced program stays beside the new one under this name.
        QCOMPARE(fileData(m_root->filePath(QStringLiteral("app/app.tmp4"))),
                 QByteArray("old program"));
        // The whole package is compared, signature included, and not the unpacked client program.
        QCOMPARE(fileData(app2), clientPackage); // kept signed for the clients
        QVERIFY(!QFile::exists(form->ClientDownload()));
    } else {
        QCOMPARE(fileData(appFile()), QByteArray("old program"));
        QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("app/app.tmp"))));
        QVERIFY2(!QFile::exists(app2), "no unverified client package is offered");
    }
    // Nothing a failed update fetched stays behind.
    QVERIFY(!QFile::exists(form->ServerDownload()));
    QVERIFY(!QFile::exists(form->ClientDownload()));
}

void TestUpdate::cancelDuringFirstDownload()
{
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    // The last argument picks the overload that holds the connection: the header announces the
    // full length, half the body follows, then nothing. The download cannot finish by itself, so
    // the cancel always meets it halfway.
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                good(QByteArray(200000, 'n'), UpdateServerKind, m_keys.secretKey), true);
    m_prompts->questionAnswers = {true, true}; // offer the update; then cancel it
    auto form = makeForm();
    auto *btn = form->findChild<QPushButton *>(QStringLiteral("btn1"));
    QTimer cancel;
    cancel.setSingleShot(true);
    // Runs inside click(), from the event loop the update spins. If one of the two checks fails,
    // the lambda returns without pressing the button.
    connect(&cancel, &QTimer::timeout, btn, [&] {
        QCOMPARE(form->CurrState, TUpdateState::UsDownLoadServerFile);
        QCOMPARE(btn->text(), QStringLiteral("停止更新"));
        btn->click();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, form.get(), [&] {
        // Starting an active timer begins its wait again, so without the isActive() test a poll
        // every 10 ms would keep pushing the 100 ms back and the cancel would never come. The size
        // test holds while only the offer has been shown; once the cancel question is recorded it
        // is 2 and no second cancel is started.
        if (form->CurrState == TUpdateState::UsDownLoadServerFile && !cancel.isActive() &&
            m_prompts->shown.size() == 1)
            cancel.start(100);
    });
    poll.start(10);
    click(*form);
    const QStringList shown = messageTexts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("出现意外错误，升级停止！")) &&
                 !shown.first().startsWith(QStringLiteral("出现意外错误，升级停止！2")),
             qPrintable(shown.first()));
    // Matched on the common stem in any case, so both "canceled" and "cancelled" pass.
    QVERIFY2(shown.first().contains(QStringLiteral("cancel"), Qt::CaseInsensitive),
             qPrintable(shown.first()));
    // Entry 0 is the offer to update, entry 1 the question about cancelling.
    QCOMPARE(m_prompts->shown.at(1).text, QStringLiteral("您真的要取消本操作吗？"));
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(form->ServerDownload()));
    QVERIFY(!form->HasUpdate);
}

void TestUpdate::closingWindowAsksAndCancels_data()
{
    QTest::addColumn<bool>("escape"); // Esc; else the window's close button
    QTest::addColumn<bool>("firstAnswer");
    QTest::newRow("Esc, cancel") << true << true;
    QTest::newRow("close, cancel") << false << true;
    QTest::newRow("Esc, go on, then cancel") << true << false;
}

void TestUpdate::closingWindowAsksAndCancels()
{
    QFETCH(bool, escape);
    QFETCH(bool, firstAnswer);
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                good(QByteArray(200000, 'n'), UpdateServerKind, m_keys.secretKey),
                HttpResponder::Mode::Hold);
    // Answers in order: the offer, then the first attempt to close. When that one is refused, a
    // yes for the second attempt is added, giving yes, no, yes.
    m_prompts->questionAnswers = {true, firstAnswer};
    if (!firstAnswer)
        m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    // The other tests leave the form hidden. Here it must be on screen, because the key press and
    // the isVisible() checks need a real window.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto closeWindow = [&] {
        if (escape)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            form->close();
    };
    bool stillRunningAfterNo = false;
    int asked = 0;
    QTimer poll;
    // Closes the window once or twice during the first download. With a yes, the first tick counts
    // to 1, closes, and sets 2, which stops further ticks. With a no, the first tick returns at 1
    // if the download goes on, and the next tick counts to 2 and closes again. If the no did not
    // keep the update running, it ends at 2 as well and the check after click() fails.
    connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (form->CurrState != TUpdateState::UsDownLoadServerFile || asked > 1)
            return;
        ++asked;
        closeWindow();
        if (asked == 1 && !firstAnswer) {
            stillRunningAfterNo =
                form->isVisible() && form->CurrState == TUpdateState::UsDownLoadServerFile;
            if (stillRunningAfterNo)
                return; // asked again on the next tick
        }
        asked = 2;
    });
    poll.start(20);
    click(*form);
    if (!firstAnswer)
        QVERIFY(stillRunningAfterNo);
    QStringList questions;
    for (const auto &shown : m_prompts->shown) {
        if (shown.kind == QStringLiteral("question"))
            questions << shown.text;
    }
    // The offer plus one question for each attempt to close.
    QCOMPARE(questions.size(), firstAnswer ? 2 : 3);
    QCOMPARE(questions.last(), QStringLiteral("您真的要取消本操作吗？"));
    const QStringList shown = messageTexts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("出现意外错误，升级停止！")),
             qPrintable(shown.first()));
    // Agreeing to cancel must also close the window that was asked to close, not just stop the
    // download.
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!form->IsRunning());
    QVERIFY(!form->HasUpdate);
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(form->ServerDownload()));
}

void TestUpdate::hangingServerTimesOut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode"); // HttpResponder::Mode
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    QTest::newRow("version check never answered")
        << QStringLiteral("vertxt.html") << int(HttpResponder::Mode::Silent)
        << QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网")
        << QStringLiteral("秒内没有应答");
    QTest::newRow("server download never answered")
        << QStringLiteral("app.zip") << int(HttpResponder::Mode::Silent)
        << QStringLiteral("出现意外错误，升级停止！") << QStringLiteral("秒没有传来数据");
    QTest::newRow("server download stalls")
        << QStringLiteral("app.zip") << int(HttpResponder::Mode::Hold)
        << QStringLiteral("出现意外错误，升级停止！") << QStringLiteral("秒没有传来数据");
    QTest::newRow("client download stalls")
        << QStringLiteral("app2.zip") << int(HttpResponder::Mode::Hold)
        << QStringLiteral("出现意外错误，升级停止！2") << QStringLiteral("秒没有传来数据");
    // A closed connection is an error at once and not a wait that ran out, so no time limit is
    // expected in the message.
    QTest::newRow("client download cut")
        << QStringLiteral("app2.zip") << int(HttpResponder::Mode::Cut)
        << QStringLiteral("出现意外错误，升级停止！2") << QString();
}

void TestUpdate::hangingServerTimesOut()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    const QHash<QString, QByteArray> bodies{
        {QStringLiteral("vertxt.html"), "201610011237"},
        {QStringLiteral("app.zip"), good("new program", UpdateServerKind, m_keys.secretKey)},
        {QStringLiteral("app2.zip"), good("client", UpdateClientKind, m_keys.secretKey)}};
    // Only the file named by the row misbehaves; the others are whole, so the update gets as far
    // as that file and fails there.
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it)
        m_http->set(kFolder + it.key(), 200, it.value(),
                    it.key() == path ? HttpResponder::Mode(mode) : HttpResponder::Mode::Whole);
    m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    // Both limits are shortened to 300 ms before the click, so a silent or stalled server ends the
    // row quickly.
    form->CheckTimeoutMs = 300;
    form->StallTimeoutMs = 300;
    click(*form);
    const QStringList shown = messageTexts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(message) && shown.first().contains(reason),
             qPrintable(shown.first()));
    if (message.endsWith(u'！'))
        QVERIFY2(!shown.first().startsWith(message + u'2'), qPrintable(shown.first()));
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(form->ServerDownload()));
    QVERIFY(!QFile::exists(form->ClientDownload()));
    QVERIFY(!QFile::exists(QDir(setPath()).filePath(QStringLiteral("app2.tmp"))));
}

void TestUpdate::notReadyStopsBeforeDownloading_data()
{
    QTest::addColumn<QString>("what"); // key, missingAppFolder, readOnlyAppFolder, readOnlySetFolder
    QTest::addColumn<QString>("message");
    QTest::newRow("no publisher key")
        << QStringLiteral("key") << QStringLiteral("没有设置升级发布者的公钥，无法在线升级！");
    // The folder rows give only the start of the message; the test looks for the folder's own path
    // in it as well.
    QTest::newRow("program folder missing")
        << QStringLiteral("missingAppFolder") << QStringLiteral("文件夹 ");
    QTest::newRow("program folder read-only")
        << QStringLiteral("readOnlyAppFolder") << QStringLiteral("文件夹 ");
    QTest::newRow("settings folder read-only")
        << QStringLiteral("readOnlySetFolder") << QStringLiteral("文件夹 ");
}

void TestUpdate::notReadyStopsBeforeDownloading()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    serveRelease();
    m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    QString folder;
    if (what == QStringLiteral("key")) {
        form->PublicKey.clear();
    } else if (what == QStringLiteral("missingAppFolder")) {
        folder = m_root->filePath(QStringLiteral("gone"));
        form->AppPath = folder;
    } else {
        folder = what == QStringLiteral("readOnlyAppFolder") ? form->AppPath : form->SetPath;
        // Without the write bit the folder can still be entered and read, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        // Some users, such as root, are not bound by permission bits. For them the row would prove
        // nothing, so it is skipped, after the permissions are put back.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only folders");
        }
    }
    click(*form);
    // Put back before the checks below, since a failing check leaves the function at once and the
    // temporary folder could then not be emptied.
    if (what.startsWith(QStringLiteral("readOnly")))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList shown = messageTexts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(message) &&
                 shown.first().contains(QDir::toNativeSeparators(folder)),
             qPrintable(shown.first()));
    // The version page may have been asked for; the first package must not have been.
    QVERIFY2(!m_http->requested.contains(kFolder + QStringLiteral("app.zip")),
             qPrintable(m_http->requested.join(u' ')));
    const QString log = QString::fromUtf8(fileData(form->LogFile));
    QVERIFY2(log.contains(QString::number(TFrmUpdateForm::ErrNotReady)), qPrintable(log));
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
}

void TestUpdate::progressRunsFromZeroToHundredPerFile()
{
    // Incompressible programs, so that each transfer reports progress several times.
    auto noise = [](int size) {
        // Random bytes hardly compress, so the packages keep about this size on the wire.
        QByteArray data(size, '\0');
        for (char &c : data)
            c = char(QRandomGenerator::global()->bounded(256));
        return data;
    };
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                good(noise(600000), UpdateServerKind, m_keys.secretKey));
    m_http->set(kFolder + QStringLiteral("app2.zip"), 200,
                good(noise(400000), UpdateClientKind, m_keys.secretKey));
    m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    auto *bar = form->findChild<QProgressBar *>(QStringLiteral("pb1"));
    auto *label = form->findChild<QLabel *>(QStringLiteral("lbl1"));
    QVERIFY(bar && label);
    // QProgressBar emits valueChanged only when the value really changes. Starting from 37 makes
    // the reset to 0 visible as a recorded step, which the first check for each file depends on.
    bar->setValue(37); // as a previous attempt may have left it
    struct Step
    {
        TUpdateState state;
        int value;
        QString label;
    };
    QList<Step> steps;
    // The label is read at the moment the bar changes, so the form has to set its state and text
    // before it moves the bar.
    connect(bar, &QProgressBar::valueChanged, form.get(),
            [&](int value) { steps.append({form->CurrState, value, label->text()}); });
    click(*form);
    QVERIFY(form->HasUpdate);
    QCOMPARE(bar->maximum(), 100);
    // The digits differ on purpose of matching exactly: the first text has a full-width １, the
    // second a plain 2.
    const QList<std::pair<TUpdateState, QString>> files{
        {TUpdateState::UsDownLoadServerFile, QStringLiteral("共要下载２个文件，正在下载第１个，")},
        {TUpdateState::UsDownLoadClientFile, QStringLiteral("共要下载２个文件，正在下载第2个，")}};
    for (const auto &[state, head] : files) {
        QList<Step> mine;
        for (const Step &s : steps) {
            if (s.state == state)
                mine << s;
        }
        // At least the reset to 0 and one later step.
        QVERIFY2(mine.size() >= 2, qPrintable(QString::number(mine.size())));
        QCOMPARE(mine.first().value, 0);
        QCOMPARE(mine.first().label, head); // which file comes, before any byte
        for (int i = 1; i < mine.size(); ++i) {
            QVERIFY(mine.at(i).value >= mine.at(i - 1).value);
            QVERIFY2(mine.at(i).label.startsWith(head), qPrintable(mine.at(i).label));
        }
    }
    // Each file ends at 100: the first before the second begins, the second at the end.
    int beforeClient = -1;
    // Keeps the last value seen before the first step of the client file. The reset for the second
    // file must therefore come after the state has changed; a reset before it would leave 0 here
    // instead of 100.
    for (const Step &s : steps) {
        if (s.state == TUpdateState::UsDownLoadClientFile)
            break;
        beforeClient = s.value;
    }
    QCOMPARE(beforeClient, 100);
    QCOMPARE(bar->value(), 100);
}

void TestUpdate::failingMovesRolledBack_data()
{
    QTest::addColumn<int>("failingMove"); // 1: program aside, 2: new program into place
    QTest::addColumn<QString>("message");
    QTest::newRow("first move") << 1 << QStringLiteral("文件更新失败！1");
    QTest::newRow("second move") << 2 << QStringLiteral("文件更新失败！2");
}

void TestUpdate::failingMovesRolledBack()
{
    QFETCH(int, failingMove);
    QFETCH(QString, message);
    serveRelease();
    m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    int moves = 0;
    // Stands in for the form's file moves and fails exactly one of them. With 2, the first call
    // really moves the program aside, the second fails, and a third call, which puts the old
    // program back, is let through again.
    form->MoveFile = [&](const QString &from, const QString &to) {
        if (++moves == failingMove)
            return false;
        return QFile::rename(from, to);
    };
    click(*form);
    // Compared as a whole list, so the text must match exactly and no second message may follow.
    QCOMPARE(messageTexts(*m_prompts), QStringList{message});
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(QFile::permissions(appFile()) & QFile::ExeOwner);
    // The client package must not be offered when the server program itself was not replaced.
    QVERIFY(!QFile::exists(QDir(setPath()).filePath(QStringLiteral("app2.tmp"))));
    QVERIFY(!form->HasUpdate);
}

void TestUpdate::addresses()
{
    TFrmUpdateForm form;
    // Two trailing slashes go in, and one slash must stand before the folder in each address.
    // Nothing is requested, so the host need not exist.
    form.SetUpdateServer(QStringLiteral("http://update.example//"));
    QCOMPARE(form.UpdateConfig,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/vertxt.html"));
    QCOMPARE(form.UpdateServerFile,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/app.zip"));
    QCOMPARE(form.UpdateClientFile,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/app2.zip"));
}

// Provides main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUpdate)
#include "tst_update_server.moc"
