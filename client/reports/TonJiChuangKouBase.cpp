/*
 * Builds the common report window and drives it from first show to close. The first show prepares
 * conditions and columns; btn5Click then makes a list through BeforetonJiCheck, SetSqlTiaoJian,
 * LoadList and SetJieGuoCap, each step running when the one before it succeeded. Printing and
 * export work on the rows the grid holds at that time. Zbzd carries the column layout between grid
 * and file, and CdsTonJiTiaoJian keeps the conditions for the print window. ChuShiZhi has to run
 * before the first show, because the layout file name is built from what it sets.
 */
#include "client/reports/TonJiChuangKouBase.h"

#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/reports/TonJiDaYin.h"
#include "client/reports/TonJiMianBan.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/grid/DataGrid.h"
#include "platform/prompts/Prompts.h"
#include "shared/FormUtils.h"
#include "shared/MsgBox.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::grid::DataGrid;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, Enter in an input field does not press a tool button when the window
    // is a dialog.
    b->setAutoDefault(false);
    return b;
}

const QString kNoRows = QStringLiteral("当前没有可供操作的记录！");

} // namespace

struct TFrmTonJiChuangKouBase::Ui
{
    QPushButton *btn1, *btn2, *btn3, *btn4, *btn22, *btn5, *btn12;
    QLabel *pnl5;
    QWidget *left;
    TFraTonJiTiaoJian *pane;
    QTabWidget *pgc2;
    DataGrid *DbGrdEh1;
};

