#include "client/shell/UpdateForm.h"

#include "shared/ErrLog.h"
#include "shared/FileZip.h"
#include "shared/MsgBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sodium.h>

#include <exception>

namespace {

constexpr qint64 ErrNoDownload = 201111022229;

} // namespace

bool CopyInBlocks(QIODevice &source, QIODevice &dest, int *reads, QString *error)
{
    QByteArray block(UpdateBlockSize, Qt::Uninitialized);
    int count = 0;
    for (;;) {
        const qint64 got = source.read(block.data(), UpdateBlockSize);
        ++count;
        if (got > 0 && dest.write(block.constData(), got) != got) {
            if (error)
                *error = dest.errorString();
            if (reads)
                *reads = count;
            return false;
        }
        if (got < UpdateBlockSize)
            break;
    }
    if (reads)
        *reads = count;
    return true;
}

ReplaceResult ReplaceProgramFile(const TUpdatePaths &paths, QString *error)
{
    auto fail = [error](ReplaceResult result, const QString &why) {
        if (error)
            *error = why;
        return result;
    };
    QFile download(paths.DownloadFile());
    if (!download.open(QIODevice::ReadOnly))
        return fail(ReplaceResult::BadPackage, download.errorString());
    const QByteArray package = download.readAll();
    download.close();

    QByteArray packed;
    QString why;
    if (!OpenUpdatePackage(package, paths.PublisherKey, UpdateClientKind, paths.RunningStamp,
                           &packed, nullptr, &why))
        return fail(ReplaceResult::BadPackage, why);
    QByteArray program;
    if (!UnpackStream(packed, &program, &why))
        return fail(ReplaceResult::BadPackage, why);

    QSaveFile fresh(paths.NewProgramFile());
    if (!fresh.open(QIODevice::WriteOnly) || fresh.write(program) != program.size() ||
        !fresh.commit())
        return fail(ReplaceResult::BadPackage, fresh.errorString());
    // The new program runs with the same mode as the one it replaces.
    const QFileDevice::Permissions mode = QFileInfo(paths.ProgramFile).permissions();
    if (mode != QFileDevice::Permissions())
        QFile::setPermissions(paths.NewProgramFile(), mode);

    QFile::remove(paths.OldProgramFile());
    if (!QFile::rename(paths.ProgramFile, paths.OldProgramFile())) {
        QFile::remove(paths.NewProgramFile());
        return fail(ReplaceResult::OldNotMoved,
                    QStringLiteral("cannot move the running program aside"));
    }
    if (!QFile::rename(paths.NewProgramFile(), paths.ProgramFile)) {
        // Put the old program back so that the next start still finds one.
        QFile::rename(paths.OldProgramFile(), paths.ProgramFile);
        QFile::remove(paths.NewProgramFile());
        return fail(ReplaceResult::NewNotMoved,
                    QStringLiteral("cannot move the new program into place"));
    }
    return ReplaceResult::Ok;
}

TFrmUpdateForm::TFrmUpdateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(QStringLiteral("客户端升级"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(420, 200);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("    客户端升级"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    auto *text =
        new QLabel(QStringLiteral("检测到客户端有新版本\n\n正在从服务端下载最新的客户端\n\n"
                                  "此过程视网络情况需要一点时间，请耐心等待！"),
                   this);
    text->setObjectName(QStringLiteral("lblText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(header);
    layout->addWidget(text, 1);

    m_tmr1.setSingleShot(true);
    m_tmr1.setInterval(1);
    connect(&m_tmr1, &QTimer::timeout, this, &TFrmUpdateForm::tmr1Timer);
}

void TFrmUpdateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tmr1.start();
}

void TFrmUpdateForm::tmr1Timer()
{
    m_tmr1.stop();
    HadUpdated = false;
    QByteArray package;
    try {
        if (!Download)
            throw std::runtime_error("no download source");
        package = Download();
    } catch (const std::exception &e) {
        ShowErrorAndLog(QStringLiteral("取得新客户端时出错！"), QString::fromUtf8(e.what()),
                        LogFile, ErrNoDownload);
        close();
        return;
    }

    const QString target = Paths.DownloadFile();
    if (QFile::exists(target) && !QFile::remove(target)) {
        InfoBox(QStringLiteral("客户端升级失败！"));
        close();
        return;
    }
    QFile file(target);
    QBuffer source(&package);
    source.open(QIODevice::ReadOnly);
    QString error;
    if (!file.open(QIODevice::WriteOnly) || !CopyInBlocks(source, file, nullptr, &error)) {
        file.close();
        QFile::remove(target);
        InfoBox(QStringLiteral("客户端升级失败！"));
        close();
        return;
    }
    file.close();

    if (ReplaceFile()) {
        InfoBox(QStringLiteral("客户端已更新完毕，软件将自动退出，请重新启动！"));
        HadUpdated = true;
    } else {
        InfoBox(QStringLiteral("客户端升级失败，软件将自动退出，请重新启动再试！"));
        HadUpdated = false;
    }
    close();
}

bool TFrmUpdateForm::ReplaceFile()
{
    QString error;
    switch (ReplaceProgramFile(Paths, &error)) {
    case ReplaceResult::Ok:
        return true;
    case ReplaceResult::BadPackage:
        InfoBox(QStringLiteral("文件较验失败！"));
        break;
    case ReplaceResult::OldNotMoved:
        InfoBox(QStringLiteral("文件更新失败！1"));
        break;
    case ReplaceResult::NewNotMoved:
        InfoBox(QStringLiteral("文件更新失败！2"));
        break;
    }
    WriteErrLog(error, LogFile, 201111022230);
    return false;
}
