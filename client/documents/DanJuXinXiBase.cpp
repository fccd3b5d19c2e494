/*
 * Provides the common window for adding, copying, viewing and modifying a document. The
 * constructor builds the frame and buttons, the first showEvent() loads column sets and adapts the
 * controls to DanJuXianShiFangShi, and Timer1Timer() then fills in data and a number. A save runs
 * through check, storing, optional approval and optional printing, all working on fLSH. Unsaved
 * input is detected by comparing entryState() with the text kept by markClean(), so every step
 * that changes fields by program must be followed by markClean(). Two lookup frames offer
 * suggestions while typing, at most one of them shown at a time by SetVisibleTrue().
 */
#include "client/documents/DanJuXinXiBase.h"

#include "client/basedata/ShiShiTiShiFrames.h"
#include "client/documents/SonHuoDanGrid.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/ClockKeys.h"
#include "shared/FormUtils.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {
const QString kShowModal = QStringLiteral("IsShowModal");
// Serves both as the name of the stored setting and as the check box's object name, so renaming it
// loses the remembered choice.
const QString kAfterSaveAdd = QStringLiteral("chkAfterSaveAdd");
} // namespace

struct TFrmDanJuXinXiBase::Ui
{
    QLabel *lbl1 = nullptr;
    QVBoxLayout *pnl3 = nullptr;
    QVBoxLayout *extras = nullptr;
    // Indexed by button number 1 to 4; slot 0 stays null.
    QPushButton *btn[5] = {};
    QCheckBox *chkAfterSaveAdd = nullptr;
    QRadioButton *RBtnBqck = nullptr, *RBtnDhkck = nullptr;
    QTimer Timer1;
};

