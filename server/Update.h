#pragma once

#include "shared/BuildStamp.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The server's own build of the update window; the client has a window of the same name.
namespace ServerUpdate {

enum class TUpdateState {
    UsNone,
    UsCheckIngNews,
    UsDownLoadServerFile,
    UsDownLoadClientFile,
    UsUpdateFile
};

// A packed program file as the update server offers it: an 8-byte unpacked length, the zlib
// stream, and the publisher's Ed25519 signature (64 bytes) over everything before it.
namespace UpdatePackage {
inline constexpr int SignatureSize = 64; // as UpdateSignatureSize of shared/UpdatePackage.h
inline constexpr int PublicKeySize = 32; // as UpdatePublicKeySize
// The publisher's key from its setting: 64 hexadecimal digits.  Empty when malformed.
QByteArray ParsePublicKey(const QString &text);
} // namespace UpdatePackage

// The online update of both programs: reads the newest build stamp from the update server,
// downloads the server's and the client's packages, and replaces the running program file.
// Nothing is replaced before both downloads are complete and their signatures verify; the
// client's package is offered to clients only after the server's file was replaced.
class TFrmUpdateForm final : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::int64_t BuildStamp = TallyvanBuildStamp;
    // Log numbers: no update server set; the version text could not be read; the update
    // cannot be installed here (no publisher key, a folder that cannot be written); a
    // download failed; a package did not verify; the program file could not be swapped.
    static constexpr qint64 ErrNoUpdateServer = 202612311240;
    static constexpr qint64 ErrNoCheckNews = 202612311241;
    static constexpr qint64 ErrNotReady = 202612311242;
    static constexpr qint64 ErrNoDownload = 202612311243;
    static constexpr qint64 ErrNoVerify = 202612311244;
    static constexpr qint64 ErrNoReplace = 202612311245;
    // Downloads larger than this are refused.
    static constexpr qint64 MaxDownloadBytes = qint64(1) << 30;

    explicit TFrmUpdateForm(QWidget *parent = nullptr);
    ~TFrmUpdateForm() override;

    // The three addresses below the update server's address.
    void SetUpdateServer(const QString &serverAddress);

    TUpdateState CurrState = TUpdateState::UsNone;
    QString UpdateConfig;
    QString UpdateServerFile;
    QString UpdateClientFile;
    std::int64_t AppVer = BuildStamp;
    bool HasUpdate = false;

    QByteArray PublicKey; // the publisher's Ed25519 key (32 bytes)
    QString SetPath;      // settings folder: downloads, the client's package "app2.tmp"
    QString AppPath;      // the program's folder: "app.tmp", "app.tmp4"
    QString AppFile;      // the running program file
    QString LogFile;      // error log; empty logs nothing
    // Renames a file; replaceable so that tests can make a move fail.
    std::function<bool(const QString &from, const QString &to)> MoveFile;
    // The version check must be answered within CheckTimeoutMs; a download ends when no data
    // came for StallTimeoutMs.
    int CheckTimeoutMs = 20000;
    int StallTimeoutMs = 30000;

    bool CheckNews();
    // Whether the update can be installed here at all: the publisher's key is set and the
    // program and settings folders can be written.  Tells the user and logs why not.
    bool CheckReady();
    bool DownLoadFile();
    bool ReplaceFile();

    // The button "检测更新" / "停止更新".
    void Btn1Click();

    // Where the downloads go until they are complete and verified.
    QString ServerDownload() const;
    QString ClientDownload() const;

    // True from the button's click until its work has ended.
    bool IsRunning() const { return m_running; }

public slots:
    // Esc and the window's close button: while an update runs they ask as "停止更新" does, and
    // the window closes once the cancelled work has ended.
    void reject() override;

private:
    bool httpGet(const QString &url, QIODevice *sink, bool showProgress, int timeoutMs,
                 QString *error);
    void showProgress(qint64 received, qint64 total);
    bool askToCancel(); // true when the user cancelled
    void fail(const QString &box, const QString &reason, qint64 logNumber);

    QLabel *lbl1 = nullptr;
    QPushButton *btn1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QNetworkAccessManager *IdHttp2 = nullptr;
    QNetworkReply *m_reply = nullptr;
    bool m_running = false;
    bool m_closeWhenDone = false;
};

} // namespace ServerUpdate
