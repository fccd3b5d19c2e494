#include "client/shell/BaseForm.h"

#include "shared/IniUtils.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>

#include <utility>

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
    }
    // A fixed window is fixed when it shows, at the size its layout then needs.
}

void TFrmBase::FitFixedSize(QSize atLeast)
{
    // A size the window was given on purpose before it was first fitted is its design size.
    if (!m_fitted && testAttribute(Qt::WA_Resized))
        atLeast = atLeast.expandedTo(this->size());
    m_fitted = true;
    m_fixedAtLeast = atLeast;
    QSize size = atLeast;
    if (QLayout *l = layout()) {
        l->activate();
        size = size.expandedTo(l->totalSizeHint()).expandedTo(l->totalMinimumSize());
    }
    setFixedSize(size.expandedTo(QSize(1, 1)));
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

void TFrmBase::setVisible(bool visible)
{
    // A dialog makes its first auto-default button the default as it shows, and a focused one
    // takes over Enter; here Enter belongs to the window (search, next field) unless it named
    // a default itself.
    if (visible) {
        for (QPushButton *button : findChildren<QPushButton *>())
            button->setAutoDefault(false);
        // A fixed window keeps a width or height it fixed itself where its layout fits in it.
        if (!m_sizeable && !IsMdiChild())
            FitFixedSize(QSize(minimumWidth() == maximumWidth() ? minimumWidth() : 0,
                               minimumHeight() == maximumHeight() ? minimumHeight() : 0));
    }
    QDialog::setVisible(visible);
}

void TFrmBase::keyPressEvent(QKeyEvent *event)
{
    // A focused button still answers Enter; other Enters reach only a default the window set.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (enter && plain) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFrmBase::done(int r)
{
    if (m_ending) {
        QDialog::done(r);
        return;
    }
    // accept(), reject() and Esc end here: through close(), so that the window may refuse.
    m_endResult = r;
    if (!close())
        m_endResult = Rejected;
}

void TFrmBase::closeEvent(QCloseEvent *event)
{
    event->accept();
    const int result = std::exchange(m_endResult, int(Rejected));
    if (m_ending)
        return;
    m_ending = true;
    FormClose();
    // Ends a modal loop with the result and hides; an MDI child goes with its sub-window.
    QDialog::done(result);
    m_ending = false;
}

bool TFrmBase::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    const bool handled = QDialog::event(event);
    // A fixed window whose content changes while it shows (a caption filled in by its first
    // load, boxes hidden) takes the size its layout needs now.
    if (event->type() == QEvent::LayoutRequest && !m_sizeable && isVisible() && !IsMdiChild())
        FitFixedSize(m_fixedAtLeast);
    return handled;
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