TFrmDanJuXinXiBase::TFrmDanJuXinXiBase(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_ui(std::make_unique<Ui>())
{
    setWindowTitle(QStringLiteral("单据信息基础窗口"));
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    auto *root = new QVBoxLayout(this);
    auto *pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *top = new QHBoxLayout(pnl1);
    m_ui->lbl1 = new QLabel(pnl1);
    m_ui->lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont big = m_ui->lbl1->font();
    big.setPointSize(16);
    big.setBold(true);
    m_ui->lbl1->setFont(big);
    top->addWidget(m_ui->lbl1);
    root->addWidget(pnl1);
    auto *pnl3 = new QWidget(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    m_ui->pnl3 = new QVBoxLayout(pnl3);
    m_ui->pnl3->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pnl3, 1);

    auto *pnl2 = new QWidget(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto *bottom = new QHBoxLayout(pnl2);
    m_ui->extras = new QVBoxLayout;
    bottom->addLayout(m_ui->extras);
    m_ui->chkAfterSaveAdd = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), pnl2);
    m_ui->chkAfterSaveAdd->setObjectName(kAfterSaveAdd);
    // Stacked with the descendant's extras, so the buttons keep their room.
    m_ui->extras->addWidget(m_ui->chkAfterSaveAdd);
    auto *grp1 = new QGroupBox(QStringLiteral("下次启动方式"), pnl2);
    grp1->setObjectName(QStringLiteral("grp1"));
    auto *g = new QHBoxLayout(grp1);
    m_ui->RBtnBqck = new QRadioButton(QStringLiteral("标签窗口"), grp1);
    m_ui->RBtnBqck->setObjectName(QStringLiteral("RBtnBqck"));
    m_ui->RBtnDhkck = new QRadioButton(QStringLiteral("对话窗口"), grp1);
    m_ui->RBtnDhkck->setObjectName(QStringLiteral("RBtnDhkck"));
    g->addWidget(m_ui->RBtnBqck);
    g->addWidget(m_ui->RBtnDhkck);
    bottom->addWidget(grp1);
    bottom->addStretch();
    const char *captions[] = {"", "保存", "取消", "保存/审核", "保存/审核/打印"};
    // This is the order on screen, with cancel last; the numbers themselves stay tied to captions,
    // object names and saveClicked().
    for (int n : {1, 3, 4, 2}) {
        auto *b = new QPushButton(QString::fromUtf8(captions[n]), pnl2);
        b->setObjectName(QStringLiteral("btn%1").arg(n));
        bottom->addWidget(b);
        m_ui->btn[n] = b;
    }
    root->addWidget(pnl2);
    for (QRadioButton *r : {m_ui->RBtnBqck, m_ui->RBtnDhkck})
        connect(r, &QRadioButton::clicked, this, [this] {
            IniWriteBool(kShowModal, sName, m_ui->RBtnDhkck->isChecked(), fIniFile);
        });
    connect(m_ui->btn[1], &QPushButton::clicked, this, [this] { saveClicked(1); });
    connect(m_ui->btn[3], &QPushButton::clicked, this, [this] { saveClicked(3); });
    connect(m_ui->btn[4], &QPushButton::clicked, this, [this] { saveClicked(4); });
    // Cancel takes the ordinary close path and therefore asks about unsaved input in closeEvent().
    connect(m_ui->btn[2], &QPushButton::clicked, this, &QWidget::close);
    m_ui->Timer1.setSingleShot(true);
    connect(&m_ui->Timer1, &QTimer::timeout, this, &TFrmDanJuXinXiBase::Timer1Timer);

    m_wldwSsTs = new TFrmWangLaiDanWeiShiShiTiShi(&dm, this);
    m_spSsTs = new TFrmSangPinShiShiTiShi(&dm, this);
    // Child widgets appear together with their parent unless hidden explicitly, and these must
    // wait for a lookup.
    m_wldwSsTs->hide();
    m_spSsTs->hide();
    // Key presses go to the focused child, not to this window, so the filter sits on the
    // application to see the arrow keys first.
    qApp->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TFrmDanJuXinXiBase::~TFrmDanJuXinXiBase() = default;

QPushButton *TFrmDanJuXinXiBase::button(int n) const
{
    return n >= 1 && n <= 4 ? m_ui->btn[n] : nullptr;
}

QVBoxLayout *TFrmDanJuXinXiBase::clientLayout() const
{
    return m_ui->pnl3;
}

QVBoxLayout *TFrmDanJuXinXiBase::bottomExtras() const
{
    return m_ui->extras;
}

danju::Target TFrmDanJuXinXiBase::target() const
{
    // Assembled anew on each call, so values assigned to the members after construction are picked
    // up.
    danju::Target t;
    t.zTbName = zTbName;
    t.zStName = zStName;
    t.cmdFormHwnd = CmdFormHwnd;
    t.tjQx = DjTjQx;
    t.xgQx = DjXgQx;
    t.shQx = DjShQx;
    return t;
}

QString TFrmDanJuXinXiBase::layoutFile() const
{
    // Reading in showEvent() and writing in closeEvent() must agree on this path, so sName has to
    // be set before the window is shown and stay unchanged.
    return fConfigPath + sName + QStringLiteral("db2.db");
}

bool TFrmDanJuXinXiBase::ChuShiUi()
{
    // The frames need their names before showEvent() calls ChuShiHua() and SetUi() on them.
    m_wldwSsTs->sName = WldwSsTsSName;
    m_spSsTs->sName = SpSsTsSname;
    return true;
}

void TFrmDanJuXinXiBase::SetSelfReadOnly()
{
    SetFormReadOnly(this);
}

void TFrmDanJuXinXiBase::DelSelfText()
{
    ClearFormTexts(this);
}

void TFrmDanJuXinXiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Together with m_shown this limits the setup to the first real show, so typed data is
    // not reset.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    (IsMdiChild() ? m_ui->RBtnBqck : m_ui->RBtnDhkck)->setChecked(true);
    // The column set is defined first and the stored layout is then read into it; the other order
    // would let the definition run over the user's layout.
    if (CbzdSetPro)
        CbzdSetPro(Cbzd);
    Cbzd.SetFromFile(layoutFile());
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    ChuShiUi();
    m_ui->chkAfterSaveAdd->setChecked(IniReadBool(kAfterSaveAdd, sName, fIniFile, true));
    QString title = windowTitle();
    switch (DanJuXianShiFangShi) {
    case shd::Add:
    case shd::CopyAdd:
        title += QStringLiteral(" @ 添加");
        break;
    case shd::View:
        title += QStringLiteral(" @ 查看");
        m_ui->btn[1]->hide();
        m_ui->btn[3]->hide();
        m_ui->chkAfterSaveAdd->hide();
        // Button 4 stays visible with a new meaning, and saveClicked() tests the mode so that it
        // prints without saving.
        m_ui->btn[4]->setText(QStringLiteral("打印"));
        SetSelfReadOnly();
        break;
    case shd::Modify:
        title += QStringLiteral(" @ 修改");
        m_ui->chkAfterSaveAdd->hide();
        break;
    default:
        InfoBox(QStringLiteral("载入参数选项错误！"));
        // Closing is queued because the show event is still being handled. Timer1 is not started
        // on this path, so m_cleanState stays unset and the close asks nothing.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    for (TFraShiShiTiShiBase *frame : {static_cast<TFraShiShiTiShiBase *>(m_wldwSsTs),
                                       static_cast<TFraShiShiTiShiBase *>(m_spSsTs)}) {
        frame->ChuShiHua();
        frame->SetUi();
    }
    setWindowTitle(title);
    m_ui->lbl1->setText(title);
    // The short delay lets the show event finish; loading then runs from the event loop.
    m_ui->Timer1.start(1);
}

