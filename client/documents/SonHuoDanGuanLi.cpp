/*
 * Sets up the delivery-note list window by filling the base class's fields with table names,
 * numeric codes, window names and a factory for the print window, and supplies the footer and the
 * entry window. SetHeJiRow needs the grid's columns in place already, since it chooses each footer
 * cell from them.
 */
#include "client/documents/SonHuoDanGuanLi.h"

#include "client/documents/DocumentWindows.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "platform/grid/DataGrid.h"

TFrmSonHuoDanGuanLi::TFrmSonHuoDanGuanLi(TDm1 &dm, QWidget *parent)
    : TFrmDanJuGuanLiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmSonHuoDanGuanLi"));
}

void TFrmSonHuoDanGuanLi::ChuShiZhi()
{
    setWindowTitle(QStringLiteral("送货单据管理"));
    sName = QStringLiteral("QmrvxSname");
    ZbzdSetPro = ShdZbzdSetPro;
    CbzdSetPro = ShdCbzdSetPro;
    ZTb = QStringLiteral("shdzb");
    ZSt = QStringLiteral("shdzbst");
    CTb = QStringLiteral("shdcb");
    // The lines are read from the table itself, so CTb and CSt hold the same name, while the
    // master has its separate view.
    CSt = QStringLiteral("shdcb");
    DjTjQx = 8;
    DjXgQx = 9;
    DjScQx = 10;
    DjShQx = 11;
    DjFsQx = 12;
    DjDyQx = 13;
    DjSkQx = 16;
    DjYhQx = 17;
    DjPljzQx = 18;
    QuanXianQianZui.clear();
    DanJuMuBanName = QStringLiteral("ShdMb");
    DanJuXinXiClass = QStringLiteral("TFrmSonHuoDanXinXi");
    DanJuDaYinClass = [](QWidget *owner, int copies) -> std::unique_ptr<TFrmDanJuDaYinBase> {
        return std::make_unique<TFrmSonHuoDanDaYin>(owner, copies);
    };
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
}

void TFrmSonHuoDanGuanLi::SetHeJiRow()
{
    auto *grid = findChild<platform::grid::DataGrid *>(QStringLiteral("DbGrdEhCb"));
    if (!grid)
        return;
    grid->setFooterRowCount(1);
    // Becomes true once 合计 has its place: with visible columns xh, spmc, sl, je it goes under xh,
    // spmc gets a default cell, and sl and je get sums. A hidden sl or je still gets its sum.
    bool textPlaced = false;
    for (int i = 0; i < grid->columnCount(); ++i) {
        const platform::grid::GridColumn &c = grid->column(i);
        platform::grid::FooterCell cell;
        if (c.fieldName.compare(u"sl", Qt::CaseInsensitive) == 0 ||
            c.fieldName.compare(u"je", Qt::CaseInsensitive) == 0) {
            cell.kind = platform::grid::FooterKind::Sum;
        } else if (!textPlaced && c.visible) {
            cell = {platform::grid::FooterKind::StaticText, QStringLiteral("合计"),
                    Qt::AlignCenter};
            textPlaced = true;
        }
        grid->model()->setFooter(0, i, cell);
    }
    grid->setSumListActive(true);
}

void TFrmSonHuoDanGuanLi::OpenEntryWindow(int mode, const QString &lsh)
{
    OpenSonHuoDanXinXi(mode, lsh, this);
}
