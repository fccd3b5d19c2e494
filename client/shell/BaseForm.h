#pragma once

#include "shared/VmClasses.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

class QMdiArea;
class QMdiSubWindow;

// What a window needs of the main window while it is an MDI child: its tab and the size of
// the client area.  The main window installs itself with TFrmBase::SetMdiHost.
class IMdiHost
{
public:
    virtual ~IMdiHost() = default;
    virtual void tsAdd(const QString &tabSheetName, const QString &caption) = 0;
    virtual void TsActive(const QString &tabSheetName) = 0;
    virtual void TsFree(const QString &tabSheetName) = 0;
    virtual QSize ClientAreaSize() const = 0;
};

// The base of the client's windows: shown as an MDI child (inside a QMdiSubWindow) or as a
// dialog.  Keeps the size of a sizeable dialog in section sName of fIniFile, gives each
// window a random non-zero id in place of a window handle, and keeps a registry of every
// existing window for the command dispatcher.
// However a window ends (close(), accept(), reject(), done(), Esc, the tab's close button) it
// goes through closeEvent, so a descendant that refuses there refuses every way, and the
// close handling runs once per end.  Enter presses no button unless the window made one its
// default with setDefault(true).
class TFrmBase : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmBase(QWidget *parent = nullptr);
    ~TFrmBase() override;

    // Called by the opener after creating the window and before showing it.
    virtual void ChuShiZhi() {}
    // Called by the dispatcher for every command; numbers a window does not handle are ignored.
    virtual void ExecuteCmd(const TCommandInfo &Cmd) { Q_UNUSED(Cmd); }
    virtual void FormActivate();

    void FormShow();
    void FormClose();

    // Ends the window through closeEvent with result r.
    void done(int r) override;
    void setVisible(bool visible) override;

    // The window's id, used where a window handle would be (CtrlFormHandle, CmdFormHwnd).
    std::uint32_t Handle() const { return m_handle; }
    bool IsMdiChild() const;
    // A sizeable window reads its stored size when shown; a fixed one keeps its design size.
    bool BorderSizeable() const { return m_sizeable; }
    void SetBorderSizeable(bool sizeable);
    // Fixes the window at the size its layout needs, and at least atLeast (0: no minimum).
    // A fixed window runs it as it shows; one that changes its content while shown runs it
    // again.
    void FitFixedSize(QSize atLeast = {});

    // Every existing window in creation order.  Guarded pointers: a window may go while a
    // caller walks the list.
    static QList<QPointer<TFrmBase>> OpenWindows();
    // The window with this id, or null.
    static TFrmBase *FindByHandle(std::uint32_t handle);

    static void SetMdiHost(IMdiHost *host);
    static IMdiHost *MdiHost();

    QString sName;
    QString TabSheetName;
    bool fIsShowModal = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

    QString fIniFile;
    QString fConfigPath;

private:
    QMdiSubWindow *subWindow() const;
    bool isMaximisedNow() const;

    std::uint32_t m_handle = 0;
    bool m_sizeable = true;
    QSize m_fixedAtLeast; // a fixed window's own size limits, kept when it re-fits
    bool m_fitted = false;
    bool m_tabAdded = false;
    int m_endResult = Rejected; // the result the close in progress ends with
    bool m_ending = false;      // inside the base's close handling
};