void TFrmDanJuXinXiBase::PostSangPinShiShiTiShi()
{
    // Queued, so the lookup runs after the current event handler has returned and sees the updated
    // text and focus; the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { CuLiStrGrdSangPinShiShiTiShi(); }, Qt::QueuedConnection);
}

void TFrmDanJuXinXiBase::PostWangLaiDanWeiShiShiTiShi()
{
    QMetaObject::invokeMethod(
        this, [this] { CuLiStrGrdWangLaiDanWeiShiShiTiShi(); }, Qt::QueuedConnection);
}

namespace {

// One lookup: placed and shown when the window asks for it, else hidden.
template <class Ask>
void runLookup(TFraShiShiTiShiBase *frame, int mode, Ask ask,
               const std::function<void(TFraShiShiTiShiBase *)> &show)
{
    if (!XtszInfo.QiYonShiShiTiShi || mode == shd::View)
        return;
    QString text;
    int left = 0, top = 0, width = 0;
    // The asking function fills in text and position. A refusal or an empty text hides the frame,
    // so suggestions for an earlier entry do not linger.
    if (!ask(text, left, top, width) || text.isEmpty()) {
        frame->hide();
        return;
    }
    // Position and width come from the caller, relative to the frame's parent, while the frame
    // keeps its own height.
    frame->setGeometry(left, top, width, frame->height());
    show(frame);
    frame->ShiShiTiShi(text);
}

} // namespace

void TFrmDanJuXinXiBase::CuLiStrGrdSangPinShiShiTiShi()
{
    runLookup(
        m_spSsTs, DanJuXianShiFangShi,
        [this](QString &t, int &l, int &y, int &w) { return GetGrpSangPinNeedTiShi(t, l, y, w); },
        [this](TFraShiShiTiShiBase *f) { SetVisibleTrue(f); });
}

void TFrmDanJuXinXiBase::CuLiStrGrdWangLaiDanWeiShiShiTiShi()
{
    runLookup(
        m_wldwSsTs, DanJuXianShiFangShi,
        [this](QString &t, int &l, int &y, int &w) {
            return GetGrpWangLaiDanWeiNeedTiShi(t, l, y, w);
        },
        [this](TFraShiShiTiShiBase *f) { SetVisibleTrue(f); });
}

void TFrmDanJuXinXiBase::SetVisibleTrue(TFraShiShiTiShiBase *Grpt)
{
    // Hiding the other frame first keeps at most one visible, which eventFilter() relies on when
    // it picks the frame to move in.
    for (TFraShiShiTiShiBase *frame : {static_cast<TFraShiShiTiShiBase *>(m_wldwSsTs),
                                       static_cast<TFraShiShiTiShiBase *>(m_spSsTs)})
        if (frame != Grpt)
            frame->hide();
    Grpt->show();
    Grpt->raise();
}

bool TFrmDanJuXinXiBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TFrmBase::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees events of the whole application. Keys for other windows pass through,
    // including popups of this one, because isAncestorOf() stops at window borders.
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || !widget ||
        (widget != this && !isAncestorOf(widget)))
        return TFrmBase::eventFilter(watched, event);
    TFraShiShiTiShiBase *frame = m_wldwSsTs->isVisible()
                                     ? static_cast<TFraShiShiTiShiBase *>(m_wldwSsTs)
                                 : m_spSsTs->isVisible() ? m_spSsTs
                                                         : nullptr;
    if (frame && key == Qt::Key_Up)
        frame->prior();
    else if (frame)
        frame->Next();
    // Up and Down are consumed here whether or not a lookup is visible, so they go no further.
    return true;
}