// Keeps a reference to row, so the table entry must outlive the window. btn1, btn2 and btn22 are
// created but not connected here; derived classes reach them through toolButton.
TFrmTonJiChuangKouBase::TFrmTonJiChuangKouBase(TDm1 &dm, const TonJiChuangKou &row, QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_ui(std::make_unique<Ui>()), m_row(row)
{
    // Drops the leading T: TFrmSonHuoDanJuTonJi becomes FrmSonHuoDanJuTonJi.
    setObjectName(row.className.mid(1));
    setWindowTitle(row.caption);
    fIniFile = ZtInfo.IniFile;
    resize(1100, 640);
    Ui &ui = *m_ui;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    ui.btn1 = button(this, "btn1", QStringLiteral("查看单据"));
    ui.btn2 = button(this, "btn2", QStringLiteral("置列显示"));
    ui.btn3 = button(this, "btn3", QStringLiteral("打印报表"));
    ui.btn4 = button(this, "btn4", QStringLiteral("保存Excel"));
    ui.btn22 = button(this, "btn22", QStringLiteral("单列排序"));
    ui.btn22->setToolTip(QStringLiteral("排序方式设置"));
    for (QPushButton *b : {ui.btn1, ui.btn2, ui.btn3, ui.btn4, ui.btn22})
        bar->addWidget(b);
    ui.pnl5 = new QLabel(row.caption, this);
    ui.pnl5->setObjectName(QStringLiteral("pnl5"));
    QFont title = ui.pnl5->font();
    title.setPixelSize(20);
    title.setBold(true);
    ui.pnl5->setFont(title);
    ui.pnl5->setAlignment(Qt::AlignCenter);
    bar->addWidget(ui.pnl5, 1);
    outer->addLayout(bar);

    auto *spl4 = new QSplitter(Qt::Horizontal, this);
    spl4->setObjectName(QStringLiteral("spl4"));
    // Dragging the splitter cannot close the filter side; btn12 is what hides it.
    spl4->setChildrenCollapsible(false);
    ui.left = new QWidget(spl4);
    ui.left->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(ui.left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *pgc1 = new QTabWidget(ui.left);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrlbx1"));
    scroll->setWidgetResizable(true);
    ui.pane = new TFraTonJiTiaoJian(dm, scroll);
    scroll->setWidget(ui.pane);
    pgc1->addTab(scroll, QStringLiteral("查询条件"));
    leftLayout->addWidget(pgc1, 1);
    ui.btn5 = button(ui.left, "btn5", QStringLiteral("生成报表"));
    leftLayout->addWidget(ui.btn5);
    ui.left->setMinimumWidth(250);

    auto *right = new QWidget(spl4);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    ui.btn12 = button(right, "btn12", QStringLiteral("<"));
    ui.btn12->setFixedWidth(14);
    rightLayout->addWidget(ui.btn12, 0, Qt::AlignVCenter);
    ui.DbGrdEh1 = new DataGrid;
    ui.DbGrdEh1->setObjectName(QStringLiteral("DbGrdEh1"));
    ui.pgc2 = new QTabWidget(right);
    ui.pgc2->setObjectName(QStringLiteral("pgc2"));
    ui.pgc2->addTab(ui.DbGrdEh1, QStringLiteral("报表"));
    ui.pgc2->tabBar()->hide(); // the statistics show it; the reconciliation shows the grid bare
    rightLayout->addWidget(ui.pgc2, 1);
    spl4->setStretchFactor(1, 1);
    outer->addWidget(spl4, 1);
    // SetJieGuoCap writes its totals and label to this single row, index 0.
    ui.DbGrdEh1->setFooterRowCount(1);

    ui.pane->SetZu(row.zu);
    // The last argument is true just for the overall statistics by month: there the dates are
    // aligned while they are still changing, elsewhere when editing ends.
    ui.pane->SetRiQiLieBiao(row.riQi, row.moRenRiQi,
                            row.leiXin == TonJiLeiXin::XiaoSouZenTi &&
                                row.riQi == RiQiLieBiao::AnYue);
    connect(ui.btn5, &QPushButton::clicked, this, &TFrmTonJiChuangKouBase::btn5Click);
    connect(ui.btn3, &QPushButton::clicked, this, &TFrmTonJiChuangKouBase::btn3Click);
    connect(ui.btn4, &QPushButton::clicked, this, &TFrmTonJiChuangKouBase::btn4Click);
    connect(ui.btn12, &QPushButton::clicked, this, &TFrmTonJiChuangKouBase::btn12Click);
}

// Defaulted here and not in the header, since unique_ptr can destroy Ui only where the struct is
// complete.
TFrmTonJiChuangKouBase::~TFrmTonJiChuangKouBase() = default;

void TFrmTonJiChuangKouBase::ChuShiZhi()
{
    sName = m_row.sName;
    fConfigPath = ZtInfo.Path;
    // The same choice between 37 and 38 is made when the windows are registered in the catalog,
    // and the two have to stay in step. btn5Click checks this number and FillFrom passes it along
    // with the statement.
    TonJiQx = m_row.leiXin == TonJiLeiXin::DanJuDuiZang || m_row.leiXin == TonJiLeiXin::MinXiDuiZang
                  ? 37
                  : 38;
    DanJuMuBanName = m_row.muBan;
}

TFraTonJiTiaoJian *TFrmTonJiChuangKouBase::MianBan() const
{
    return m_ui->pane;
}
DataGrid *TFrmTonJiChuangKouBase::DbGrdEh1() const
{
    return m_ui->DbGrdEh1;
}
QTabWidget *TFrmTonJiChuangKouBase::ReportPage() const
{
    return m_ui->pgc2;
}

const DataPacket &TFrmTonJiChuangKouBase::ClientDataSetZb() const
{
    return m_ui->DbGrdEh1->dataPacket();
}

bool TFrmTonJiChuangKouBase::hasRows() const
{
    return ClientDataSetZb().rowCount() > 0;
}

// Finds a toolbar button by its object name. Names outside the five listed, btn5 and btn12 among
// them, give null.
QPushButton *TFrmTonJiChuangKouBase::toolButton(const char *name) const
{
    for (QPushButton *b : {m_ui->btn1, m_ui->btn2, m_ui->btn3, m_ui->btn4, m_ui->btn22}) {
        if (b->objectName() == QLatin1String(name))
            return b;
    }
    return nullptr;
}

// No separator is added, so fConfigPath must end with one: D:/data/ and TonJi give
// D:/data/TonJi_db1.db.
QString TFrmTonJiChuangKouBase::layoutFile() const
{
    return fConfigPath + sName + QStringLiteral("_db1.db");
}

void TFrmTonJiChuangKouBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Repeating the setup then would reset the dates and drop column changes that are
    // not saved yet.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_ui->pane->ShowPane();
    // The order matters: the window's own columns are declared first, the stored layout is applied
    // to them, and the result goes to the grid.
    Zbzd = TCols_vm();
    m_row.zbzdSetPro(Zbzd);
    Zbzd.SetFromFile(layoutFile());
    Zbzd.FillDbgrdCol(m_ui->DbGrdEh1);
    m_ui->pane->setFocus();
}

void TFrmTonJiChuangKouBase::closeEvent(QCloseEvent *event)
{
    TFrmBase::closeEvent(event);
    // Nothing is saved when the base refused to close or the window was never shown. Zbzd is
    // filled at the first show, so saving without one would replace the stored layout with an
    // empty one.
    if (!event->isAccepted() || sName.isEmpty() || !m_shown)
        return;
    Zbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEh1);
    Zbzd.SaveToFile(layoutFile());
}

