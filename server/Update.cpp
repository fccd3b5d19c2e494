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
#include <QVBoxLayout>

#include <sodium.h>

namespace ServerUpdate {

namespace UpdatePackage {

QByteArray ParsePublicKey(const QString &text)
{
    return PublisherKeyFromHex(text);
}

bool Verify(const QByteArray &package, const QByteArray &publicKey, QByteArray *packed)
{
    // A package holds at least the 8-byte length before its signature.
    return package.size() >= 8 + SignatureSize && VerifyUpdatePackage(package, publicKey, packed);
}

} // namespace UpdatePackage

namespace {

const QString kUpdateFolder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");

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
    MoveFile = [](const QString &from, const QString &to) { return QFile::rename(from, to); };
    connect(btn1, &QPushButton::clicked, this, &TFrmUpdateForm::Btn1Click);
}

TFrmUpdateForm::~TFrmUpdateForm()
{
    if (m_reply)
        m_reply->abort();
}

void TFrmUpdateForm::SetUpdateServer(const QString &serverAddress)
{
    QString base = serverAddress.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    UpdateConfig = base + kUpdateFolder + QStringLiteral("vertxt.html");
    UpdateServerFile = base + kUpdateFolder + QStringLiteral("app.zip");
    UpdateClientFile = base + kUpdateFolder + QStringLiteral("app2.zip");
}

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
    if (CurrState == TUpdateState::UsUpdateFile)
        return;
    if (CurrState != TUpdateState::UsNone) {
        // A click while a request runs: the request fails with its step's message.
        if (YesNoBox(QStringLiteral("您真的要取消本操作吗？")) == IDYES && m_reply)
            m_reply->abort();
        return;
    }
    lbl1->show();
    btn1->setText(QStringLiteral("停止更新"));
    const bool done = CheckNews() && DownLoadFile() && ReplaceFile();
    btn1->setText(QStringLiteral("检测更新"));
    lbl1->hide();
    if (done) {
        InfoBox(QStringLiteral("软件升级成功，软件将自动关闭！"));
        HasUpdate = true;
        accept();
    }
}

bool TFrmUpdateForm::httpGet(const QString &url, QIODevice *sink, bool progress, QString *error)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    QNetworkReply *reply = IdHttp2->get(request);
    m_reply = reply;
    qint64 received = 0;
    QString failure;
    auto take = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray data = reply->readAll();
        if (!failure.isEmpty() || data.isEmpty())
            return;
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
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    take();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = failure.isEmpty() && reply->error() == QNetworkReply::NoError;
    if (ok && (status < 200 || status >= 300)) {
        ok = false;
        failure = QStringLiteral("HTTP %1").arg(status);
    }
    if (!ok && error)
        *error = failure.isEmpty() ? reply->errorString() : failure;
    reply->deleteLater();
    return ok;
}

void TFrmUpdateForm::showProgress(qint64 received, qint64 total)
{
    if (CurrState != TUpdateState::UsDownLoadServerFile &&
        CurrState != TUpdateState::UsDownLoadClientFile)
        return;
    if (total <= 0)
        return;
    // The bar counts kilobytes so that large files fit its int range.
    pb1->setRange(0, int(total / 1024) + 1);
    pb1->setValue(int(received / 1024));
    const QString head = CurrState == TUpdateState::UsDownLoadServerFile
                             ? QStringLiteral("共要下载２个文件，正在下载第１个，")
                             : QStringLiteral("共要下载２个文件，正在下载第2个，");
    lbl1->setText(head + QStringLiteral("已下载") + QString::number(received) +
                  QStringLiteral("bytes   / ") + QString::number(total) +
                  QStringLiteral("bytes。 "));
}

