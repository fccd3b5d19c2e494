#pragma once

#include "server/DbServer.h"
#include "server/ListDb.h"
#include "server/ServerClass.h"
#include "server/ServerContainerUnit1.h"
#include "server/ZangTaoGuanLi.h"
#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLocalServer;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class TFrmGetIp;

namespace platform::grid {
class DataGrid;
}

// Keys of the server's Set.Ini.
namespace ServerIni {
inline const QString WindowSection = QStringLiteral("FrmZCK_QmrvxS_201109211012");
inline const QString DataPort = QStringLiteral("DataPort");
// The folder of the last backup file saved or restored from.
inline const QString LastBackupFolder = QStringLiteral("LastBackupFolder");
inline constexpr int DefaultPort = 1687;
inline const QString Section = QStringLiteral("Server");
inline const QString ConnectionPassword = QStringLiteral("ConnectionPassword");
inline const QString DbPassword = QStringLiteral("DbPassword");
inline const QString DbHost = QStringLiteral("DbHost");
inline const QString ListenAddress = QStringLiteral("ListenAddress");
inline const QString UpdateServer = QStringLiteral("UpdateServer");
inline const QString UpdatePublicKey = QStringLiteral("UpdatePublicKey");
inline const QString IpPages = QStringLiteral("IpPages");
} // namespace ServerIni

// The account sets that did not open at a start, for the window; empty when there are none.
QString UnopenedSetsText(const QList<TUnopenedSet> &sets);

// The paths under a root folder: data/ for the account sets, set/ for settings and the log.
TAppInfo_vm MakeAppInfo(const QString &rootFolder);

// One program per user and root folder: a later start asks the first to show its window and
// ends.
class TSingleInstance final : public QObject
{
    Q_OBJECT

public:
    static QString DefaultName(const QString &rootFolder);
    explicit TSingleInstance(QString name, QObject *parent = nullptr);

    // True when no other program holds the name: this one holds it from now on.  False when
    // another does; it was asked to show its window.
    bool Claim();

signals:
    void ShowRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

// Starting and stopping the service on the port of the settings, without any window.
class TServiceControl final
{
public:
    TServiceControl(TServerContainer1 &container, TAppInfo_vm info);

    // The spin edit's range clamps the stored port.
    static int ClampPort(int port);
    // A typed port: a whole decimal number from 1 to 65535, blanks around it allowed.
    static std::optional<int> ParsePort(const QString &text);

    // "DataPort" of the settings (default 1687), clamped.
    int ReadPort() const;
    bool WritePort(int port, QString *error = nullptr);
    // The connection password of the settings; a random one is made and stored on first use,
    // so that no installation runs with a password everyone knows.
    QString ConnectionPassword() const;
    TServerSettings ReadSettings() const;

    // Stops a running service, puts back the sets whose restore was cut off, then starts it on
    // the port of the settings.
    bool StartServer(QString *error);
    void StopServer();
    bool IsRunning() const { return m_container.IsRunning(); }
    int Port() const { return m_port; } // the port of the last start

    TServerContainer1 &Container() { return m_container; }
    // What the last start said about each set whose restore had been cut off (logged too).
    const QStringList &FinishedRestores() const { return m_finishedRestores; }
    // What a start that serves has to report: those restores and the sets that do not open;
    // empty when there is nothing.
    QString StartReport() const;
    // Where the account-set databases live, as the settings say now.
    TDbServer ReadDbServer() const;

private:
    TServerContainer1 &m_container;
    TAppInfo_vm m_info;
    int m_port = ServerIni::DefaultPort;
    QStringList m_finishedRestores;
};

// The dialog "账套信息": name, folder and remark of a new account set.
class TFrmZangTaoXinXi final : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmZangTaoXinXi(QWidget *parent = nullptr);

    bool HadSave = false;
    QLineEdit *Edtztm = nullptr;
    QLineEdit *EdtZtwjj = nullptr;
    QLineEdit *EdtBeiZu = nullptr;

private:
    void btn1Click();
};

