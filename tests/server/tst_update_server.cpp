// The online update against an update server on loopback, with a test key pair: version
// check, downloads, signature and zlib checks, cancelling, and the program file replaced only
// after everything verified (and put back when the second move fails).

#include "server/Update.h"
#include "tests/server/tst_update_http.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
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
using testsupport::signedPackage;

namespace {

const QString kFolder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");

QByteArray packed(const QByteArray &data, bool damageZlib = false)
{
    QByteArray out(8, '\0');
    const quint64 n = quint64(data.size());
    for (int i = 0; i < 8; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    uLongf size = compressBound(uLong(data.size()));
    QByteArray z(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &size,
              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    z.resize(int(size));
    if (damageZlib)
        z[z.size() / 2] = char(z[z.size() / 2] ^ 0x5A);
    return out + z;
}

QByteArray fileData(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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

class TestUpdate final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void publicKeySetting_data();
    void publicKeySetting();
    void flow_data();
    void flow();
    void cancelDuringFirstDownload();
    void failingMovesRolledBack_data();
    void failingMovesRolledBack();
    void addresses();

private:
    QString appFile() const { return m_root->filePath(QStringLiteral("app/TallyvanServer")); }
    QString setPath() const { return m_root->filePath(QStringLiteral("set")); }
    std::unique_ptr<TFrmUpdateForm> makeForm();
    void click(TFrmUpdateForm &form);

    KeyPair m_keys;
    KeyPair m_otherKeys;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<HttpResponder> m_http;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    std::unique_ptr<platform::ScopedPrompts> m_scope;
};

void TestUpdate::initTestCase()
{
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
    QVERIFY(QFile::setPermissions(appFile(), QFile::permissions(appFile()) | QFile::ExeOwner));
    m_http = std::make_unique<HttpResponder>();
    m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    m_scope = std::make_unique<platform::ScopedPrompts>(m_prompts.get());
}

void TestUpdate::cleanup()
{
    m_scope.reset();
    m_prompts.reset();
    m_http.reset();
    m_root.reset();
}

std::unique_ptr<TFrmUpdateForm> TestUpdate::makeForm()
{
    auto form = std::make_unique<TFrmUpdateForm>();
    form->SetUpdateServer(m_http->url(QString()) + QStringLiteral("/"));
    form->PublicKey = m_keys.publicKey;
    form->SetPath = setPath();
    form->AppPath = m_root->filePath(QStringLiteral("app"));
    form->AppFile = appFile();
    form->LogFile = QDir(setPath()).filePath(QStringLiteral("Log.txt"));
    return form;
}

void TestUpdate::click(TFrmUpdateForm &form)
{
    auto *btn = form.findChild<QPushButton *>(QStringLiteral("btn1"));
    QVERIFY(btn);
    QCOMPARE(btn->text(), QStringLiteral("检测更新"));
    btn->click();
    QCOMPARE(btn->text(), QStringLiteral("检测更新"));
    QCOMPARE(form.CurrState, TUpdateState::UsNone);
}

void TestUpdate::publicKeySetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("64 hex digits") << QString(64, u'a') << true;
    QTest::newRow("upper case, blanks") << QStringLiteral(" ") + QString(64, u'F') << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("63 digits") << QString(63, u'1') << false;
    QTest::newRow("not hex") << QString(63, u'1') + u'g' << false;
}

void TestUpdate::publicKeySetting()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QByteArray key = UpdatePackage::ParsePublicKey(text);
    QCOMPARE(key.size() == UpdatePackage::PublicKeySize, valid);
}

void TestUpdate::flow_data()
{
    QTest::addColumn<int>("versionStatus");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("serverKind"); // good, badsig, otherkey, zlib, short, missing
    QTest::addColumn<QString>("clientKind");
    QTest::addColumn<QString>("message"); // the first message shown, compared by its start
    QTest::addColumn<bool>("replaced");

    const QString ok = QStringLiteral("软件升级成功，软件将自动关闭！");
    const QString latest = QStringLiteral("当前已是最新版本！");
    const QString checkFailed =
        QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网");
    const QString verifyFailed = QStringLiteral("文件较验失败！");
    const QString g = QStringLiteral("good");
    QTest::newRow("equal version")
        << 200 << QByteArray("201610011236") << true << g << g << latest << false;
    QTest::newRow("older version")
        << 200 << QByteArray("201510011236") << true << g << g << latest << false;
    QTest::newRow("newer by one") << 200 << QByteArray(" 201610011237\r\n") << true << g << g << ok
                                  << true;
    QTest::newRow("newer, declined")
        << 200 << QByteArray("201610011237") << false << g << g << QString() << false;
    QTest::newRow("zero: busy") << 200 << QByteArray("0") << true << g << g
                                << QStringLiteral("服务器忙，请稍候再试！") << false;
    QTest::newRow("not a number") << 200 << QByteArray("<html>") << true << g << g << checkFailed
                                  << false;
    QTest::newRow("version page missing")
        << 404 << QByteArray("201610011237") << true << g << g << checkFailed << false;
    QTest::newRow("server signature bad") << 200 << QByteArray("201610011237") << true
                                          << QStringLiteral("badsig") << g << verifyFailed << false;
    QTest::newRow("signed by another key")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("otherkey") << g
        << verifyFailed << false;
    QTest::newRow("client signature bad") << 200 << QByteArray("201610011237") << true << g
                                          << QStringLiteral("badsig") << verifyFailed << false;
    QTest::newRow("damaged zlib, signed") << 200 << QByteArray("201610011237") << true
                                          << QStringLiteral("zlib") << g << verifyFailed << false;
    QTest::newRow("shorter than a signature")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("short") << g << verifyFailed
        << false;
    QTest::newRow("server package missing")
        << 200 << QByteArray("201610011237") << true << QStringLiteral("missing") << g
        << QStringLiteral("出现意外错误，升级停止！") << false;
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

    const QByteArray newProgram = QByteArray("new program ") + QByteArray(5000, 'p');
    auto package = [&](const QString &kind, const QByteArray &content) {
        if (kind == QStringLiteral("badsig")) {
            QByteArray p = signedPackage(packed(content), m_keys.secretKey);
            p[10] = char(p[10] ^ 1);
            return p;
        }
        if (kind == QStringLiteral("otherkey"))
            return signedPackage(packed(content), m_otherKeys.secretKey);
        if (kind == QStringLiteral("zlib"))
            return signedPackage(packed(content, true), m_keys.secretKey);
        if (kind == QStringLiteral("short"))
            return QByteArray(40, 'x');
        return signedPackage(packed(content), m_keys.secretKey);
    };
    m_http->set(kFolder + QStringLiteral("vertxt.html"), versionStatus, version);
    if (serverKind != QStringLiteral("missing"))
        m_http->set(kFolder + QStringLiteral("app.zip"), 200, package(serverKind, newProgram));
    const QByteArray clientPackage = package(clientKind, QByteArray("client program"));
    if (clientKind != QStringLiteral("missing"))
        m_http->set(kFolder + QStringLiteral("app2.zip"), 200, clientPackage);
    m_prompts->questionAnswers.push_back(answerYes);

    auto form = makeForm();
    click(*form);
    const QStringList shown = messageTexts(*m_prompts);
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
    } else {
        QVERIFY2(!shown.isEmpty() && shown.first().startsWith(message),
                 qPrintable(shown.join(u'|')));
        if (message.endsWith(u'！'))
            QVERIFY2(!shown.first().startsWith(message + u'2'), qPrintable(shown.first()));
    }
    // A failed check leaves the address and the reason in the log.
    const QString log = QString::fromUtf8(fileData(form->LogFile));
    if (message.startsWith(QStringLiteral("检测新版本时失败")))
        QVERIFY2(log.contains(QStringLiteral("vertxt.html")) &&
                     log.contains(QString::number(TFrmUpdateForm::ErrNoCheckNews)),
                 qPrintable(log));
    else
        QVERIFY2(!log.contains(QString::number(TFrmUpdateForm::ErrNoCheckNews)), qPrintable(log));
    QCOMPARE(form->HasUpdate, replaced);
    const QString app2 = QDir(setPath()).filePath(QStringLiteral("app2.tmp"));
    if (replaced) {
        QCOMPARE(fileData(appFile()), newProgram);
        QVERIFY(QFile::permissions(appFile()) & QFile::ExeOwner);
        QCOMPARE(fileData(m_root->filePath(QStringLiteral("app/app.tmp4"))),
                 QByteArray("old program"));
        QCOMPARE(fileData(app2), clientPackage); // kept signed for the clients
        QVERIFY(!QFile::exists(form->ClientDownload()));
    } else {
        QCOMPARE(fileData(appFile()), QByteArray("old program"));
        QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("app/app.tmp"))));
        QVERIFY2(!QFile::exists(app2), "no unverified client package is offered");
    }
}

