// The line grid of the delivery-note window: recalculation, prices by mode, scans, rows.

#include "client/basedata/ShiShiTiShiFrames.h"
#include "client/documents/CanKaoDanJia.h"
#include "client/documents/SonHuoDanGrid.h"
#include "client/documents/SonHuoDanXinXiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"
#include "shared/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace shdui;
using platform::Currency;

namespace {
const QString &kName = shd::CapName;
const QString &kModel = shd::CapModel;
const QString &kUnit = shd::CapUnit;
const QString &kPrice = shd::CapPrice;
} // namespace

TMyStringGrid2 *TFrmSonHuoDanXinXi::StrGrd1() const
{
    return m_ui->StrGrd1;
}

shd::Decimals TFrmSonHuoDanXinXi::decimals() const
{
    return {XtszInfo.DanJiaXiaoSu, XtszInfo.SuLiangXiaoSu, XtszInfo.JinEXiaoSu};
}

// Recalculates one line and rewrites the totals of the note. The discount is read from its edit,
// so that text must be up to date before the call. The two total edits are outputs here, and
// BeforeSaveCheck later reads the note amount back from its edit.
void TFrmSonHuoDanXinXi::JiSuanJinE(int row)
{
    TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    const int col = m_ui->StrGrd1->Col();
    // Row 0 holds the captions, so it is left out of the trimming along with rows past the end.
    // The row-deletion menu entry passes 0 on purpose.
    if (row >= 1 && row < g.RowCount() && col >= 1)
        g.SetCells(col, row, g.Cells(col, row).trimmed());
    bool overflow = false;
    const shd::Totals t =
        shd::JiSuanJinE(g, row, decimals(), m_ui->edit("EdtYouHuiJinE")->text(), &overflow);
    // Taking the row out first clears the mark of a line that has since been corrected, and keeps
    // a line that still overflows from being listed twice.
    m_overflowRows.removeAll(row);
    if (overflow)
        m_overflowRows << row;
    m_totalOverflow = t.overflow;
    m_ui->edit("EdtDanJuJinE")->setText(t.djje);
    m_ui->EdtYinSouJinE->setText(t.bdys);
}

// Finds the unit price for a line by the chosen price mode, without writing it. Callers store the
// result in the price cell themselves. The name and model are read from the row, so they must be
// filled in before this is called.
Currency TFrmSonHuoDanXinXi::GetLastJiaGe(int Row)
{
    const TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    const Currency cell = shd::cellValue(g.GetCellValue(kPrice, Row));
    const QString sql = shd::priceQuery(shd::priceModeFromText(m_ui->CbbZiDonDanJia->currentText()),
                                        g.GetCellValue(kName, Row), g.GetCellValue(kModel, Row),
                                        m_ui->edit("EdtWangLaiDanWei")->text());
    // This test comes before the one for an empty statement. The other way round, a zero mode
    // without a query would return the price already in the cell instead of zero.
    if (shd::priceModeFromText(m_ui->CbbZiDonDanJia->currentText()) == shd::PriceMode::Zero)
        return {};
    if (sql.isEmpty())
        return cell;
    const auto found = danju::query(m_dm, {sql});
    if (!found) {
        InfoBox(QStringLiteral("取得单价信息失败！"));
        return {};
    }
    const auto &p = found->first();
    // A query that finds nothing keeps the price in the cell, whereas a failed query above gives
    // zero.
    if (p.rowCount() == 0)
        return cell;
    return shd::cellValue(p.value(0, p.fieldIndex(u"dj")).displayText());
}