void TFrmTonJiChuangKouBase::btn5Click()
{
    // The grid does not repaint while a list is made and loaded.
    DataGrid *grid = m_ui->DbGrdEh1;
    grid->setUpdatesEnabled(false);
    // Both branches must run on to the last line; a return in between would leave the grid unable
    // to repaint.
    if (!CurUser.GetQuanXian(TonJiQx)) {
        InfoBox(QStringLiteral("当前用户没有“") + QuanXianMinCen(TonJiQx) +
                QStringLiteral("”的权限"));
    } else if (BeforetonJiCheck() && SetSqlTiaoJian() && LoadList()) {
        SetJieGuoCap();
    }
    grid->setUpdatesEnabled(true);
}

// Trimming comes first because the pane is read right after it. The conditions are prepared on a
// local copy, so beyond the trimming the pane stays as the user left it, and a non-empty message
// ends the run.
bool TFrmTonJiChuangKouBase::BeforetonJiCheck()
{
    TrimFormTexts(this);
    TonJiTiaoJian t = m_ui->pane->tiaoJian();
    ZhunBeiTiaoJian(t, m_row.leiXin, m_ui->pane->Zu());
    const QString message = TiaoJianJianCha(t, m_ui->pane->Zu());
    if (!message.isEmpty()) {
        InfoBox(message);
        return false;
    }
    return true;
}

// Reads and prepares the pane again, since BeforetonJiCheck hands nothing on. When the conditions
// are refused, fSqlTiaoJian, fCaXunTiaoJian and the condition record keep their earlier values,
// though the prepared names are already back in the pane.
bool TFrmTonJiChuangKouBase::SetSqlTiaoJian()
{
    TonJiTiaoJian t = m_ui->pane->tiaoJian();
    // The overall statistics show the upper-cased names they send.
    ZhunBeiTiaoJian(t, m_row.leiXin, m_ui->pane->Zu());
    m_ui->pane->setNames(t);
    const TiaoJianJieGuo r = ::SqlTiaoJian(t, m_row.leiXin, m_ui->pane->Zu());
    if (!r.ok) {
        InfoBox(r.message);
        return false;
    }
    fSqlTiaoJian = r.sqlTiaoJian;
    fCaXunTiaoJian = r.caXunTiaoJian;
    CdsTonJiTiaoJian =
        TiaoJianJiLuPacket(TiaoJianJiLu(t, m_row.leiXin, m_ui->pane->Zu(), fCaXunTiaoJian));
    return true;
}

bool TFrmTonJiChuangKouBase::FillFrom(const QString &sql)
{
    OleVariant results;
    if (!m_dm.dmGetSj2(OleVariant::array({OleVariant(sql)}), results, TonJiQx))
        return false;
    QString error;
    // Statements go out as an array and the results come back as one. A single statement was sent,
    // so the first element, at lowBound, is its answer.
    const OleVariant &xml = results.at(results.lowBound());
    std::optional<DataPacket> rows = DataPacket::fromXml(xml.toString(), &error);
    // The whole packet is parsed before the grid is touched, so unreadable data leaves the old
    // rows on screen.
    if (!rows) {
        ShowErrorAndLog(QStringLiteral("载入统计结果时出错！"), error, AppInfo.LogFile,
                        202612311630);
        return false;
    }
    DataGrid *grid = m_ui->DbGrdEh1;
    grid->setDataPacket(std::move(*rows));
    // Clearing has to come before FormatCds, or it would wipe the formats just set.
    grid->model()->clearDisplayFormats();
    Zbzd.FormatCds(grid->model());
    return true;
}