void TestUpdate::cancelDuringFirstDownload()
{
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                signedPackage(packed(QByteArray(200000, 'n')), m_keys.secretKey), true);
    m_prompts->questionAnswers = {true, true}; // offer the update; then cancel it
    auto form = makeForm();
    auto *btn = form->findChild<QPushButton *>(QStringLiteral("btn1"));
    QTimer cancel;
    cancel.setSingleShot(true);
    connect(&cancel, &QTimer::timeout, btn, [&] {
        QCOMPARE(form->CurrState, TUpdateState::UsDownLoadServerFile);
        QCOMPARE(btn->text(), QStringLiteral("停止更新"));
        btn->click();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, form.get(), [&] {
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
    QVERIFY2(shown.first().contains(QStringLiteral("cancel"), Qt::CaseInsensitive),
             qPrintable(shown.first()));
    QCOMPARE(m_prompts->shown.at(1).text, QStringLiteral("您真的要取消本操作吗？"));
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(form->ServerDownload()));
    QVERIFY(!form->HasUpdate);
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
    m_http->set(kFolder + QStringLiteral("vertxt.html"), 200, "201610011237");
    m_http->set(kFolder + QStringLiteral("app.zip"), 200,
                signedPackage(packed("new program"), m_keys.secretKey));
    m_http->set(kFolder + QStringLiteral("app2.zip"), 200,
                signedPackage(packed("client"), m_keys.secretKey));
    m_prompts->questionAnswers.push_back(true);
    auto form = makeForm();
    int moves = 0;
    form->MoveFile = [&](const QString &from, const QString &to) {
        if (++moves == failingMove)
            return false;
        return QFile::rename(from, to);
    };
    click(*form);
    QCOMPARE(messageTexts(*m_prompts), QStringList{message});
    QCOMPARE(fileData(appFile()), QByteArray("old program"));
    QVERIFY(QFile::permissions(appFile()) & QFile::ExeOwner);
    QVERIFY(!QFile::exists(QDir(setPath()).filePath(QStringLiteral("app2.tmp"))));
    QVERIFY(!form->HasUpdate);
}

void TestUpdate::addresses()
{
    TFrmUpdateForm form;
    form.SetUpdateServer(QStringLiteral("http://update.example//"));
    QCOMPARE(form.UpdateConfig,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/vertxt.html"));
    QCOMPARE(form.UpdateServerFile,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/app.zip"));
    QCOMPARE(form.UpdateClientFile,
             QStringLiteral("http://update.example/Soft/uptatedfile/qmrvx/net/app2.zip"));
}

QTEST_MAIN(TestUpdate)
#include "tst_update_server.moc"