// Adds the product with the scanned barcode to the grid. An empty code or a view does nothing.
void TFrmSonHuoDanXinXi::EdtBarCodeEnter()
{
    QLineEdit *edit = m_ui->EdtBarCode;
    const QString code = edit->text().trimmed();
    if (code.isEmpty() || DanJuXianShiFangShi == shd::View)
        return;
    // The selected text is replaced by the next scan if this lookup fails. A successful lookup
    // clears the edit further down.
    edit->selectAll();
    const auto found =
        danju::query(m_dm, {QStringLiteral("select * from spzl where txm = ") + SqlQuoted(code)});
    // Anything but exactly one match ends the scan, so a barcode shared by two products adds no
    // line. When the query itself failed, only the hint changes here.
    if (!found || found->first().rowCount() != 1) {
        if (found)
            InfoBox(QStringLiteral("此条码的商品不存在！"));
        m_ui->scanHint->setText(QStringLiteral("扫描失败！"));
        return;
    }
    edit->clear();
    const auto &p = found->first();
    const auto field = [&](const char *n) {
        return p.value(0, p.fieldIndex(QString::fromLatin1(n))).displayText();
    };
    bool merged = false;
    TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    const int row = shd::applyScan(g, {field("spmc"), field("xhgg"), field("dw"), field("dj")},
                                   decimals(), &merged);
    // A merged line keeps its price; a line that was not merged is priced by mode. This has to
    // follow applyScan, because GetLastJiaGe reads the product from the row, and has to precede
    // JiSuanJinE, which needs the final price.
    if (!merged)
        g.SetCellValue(kPrice, row, GetLastJiaGe(row).toString(decimals().dj));
    JiSuanJinE(row);
    m_ui->scanHint->setText(QStringLiteral("扫描成功！"));
}

void TFrmSonHuoDanXinXi::scanClicked()
{
    m_ui->grpScan->setVisible(m_ui->chkScan->isChecked());
    m_ui->EdtBarCode->clear();
    m_ui->scanHint->setText(QStringLiteral("注：将光标停留在扫码区内，使用扫描枪扫描端口条码即可自"
                                           "动录入。扫描后本处显示扫描结果。"));
}

// Lets the user choose a reference price for the line's product and the note's customer. A line
// without a product name is ignored, and the cell changes only if the dialog reports a selection.
void TFrmSonHuoDanXinXi::priceButton(int row)
{
    TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    if (g.GetCellValue(kName, row).trimmed().isEmpty())
        return;
    TFrmCanKaoDanJia dlg(m_dm, this);
    dlg.sName = kSection;
    dlg.Wldw = m_ui->edit("EdtWangLaiDanWei")->text().trimmed();
    dlg.Spzl = {g.GetCellValue(kName, row).trimmed(),
                g.GetCellValue(kModel, row).trimmed(),
                g.GetCellValue(kUnit, row).trimmed(),
                {}};
    platform::prompts().execDialog(&dlg);
    if (dlg.HadSelect)
        g.SetCellValue(kPrice, row, dlg.SelDanJia.toString(decimals().dj));
}

