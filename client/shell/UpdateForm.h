#pragma once

#include "shared/BuildStamp.h"
#include "shared/UpdatePackage.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>

class QIODevice;

// The client's build stamp (year, month, day, hour, minute); a server that offers a larger
// one has a newer client for us.
inline constexpr qint64 ClientBuildStamp = TallyvanBuildStamp;

// The publisher's key lives in the program's ini under these names (see shared/UpdatePackage.h).
inline constexpr const char *UpdateKeySection = "ShengJi";
inline constexpr const char *UpdateKeyName = "FaBuZheGongYao";

// Copies `source` into `dest` in blocks of 102400 bytes, stopping after the first read
// that returns fewer; *reads counts the reads made.  False when a write fails.
inline constexpr int UpdateBlockSize = 102400;
bool CopyInBlocks(QIODevice &source, QIODevice &dest, int *reads, QString *error);

// Where one update reads and writes.
struct TUpdatePaths
{
    QString SetPath;     // settings folder with a trailing separator: the download goes here
    QString AppPath;     // program folder with a trailing separator
    QString ProgramFile; // the running program's file
    QByteArray PublisherKey;
    qint64 RunningStamp = ClientBuildStamp; // a package must carry a newer signed stamp
    QString DownloadFile() const { return SetPath + QStringLiteral("app.tmp"); }
    QString NewProgramFile() const { return AppPath + QStringLiteral("app.tmp"); }
    QString OldProgramFile() const { return AppPath + QStringLiteral("app.tmp4"); }
};

// How the swap of the program file ended.
enum class ReplaceResult { Ok, BadPackage, OldNotMoved, NewNotMoved };

// Verifies and unpacks the download into the new program file (with the running
// program's permissions), then swaps it for the running program, whose old file becomes
// "app.tmp4".  Nothing is renamed before the package has verified and unpacked; when the
// second rename fails the old program is put back.
ReplaceResult ReplaceProgramFile(const TUpdatePaths &paths, QString *error);

// "客户端升级": downloads the package from the server as soon as it shows, replaces the
// program file and tells the user to start it again.
class TFrmUpdateForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmUpdateForm(QWidget *parent = nullptr);

    // Fetches the package (the server's smGetFileStream); throws when the call fails.
    std::function<QByteArray()> Download;
    TUpdatePaths Paths;
    QString LogFile;
    bool HadUpdated = false;

    // The work of the one-shot timer; public so that tests can run it without a window.
    void tmr1Timer();
    bool ReplaceFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTimer m_tmr1;
};
