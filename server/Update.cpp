/*
 * Updates the server and client programs from one dialog: a click on btn1 runs CheckNews,
 * CheckReady, DownLoadFile and ReplaceFile in that order, and the first to return false ends the
 * run. httpGet waits in a local event loop, so further clicks and close requests arrive while
 * Btn1Click is still on the stack. m_running spans the whole run, CurrState names the step within
 * it, and m_reply is the request that a cancel aborts. Packages are downloaded under temporary
 * names in SetPath, and the program file is touched only after both have verified.
 */
#include "server/Update.h"

#include "shared/ErrLog.h"
#include "shared/FileZip.h"
#include "shared/MsgBox.h"
#include "shared/UpdatePackage.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <sodium.h>

#include <algorithm>

namespace ServerUpdate {

namespace UpdatePackage {

QByteArray ParsePublicKey(const QString &text)
{
    return PublisherKeyFromHex(text);
}

} // namespace UpdatePackage

namespace {

// Starts and ends with a slash: SetUpdateServer strips the slashes at the end of the base address
// and appends bare file names.
const QString kUpdateFolder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");

// Loads the whole file into memory; `*data` is left as it was when the file cannot be opened.
bool readAll(const QString &file, QByteArray *data)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

} // namespace

TFrmUpdateForm::TFrmUpdateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUpdateForm"));
    setWindowTitle(QStringLiteral("软件在线升级"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("    软件在线升级"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    header->setFont(big);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setWordWrap(true);
    lbl1->hide();
    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setRange(0, 100);
    pb1->setValue(0);
    btn1 = new QPushButton(QStringLiteral("检测更新"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    layout->addWidget(header);
    layout->addWidget(lbl1);
    layout->addWidget(pb1);
    layout->addWidget(btn1);
    resize(420, 180);

    IdHttp2 = new QNetworkAccessManager(this);
    // QFile::rename does not overwrite an existing target, so ReplaceFile has to clear each target
    // name before it moves a file there.
    MoveFile = [](const QString &from, const QString &to) { return QFile::rename(from, to); };
    connect(btn1, &QPushButton::clicked, this, &TFrmUpdateForm::Btn1Click);
}

TFrmUpdateForm::~TFrmUpdateForm()
{
    // m_reply is set only while httpGet waits for a request, so an idle window has nothing to
    // abort.
    if (m_reply)
        m_reply->abort();
}

void TFrmUpdateForm::SetUpdateServer(const QString &serverAddress)
{
    QString base = serverAddress.trimmed();
    // "host//" becomes "host", so the joined address has exactly one slash before "Soft".
    while (base.endsWith(u'/'))
        base.chop(1);
    UpdateConfig = base + kUpdateFolder + QStringLiteral("vertxt.html");
    UpdateServerFile = base + kUpdateFolder + QStringLiteral("app.zip");
    UpdateClientFile = base + kUpdateFolder + QStringLiteral("app2.zip");
}

// The name differs from the "app.tmp" that ReplaceFile leaves in the same folder, so a partial
// download never stands under the name of a verified package.
QString TFrmUpdateForm::ServerDownload() const
{
    return QDir(SetPath).filePath(QStringLiteral("app.tmp.download"));
}

QString TFrmUpdateForm::ClientDownload() const
{
    return QDir(SetPath).filePath(QStringLiteral("app2.tmp.download"));
}

void TFrmUpdateForm::Btn1Click()
{
    // The file swap cannot be cancelled, so a click during it is ignored without a question.
    if (CurrState == TUpdateState::UsUpdateFile)
        return;
    // The first click is still waiting inside one of its steps here, so a second one offers to
    // cancel instead of starting another run.
    if (m_running) {
        askToCancel();
        return;
    }
    m_running = true;
    // Drops a close request left over from an earlier run.
    m_closeWhenDone = false;
    lbl1->show();
    btn1->setText(QStringLiteral("停止更新"));
    // The order matters: CheckReady refuses before anything large is fetched, and ReplaceFile
    // reads the two files DownLoadFile wrote.
    const bool done = CheckNews() && CheckReady() && DownLoadFile() && ReplaceFile();
    if (!done) {
        // What a failed or cancelled update fetched is of no use to the next one.
        QFile::remove(ServerDownload());
        QFile::remove(ClientDownload());
    }
    btn1->setText(QStringLiteral("检测更新"));
    lbl1->hide();
    m_running = false;
    if (done) {
        InfoBox(QStringLiteral("软件升级成功，软件将自动关闭！"));
        HasUpdate = true;
        accept();
    } else if (m_closeWhenDone) {
        QDialog::reject();
    }
}

bool TFrmUpdateForm::askToCancel()
{
    // While checking or downloading the request fails with its step's message.
    if (CurrState == TUpdateState::UsUpdateFile)
        return false;
    if (YesNoBox(QStringLiteral("您真的要取消本操作吗？")) != IDYES)
        return false;
    // The abort finishes the reply with an error, which ends the loop in httpGet; that returns
    // false, and the chain in Btn1Click stops at the current step.
    if (m_reply)
        m_reply->abort();
    return true;
}

void TFrmUpdateForm::reject()
{
    // While an update runs the window stays until the work has stopped, so that nothing goes
    // on behind it.
    if (!m_running)
        QDialog::reject();
    else if (askToCancel())
        m_closeWhenDone = true;
}

// The user sees only `box`; the log line adds `reason`, the technical detail.
void TFrmUpdateForm::fail(const QString &box, const QString &reason, qint64 logNumber)
{
    InfoBox(box);
    if (!LogFile.isEmpty())
        WriteErrLog(box + QStringLiteral(" ") + reason, LogFile, logNumber);
}

// Turns the asynchronous request into a blocking call that writes to `sink` as data arrive. True
// needs no network error, no failure noted here and a 2xx status. After false the sink may hold
// part of the body, so the caller must discard it. `progress` selects both the display and the
// kind of time limit.
bool TFrmUpdateForm::httpGet(const QString &url, QIODevice *sink, bool progress, int timeoutMs,
                             QString *error)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    QNetworkReply *reply = IdHttp2->get(request);
    m_reply = reply;
    qint64 received = 0;
    // Holds the reason this method itself stopped the request; it is reported in preference to the
    // reply's own text, which would only speak of a cancelled operation.
    QString failure;
    // The version check has its limit in all; a download as long as data keep coming.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, reply, [&] {
        // CheckNews recognises a timeout by the first words of this text, so both places must
        // change together. The division keeps fractions: 20000 ms shows as 20, 500 ms as 0.5. The
        // reason is set before the abort because the abort ends the wait, and `take` drops any
        // data once a reason exists.
        failure = progress ? QStringLiteral("更新服务器 %1 秒没有传来数据，下载已停止。")
                                 .arg(timeoutMs / 1000.0)
                           : QStringLiteral("更新服务器 %1 秒内没有应答。").arg(timeoutMs / 1000.0);
        reply->abort();
    });
    limit.start(timeoutMs);
    auto take = [&] {
        // An aborted reply is closed, and the last call of `take` below may come after that.
        if (!reply->isOpen())
            return;
        const QByteArray data = reply->readAll();
        if (!failure.isEmpty() || data.isEmpty())
            return;
        // Restarting moves the deadline on: with 30000 ms a download may last an hour as long as
        // no gap reaches 30 seconds. The version check never restarts it, so its limit covers the
        // whole request.
        if (progress)
            limit.start(timeoutMs);
        // Counts what really arrived, not the length the server announced, and checks before
        // writing, so at most MaxDownloadBytes reach the sink.
        received += data.size();
        if (received > MaxDownloadBytes)
            failure = QStringLiteral("download too large");
        else if (sink->write(data) != data.size())
            failure = sink->errorString();
        if (!failure.isEmpty())
            reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    if (progress)
        connect(reply, &QNetworkReply::downloadProgress, this, &TFrmUpdateForm::showProgress);
    // A reply that has already finished will not signal again, and the loop would then never quit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    limit.stop();
    // Picks up bytes still buffered when the reply finished. It runs before `ok` is worked out, so
    // a size or write failure found here still counts.
    take();
    m_reply = nullptr;
    // A reply without an HTTP status gives 0 and is therefore refused by the range test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = failure.isEmpty() && reply->error() == QNetworkReply::NoError;
    if (ok && (status < 200 || status >= 300)) {
        ok = false;
        failure = QStringLiteral("HTTP %1").arg(status);
    }
    if (!ok && error)
        *error = failure.isEmpty() ? reply->errorString() : failure;
    // Deleted later, not at once, because a signal of the reply may still be on the call stack.
    reply->deleteLater();
    return ok;
}

namespace {

// The label's head while the first or the second file comes (the digits as they always were).
QString downloadHead(TUpdateState state)
{
    // Every state but UsDownLoadServerFile gives the second head; the callers pass only the two
    // download states.
    return state == TUpdateState::UsDownLoadServerFile
               ? QStringLiteral("共要下载２个文件，正在下载第１个，")
               : QStringLiteral("共要下载２个文件，正在下载第2个，");
}

} // namespace

void TFrmUpdateForm::showProgress(qint64 received, qint64 total)
{
    if (CurrState != TUpdateState::UsDownLoadServerFile &&
        CurrState != TUpdateState::UsDownLoadClientFile)
        return;
    // The total is -1 when the server gives no length; the bar then stays at 0 until DownLoadFile
    // sets it to 100.
    if (total <= 0)
        return;
    // 300 of 1200 bytes gives 25. The product needs 64 bits, as a large download times 100
    // overflows an int; the cap covers more bytes than announced.
    pb1->setValue(int(std::min<qint64>(100, received * 100 / total)));
    lbl1->setText(downloadHead(CurrState) + QStringLiteral("已下载") + QString::number(received) +
                  QStringLiteral("bytes   / ") + QString::number(total) +
                  QStringLiteral("bytes。 "));
}

// True only when the server's stamp is greater than AppVer and the user agrees to update.
bool TFrmUpdateForm::CheckNews()
{
    CurrState = TUpdateState::UsCheckIngNews;
    lbl1->setText(QStringLiteral("正在检测是否有新版本。。。"));
    QByteArray text;
    {
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly);
        QString why;
        const bool got = httpGet(UpdateConfig, &buffer, false, CheckTimeoutMs, &why);
        CurrState = TUpdateState::UsNone;
        bool number = false;
        // The body must be one decimal number, with blanks around it allowed: " 123\n" gives 123,
        // while an HTML page or an empty body leaves `number` false and counts as a failed check.
        const qint64 newest = got ? QString::fromUtf8(text).trimmed().toLongLong(&number) : 0;
        if (!got || !number) {
            // A server that does not answer is told apart from one that cannot be reached.
            const bool late = why.startsWith(QStringLiteral("更新服务器"));
            InfoBox(QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网") +
                    (late ? u'\n' + why : QString()));
            if (!LogFile.isEmpty())
                WriteErrLog(UpdateConfig + QStringLiteral(": ") +
                                (got ? QStringLiteral("not a build stamp: ") +
                                           QString::fromUtf8(text.left(200))
                                     : why),
                            LogFile, ErrNoCheckNews);
            return false;
        }
        // Zero is a valid number but no version: the server uses it to put clients off.
        if (newest == 0) {
            InfoBox(QStringLiteral("服务器忙，请稍候再试！"));
            return false;
        }
        if (newest > AppVer)
            return YesNoBox(QStringLiteral("检测到新版本，是否升级？")) == IDYES;
    }
    InfoBox(QStringLiteral("当前已是最新版本！"));
    return false;
}

namespace {

// True when a file can be made in `folder` (and is removed again).
bool canWriteIn(const QString &folder)
{
    // Really creating a file also catches what permission bits do not show, such as a read-only
    // volume. The X's are replaced to give an unused name, and the destructor deletes the file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("update-probe-XXXXXX")));
    return probe.open();
}

} // namespace

bool TFrmUpdateForm::CheckReady()
{
    // ParsePublicKey gives an empty key for a malformed setting, so the size test covers that and
    // a missing key alike.
    if (PublicKey.size() != UpdatePackage::PublicKeySize) {
        fail(QStringLiteral("没有设置升级发布者的公钥，无法在线升级！"),
             QStringLiteral("the publisher's public key (UpdatePublicKey) is not set or is not "
                            "64 hexadecimal digits"),
             ErrNotReady);
        return false;
    }
    for (const QString &folder : {AppPath, SetPath}) {
        if (!canWriteIn(folder)) {
            fail(QStringLiteral("文件夹 %1 不能写入，无法在线升级！")
                     .arg(QDir::toNativeSeparators(folder)),
                 QStringLiteral("no file can be made in ") + folder, ErrNotReady);
            return false;
        }
    }
    return true;
}

bool TFrmUpdateForm::DownLoadFile()
{
    struct Step
    {
        QString file;
        QString url;
        TUpdateState state;
        QString busyBox;
        QString failBox;
    };
    // The second row's messages carry an extra 2, which tells the user which of the files failed.
    const Step steps[] = {
        {ServerDownload(), UpdateServerFile, TUpdateState::UsDownLoadServerFile,
         QStringLiteral("文件被其他进程打开，无法使用！"),
         QStringLiteral("出现意外错误，升级停止！")},
        {ClientDownload(), UpdateClientFile, TUpdateState::UsDownLoadClientFile,
         QStringLiteral("文件被其他进程打开，无法使用2！"),
         QStringLiteral("出现意外错误，升级停止！2")},
    };
    for (const Step &step : steps) {
        // Removing a missing file also returns false, so without the existence test a first update
        // would be reported as a file in use.
        if (QFileInfo::exists(step.file) && !QFile::remove(step.file)) {
            InfoBox(step.busyBox);
            return false;
        }
        QFile file(step.file);
        if (!file.open(QIODevice::WriteOnly)) {
            InfoBox(step.busyBox);
            return false;
        }
        // Set before the request because showProgress ignores signals outside the two download
        // states.
        CurrState = step.state;
        lbl1->setText(downloadHead(step.state));
        pb1->setValue(0);
        QString why;
        const bool ok = httpGet(step.url, &file, true, StallTimeoutMs, &why);
        // Closed before the removal below, since Windows does not delete a file that is still
        // open.
        file.close();
        CurrState = TUpdateState::UsNone;
        if (!ok) {
            QFile::remove(step.file);
            fail(step.failBox + why, step.url, ErrNoDownload);
            return false;
        }
        pb1->setValue(100);
    }
    return true;
}

// Works in three stages: verify and unpack everything in memory, swap the program file by two
// renames, then put the client's package in place. A failure in the first two returns false with
// AppFile moved back or never moved.
bool TFrmUpdateForm::ReplaceFile()
{
    CurrState = TUpdateState::UsUpdateFile;
    // Resets CurrState on every return path, and only after `fail` has shown its box, so clicks
    // during that box are still ignored.
    struct StateReset
    {
        TUpdateState &state;
        ~StateReset() { state = TUpdateState::UsNone; }
    } reset{CurrState};

    const QString newProgram = QDir(AppPath).filePath(QStringLiteral("app.tmp"));
    const QString oldProgram = QDir(AppPath).filePath(QStringLiteral("app.tmp4"));
    const QString serverPackage = QDir(SetPath).filePath(QStringLiteral("app.tmp"));
    const QString clientPackage = QDir(SetPath).filePath(QStringLiteral("app2.tmp"));

    // Both packages verify, belong to one release newer than this program, and the
    // server's unpacks; only then is anything written beside the program.
    QByteArray serverData;
    QByteArray clientData;
    QByteArray packed;
    QByteArray program;
    UpdateRelease serverRelease;
    UpdateRelease clientRelease;
    QString why;
    bool verified = false;
    // Each branch is reached only if all the checks before it passed, so the last one means
    // success so far. The client's content is not requested because it is stored still packed.
    // Stamp and id must both match, so a server package with stamp 5 and a client package with
    // stamp 6 are refused even if each verifies alone.
    if (!readAll(ServerDownload(), &serverData) || !readAll(ClientDownload(), &clientData))
        why = QStringLiteral("a downloaded package cannot be read");
    else if (!OpenUpdatePackage(serverData, PublicKey, UpdateServerKind, AppVer, &packed,
                                &serverRelease, &why))
        why = UpdateServerFile + QStringLiteral(": ") + why;
    else if (!OpenUpdatePackage(clientData, PublicKey, UpdateClientKind, AppVer, nullptr,
                                &clientRelease, &why))
        why = UpdateClientFile + QStringLiteral(": ") + why;
    else if (serverRelease.stamp != clientRelease.stamp || serverRelease.id != clientRelease.id)
        why = QStringLiteral("the server's package (%1) and the client's (%2) belong to "
                             "different releases")
                  .arg(serverRelease.stamp)
                  .arg(clientRelease.stamp);
    else if (!UnpackStream(packed, &program, &why))
        why = UpdateServerFile + QStringLiteral(": ") + why;
    else {
        // QSaveFile writes to a temporary file and takes the final name only on commit, so a full
        // disk never leaves a half-written program under this name.
        QSaveFile out(newProgram);
        verified =
            out.open(QIODevice::WriteOnly) && out.write(program) == program.size() && out.commit();
        if (!verified)
            why = newProgram + QStringLiteral(": ") + out.errorString();
    }
    if (!verified) {
        QFile::remove(newProgram);
        fail(QStringLiteral("文件较验失败！"), why, ErrNoVerify);
        return false;
    }
    // A newly made file lacks the execute permission on Unix. The copy must come before the moves,
    // while AppFile is still the old program.
    QFile::setPermissions(newProgram, QFile::permissions(AppFile));
    QFile::remove(serverPackage);
    QFile::rename(ServerDownload(), serverPackage);

    // Clears the program an earlier update moved aside. The running file is renamed, not
    // overwritten, because Windows allows only the former; on success it stays behind as
    // "app.tmp4".
    QFile::remove(oldProgram);
    if (!MoveFile(AppFile, oldProgram)) {
        QFile::remove(newProgram);
        fail(QStringLiteral("文件更新失败！1"), AppFile + QStringLiteral(" cannot be moved aside"),
             ErrNoReplace);
        return false;
    }
    // Between the two moves no file bears the name AppFile, so a failure here has to undo the
    // first move.
    if (!MoveFile(newProgram, AppFile)) {
        // Put the running program back under its own name.
        MoveFile(oldProgram, AppFile);
        fail(QStringLiteral("文件更新失败！2"),
             newProgram + QStringLiteral(" cannot be moved to ") + AppFile, ErrNoReplace);
        return false;
    }
    // Clients get the new client only together with the new server.
    QFile::remove(clientPackage);
    QFile::rename(ClientDownload(), clientPackage);
    return true;
}

} // namespace ServerUpdate