// Fills the footer: a sum under the fields named by HeJiZiDuan, the label in the first visible
// column that is not summed, and a default cell elsewhere, which also replaces what an earlier
// list left. With a hidden id, a visible date and a visible summed amount, the date column gets
// the label and the amount column the total.
bool TFrmTonJiChuangKouBase::SetJieGuoCap()
{
    DataGrid *grid = m_ui->DbGrdEh1;
    const QStringList sums = HeJiZiDuan(m_row.leiXin);
    grid->setSumListActive(false);
    bool heJi = false;
    for (int i = 0; i < grid->columnCount(); ++i) {
        const platform::grid::GridColumn &c = grid->column(i);
        platform::grid::FooterCell cell;
        if (sums.contains(c.fieldName, Qt::CaseInsensitive)) {
            cell.kind = platform::grid::FooterKind::Sum;
        } else if (!heJi && c.visible) {
            heJi = true;
            cell = {platform::grid::FooterKind::StaticText, QStringLiteral("合计"),
                    Qt::AlignHCenter};
        }
        grid->setFooter(0, i, cell);
    }
    grid->setSumListActive(true);
    return true;
}

void TFrmTonJiChuangKouBase::btn3Click()
{
    if (!hasRows()) {
        InfoBox(kNoRows);
        return;
    }
    TfrmDanJuMuBanXuanZe chooser(this, &m_dm);
    chooser.MuBanLeiXin = DanJuMuBanName;
    platform::prompts().execDialog(&chooser);
    if (chooser.XuanZeJieGuo == MbXzQx)
        return;
    // Held by unique_ptr, so the print window goes away at the end of the click and does not wait
    // for its owner to close. A class without a print window gives null, and the click ends
    // without a message.
    std::unique_ptr<TFrmBaoBiaoDaYinBase> w =
        CreateTonJiDaYin(m_row.daYinClass, this, chooser.Copies());
    if (!w)
        return;
    w->MuBanLeiXin = DanJuMuBanName;
    w->MuBanMin = chooser.MuBanMin;
    w->MuBanFile = chooser.MubanFileName;
    w->SetDataModule(&m_dm);
    w->SetCds1(ClientDataSetZb());
    // Passes the record stored by the last SetSqlTiaoJian and not the pane, so edits made in the
    // pane since then are not printed as conditions of these rows.
    w->SetTonJiTiaoJian(CdsTonJiTiaoJian, m_row.daYinZiDuan, m_row.aliases);
    w->SetOtherCds();
    if (chooser.XuanZeJieGuo == MbXzDy)
        w->ZhiJieDaYin();
    else
        platform::prompts().execDialog(w.get());
}

void TFrmTonJiChuangKouBase::btn4Click()
{
    if (!hasRows()) {
        InfoBox(kNoRows);
        return;
    }
    QString file = platform::prompts().saveFileName(this, QStringLiteral("保存Excel"), QString(),
                                                    QStringLiteral("Excel文件(*.xls)"));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Any other ending is replaced: list and list.xlsx both become list.xls, while LIST.XLS stays.
    // The check for an existing file follows, because the name may differ from the one chosen in
    // the dialog.
    if (info.suffix().compare(u"xls", Qt::CaseInsensitive) != 0)
        file = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xls");
    if (QFileInfo::exists(file) &&
        YesNoBox(QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")) != IDYES)
        return;
    QString error;
    if (!m_ui->DbGrdEh1->exportToXls(file, &error))
        InfoBox(QStringLiteral("保存Excel文件失败！") + error);
}

void TFrmTonJiChuangKouBase::btn12Click()
{
    // Toggles by the present state; the button then points the way the pane will move next, "<" to
    // close it and ">" to open it.
    const bool shown = !m_ui->left->isVisible();
    m_ui->left->setVisible(shown);
    m_ui->btn12->setText(shown ? QStringLiteral("<") : QStringLiteral(">"));
}
