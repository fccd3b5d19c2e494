/*
 * Common frame of the document list windows: it builds the widgets, connects them to the handlers
 * and keeps the user's layout between openings. The constructor creates Ui, which only builds and
 * arranges, and then bindHandlers attaches the behaviour. The first showEvent reads the stored
 * settings and starts a timer, whose handler runs FirstLoad once the window is up. closeEvent
 * writes the settings back. A derived window supplies the configuration through ZbzdSetPro,
 * CbzdSetPro, CSt and sName, and an empty CSt means a list without detail lines.
 */
#include "client/documents/DanJuGuanLiBase.h"

#include "client/basedata/JiBenZiLiaoPagingAsk.h"
#include "client/documents/DanJuGuanLiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DialogParts.h"
#include "shared/ErrLog.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Returns the widget it names, with its exact type, so creating, naming and storing fit in one
// expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return ToolbarButton(parent, name, caption);
}

QAction *action(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// "审核状态" / "账款状态": a check box that enables its two choices.
QGroupBox *stateBox(QWidget *parent, QCheckBox *&box, const char *boxName, const QString &caption,
                    QRadioButton *&first, const char *firstName, const QString &firstText,
                    QRadioButton *&second, const char *secondName, const QString &secondText)
{
    // Fills box, first and second by reference before returning the group, so one call both sets
    // the caller's fields and yields the widget for the layout.
    auto *group = new QGroupBox(parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 2);
    box = named(new QCheckBox(caption, group), boxName);
    auto *choices = new QHBoxLayout;
    first = named(new QRadioButton(firstText, group), firstName);
    second = named(new QRadioButton(secondText, group), secondName);
    // One choice is preset so that ticking the box gives a definite filter at once. Both stay
    // disabled until then; bindHandlers switches them with the box.
    first->setChecked(true);
    first->setEnabled(false);
    second->setEnabled(false);
    choices->addWidget(first);
    choices->addWidget(second);
    layout->addWidget(box);
    layout->addLayout(choices);
    return group;
}

// Filled by position. The ten names have the same type, so exchanging two of them compiles without
// complaint; the order here and in the braces in Ui must agree.
struct PersonNames
{
    const char *box, *change, *panel, *byName, *byClass, *name, *path, *withSub, *code, *codeList;
    QString caption, nameText;
};

// Builds the filter group for customers or handlers; the two differ only in the names and captions
// in n.
QGroupBox *personBox(QWidget *parent, PersonGroup &g, const PersonNames &n)
{
    auto *group = new QGroupBox(parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *head = new QHBoxLayout;
    g.box = named(new QCheckBox(n.caption, group), n.box);
    g.change = button(group, n.change, QStringLiteral("更改"));
    g.change->setEnabled(false);
    head->addWidget(g.box, 1);
    head->addWidget(g.change);
    layout->addLayout(head);
    // Both radio buttons and the edits sit on this panel, so disabling it locks them together,
    // while the box and the change button stay outside it.
    g.panel = named(new QWidget(group), n.panel);
    auto *grid = new QGridLayout(g.panel);
    grid->setContentsMargins(0, 0, 0, 0);
    g.byName = named(new QRadioButton(n.nameText, g.panel), n.byName);
    g.byName->setChecked(true);
    g.name = named(new QLineEdit(g.panel), n.name);
    g.byClass = named(new QRadioButton(QStringLiteral("分类"), g.panel), n.byClass);
    g.path = named(new QLineEdit(g.panel), n.path);
    g.withSub = named(new QCheckBox(QStringLiteral("含子分类"), g.panel), n.withSub);
    g.code = named(new QLineEdit(g.panel), n.code);
    g.codeList = named(new QLineEdit(g.panel), n.codeList);
    for (QLineEdit *e : {g.name, g.path, g.code, g.codeList})
        e->setReadOnly(true); // only the pickers change them
    // Hidden and not placed in the grid: these two edits only hold text and take no room.
    g.code->hide();
    g.codeList->hide();
    grid->addWidget(g.byName, 0, 0);
    grid->addWidget(g.name, 0, 1);
    grid->addWidget(g.byClass, 1, 0);
    grid->addWidget(g.path, 1, 1);
    grid->addWidget(g.withSub, 2, 1);
    layout->addWidget(g.panel);
    return group;
}

const QString kRecordInAPage = QStringLiteral("fRecordInAPage");
const QString kPnlLeftWidth = QStringLiteral("PnlLeftWidth");
const QString kCbVisible = QStringLiteral("DbGrdCbVisible");
const QString kCbHeight = QStringLiteral("DbGrdCbHeight");
const QString kCbb1Text = QStringLiteral("Cbb1Text");
// Used twice, as the panel's minimum width and as the lower limit for a stored width.
// kLeftDesigned applies only when no width is stored.
constexpr int kLeftMin = 186;
constexpr int kLeftDesigned = 200;

} // namespace

TFrmDanJuGuanLiBase::Ui::Ui(TFrmDanJuGuanLiBase *f)
{
    // Each widget gets a parent, which deletes it, so the pointers in Ui own nothing. The form is
    // still under construction here, so nothing of it is used except as a parent.
    auto *outer = new QVBoxLayout(f);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    btnChaKan = button(f, "btnChaKan", QStringLiteral("查看"));
    btnTianJia = button(f, "btnTianJia", QStringLiteral("添加"));
    btnXiuGai = button(f, "btnXiuGai", QStringLiteral("修改"));
    btnShuaXin = button(f, "btnShuaXin", QStringLiteral("刷新"));
    btnShanChu = button(f, "btnShanChu", QStringLiteral("删除"));
    btnShenHe = button(f, "btnShenHe", QStringLiteral("审核"));
    btnFanShen = button(f, "btnFanShen", QStringLiteral("反审"));
    btnPiLiangJieZang = button(f, "btnPiLiangJieZang", QStringLiteral("批量结账"));
    btnShouKuan = button(f, "btnShouKuan", QStringLiteral("收款"));
    btnDaYin = button(f, "btnDaYin", QStringLiteral("打印"));
    btnSheZhi = button(f, "btnSheZhi", QStringLiteral("设置"));
    for (QPushButton *b : {btnChaKan, btnTianJia, btnXiuGai, btnShuaXin, btnShanChu, btnShenHe,
                           btnFanShen, btnPiLiangJieZang, btnShouKuan, btnDaYin, btnSheZhi})
        bar->addWidget(b);
    pmSheZhi = named(new QMenu(f), "pmSheZhi");
    NZbLie = action(pmSheZhi, "NZbLie", QStringLiteral("主表列显示设置"));
    NCbLie = action(pmSheZhi, "NCbLie", QStringLiteral("明细列显示设置"));
    cbb1 = named(new QComboBox(f), "cbb1");
    cbb1->setMinimumWidth(110);
    cbb2 = named(new QComboBox(f), "cbb2");
    Edt1 = named(new QLineEdit(f), "Edt1");
    Edt1->setMinimumWidth(120);
    dtp1 = named(new QDateTimeEdit(QDateTime::currentDateTime(), f), "dtp1");
    dtp1->setCalendarPopup(true);
    // Search date, hidden at first in favour of Edt1 beside it. showEvent puts the focus on
    // whichever of the two is in use.
    dtp1->hide();
    btn12 = button(f, "btn12", QStringLiteral("查找"));
    bar->addSpacing(8);
    for (QWidget *w : std::initializer_list<QWidget *>{cbb1, cbb2, Edt1, dtp1, btn12})
        bar->addWidget(w);
    bar->addStretch(1);
    outer->addLayout(bar);

    splLeft = named(new QSplitter(Qt::Horizontal, f), "splLeft");
    pnlLeft = named(new QWidget(splLeft), "pnlLeft");
    pnlLeft->setMinimumWidth(kLeftMin);
    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(stateBox(pnlLeft, chkShenHe, "chkShenHe", QStringLiteral("审核状态"), rbYsh,
                             "rbYsh", QStringLiteral("已审核"), rbWsh, "rbWsh",
                             QStringLiteral("未审核")));
    left->addWidget(stateBox(pnlLeft, chkZhangKuan, "chkZhangKuan", QStringLiteral("账款状态"),
                             rbYjq, "rbYjq", QStringLiteral("已结清"), rbWjq, "rbWjq",
                             QStringLiteral("未结清")));
    left->addWidget(
        personBox(pnlLeft, keHu,
                  {"chkKeHu", "btnKeHuGengGai", "pnlKeHu", "rbKeHuMc", "rbKeHuFl", "EdtKeHuMin",
                   "EdtKhLbPath", "ChkKeHuZfl", "EdtKhLbbh", "EdtKeHuFenLeiQuan",
                   QStringLiteral("按客户查看"), QStringLiteral("名称")}));
    keHu.panel->setEnabled(false);
    left->addWidget(personBox(
        pnlLeft, jinSouRen,
        {"chkJinSouRen", "btnJinSouRenGengGai", "pnlJinSouRen", "rbJinSouRenXm", "rbJinSouRenFl",
         "EdtJinSouRenXm", "EdtJinsouRenLbpath", "ChkJinSouRenZfl", "EdtJinSouRenLbbh",
         "EdtJinSouRenFlq", QStringLiteral("按经手人查看"), QStringLiteral("姓名")}));
    left->addWidget(new QLabel(QStringLiteral("按业务日期查看"), pnlLeft));
    tvYeWuRiQi = named(new QTreeWidget(pnlLeft), "tvYeWuRiQi");
    tvYeWuRiQi->setHeaderHidden(true);
    tvYeWuRiQi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(tvYeWuRiQi, 1);

    auto *right = new QWidget(splLeft);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *paging = new QHBoxLayout;
    btn19 = button(right, "btn19", QStringLiteral("上一页"));
    btn20 = button(right, "btn20", QStringLiteral("下一页"));
    btn17 = button(right, "btn17", QStringLiteral("到首页"));
    btn16 = button(right, "btn16", QStringLiteral("到尾页"));
    btn15 = button(right, "btn15", QStringLiteral("到指定页"));
    btn18 = button(right, "btn18", QStringLiteral("修改每页记录数"));
    for (QPushButton *b : {btn19, btn20, btn17, btn16, btn15, btn18})
        paging->addWidget(b);
    REdt1 = jbzl::createStatusLine(right);
    paging->addWidget(REdt1, 1);
    btn22 = button(right, "btn22", QStringLiteral("单列排序"));
    btn22->setToolTip(QStringLiteral("排序方式设置"));
    paging->addWidget(btn22);
    rightLayout->addLayout(paging);
    splCb = named(new QSplitter(Qt::Vertical, right), "splCb");
    DbGrdEhZb = named(new platform::grid::DataGrid(splCb), "DbGrdEhZb");
    DbGrdEhCb = named(new platform::grid::DataGrid(splCb), "DbGrdEhCb");
    // One whole row at a time in both grids, since the document commands work on a single current
    // row.
    for (platform::grid::DataGrid *g : {DbGrdEhZb, DbGrdEhCb}) {
        g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // Makes the view emit customContextMenuRequested, which bindHandlers answers with pmZb.
    DbGrdEhZb->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panes keep their limits however the splitters are dragged: the detail grid at
    // least 50 high, the list with its paging row at least 100.
    DbGrdEhCb->setMinimumHeight(50);
    DbGrdEhZb->setMinimumHeight(60);
    splCb->setChildrenCollapsible(false);
    DbGrdEhCb->setFooterRowCount(1);
    splCb->addWidget(DbGrdEhZb);
    splCb->addWidget(DbGrdEhCb);
    splCb->setStretchFactor(0, 1);
    // Handle 1 lies between the two panes and exists only after both have been added. Twelve
    // pixels leave room for the button, which is 11 high.
    splCb->setHandleWidth(12);
    auto *cbHandle = new QHBoxLayout(splCb->handle(1));
    cbHandle->setContentsMargins(0, 0, 0, 0);
    btnCb = named(new QPushButton(QStringLiteral("∨"), splCb->handle(1)), "btnCb");
    btnCb->setFixedSize(40, 11);
    cbHandle->addStretch(1);
    cbHandle->addWidget(btnCb);
    cbHandle->addStretch(1);
    rightLayout->addWidget(splCb, 1);

    pmZb = named(new QMenu(f), "pmZb");
    NChaKan = action(pmZb, "NChaKan", QStringLiteral("查看单据"));
    NTianJia = action(pmZb, "NTianJia", QStringLiteral("添加单据"));
    NXiuGai = action(pmZb, "NXiuGai", QStringLiteral("修改单据"));
    NShanChu = action(pmZb, "NShanChu", QStringLiteral("删除单据"));
    pmZb->addSeparator();
    NShenHe = action(pmZb, "NShenHe", QStringLiteral("审核单据"));
    NFanShen = action(pmZb, "NFanShen", QStringLiteral("反审单据"));
    pmZb->addSeparator();
    NPiLiang = action(pmZb, "NPiLiang", QStringLiteral("批量结账"));
    NShouKuan = action(pmZb, "NShouKuan", QStringLiteral("修改已收金额"));
    NYouHui = action(pmZb, "NYouHui", QStringLiteral("修改优惠金额"));
    pmZb->addSeparator();
    NDaYin = action(pmZb, "NDaYin", QStringLiteral("打印单据"));

    splLeft->addWidget(pnlLeft);
    splLeft->addWidget(right);
    splLeft->setStretchFactor(1, 1);
    splLeft->setChildrenCollapsible(false);
    right->setMinimumWidth(100);
    splLeft->setHandleWidth(12);
    // The same arrangement turned on its side: the button is 11 wide in a handle of 12.
    auto *leftHandle = new QVBoxLayout(splLeft->handle(1));
    leftHandle->setContentsMargins(0, 0, 0, 0);
    btnLeft = named(new QPushButton(QStringLiteral("<"), splLeft->handle(1)), "btnLeft");
    btnLeft->setFixedSize(11, 40);
    leftHandle->addStretch(1);
    leftHandle->addWidget(btnLeft);
    leftHandle->addStretch(1);
    outer->addWidget(splLeft, 1);
}

// Ui comes from the initializer list, so the widgets exist before the body runs. Settings are not
// read yet: sName and the configuration may still be set until the first show.
TFrmDanJuGuanLiBase::TFrmDanJuGuanLiBase(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_ui(std::make_unique<Ui>(this))
{
    setObjectName(QStringLiteral("FrmDanJuGuanLiBase"));
    setWindowTitle(QStringLiteral("单据管理基础窗口"));
    setMinimumSize(1024, 600);
    resize(1180, 680);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        // A failed first load closes the window. The call is queued so that closing happens after
        // this timer handler has returned.
        if (!FirstLoad())
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    bindHandlers();
    SetKeHuMianBan();
    SetJinSouRenMianBan();
}

TFrmDanJuGuanLiBase::~TFrmDanJuGuanLiBase() = default;

const platform::db::DataPacket &TFrmDanJuGuanLiBase::ClientDataSetZb() const
{
    return m_ui->DbGrdEhZb->dataPacket();
}

const platform::db::DataPacket &TFrmDanJuGuanLiBase::ClientDataSetCb() const
{
    return m_ui->DbGrdEhCb->dataPacket();
}

// Value of a field in the current main row, or an empty variant when there is no row or no such
// field. Callers can therefore ask without testing first, as the command handlers do with an empty
// list. The grid's row number is used directly as the packet's row number.
platform::OleVariant TFrmDanJuGuanLiBase::CurrentValue(const QString &field) const
{
    const int row = hasRows() ? m_ui->DbGrdEhZb->currentRow() : -1;
    const int f = ClientDataSetZb().fieldIndex(field);
    if (row < 0 || f < 0)
        return {};
    return ClientDataSetZb().value(row, f);
}

void TFrmDanJuGuanLiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Runs once. Shows that come from the window system and later shows after hiding must not read
    // the settings again over what the user has changed.
    if (event->spontaneous() || m_started)
        return;
    m_started = true;
    // The order matters: the configuration must be loaded before Cbb1Fill and before its first
    // column can serve as the default, and the box must be filled before findText searches it.
    DuRuIniZhi();
    Cbb1Fill();
    const QString wanted = IniReadString(
        kCbb1Text, sName, fIniFile, Zbzd.ColInfos.isEmpty() ? QString() : Zbzd.ColInfos[0].CxXsm);
    const int index = m_ui->cbb1->findText(wanted);
    // findText gives -1 for a caption that no longer exists, and the first entry is then taken.
    m_ui->cbb1->setCurrentIndex(index >= 0 ? index : 0);
    // Called by hand, because the box is connected through activated, which setCurrentIndex does
    // not emit.
    cbb1Change();
    if (m_ui->Edt1->isVisibleTo(this))
        m_ui->Edt1->setFocus();
    else
        m_ui->dtp1->setFocus();
    // Loading waits for the event loop, so the window can appear before the first query.
    Timer1.start(1);
}

// Puts the stored layout into the widgets. For each grid the built-in configuration is set first,
// the user's file is applied to it, and the columns are then made from the result.
bool TFrmDanJuGuanLiBase::DuRuIniZhi()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    Zbzd.SetFromFile(fConfigPath + sName + QStringLiteral("_db1.db"));
    Zbzd.FillDbgrdCol(m_ui->DbGrdEhZb);
    m_ui->btn22->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序")
                                                         : QStringLiteral("单列排序"));
    if (!CSt.isEmpty()) {
        if (CbzdSetPro)
            CbzdSetPro(Cbzd);
        Cbzd.SetFromFile(fConfigPath + sName + QStringLiteral("_db2.db"));
        Cbzd.FillDbgrdCol(m_ui->DbGrdEhCb);
        const bool visible = IniReadBool(kCbVisible, sName, fIniFile, true);
        m_ui->DbGrdEhCb->setVisible(visible);
        m_ui->btnCb->setText(visible ? QStringLiteral("∨") : QStringLiteral("∧"));
        // At least 50, the minimum height of the detail pane. In a window 680 high a stored 400
        // gives the sizes 280 and 400; with 650 stored, the list still asks for 100.
        const int height = std::max(50, IniReadInteger(kCbHeight, sName, fIniFile, 400));
        m_ui->splCb->setSizes({std::max(100, this->height() - height), height});
    } else {
        // Without a detail source the pane, its button and the handle all go, and the list takes
        // the whole height.
        m_ui->DbGrdEhCb->hide();
        m_ui->btnCb->hide();
        m_ui->splCb->setHandleWidth(0);
    }
    // The stored number goes through pageSizeOrDefault before use, as an ini file can hold any
    // value.
    m_page.rowsPerPage =
        jbzl::pageSizeOrDefault(IniReadInteger(kRecordInAPage, sName, fIniFile, 50));
    int left = IniReadInteger(kPnlLeftWidth, sName, fIniFile, kLeftDesigned);
    // In a window 1180 wide, 200 is kept, but 1100 exceeds 1080 and falls back to 186, so the list
    // keeps at least 100.
    if (left < kLeftMin || left > width() - 100)
        left = kLeftMin;
    m_ui->splLeft->setSizes({left, std::max(100, width() - left)});
    return true;
}

