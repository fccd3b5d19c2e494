/*
 * Builds the list window, restores and saves its layout, wires its controls and opens the dialogs
 * that belong to it. The constructor creates the widgets and connections, ChuShiZhi then picks the
 * settings name, and the first show reads the settings and starts a timer whose handler does the
 * first load. That order matters, because the first query depends on the column set and page size
 * read from the settings. Closing writes the same settings back under the same name. The listing
 * and tree handlers connected here share the window's Ui, Lbzd and m_page.
 */
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

#include "client/basedata/ExcelImport.h"
#include "client/basedata/JiBenZiLiaoGuanLiUi.h"
#include "client/basedata/JiBenZiLiaoPagingAsk.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/ColInfoSet.h"
#include "client/shell/DialogParts.h"
#include "client/shell/PaiXuSeZhi.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/TreeUtils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return ToolbarButton(parent, name, caption);
}

// The menu owns the action, so nobody deletes it by hand.
QAction *action(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// These ini keys are read in DuRuIniZhi and ChuShiUi and written in writeSettings, with sName as
// the section. Changing one of the strings loses the values users have already saved.
const QString kPnlLeftWidth = QStringLiteral("PnlLeftWidth");
const QString kRecordInAPage = QStringLiteral("fRecordInAPage");
const QString kChkZiFenLei = QStringLiteral("ChkZiFenLei");
const QString kCbb1Text = QStringLiteral("Cbb1Text");
// Width of the tree panel when the ini file holds none; it has to stay within the panel's limits
// of 180 to 500.
constexpr int kLeftWidth = 185;

} // namespace

