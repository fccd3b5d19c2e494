/*
 * Fills the statistics grid from a statement built of the column set Zbzd, the view StName and
 * fSqlTiaoJian, and opens the note behind the current row. Title clicks and the sort dialog work
 * on Zbzd and then refill through DbGrd1Fill, while the column dialog lays the grid out again from
 * Zbzd without that refill. ChuShiZhi has to run before a fill, as it supplies StName.
 */
#include "client/reports/DanJuTonJiBase.h"
#include "client/basedata/JiBenZiLiaoPagingAsk.h"

#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ColInfoSet.h"
#include "client/shell/PaiXuSeZhi.h"
#include "client/shell/WindowCatalog.h"
#include "platform/grid/DataGrid.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QPushButton>
#include <QShowEvent>

using platform::grid::DataGrid;
using platform::grid::SortMark;

// The class name must be one that TonJiChuangKouOf knows, since its result is dereferenced here.
TFrmDanJuTonJiBase::TFrmDanJuTonJiBase(TDm1 &dm, const QString &className, QWidget *parent)
    : TFrmTonJiChuangKouBase(dm, *TonJiChuangKouOf(className), parent)
{
    connect(DbGrdEh1(), &DataGrid::titleClicked, this, &TFrmDanJuTonJiBase::DbGrdEh1TitleClick);
    connect(toolButton("btn1"), &QPushButton::clicked, this, &TFrmDanJuTonJiBase::btn1Click);
    connect(toolButton("btn2"), &QPushButton::clicked, this, &TFrmDanJuTonJiBase::btn2Click);
    connect(toolButton("btn22"), &QPushButton::clicked, this, &TFrmDanJuTonJiBase::btn22Click);
}

TFrmDanJuTonJiBase::~TFrmDanJuTonJiBase() = default;

void TFrmDanJuTonJiBase::ChuShiZhi()
{
    TFrmTonJiChuangKouBase::ChuShiZhi();
    StName = Row().stName;
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
}

void TFrmDanJuTonJiBase::showEvent(QShowEvent *event)
{
    TFrmTonJiChuangKouBase::showEvent(event);
    captionSortButton();
}

void TFrmDanJuTonJiBase::captionSortButton()
{
    toolButton("btn22")->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序")
                                                                 : QStringLiteral("单列排序"));
}

bool TFrmDanJuTonJiBase::DbGrd1Fill()
{
    DataGrid *grid = DbGrdEh1();
    // Painting is off while the grid is refilled and comes back on whether or not the fill
    // succeeded.
    grid->setUpdatesEnabled(false);
    const bool ok = FillFrom(DuiZangSql(Zbzd, StName, fSqlTiaoJian));
    grid->setUpdatesEnabled(true);
    if (ok)
        SetDbGrd1Caption();
    return ok;
}

void TFrmDanJuTonJiBase::SetDbGrd1Caption()
{
    jbzl::showSortMarks(DbGrdEh1(), Zbzd);
}

void TFrmDanJuTonJiBase::DbGrdEh1TitleClick(int column)
{
    if (!hasRows() || column < 0 || column >= DbGrdEh1()->columnCount())
        return;
    if (jbzl::titleClick(Zbzd, DbGrdEh1()->column(column).fieldName))
        DbGrd1Fill();
}

void TFrmDanJuTonJiBase::btn22Click()
{
    if (ShowPaiXuSeZhi(Zbzd, this))
        DbGrd1Fill();
    captionSortButton();
}

void TFrmDanJuTonJiBase::btn2Click()
{
    // Copies the grid's present layout into Zbzd first, so the dialog and the layout below start
    // from what the operator sees.
    Zbzd.SetColSortandWidthFromDbGrd(DbGrdEh1());
    if (!ShowColInfoSet(Zbzd, Xs, this))
        return;
    Zbzd.FillDbgrdCol(DbGrdEh1());
    SetDbGrd1Caption();
    SetJieGuoCap();
}

void TFrmDanJuTonJiBase::btn1Click()
{
    const int row = DbGrdEh1()->currentRow();
    // Negative when the rows carry no lsh, in which case there is no number to open a note by.
    const int field = ClientDataSetZb().fieldIndex(u"lsh");
    if (!hasRows() || row < 0 || field < 0) {
        InfoBox(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    const bool modal = IniReadBool(QStringLiteral("IsShowModal"), DanJuXinXiSname, fIniFile, true);
    // Ownership depends on the mode: a modal window has this one as parent and is deleted below, a
    // tabbed one is handed to tabHost, and a free one has no parent and deletes itself on close.
    auto *w = new TFrmSonHuoDanXinXi(m_dm, modal ? this : nullptr);
    w->DanJuXianShiFangShi = shd::View;
    w->fLSH = ClientDataSetZb().value(row, field).toString();
    w->CmdFormHwnd = Handle();
    w->fIsShowModal = modal;
    w->ChuShiZhi();
    if (modal) {
        platform::prompts().execDialog(w);
        delete w;
    } else if (Windows().tabHost) {
        Windows().tabHost(w);
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
}
