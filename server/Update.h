#pragma once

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
// True when the signature verifies; *packed gets the length and zlib stream without it.
bool Verify(const QByteArray &package, const QByteArray &publicKey, QByteArray *packed);
} // namespace UpdatePackage

// The online update of both programs: reads the newest build stamp from the update server,
// downloads the server's and the client's packages, and replaces the running program file.
// Nothing is replaced before both downloads are complete and their signatures verify; the
// client's package is offered to clients only after the server's file was replaced.
class TFrmUpdateForm final : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::int64_t BuildStamp = 201610011236;
    // Log numbers: no update server set; the version text could not be read.
    static constexpr qint64 ErrNoUpdateServer = 202612311240;
    static constexpr qint64 ErrNoCheckNews = 202612311241;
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

    bool CheckNews();
    bool DownLoadFile();
    bool ReplaceFile();

    // The button "检测更新" / "停止更新".
    void Btn1Click();

    // Where the downloads go until they are complete and verified.
    QString ServerDownload() const;
    QString ClientDownload() const;

private:
    bool httpGet(const QString &url, QIODevice *sink, bool showProgress, QString *error);
    void showProgress(qint64 received, qint64 total);

    QLabel *lbl1 = nullptr;
    QPushButton *btn1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QNetworkAccessManager *IdHttp2 = nullptr;
    QNetworkReply *m_reply = nullptr;
};

} // namespace ServerUpdate