// Each widget gets a Qt parent below the form, so the form's child list frees them. The
// constructor runs while the form's later members, such as m_page and Timer1, do not exist yet; it
// must therefore only build widgets and leave the connections to bindHandlers.
TFrmJiBenZiLiaoGuanLiBase::Ui::Ui(TFrmJiBenZiLiaoGuanLiBase *f)
{
    auto *outer = new QVBoxLayout(f);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    btn1 = button(f, "btn1", QStringLiteral("分类操作"));
    btn4 = button(f, "btn4", QStringLiteral("查看"));
    btn5 = button(f, "btn5", QStringLiteral("添加"));
    btn27 = button(f, "btn27", QStringLiteral("刷新"));
    btn6 = button(f, "btn6", QStringLiteral("修改"));
    btn7 = button(f, "btn7", QStringLiteral("删除"));
    btn13 = button(f, "btn13", QStringLiteral("设置"));
    SpeedButton1 = button(f, "SpeedButton1", QStringLiteral("保存Excel"));
    btn9 = button(f, "btn9", QStringLiteral("Excel导入"));
    for (QPushButton *b : {btn1, btn4, btn5, btn27, btn6, btn7, btn13, SpeedButton1, btn9})
        bar->addWidget(b);

    pnl3 = new QFrame(f);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto *search = new QGridLayout(pnl3);
    search->setContentsMargins(2, 0, 2, 0);
    search->setVerticalSpacing(1);
    cbb1 = new QComboBox(pnl3);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb2 = new QComboBox(pnl3);
    cbb2->setObjectName(QStringLiteral("cbb2"));
    Edt1 = new QLineEdit(pnl3);
    Edt1->setObjectName(QStringLiteral("Edt1"));
    dtp1 = new QDateTimeEdit(QDateTime::currentDateTime(), pnl3);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->hide();
    btn12 = button(pnl3, "btn12", QStringLiteral("查找"));
    btn29 = button(pnl3, "btn29", QStringLiteral("关闭查找"));
    // Whether this button is hidden is also the window's search state: searchShown and
    // SetPnl3State read it, and SetSql hides it again.
    btn29->hide();
    search->addWidget(cbb1, 0, 0);
    search->addWidget(cbb2, 0, 1);
    // The text and the date editor share one grid cell, so only one of them may be visible at a
    // time. The date editor starts hidden, and cbb1Change passes both on when the search field
    // changes.
    search->addWidget(Edt1, 1, 0, 1, 2);
    search->addWidget(dtp1, 1, 0, 1, 2);
    search->addWidget(btn12, 0, 2, 2, 1);
    search->addWidget(btn29, 0, 3, 2, 1);
    bar->addWidget(pnl3);
    btn10 = button(f, "btn10", QStringLiteral("选择"));
    // Stays hidden unless ShowSelectButton is called. Its visibility also decides what a double
    // click and the Enter key do in the grid.
    btn10->hide();
    bar->addWidget(btn10);
    bar->addStretch(1);
    outer->addLayout(bar);

    spl1 = new QSplitter(Qt::Horizontal, f);
    spl1->setObjectName(QStringLiteral("spl1"));
    pnlLeft = new QWidget(spl1);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(180);
    pnlLeft->setMaximumWidth(500);
    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    ChkZiFenLei = new QCheckBox(QStringLiteral("包含子分类"), pnlLeft);
    ChkZiFenLei->setObjectName(QStringLiteral("ChkZiFenLei"));
    ChkZiFenLei->setChecked(true);
    tv1 = new QTreeWidget(pnlLeft);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this policy customContextMenuRequested is not emitted and the menu connected in
    // bindHandlers would not open.
    tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(ChkZiFenLei);
    left->addWidget(tv1, 1);
    pm1 = new QMenu(f);
    pm1->setObjectName(QStringLiteral("pm1"));
    N1 = action(pm1, "N1", QStringLiteral("新建同级分类"));
    N2 = action(pm1, "N2", QStringLiteral("新建下级分类"));
    pm1->addSeparator();
    N4 = action(pm1, "N4", QStringLiteral("修改分类名称"));
    N5 = action(pm1, "N5", QStringLiteral("删除选中分类"));

    auto *right = new QWidget(spl1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    pnl4 = new QFrame(right);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    auto *paging = new QHBoxLayout(pnl4);
    paging->setContentsMargins(0, 0, 0, 0);
    btn19 = button(pnl4, "btn19", QStringLiteral("上一页"));
    btn20 = button(pnl4, "btn20", QStringLiteral("下一页"));
    btn17 = button(pnl4, "btn17", QStringLiteral("到首页"));
    btn16 = button(pnl4, "btn16", QStringLiteral("到尾页"));
    btn15 = button(pnl4, "btn15", QStringLiteral("到指定页"));
    btn18 = button(pnl4, "btn18", QStringLiteral("修改每页记录数"));
    for (QPushButton *b : {btn19, btn20, btn17, btn16, btn15, btn18})
        paging->addWidget(b);
    REdt1 = jbzl::createStatusLine(pnl4);
    paging->addWidget(REdt1, 1);
    btn22 = button(pnl4, "btn22", QStringLiteral("多列排序"));
    btn22->setToolTip(QStringLiteral("排序方式设置"));
    paging->addWidget(btn22);
    rightLayout->addWidget(pnl4);
    DbGrdEh1 = new platform::grid::DataGrid(right);
    DbGrdEh1->setObjectName(QStringLiteral("DbGrdEh1"));
    DbGrdEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The record commands and the picker work on one current row, so more than one selected row
    // would have no meaning here.
    DbGrdEh1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrdEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(DbGrdEh1, 1);
    pm3 = new QMenu(f);
    pm3->setObjectName(QStringLiteral("pm3"));
    N9 = action(pm3, "N9", QStringLiteral("空白添加"));
    N10 = action(pm3, "N10", QStringLiteral("复制添加"));
    pm3->addSeparator();
    N15 = action(pm3, "N15", QStringLiteral("查看记录"));
    pm3->addSeparator();
    N11 = action(pm3, "N11", QStringLiteral("修改记录"));
    N12 = action(pm3, "N12", QStringLiteral("删除记录"));
    // Adding both panels in this order fixes their indexes: 0 is the tree, 1 is the list. The
    // stretch factor and handle(1) below rely on that.
    spl1->addWidget(pnlLeft);
    spl1->addWidget(right);
    // Only the list takes up extra width when the window grows.
    spl1->setStretchFactor(1, 1);
    spl1->setChildrenCollapsible(false);
    // Provisional sizes; ChuShiUi replaces them with the saved width on the first show.
    spl1->setSizes({kLeftWidth, 779});
    outer->addWidget(spl1, 1);

    // The small button on the splitter hides and shows the tree panel.
    // It sits at the handle's left edge, centred less 5 pixels.
    spl1->setHandleWidth(12);
    // Handle 1 lies between the tree and the list and exists only once the second panel has been
    // added, so this has to come after the addWidget calls.
    auto *handle = new QVBoxLayout(spl1->handle(1));
    // The bottom margin of 10 produces the upward shift. In a handle 400 pixels high the two
    // stretches share 400 - 10 - 40 = 350, so the button starts at 175 instead of 180.
    handle->setContentsMargins(0, 0, 0, 10);
    btn21 = new QPushButton(QStringLiteral("<"), spl1->handle(1));
    btn21->setObjectName(QStringLiteral("btn21"));
    btn21->setFixedSize(10, 40);
    handle->addStretch(1);
    handle->addWidget(btn21, 0, Qt::AlignLeft);
    handle->addStretch(1);
}

TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase(TDm1 &dm, const GuanLiConfig &config,
                                                     QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_config(config), m_ui(std::make_unique<Ui>(this))
{
    setObjectName(QStringLiteral("FrmJiBenZiLiaoGuanLiBase"));
    setWindowTitle(QStringLiteral("基本资料管理基础窗口"));
    resize(964, 512);
    setMinimumSize(980, 550);
    // Both are taken once from ZtInfo; later reads and writes of settings use these copies.
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    Timer1.setSingleShot(true);
    // The first load runs from the event loop, after the window has been shown. If it fails the
    // window closes, and the close is queued so that it starts only after this handler has
    // returned.
    connect(&Timer1, &QTimer::timeout, this, [this] {
        if (!FirstLoad())
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    bindHandlers();
}

// Defined here and not in the header because unique_ptr needs the complete Ui type to delete it.
TFrmJiBenZiLiaoGuanLiBase::~TFrmJiBenZiLiaoGuanLiBase() = default;

// Has to run after fIsShowModal is set and before the first show. sName selects the ini section
// and the layout file, and DuRuIniZhi reads both during that show.
void TFrmJiBenZiLiaoGuanLiBase::ChuShiZhi()
{
    setWindowTitle(m_config.caption);
    sName = fIsShowModal ? m_config.sNamePicker : m_config.sNameMdi;
}

void TFrmJiBenZiLiaoGuanLiBase::ShowSelectButton(bool visible)
{
    m_ui->btn10->setVisible(visible);
}

// The rows live in the grid and every successful load replaces them, so read the values needed
// before the next reload.
const platform::db::DataPacket &TFrmJiBenZiLiaoGuanLiBase::ClientDataSetZb() const
{
    return m_ui->DbGrdEh1->dataPacket();
}

int TFrmJiBenZiLiaoGuanLiBase::CurrentRow() const
{
    // The grid is asked only when it holds rows, so an empty page gives -1 whatever the grid
    // reports.
    return hasRows() ? m_ui->DbGrdEh1->currentRow() : -1;
}

// Gives an empty value when no row is current or the packet has no such field; a caller cannot
// tell the two cases apart.
platform::OleVariant TFrmJiBenZiLiaoGuanLiBase::CurrentValue(const QString &field) const
{
    const int row = CurrentRow();
    const int f = ClientDataSetZb().fieldIndex(field);
    if (row < 0 || f < 0)
        return {};
    return ClientDataSetZb().value(row, f);
}

QString TFrmJiBenZiLiaoGuanLiBase::layoutFile() const
{
    // The parts are joined without a separator, so fConfigPath must end with one. The product list
    // as a tab uses SpzlGlSname_db1.db.
    return fConfigPath + sName + QStringLiteral("_db1.db");
}

void TFrmJiBenZiLiaoGuanLiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Show events also come from the window system, for example on restoring a minimised window,
    // and again when a tab is reshown. The settings are read and the load is started only once;
    // the timer check covers the short time before FirstLoad sets its flag.
    if (event->spontaneous() || m_firstLoadDone || Timer1.isActive())
        return;
    // Must precede the timer: the first query takes its page size and sort order from what is read
    // here.
    DuRuIniZhi();
    m_page.currentPage = 1;
    if (m_ui->Edt1->isVisible() && m_ui->Edt1->isEnabled())
        m_ui->Edt1->setFocus();
    else if (m_ui->dtp1->isVisible())
        m_ui->dtp1->setFocus();
    Timer1.start(1);
}

// Brings the window to its saved state without loading any records. The steps build on one
// another: sName must be set, Lbzd must be complete before the grid columns and search fields are
// filled from it, and the search field must be chosen before cbb1Change runs.
bool TFrmJiBenZiLiaoGuanLiBase::DuRuIniZhi()
{
    // The default column set comes first, then the saved layout is applied to it, and only then
    // are the grid columns made from the result.
    m_config.LbzdSetPro(Lbzd);
    Lbzd.SetFromFile(layoutFile());
    Lbzd.FillDbgrdCol(m_ui->DbGrdEh1);
    m_ui->btn22->setText(Lbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序")
                                                         : QStringLiteral("单列排序"));
    fIsLoadFenLeiSu = true;
    m_page.rowsPerPage =
        jbzl::pageSizeOrDefault(IniReadInteger(kRecordInAPage, sName, fIniFile, 50));
    ChuShiUi();
    {
        const QSignalBlocker quiet(m_ui->ChkZiFenLei);
        m_ui->ChkZiFenLei->setChecked(IniReadBool(kChkZiFenLei, sName, fIniFile, true));
    }
    Cbb1Fill();
    // Without a saved search field the first column's CxXsm is looked for, or an empty text if
    // there are no columns.
    const QString wanted =
        IniReadString(kCbb1Text, sName, fIniFile,
                      Lbzd.ColInfos.isEmpty() ? QString() : Lbzd.ColInfos.first().CxXsm);
    const int index = m_ui->cbb1->findText(wanted);
    // findText gives -1 for a saved text that is no longer in the list; the first entry is taken
    // then.
    m_ui->cbb1->setCurrentIndex(index >= 0 ? index : 0);
    // The combo box is connected through activated, which does not fire for changes made by code,
    // so the handler is called directly.
    cbb1Change();
    return true;
}

// Always opens with the tree panel shown, even if it was hidden when the window was last closed.
void TFrmJiBenZiLiaoGuanLiBase::ChuShiUi()
{
    m_ui->pnlLeft->show();
    m_ui->btn21->setText(QStringLiteral("<"));
    // The limits repeat the panel's minimum and maximum width. A saved 900 becomes 500, a saved
    // 100 becomes 180.
    const int width =
        std::clamp(IniReadInteger(kPnlLeftWidth, sName, fIniFile, kLeftWidth), 180, 500);
    // The list gets the rest of the width, but at least 100: with 185 for the tree, a window of
    // 980 leaves it 795.
    m_ui->spl1->setSizes({width, std::max(100, this->width() - width)});
}

void TFrmJiBenZiLiaoGuanLiBase::closeEvent(QCloseEvent *event)
{
    TFrmBase::closeEvent(event);
    // The base class may refuse the close; settings are written only once the window really goes.
    if (event->isAccepted())
        writeSettings();
}

void TFrmJiBenZiLiaoGuanLiBase::writeSettings()
{
    // Before ChuShiZhi there is no section name, and the values would land in a nameless section
    // and layout file.
    if (sName.isEmpty())
        return;
    // Column widths and order changed by hand exist only in the grid, so they are copied into Lbzd
    // before it is saved.
    Lbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEh1);
    Lbzd.SaveToFile(layoutFile());
    // The window itself is hidden by now: what counts is whether the panel was shown in it.
    if (fIsLoadFenLeiSu && m_ui->pnlLeft->isVisibleTo(this))
        IniWriteInteger(kPnlLeftWidth, sName, m_ui->pnlLeft->width(), fIniFile);
    IniWriteBool(kChkZiFenLei, sName, m_ui->ChkZiFenLei->isChecked(), fIniFile);
    // The row count is 64 bits wide and the ini value an int, so a larger number is capped:
    // 3000000000 would be written as 2147483647.
    IniWriteInteger(kRecordInAPage, sName, int(std::min<qint64>(m_page.rowsPerPage, INT_MAX)),
                    fIniFile);
    IniWriteString(kCbb1Text, sName, m_ui->cbb1->currentText(), fIniFile);
}

void TFrmJiBenZiLiaoGuanLiBase::choose()
{
    if (!hasRows()) {
        InfoBox(QStringLiteral("没有可供选择的记录！"));
        return;
    }
    // Set before closing, because the opener reads HadSelect and the current row after the dialog
    // has ended. On an empty list it stays false and the window stays open.
    HadSelect = true;
    close();
}

// Called once, from the constructor; a second call would make each handler run twice per click.
void TFrmJiBenZiLiaoGuanLiBase::bindHandlers()
{
    Ui &u = *m_ui;
    connect(u.btn1, &QPushButton::clicked, this, [this] {
        // pm1Popup runs before the menu opens, both here and for the right click in the tree.
        pm1Popup();
        m_ui->pm1->popup(m_ui->btn1->mapToGlobal(QPoint(0, m_ui->btn1->height())));
    });
    connect(u.tv1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        pm1Popup();
        // In a scrolling view the signal's position is relative to the viewport, so the viewport
        // does the mapping; the grid below follows the same rule.
        m_ui->pm1->popup(m_ui->tv1->viewport()->mapToGlobal(at));
    });
    connect(u.DbGrdEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                m_ui->pm3->popup(m_ui->DbGrdEh1->view()->viewport()->mapToGlobal(at));
            });
    connect(u.N1, &QAction::triggered, this, [this] { addClass(false); });
    connect(u.N2, &QAction::triggered, this, [this] { addClass(true); });
    connect(u.N4, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::renameClass);
    connect(u.N5, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::deleteClass);
    // Each pair is a toolbar button and the menu entry for the same command; both get the handler
    // chosen by the button.
    for (auto [b, a] :
         {std::pair{u.btn4, u.N15}, std::pair{u.btn6, u.N11}, std::pair{u.btn7, u.N12}}) {
        void (TFrmJiBenZiLiaoGuanLiBase::*handler)() =
            b == u.btn4   ? &TFrmJiBenZiLiaoGuanLiBase::viewRecord
            : b == u.btn6 ? &TFrmJiBenZiLiaoGuanLiBase::modifyRecord
                          : &TFrmJiBenZiLiaoGuanLiBase::deleteRecord;
        connect(b, &QPushButton::clicked, this, handler);
        connect(a, &QAction::triggered, this, handler);
    }
    // Lambdas are used because addRecord takes a bool: connected directly, it would receive the
    // checked state of the button or action instead of the copy flag.
    connect(u.btn5, &QPushButton::clicked, this, [this] { addRecord(false); });
    connect(u.N9, &QAction::triggered, this, [this] { addRecord(false); });
    connect(u.N10, &QAction::triggered, this, [this] { addRecord(true); });
    // Repeats the stored queries for the current page, so a refresh keeps the class, the search
    // and the page number.
    connect(u.btn27, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::DbGrd1Fill);
    connect(u.btn13, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::columnSettings);
    connect(u.btn22, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::sortSettings);
    connect(u.SpeedButton1, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::exportExcel);
    connect(u.btn9, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::OpenExcelImport);
    connect(u.btn10, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::choose);
    connect(u.btn12, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::search);
    connect(u.Edt1, &QLineEdit::returnPressed, this, &TFrmJiBenZiLiaoGuanLiBase::search);
    connect(u.btn29, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::closeSearch);
    // activated here and clicked on the next line react to the user only; setting these controls
    // from code starts no load.
    connect(u.cbb1, &QComboBox::activated, this, &TFrmJiBenZiLiaoGuanLiBase::cbb1Change);
    connect(u.ChkZiFenLei, &QCheckBox::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::chkZiFenLeiClick);
    // This signal also fires when code moves the current item. Places that must not start a load,
    // such as FirstLoad and search, block the tree's signals for that reason.
    connect(u.tv1, &QTreeWidget::currentItemChanged, this, &TFrmJiBenZiLiaoGuanLiBase::tv1Change);
    connect(u.btn19, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Previous); });
    connect(u.btn20, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Next); });
    connect(u.btn17, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::First); });
    connect(u.btn16, &QPushButton::clicked, this, [this] { page(jbzl::PageButton::Last); });
    connect(u.btn15, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::goToPage);
    connect(u.btn18, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::changePageSize);
    connect(u.DbGrdEh1, &platform::grid::DataGrid::titleClicked, this,
            &TFrmJiBenZiLiaoGuanLiBase::titleClick);
    connect(u.DbGrdEh1, &platform::grid::DataGrid::rowDoubleClicked, this, [this] {
        if (!hasRows())
            return;
        // In a picker the double click chooses the row, otherwise it opens the record for viewing.
        if (m_ui->btn10->isVisible())
            choose();
        else
            viewRecord();
    });
    connect(u.DbGrdEh1, &platform::grid::DataGrid::enterPressed, this, [this] {
        if (m_ui->btn10->isVisible() && hasRows())
            choose();
    });
    connect(u.btn21, &QPushButton::clicked, this, [this] {
        // Visibility is read before it is changed, so the arrow always matches the new state: "<"
        // while the tree is shown, ">" while it is hidden.
        const bool show = !m_ui->pnlLeft->isVisible();
        m_ui->pnlLeft->setVisible(show);
        m_ui->btn21->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
    });
}