bool TFrmUpdateForm::CheckNews()
{
    CurrState = TUpdateState::UsCheckIngNews;
    lbl1->setText(QStringLiteral("正在检测是否有新版本。。。"));
    QByteArray text;
    {
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly);
        QString why;
        const bool got = httpGet(UpdateConfig, &buffer, false, &why);
        CurrState = TUpdateState::UsNone;
        bool number = false;
        const qint64 newest = got ? QString::fromUtf8(text).trimmed().toLongLong(&number) : 0;
        if (!got || !number) {
            InfoBox(QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网"));
            if (!LogFile.isEmpty())
                WriteErrLog(UpdateConfig + QStringLiteral(": ") +
                                (got ? QStringLiteral("not a build stamp: ") +
                                           QString::fromUtf8(text.left(200))
                                     : why),
                            LogFile, ErrNoCheckNews);
            return false;
        }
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
    const Step steps[] = {
        {ServerDownload(), UpdateServerFile, TUpdateState::UsDownLoadServerFile,
         QStringLiteral("文件被其他进程打开，无法使用！"),
         QStringLiteral("出现意外错误，升级停止！")},
        {ClientDownload(), UpdateClientFile, TUpdateState::UsDownLoadClientFile,
         QStringLiteral("文件被其他进程打开，无法使用2！"),
         QStringLiteral("出现意外错误，升级停止！2")},
    };
    for (const Step &step : steps) {
        if (QFileInfo::exists(step.file) && !QFile::remove(step.file)) {
            InfoBox(step.busyBox);
            return false;
        }
        QFile file(step.file);
        if (!file.open(QIODevice::WriteOnly)) {
            InfoBox(step.busyBox);
            return false;
        }
        CurrState = step.state;
        QString why;
        const bool ok = httpGet(step.url, &file, true, &why);
        file.close();
        CurrState = TUpdateState::UsNone;
        if (!ok) {
            QFile::remove(step.file);
            InfoBox(step.failBox + why);
            return false;
        }
    }
    return true;
}

bool TFrmUpdateForm::ReplaceFile()
{
    CurrState = TUpdateState::UsUpdateFile;
    struct StateReset
    {
        TUpdateState &state;
        ~StateReset() { state = TUpdateState::UsNone; }
    } reset{CurrState};

    const QString newProgram = QDir(AppPath).filePath(QStringLiteral("app.tmp"));
    const QString oldProgram = QDir(AppPath).filePath(QStringLiteral("app.tmp4"));
    const QString serverPackage = QDir(SetPath).filePath(QStringLiteral("app.tmp"));
    const QString clientPackage = QDir(SetPath).filePath(QStringLiteral("app2.tmp"));

    QByteArray serverData;
    QByteArray clientData;
    QByteArray packed;
    QByteArray program;
    bool verified =
        readAll(ServerDownload(), &serverData) && readAll(ClientDownload(), &clientData) &&
        UpdatePackage::Verify(clientData, PublicKey, nullptr) &&
        UpdatePackage::Verify(serverData, PublicKey, &packed) && UnpackStream(packed, &program);
    if (verified) {
        QSaveFile out(newProgram);
        verified =
            out.open(QIODevice::WriteOnly) && out.write(program) == program.size() && out.commit();
    }
    if (!verified) {
        QFile::remove(newProgram);
        InfoBox(QStringLiteral("文件较验失败！"));
        return false;
    }
    QFile::setPermissions(newProgram, QFile::permissions(AppFile));
    QFile::remove(serverPackage);
    QFile::rename(ServerDownload(), serverPackage);

    QFile::remove(oldProgram);
    if (!MoveFile(AppFile, oldProgram)) {
        QFile::remove(newProgram);
        InfoBox(QStringLiteral("文件更新失败！1"));
        return false;
    }
    if (!MoveFile(newProgram, AppFile)) {
        // Put the running program back under its own name.
        MoveFile(oldProgram, AppFile);
        InfoBox(QStringLiteral("文件更新失败！2"));
        return false;
    }
    // Clients get the new client only together with the new server.
    QFile::remove(clientPackage);
    QFile::rename(ClientDownload(), clientPackage);
    return true;
}

} // namespace ServerUpdate