void TFrmDanJuGuanLiBase::closeEvent(QCloseEvent *event)
{
    // The base decides first, and a refused close writes nothing. A window that was never shown
    // has not read its settings and must not overwrite the stored ones with defaults.
    TFrmBase::closeEvent(event);
    if (event->isAccepted() && m_started)
        writeSettings();
}

void TFrmDanJuGuanLiBase::writeSettings()
{
    // Takes order and widths from the grid into the configuration, because the user changes them
    // there and SaveToFile writes the configuration.
    Zbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEhZb);
    QString error;
    bool saved = Zbzd.SaveToFile(fConfigPath + sName + QStringLiteral("_db1.db"), &error);
    if (!CSt.isEmpty()) {
        Cbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEhCb);
        // The save stands to the left of && so that the second file is written even when the first
        // failed; saved is true only if both succeeded.
        saved = Cbzd.SaveToFile(fConfigPath + sName + QStringLiteral("_db2.db"), &error) && saved;
        // isVisibleTo asks about the pane itself, even when the window is not on the screen.
        const bool visible = m_ui->DbGrdEhCb->isVisibleTo(this);
        IniWriteBool(kCbVisible, sName, visible, fIniFile);
        // A hidden pane's height says nothing useful, so the last stored one is left in place.
        if (visible)
            IniWriteInteger(kCbHeight, sName, m_ui->DbGrdEhCb->height(), fIniFile);
    }
    // A hidden panel keeps the width it had; the next opening shows it at that width.
    IniWriteInteger(kPnlLeftWidth, sName, m_ui->pnlLeft->width(), fIniFile);
    // rowsPerPage is 64 bits wide while the ini function takes an int, so larger values are cut to
    // INT_MAX.
    IniWriteInteger(kRecordInAPage, sName, int(std::min<qint64>(m_page.rowsPerPage, INT_MAX)),
                    fIniFile);
    IniWriteString(kCbb1Text, sName, m_ui->cbb1->currentText(), fIniFile);
    if (!saved) {
        WriteErrLog(error, AppInfo.LogFile, 33333);
        InfoBox(QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742"));
    }
}

