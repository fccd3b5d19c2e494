#include "client/shell/BaseForm.h"

#include "shared/IniUtils.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QShowEvent>

namespace {

// Windows live on the main thread only, so the registry needs no lock.
QList<TFrmBase *> &registry()
{
    static QList<TFrmBase *> windows;
    return windows;
}

IMdiHost *g_mdiHost = nullptr;

const QString kFormWidth = QStringLiteral("FormWidth");
const QString kFormHeight = QStringLiteral("FormHeight");

} // namespace

TFrmBase::TFrmBase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBase"));
    setWindowTitle(QStringLiteral("基础窗口"));
    // A random id, unique among the open windows; 0 means "no window" in commands.
    do {
        m_handle = QRandomGenerator::global()->generate();
    } while (m_handle == 0 || FindByHandle(m_handle));
    registry().append(this);
}

TFrmBase::~TFrmBase()
{
    registry().removeOne(this);
    if (m_tabAdded && g_mdiHost)
        g_mdiHost->TsFree(TabSheetName);
}

QList<QPointer<TFrmBase>> TFrmBase::OpenWindows()
{
    QList<QPointer<TFrmBase>> windows;
    windows.reserve(registry().size());
    for (TFrmBase *w : registry())
        windows.append(QPointer<TFrmBase>(w));
    return windows;
}

TFrmBase *TFrmBase::FindByHandle(std::uint32_t handle)
{
    for (TFrmBase *w : registry()) {
        if (w->m_handle == handle)
            return w;
    }
    return nullptr;
}

void TFrmBase::SetMdiHost(IMdiHost *host)
{
    g_mdiHost = host;
}

IMdiHost *TFrmBase::MdiHost()
{
    return g_mdiHost;
}

QMdiSubWindow *TFrmBase::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool TFrmBase::IsMdiChild() const
{
    return subWindow() != nullptr;
}

void TFrmBase::SetBorderSizeable(bool sizeable)
{
    m_sizeable = sizeable;
    if (sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

bool TFrmBase::isMaximisedNow() const
{
    if (QMdiSubWindow *sub = subWindow())
        return sub->isMaximized();
    return isMaximized();
}

void TFrmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmBase::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

bool TFrmBase::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TFrmBase::FormShow()
{
    if (QMdiSubWindow *sub = subWindow()) {
        if (!m_tabAdded) {
            TabSheetName = QLatin1Char('_') + sName + QString::number(m_handle);
            if (g_mdiHost) {
                g_mdiHost->tsAdd(TabSheetName, windowTitle());
                m_tabAdded = true;
            }
            // A child inside the MDI area gets no activation event of its own.
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                        if (newState.testFlag(Qt::WindowActive) &&
                            !oldState.testFlag(Qt::WindowActive))
                            FormActivate();
                    });
        }
        if (g_mdiHost)
            sub->resize(g_mdiHost->ClientAreaSize());
        sub->move(0, 0);
        return;
    }
    if (m_sizeable && !fIniFile.isEmpty()) {
        const int w = IniReadInteger(kFormWidth, sName, fIniFile, width());
        const int h = IniReadInteger(kFormHeight, sName, fIniFile, height());
        resize(w, h);
    }
}

void TFrmBase::FormActivate()
{
    if (IsMdiChild() && m_tabAdded && g_mdiHost)
        g_mdiHost->TsActive(TabSheetName);
}

void TFrmBase::FormClose()
{
    if (!fIniFile.isEmpty() && !isMaximisedNow()) {
        IniWriteInteger(kFormWidth, sName, width(), fIniFile);
        IniWriteInteger(kFormHeight, sName, height(), fIniFile);
    }
    if (QMdiSubWindow *sub = subWindow()) {
        if (m_tabAdded && g_mdiHost)
            g_mdiHost->TsFree(TabSheetName);
        m_tabAdded = false;
        // An MDI child is freed when it closes; the sub-window takes it along.
        sub->deleteLater();
    }
}