// --- hand-offs to dialogs of their own ---

void TFrmJiBenZiLiaoGuanLiBase::OpenRecordDialog(int mode, const QString &id)
{
    // The dialog saves by itself; its change command comes back through ExecuteCmd.
    OpenOptions options;
    options.owner = this;
    options.openAs = OpenAs::Modal;
    options.configure = [this, mode, id](TFrmBase *w) {
        // The cast is unchecked, so XinXiFrmClass in the configuration row must name a form
        // derived from TFrmJiBenZiLiaoXinXiBase.
        auto *dialog = static_cast<TFrmJiBenZiLiaoXinXiBase *>(w);
        dialog->DanJuXianShiFangShi = mode;
        dialog->CmdFormHwnd = Handle();
        // View, copy-add and modify start from an existing record and need its id; a blank add (2)
        // has none, so its id argument is not used.
        if (mode == 1 || mode == 3 || mode == 4)
            dialog->IDValue = id;
        // Both ways of adding pass on the class selected in the tree. Copy-add (3) is the one mode
        // that gets the id as well as the class.
        if (mode == 2 || mode == 3) {
            dialog->CurentLbbh = CurentLbbh();
            dialog->CurentLbPath = CurentLbPath();
        }
    };
    Windows().open(m_config.XinXiFrmClass, options);
}

bool TFrmJiBenZiLiaoGuanLiBase::OpenColumnSettings()
{
    return ShowColInfoSet(Lbzd, Xs, this);
}

bool TFrmJiBenZiLiaoGuanLiBase::OpenSortSettings()
{
    return ShowPaiXuSeZhi(Lbzd, this);
}

void TFrmJiBenZiLiaoGuanLiBase::OpenExcelImport()
{
    ExcelImportConfig config;
    config.TbName = m_config.ZlTb;
    config.StName = m_config.ZlSt;
    config.Lbzd = Lbzd;
    config.CmdFormHwnd = Handle();
    config.TjQx = m_config.ZlTjQx;
    // The callback holds a bare pointer to this window, so it must not be called after the window
    // is gone.
    config.Refresh = [this] { DbGrd1Fill(); };
    ShowExcelImport(m_dm, config, this);
}

std::optional<QString> TFrmJiBenZiLiaoGuanLiBase::AskClassName(const QString &prompt,
                                                               const QString &current)
{
    // The dialog edits a copy. An accepted empty text comes back as a value, not as nullopt, so
    // callers have to check for it themselves.
    QString value = current;
    if (!InputDlg(prompt, &value, QChar(), 10))
        return std::nullopt;
    return value;
}