// The server's main window: service state and port, local and public address, the account
// sets, the online update; it usually sits hidden behind its notification-area icon.
class TFrmZCK_QmrvxS_201109211012 final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 ErrNoStop = 201109271203;

    // rootFolder holds data/ and set/.
    explicit TFrmZCK_QmrvxS_201109211012(const QString &rootFolder, QWidget *parent = nullptr);
    ~TFrmZCK_QmrvxS_201109211012() override;

    bool AskBeforeExit = true;
    bool IsSouCiXianShi = true;

    const TAppInfo_vm &AppInfo() const { return m_info; }
    TMinuteTick &MinuteTick() { return m_tick; }
    TServerClasses &ServerClasses() { return *m_serverClasses; }
    TListDb &ListDb() { return m_listDb; }
    TServiceControl &ServiceControl() { return *m_control; }
    TZangTaoGuanLi &ZangTaoGuanLi() { return *m_admin; }
    TFrmGetIp *FrmGetIp() const { return m_getIp; }

    void SetAppInfo();
    void StartServer();
    void StopServer();
    void SetServerState();
    void SetLbzd();
    bool ConToZangTaoLieBiao();
    // Re-reads the account-set list into the grid; false after showing why it failed.
    bool OpenZangTaoLieBiao();
    bool ZangTaoGuanLiMiMaYanZen();
    void GetIp();
    // Centres the window on the screen and shows it (a second start of the program asks this).
    void ShiXianShi();

    // Whether a notification area is there; QSystemTrayIcon's answer unless a test replaces
    // it.  The window asks it every TrayPollMs, so a panel that starts later gets the icon.
    static constexpr int TrayPollMs = 2000;
    void SetTrayProbe(std::function<bool()> probe) { m_trayProbe = std::move(probe); }
    // Shows the icon while a notification area is there; when it goes away while the window
    // is hidden, the window comes back.
    void WatchTray();

    // Creates an account set without asking (the program's --create-demo option); true when it
    // exists afterwards.  Opens the account-set list itself when the window has not yet.
    bool CreateWithoutPrompt(const QString &name, const QString &folder, const QString &remark,
                             QString *error);
    // Starts the service before the window shows, without a box: on failure *error names the
    // port and the setting that changes it.  The first showing then keeps the running service.
    bool StartServerQuietly(QString *error);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *buildStatePage();
    QWidget *buildAccountPage();
    void buildTray();
    void hideToTray();
    void centre();
    void toggleVisible();
    void showStartProblem(const QString &text); // empty: nothing to show
    void showFailure(const TAdminFailure &failure);
    void logFailure(const TAdminFailure &failure);
    bool currentRow(QString *name, QString *folder);
    bool pickRow(QString *name, QString *folder);
    bool mustBeStopped(const QString &why);
    // Where the backup and restore dialogs open: the folder last used, else "backup" under
    // the root folder.
    QString backupFolder() const;
    void rememberBackupFolder(const QString &file);

    void btn3Click();
    void btn7Click();
    void btn9Click();
    void btnBtn5Click();
    void btnBtn6Click();
    void btnBtn8Click();
    void btnBtn10Click();
    void btn5Click();
    void tmr1Timer();
    void trayFrame();

    TAppInfo_vm m_info;
    TMinuteTick m_tick;
    std::unique_ptr<TServerClasses> m_serverClasses;
    TListDb m_listDb;
    std::unique_ptr<TServerContainer1> m_container;
    std::unique_ptr<TServiceControl> m_control;
    std::unique_ptr<TZangTaoGuanLi> m_admin;
    TCols_vm Lbzd;
    TFrmGetIp *m_getIp = nullptr;

    QLabel *lbl4 = nullptr;
    // What the last start found wrong: the database server's answer when it stopped the
    // start, the restores it finished or could not, the account sets that did not open;
    // scrolled when it is long.
    QLabel *lblDbServer = nullptr;
    QScrollArea *scrDbServer = nullptr;
    QBoxLayout *m_statePage = nullptr;
    QGroupBox *m_configBox = nullptr;
    QLabel *lbl5 = nullptr;
    QLabel *lbl7 = nullptr;
    QLabel *lbl8 = nullptr;
    QSpinBox *SEdtSuJu = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn9 = nullptr;
    QTabWidget *pgc1 = nullptr;
    platform::grid::DataGrid *DbGrdEh1 = nullptr;
    QSystemTrayIcon *trycn1 = nullptr;
    QMenu *pm1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QTimer *tmr1 = nullptr;
    QTimer *tmr2 = nullptr;
    QTimer *m_trayAnimation = nullptr;
    QTimer *m_trayWatch = nullptr;
    std::function<bool()> m_trayProbe = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    QList<QIcon> m_runningFrames;
    QList<QIcon> m_stoppedFrames;
    QIcon m_runningGlyph;
    QIcon m_stoppedGlyph;
    int m_frame = 0;
};