bool TFrmDanJuXinXiBase::newNumber()
{
    const QString number = m_dm.dmGetNewBianHao(zStName);
    if (number.isEmpty()) {
        InfoBox(QStringLiteral("取得新单据编号失败！"));
        // Queued, so the caller can finish; false tells it to stop using the window.
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    if (fDjBhEdt) {
        fDjBhEdt->setText(number);
        fDjBhEdt->setReadOnly(true);
    }
    return true;
}

void TFrmDanJuXinXiBase::Timer1Timer()
{
    const int mode = DanJuXianShiFangShi;
    // A plain add has nothing to load. Copying loads the source first, and newNumber() afterwards
    // replaces the copied number.
    if (mode != shd::Add && !FillCtrls()) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if ((mode == shd::Add || mode == shd::CopyAdd) && !newNumber())
        return;
    // Taken last, so loaded values and the new number do not count as user input. The early
    // returns above leave no baseline, and mayDiscard() then lets the window close without a
    // question.
    markClean();
}

// What the user can type: every edit's and date's text and every non-empty grid cell (row
// count alone is no change).  The lookup frames and the grid's cell editor are left out.
QString TFrmDanJuXinXiBase::entryState() const
{
    QStringList parts;
    // Looks through all ancestors, since an excluded edit can sit several levels below its grid or
    // frame.
    const auto aside = [](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const TMyStringGrid2 *>(p) ||
                qobject_cast<const TFraShiShiTiShiBase *>(p))
                return true;
        return false;
    };
    // Date editors are covered through the QLineEdit they contain.
    for (const QLineEdit *e : findChildren<QLineEdit *>())
        if (!aside(e))
            parts << e->objectName() + u'=' + e->text();
    for (const TMyStringGrid2 *g : findChildren<TMyStringGrid2 *>()) {
        const TMyStringGrid2Model &c = g->Content();
        // Row 0 and column 0 are skipped. A cell in row 2, column 3 holding 5 adds "2,3=5", so
        // moving a value to another cell also counts as a change.
        for (int r = 1; r < c.RowCount(); ++r)
            for (int col = 1; col < c.ColCount(); ++col)
                if (!c.Cells(col, r).isEmpty())
                    parts << QStringLiteral("%1,%2=").arg(r).arg(col) + c.Cells(col, r);
    }
    return parts.join(QChar(u'\n'));
}

void TFrmDanJuXinXiBase::markClean()
{
    m_cleanState = entryState();
}

bool TFrmDanJuXinXiBase::mayDiscard()
{
    // View mode and a window that has not finished loading have nothing to lose. Agreement is
    // remembered, so a repeated close does not ask twice.
    if (m_discardAgreed || DanJuXianShiFangShi == shd::View || !m_cleanState ||
        *m_cleanState == entryState())
        return true;
    if (YesNoBox(QStringLiteral("单据尚未保存，确定要放弃吗？")) != IDYES)
        return false;
    m_discardAgreed = true;
    return true;
}

bool TFrmDanJuXinXiBase::SaveToDb()
{
    QString error;
    const QStringList exe = SetSaveSql();
    if (exe.isEmpty())
        return false; // SetSaveSql showed why
    // Uses the mode to choose the kind of save, and returns false on failure so that saveClicked()
    // leaves the window as it is.
    return danju::SaveToDb(m_dm, DanJuXianShiFangShi, exe, SetCmdSql(), target(), fLSH);
}

bool TFrmDanJuXinXiBase::DanJuSenHe(QString &ErStr)
{
    return danju::DanJuSenHe(m_dm, target(), Zbzd.GetSql(), fLSH, ErStr);
}

bool TFrmDanJuXinXiBase::DanJuDaYin(const QString &ErrStr)
{
    Q_UNUSED(ErrStr);
    // Cancelling the template choice ends the call before the permission check and the query.
    const std::optional<MuBanXuanZe> choice = XuanZeMuBan(this, DanJuMuBanName, &m_dm);
    if (!choice)
        return false;
    if (!CurUser.GetQuanXian(DjDyQx)) {
        InfoBox(QxMeiYouText(DjDyQx));
        return false;
    }
    const auto got = danju::query(
        m_dm, danju::printSql(Zbzd.GetSql(), zStName, Cbzd.GetSql(), cStName, fLSH), DjDyQx);
    if (!got)
        return false; // the data module reported it
    // Decided on the freshly queried main record, the first packet, and not on what the window
    // displays.
    if (const QString refusal = danju::printRefusal(got->at(0)); !refusal.isEmpty()) {
        InfoBox(refusal);
        return false;
    }
    if (DanJuDaYinClass)
        DaYinChuangKou(this, *choice, DanJuDaYinClass, got->at(0),
                       cStName.isEmpty() ? platform::db::DataPacket{} : got->at(1), &m_dm);
    return false;
}

