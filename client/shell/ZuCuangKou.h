#pragma once

#include "client/shell/BaseForm.h"
#include "client/shell/UpdateForm.h"
#include "shared/DbUpgrade.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QTimer>

class QAction;
class QLabel;
class QMdiArea;
class QTabBar;
class TDm1;
class WindowCatalog;

// The graphic menu, registered by the program; the start-up opens it as the first tab.
inline constexpr const char *GraphicMenuClass = "TFrmTuXinCanDan";

// Where the start-up stopped; Ok when the operator is logged in and everything is loaded.
enum class StartResult {
    Ok,
    NoConnection,  // settings cancelled, or the version check did not let us go on
    NoAccountSet,  // chooser closed without a choice
    NoLogin,       // login cancelled
    SchemaFailed,  // the account set could not be brought up to date
    SettingsFailed // system settings or templates could not be loaded
};

// Paths of the program: the program folder holds the program, "defzt" and the swap files of
// the self-update; data/ and set/ lie under the root (the program folder unless chosen).
TAppInfo_vm MakeAppInfo(const QString &programFolder, const QString &root);

// The version check that ends every connection: "not_need_update", "update_true",
// "update_false" or "false".
QString CheckClientVersion(TDm1 &dm, const TUpdatePaths &paths);

// The main window: MDI area with a tab per window, menus, status bar, wait panel, and the
// start-up sequence run by a one-shot timer once the window shows.
class TFrmZuCuangKou final : public QMainWindow, public IMdiHost
{
    Q_OBJECT

public:
    // programFile: the running program (replaced by a self-update).
    TFrmZuCuangKou(QString programFile, QString root, QWidget *parent = nullptr);
    ~TFrmZuCuangKou() override;

    void SetAppInfo();
    StartResult tmr1Timer();
    bool CheckDbStruct();
    bool GetXtSz();
    void SetState();
    void closeChild();

    // IMdiHost
    void tsAdd(const QString &vName, const QString &tsCaption) override;
    void TsActive(const QString &Name) override;
    void TsFree(const QString &TsName) override;
    QSize ClientAreaSize() const override;

    // Opens an MDI child after the permission test; false when refused.  Windows of the
    // catalog come here through its tab host (AddMdiChild).
    bool ShowMdiChild(TFrmBase *child, int Index);
    void AddMdiChild(TFrmBase *child);

    // The menu's own handlers; the menu opens every window through the catalog.
    void XiuGaiMiMaClick();
    void QingChuSuJuClick();
    void TuiChuClick();
    void WangZhanClick();
    void QQClick();

    QMdiArea *MdiArea() const { return m_mdi; }
    QTabBar *RPgc1() const { return m_tabs; }
    QLabel *WaitPanel() const { return m_pnl1; }
    // The last start-up's outcome (for tests and the program's exit code).
    StartResult LastStart() const { return m_lastStart; }
    // Runs the start-up when the window first shows (on by default).
    void SetAutoStart(bool on) { m_autoStart = on; }

signals:
    void startUpFinished(StartResult result);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void showWait(const QString &text);
    void hideWait();
    void stopStart(StartResult result);
    // The account-set chooser; true when one was entered.
    bool chooseAccountSet();
    // What the start-up does once logged in: schema upgrade, settings and templates, status.
    StartResult loadAccountSet();
    void RPgc1Change(int index);
    void RPgc1Close(int index);

    QString m_programFile;
    QString m_root;
    WindowCatalog *m_catalog = nullptr;
    QList<QAction *> m_windowActions;
    QMdiArea *m_mdi = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_pnl1 = nullptr;
    QLabel *m_stat[3] = {nullptr, nullptr, nullptr};
    QTimer m_tmr1;
    bool m_autoStart = true;
    bool m_started = false;
    bool m_closing = false;
    StartResult m_lastStart = StartResult::NoConnection;
};