void TFrmDanJuGuanLiBase::bindHandlers()
{
    Ui &u = *m_ui;
    using Self = TFrmDanJuGuanLiBase;
    // Each toolbar button is paired with its entry in the context menu, and handlers lists the
    // actions in the same order. A new command must go to the same place in both arrays and raise
    // the loop's 9.
    const std::pair<QPushButton *, QAction *> both[] = {
        {u.btnChaKan, u.NChaKan},          {u.btnTianJia, u.NTianJia},   {u.btnXiuGai, u.NXiuGai},
        {u.btnShanChu, u.NShanChu},        {u.btnShenHe, u.NShenHe},     {u.btnFanShen, u.NFanShen},
        {u.btnPiLiangJieZang, u.NPiLiang}, {u.btnShouKuan, u.NShouKuan}, {u.btnDaYin, u.NDaYin}};
    const std::function<void()> handlers[] = {
        [this] { viewDoc(); },     [this] { addDoc(); },
        [this] { modifyDoc(); },   [this] { deleteDoc(); },
        [this] { approve(true); }, [this] { approve(false); },
        [this] { batchSettle(); }, [this] { amount(djgl::AmountKind::Payment); },
        [this] { printDoc(); }};
    for (int i = 0; i < 9; ++i) {
        connect(both[i].first, &QPushButton::clicked, this, handlers[i]);
        connect(both[i].second, &QAction::triggered, this, handlers[i]);
    }
    connect(u.NYouHui, &QAction::triggered, this, [this] { amount(djgl::AmountKind::Discount); });
    connect(u.btnShuaXin, &QPushButton::clicked, this, &Self::DbGrd1Fill);
    connect(u.btnSheZhi, &QPushButton::clicked, this, [this] {
        m_ui->pmSheZhi->popup(m_ui->btnSheZhi->mapToGlobal(QPoint(0, m_ui->btnSheZhi->height())));
    });
    connect(u.NZbLie, &QAction::triggered, this, [this] { columnSettings(true); });
    connect(u.NCbLie, &QAction::triggered, this, [this] { columnSettings(false); });
    connect(u.DbGrdEhZb->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                // The position arrives in the coordinates of the scroll area, so it is mapped
                // through the viewport to the screen.
                m_ui->pmZb->popup(m_ui->DbGrdEhZb->view()->viewport()->mapToGlobal(at));
            });
    // Moving to another document loads its lines, except while the command handlers hold
    // m_scrollQuiet and load them once themselves.
    connect(u.DbGrdEhZb, &platform::grid::DataGrid::currentRowChanged, this, [this] {
        if (!m_scrollQuiet)
            loadDetail();
    });
    connect(u.DbGrdEhZb, &platform::grid::DataGrid::titleClicked, this, &Self::titleClick);
    // activated reports only the user's choice, so filling the box or setting its index in code
    // does not run cbb1Change.
    connect(u.cbb1, &QComboBox::activated, this, &Self::cbb1Change);
    connect(u.btn12, &QPushButton::clicked, this, &Self::find);
    connect(u.Edt1, &QLineEdit::returnPressed, this, &Self::find);
    connect(u.tvYeWuRiQi, &QTreeWidget::currentItemChanged, this, &Self::tvYeWuRiQiChange);
    for (QCheckBox *box : {u.chkShenHe, u.chkZhangKuan}) {
        // clicked is not emitted by setChecked, so code can set these boxes without starting a
        // query. The handler refreshes both groups whichever box was clicked, since each state
        // follows its own box.
        connect(box, &QCheckBox::clicked, this, [this] {
            m_ui->rbYsh->setEnabled(m_ui->chkShenHe->isChecked());
            m_ui->rbWsh->setEnabled(m_ui->chkShenHe->isChecked());
            m_ui->rbYjq->setEnabled(m_ui->chkZhangKuan->isChecked());
            m_ui->rbWjq->setEnabled(m_ui->chkZhangKuan->isChecked());
            filterChanged();
        });
    }
    for (QRadioButton *rb : {u.rbYsh, u.rbWsh, u.rbYjq, u.rbWjq})
        connect(rb, &QRadioButton::clicked, this, &Self::filterChanged);
    connect(u.keHu.box, &QCheckBox::clicked, this, [this] { personBoxClicked(true); });
    connect(u.jinSouRen.box, &QCheckBox::clicked, this, [this] { personBoxClicked(false); });
    connect(u.keHu.change, &QPushButton::clicked, this, &Self::KeHuXuanZe);
    connect(u.jinSouRen.change, &QPushButton::clicked, this, &Self::JinSouRenXuanZe);
    // toggled, unlike clicked, also reports a change made in code, so the panel follows byName
    // however it changes.
    connect(u.jinSouRen.byName, &QRadioButton::toggled, this, &Self::SetJinSouRenMianBan);
    connect(u.btn19, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Previous); });
    connect(u.btn20, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Next); });
    connect(u.btn17, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::First); });
    connect(u.btn16, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Last); });
    connect(u.btn15, &QPushButton::clicked, this, &Self::goToPage);
    connect(u.btn18, &QPushButton::clicked, this, &Self::changePageSize);
    connect(u.btn22, &QPushButton::clicked, this, &Self::sortSettings);
    connect(u.btnLeft, &QPushButton::clicked, this, [this] {
        // The width is left to the splitter, and only visibility and the arrow on the button
        // change.
        const bool show = !m_ui->pnlLeft->isVisible();
        m_ui->pnlLeft->setVisible(show);
        m_ui->btnLeft->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
    });
    connect(u.btnCb, &QPushButton::clicked, this, [this] {
        const bool show = !m_ui->DbGrdEhCb->isVisible();
        m_ui->DbGrdEhCb->setVisible(show);
        m_ui->btnCb->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
        // The current row may have changed while the pane was hidden, so its lines are loaded
        // again on showing.
        if (show)
            loadDetail();
    });
}