void TFrmDanJuXinXiBase::saveClicked(int which)
{
    if (which == 4 && DanJuXianShiFangShi == shd::View) {
        DanJuDaYin(QString());
        return;
    }
    // The check runs first, and a failed one prevents any write.
    if (!BeforeSaveCheck() || !SaveToDb())
        return; // a failed save keeps everything typed
    if (which == 3 || which == 4) {
        QString er;
        // The document is already stored at this point, so a failed approval is reported but does
        // not undo the save. Printing needs a successful approval, and afterSave() runs in either
        // case.
        if (!DanJuSenHe(er))
            InfoBox(QStringLiteral("单据已保存成功，但审核时失败！如需审核请到单据管理窗口找到本单"
                                   "据进行审核。错误：") +
                    er);
        else if (which == 4)
            DanJuDaYin(QString());
    }
    afterSave();
}

void TFrmDanJuXinXiBase::afterSave()
{
    const int mode = DanJuXianShiFangShi;
    // The mode must be tested too: in modify mode the box is hidden but still carries the stored
    // setting, which may be checked.
    if (m_ui->chkAfterSaveAdd->isChecked() && (mode == shd::Add || mode == shd::CopyAdd)) {
        DelSelfText();
        markClean(); // the note is saved; a failed number preview closes without asking
        if (newNumber())
            markClean();
        return;
    }
    // Must precede close(), or closeEvent() would ask about input that has just been saved.
    markClean();
    close();
}

bool TFrmDanJuXinXiBase::JianCaJinSouRen(QLineEdit *EdtJinSouRen, QLineEdit *EdtJinSouRenId)
{
    danju::Registration reg(m_dm, XtszInfo, ClockKeys::process(), AppInfo.LogFile);
    QString id;
    const bool ok = reg.JianCaJinSouRen(EdtJinSouRen->text(), &id);
    // The id field is optional, and an empty id leaves its previous content alone. The id is
    // written whenever one was found, independent of the result.
    if (EdtJinSouRenId && !id.isEmpty())
        EdtJinSouRenId->setText(id);
    return ok;
}

bool TFrmDanJuXinXiBase::JianCaWangLaiDanWei(TWldwInfo &Wldw, const QString &LeiXin)
{
    danju::Registration reg(m_dm, XtszInfo, ClockKeys::process(), AppInfo.LogFile);
    return reg.JianCaWangLaiDanWei(Wldw, LeiXin);
}

bool TFrmDanJuXinXiBase::JianCaSangPin(TMyStringGrid2 *grid)
{
    danju::Registration reg(m_dm, XtszInfo, ClockKeys::process(), AppInfo.LogFile);
    // The check works on lines extracted from the grid's content, not on the widget itself.
    return reg.JianCaSangPin(shd::productLines(grid->Content()));
}

void TFrmDanJuXinXiBase::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    // Enter acts like Tab, except in controls whose tag is 50, where the key keeps its normal
    // handling. A widget without the property reads as 0 and so moves on.
    if (enter && focus && focus->property("tag").toInt() != 50) {
        focusNextChild();
        return;
    }
    TFrmBase::keyPressEvent(event);
}

void TFrmDanJuXinXiBase::closeEvent(QCloseEvent *event)
{
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    // Written once, and only if the window was shown: before that the layout has not been loaded,
    // and saving would replace the stored one with unloaded values.
    if (!m_closed && m_shown) {
        m_closed = true;
        IniWriteBool(kAfterSaveAdd, sName, m_ui->chkAfterSaveAdd->isChecked(), fIniFile);
        IniWriteBool(kShowModal, sName, m_ui->RBtnDhkck->isChecked(), fIniFile);
        Cbzd.SaveToFile(layoutFile());
    }
    TFrmBase::closeEvent(event);
}