// Connects the grid callbacks, the context menu, the buttons and the edits. The buttons are looked
// up by object name, so they must already exist under these names when this runs.
void TFrmSonHuoDanXinXi::wireControls()
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    grid->OnGetEditStyle = [grid](int col, int, TEditStyle &style) {
        // Columns are recognised by caption rather than by position, so the cell buttons stay with
        // their column when the user changes the column order.
        const QString c = grid->Cells(col, 0);
        style = c == kName || c == kPrice ? esEllipsis : esSimple;
    };
    grid->OnEditButtonClick = [this, grid](QObject *, int col, int row) {
        if (grid->Cells(col, 0) == kPrice)
            priceButton(row);
        else if (grid->Cells(col, 0) == kName)
            productPicker(row);
    };
    grid->OnSelectCell = [this, grid](int col, int, bool &) {
        // Editing is decided afresh at each selection: the mode allows or forbids it, then a
        // column whose SFZD flag is set withdraws it. A caption unknown to Cbzd follows the mode
        // alone.
        grid->SetEditing(DanJuXianShiFangShi != shd::View);
        const int entry = Cbzd.IndexOfCxXsm(grid->Cells(col, 0));
        if (entry >= 0 && Cbzd.ColInfos.at(entry).SFZD)
            grid->SetEditing(false);
        SpSsTs()->hide();
        JiSuanJinE(grid->Row());
    };
    grid->OnKeyPress = [this](QChar &key) { gridKey(key); };
    grid->OnExit = [this, grid] {
        JiSuanJinE(grid->Row());
        // The frame stays up when it has taken the focus itself; hiding it then would stop the
        // user from choosing a suggestion.
        if (!SpSsTs()->IsFocused())
            SpSsTs()->hide();
    };
    auto *pm1 = new QMenu(grid);
    pm1->setObjectName(QStringLiteral("pm1"));
    QAction *n1 = pm1->addAction(QStringLiteral("删除当前行"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction *n2 = pm1->addAction(QStringLiteral("追加一行"));
    n2->setObjectName(QStringLiteral("N2"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, pm1](QPoint at) {
        if (DanJuXianShiFangShi == shd::View)
            return;
        // The menu works on the cell under the mouse, as a left click would have chosen it.
        const QModelIndex cell = grid->indexAt(at);
        // Model indexes start at 0 below the captions, while grid cells count the caption row and
        // first column, so index (0, 0) becomes cell (1, 1).
        if (cell.isValid())
            grid->SetCurrentCell(cell.column() + 1, cell.row() + 1);
        pm1->popup(grid->viewport()->mapToGlobal(at));
    });
    connect(n1, &QAction::triggered, this, [this, grid] {
        shd::deleteRow(grid->Content(), grid->Row());
        // The deleted line can no longer be recalculated, so 0 is passed and the total edits are
        // rewritten.
        JiSuanJinE(0);
    });
    connect(n2, &QAction::triggered, this, [grid] { grid->AppendRows(1); });
    connect(findChild<QPushButton *>(QStringLiteral("btn9")), &QPushButton::clicked, this,
            [this, grid] {
                if (DanJuXianShiFangShi != shd::View)
                    grid->AppendRows(1);
            });
    connect(findChild<QPushButton *>(QStringLiteral("btn8")), &QPushButton::clicked, this,
            [this, grid] {
                if (DanJuXianShiFangShi != shd::View)
                    shd::removeLastRow(grid->Content());
            });
    connect(findChild<QPushButton *>(QStringLiteral("btn10")), &QPushButton::clicked, this,
            &TFrmSonHuoDanXinXi::btn10Click);
    connect(findChild<QPushButton *>(QStringLiteral("btn5")), &QPushButton::clicked, this,
            &TFrmSonHuoDanXinXi::btn5Click);
    connect(findChild<QPushButton *>(QStringLiteral("btn6")), &QPushButton::clicked, this,
            &TFrmSonHuoDanXinXi::btn6Click);
    connect(findChild<QPushButton *>(QStringLiteral("btn7")), &QPushButton::clicked, this,
            &TFrmSonHuoDanXinXi::btn7Click);
    // The clicked signal comes from user action and not from setChecked, so code that sets these
    // boxes must call scanClicked or setGroups itself, as ChuShiUi does.
    connect(m_ui->chkScan, &QCheckBox::clicked, this, [this] { scanClicked(); });
    connect(m_ui->EdtBarCode, &QLineEdit::returnPressed, this,
            &TFrmSonHuoDanXinXi::EdtBarCodeEnter);
    connect(m_ui->chkWangLaiDanWei, &QCheckBox::clicked, this, [this] { setGroups(); });
    connect(m_ui->ChkWuLiuXinXi, &QCheckBox::clicked, this, [this] { setGroups(); });
    QLineEdit *yh = m_ui->edit("EdtYouHuiJinE");
    // The discount is put into amount format first, because JiSuanJinE reads it back from the
    // edit.
    connect(yh, &QLineEdit::editingFinished, this, [this, yh] {
        yh->setText(shd::cellValue(yh->text()).toString(decimals().je));
        JiSuanJinE(1);
    });
    QLineEdit *ys = m_ui->edit("EdtYiSouJinE");
    // The amount entered here is only reformatted; JiSuanJinE does not read it, so no
    // recalculation follows.
    connect(ys, &QLineEdit::editingFinished, this,
            [this, ys] { ys->setText(shd::cellValue(ys->text()).toString(decimals().je)); });
}

// Shows or hides the consignee and logistics fields to match their check boxes. Their text is not
// cleared, so unticking and ticking a box again brings back what was typed.
void TFrmSonHuoDanXinXi::setGroups()
{
    const bool more = m_ui->chkWangLaiDanWei->isChecked();
    m_ui->consignee->setVisible(more);
    for (const char *n : {"EdtDuiFangDiZhi", "EdtDuiFangLianXiRen", "EdtDuiFangDianHua"})
        m_ui->edit(n)->setEnabled(more);
    m_ui->grp3->setVisible(m_ui->ChkWuLiuXinXi->isChecked());
    m_ui->grp3->setEnabled(m_ui->ChkWuLiuXinXi->isChecked());
}
