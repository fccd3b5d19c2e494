// The pickers, type-ahead frames, Enter handling and column settings of the delivery-note
// window.

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/basedata/ShiShiTiShiFrames.h"
#include "client/documents/SonHuoDanGrid.h"
#include "client/documents/SonHuoDanXinXiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/ColInfoSet.h"
#include "client/shell/WindowCatalog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataGridModel.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace shdui;
using platform::db::DataPacket;

namespace {

// Class names by which Windows().open finds the base-data lists. Customers and carriers are both
// chosen from kPartners.
const QString kProducts = QStringLiteral("TFrmSangPinZiLiaoGuanLi");
const QString kPartners = QStringLiteral("TFrmWangLaiDanWeiGuanLi");
const QString kEmployees = QStringLiteral("TFrmYuanGonZiLiaoGuanLi");

// A base-data list as a modal picker; `take` reads the chosen row before the list is freed.
bool pick(QWidget *owner, const QString &className,
          const std::function<void(const TFrmJiBenZiLiaoGuanLiBase &)> &take)
{
    // Stays false until a row has been taken, so callers move the focus only after a real choice.
    bool picked = false;
    OpenOptions options;
    options.owner = owner;
    options.openAs = OpenAs::Modal;
    options.configure = [](TFrmBase *w) {
        if (auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w))
            list->ShowSelectButton();
    };
    // The callback captures locals by reference, so it relies on the modal open call not returning
    // until the list has closed.
    options.closed = [&](TFrmBase *w) {
        const auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
        // Closing the list without a selection, or with no current row, skips take and leaves the
        // caller's fields as they were.
        if (list && list->HadSelect && list->CurrentRow() >= 0) {
            take(*list);
            picked = true;
        }
    };
    Windows().open(className, options);
    return picked;
}

QString text(const TFrmJiBenZiLiaoGuanLiBase &list, const char *field)
{
    return list.CurrentValue(QString::fromLatin1(field)).displayText();
}

// A field of the frame's highlighted row.
QString frameField(const TFraShiShiTiShiBase *frame, const QString &field)
{
    const DataPacket &p = frame->DbGrd1()->dataPacket();
    const int row = frame->DbGrd1()->currentRow();
    const int f = p.fieldIndex(field);
    // Without a highlighted row, or for an unknown field, the result is empty text, so a caller
    // that copies it blanks its target instead of keeping the old value.
    return row < 0 || f < 0 ? QString() : p.value(row, f).displayText();
}

bool frameHasRows(const TFraShiShiTiShiBase *frame)
{
    // A hidden frame counts as having no rows, so a row left over from an earlier search cannot be
    // taken by Enter.
    return frame->isVisible() && frame->DbGrd1()->currentRow() >= 0;
}

} // namespace

bool TFrmSonHuoDanXinXi::isMode(int mode) const
{
    return DanJuXianShiFangShi == mode;
}

QString TFrmSonHuoDanXinXi::currentCellText() const
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    // While a cell is being typed the editor holds the text the cell will take.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (editor && grid->isAncestorOf(editor))
        return editor->text();
    return grid->Cells(grid->Col(), grid->Row());
}

// Supplies the search text and the position of the product suggestions. They are offered only in
// the name column, outside a view and with the option switched on. The output values are complete
// only when the result is true.
bool TFrmSonHuoDanXinXi::GetGrpSangPinNeedTiShi(QString &Str1, int &vLeft, int &vTop, int &vWidth)
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    if (!XtszInfo.QiYonShiShiTiShi || isMode(shd::View) ||
        grid->Cells(grid->Col(), 0) != shd::CapName)
        return false;
    Str1 = currentCellText().trimmed();
    if (Str1.isEmpty())
        return false;
    const QPoint gridAt = grid->mapTo(this, QPoint(0, 0));
    // The frame covers the grid to the right of its row header: a grid at x 10 with width 600 and
    // a header of 40 gives left 50 and width 560.
    vLeft = gridAt.x() + grid->verticalHeader()->width();
    vWidth = grid->width() - (vLeft - gridAt.x());
    // Row() counts the caption row, but the view numbers its rows from the first line, hence the
    // minus one.
    const int rowTop = grid->rowViewportPosition(grid->Row() - 1);
    const QPoint cellAt = grid->viewport()->mapTo(this, QPoint(0, rowTop));
    vTop = cellAt.y() + TMyStringGrid2::DefaultRowHeight;
    // A frame that would pass the bottom edge goes above the cell. With a cell top of 400, a row
    // height of 25, a frame of 200 and a window of 600, vTop is 425 and 625 exceeds 600, so it
    // becomes 200 and the frame ends at the top of the cell.
    if (vTop + SpSsTs()->height() > height())
        vTop = vTop - SpSsTs()->height() - TMyStringGrid2::DefaultRowHeight;
    SpSsTs()->setOwnered(QApplication::focusWidget());
    return true;
}

bool TFrmSonHuoDanXinXi::GetGrpWangLaiDanWeiNeedTiShi(QString &Str1, int &vLeft, int &vTop,
                                                      int &vWidth)
{
    if (!XtszInfo.QiYonShiShiTiShi || isMode(shd::View))
        return false;
    QLineEdit *customer = m_ui->edit("EdtWangLaiDanWei");
    QLineEdit *carrier = m_ui->edit("EdtCenYunDanWei");
    // One frame serves both edits, so the focus decides which text is searched. With the focus
    // anywhere else there is nothing to suggest.
    QLineEdit *edit = customer->hasFocus() ? customer : carrier->hasFocus() ? carrier : nullptr;
    if (!edit)
        return false;
    Str1 = edit->text().trimmed();
    if (Str1.isEmpty())
        return false;
    const QPoint below = edit->mapTo(this, QPoint(0, edit->height()));
    vLeft = below.x();
    vTop = below.y();
    // The width comes from the customer edit in both cases, so the frame keeps one size.
    vWidth = 2 * customer->width();
    WldwSsTs()->setOwnered(edit);
    return true;
}

// Copies the highlighted suggestion into the current grid line, prices it and moves on to the
// quantity. Callers check frameHasRows first; without a highlighted row the matching cells would
// be blanked.
bool TFrmSonHuoDanXinXi::SangPinZiDonSangPin()
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    TFrmSangPinShiShiTiShi *frame = SpSsTs();
    const int row = grid->Row();
    for (int c = 1; c < grid->ColCount(); ++c) {
        // The caption links a grid column to a field of the frame. Columns the frame does not know
        // keep their content.
        const int e = frame->Lbzd.IndexOfCxXsm(grid->Cells(c, 0));
        if (e >= 0)
            grid->SetCells(c, row, frameField(frame, frame->Lbzd.ColInfos.at(e).DbZdm));
    }
    frame->hide();
    // Priced after the copy, because GetLastJiaGe reads the name and model from the row and may
    // fall back to the price cell.
    grid->Content().SetCellValue(shd::CapPrice, row, GetLastJiaGe(row).toString(decimals().dj));
    const int qty = grid->Content().ColOfCaption(shd::CapQty);
    if (qty >= 1)
        grid->SetCurrentCell(qty, row);
    grid->setFocus();
    return true;
}

// Fills a line from the product list in the same way as SangPinZiDonSangPin, but from a modal
// window. Cancelling leaves the line and its price unchanged.
void TFrmSonHuoDanXinXi::productPicker(int row)
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    const bool picked = pick(this, kProducts, [grid, row](const TFrmJiBenZiLiaoGuanLiBase &list) {
        for (int c = 1; c < grid->ColCount(); ++c) {
            const int e = list.Lbzd.IndexOfCxXsm(grid->Cells(c, 0));
            if (e >= 0)
                grid->SetCells(c, row,
                               list.CurrentValue(list.Lbzd.ColInfos.at(e).DbZdm).displayText());
        }
    });
    if (!picked)
        return;
    grid->Content().SetCellValue(shd::CapPrice, row, GetLastJiaGe(row).toString(decimals().dj));
    const int price = grid->Content().ColOfCaption(shd::CapPrice);
    const int qty = grid->Content().ColOfCaption(shd::CapQty);
    // The cursor goes to whichever of price and quantity comes first: price in column 6 and
    // quantity in column 5 give 5. If one column is missing the other is used, and if both are
    // missing the cursor stays.
    const int next = price < 1 ? qty : qty < 1 ? price : qMin(price, qty);
    if (next >= 1)
        grid->SetCurrentCell(next, row);
}

void TFrmSonHuoDanXinXi::btn5Click()
{
    if (isMode(shd::View))
        return;
    if (pick(this, kEmployees, [this](const TFrmJiBenZiLiaoGuanLiBase &list) {
            m_ui->edit("EdtJinSouRen")->setText(text(list, "ygxm"));
        }))
        m_ui->edit("EdtWangLaiDanWei")->setFocus();
}

// Takes the customer together with address, phone and contact. These edits are filled even while
// the consignee group is hidden.
void TFrmSonHuoDanXinXi::btn6Click()
{
    if (isMode(shd::View))
        return;
    if (pick(this, kPartners, [this](const TFrmJiBenZiLiaoGuanLiBase &list) {
            m_ui->edit("EdtWangLaiDanWei")->setText(text(list, "dwmc"));
            m_ui->edit("EdtDuiFangDiZhi")->setText(text(list, "lxdz"));
            m_ui->edit("EdtDuiFangDianHua")->setText(text(list, "lxdh"));
            m_ui->edit("EdtDuiFangLianXiRen")->setText(text(list, "lxr"));
        }))
        m_ui->edit("EdtDinDanHao")->setFocus();
}

// The carrier comes from the same list as the customer, but only its name, phone and contact are
// taken.
void TFrmSonHuoDanXinXi::btn7Click()
{
    if (isMode(shd::View))
        return;
    if (pick(this, kPartners, [this](const TFrmJiBenZiLiaoGuanLiBase &list) {
            m_ui->edit("EdtCenYunDanWei")->setText(text(list, "dwmc"));
            m_ui->edit("EdtCenYunDianHua")->setText(text(list, "lxdh"));
            m_ui->edit("EdtCenYunRen")->setText(text(list, "lxr"));
        }))
        m_ui->edit("EdtYunDanHao")->setFocus();
}

// Enter in the customer (frame tag 1) or carrier (tag 2) edit.
void TFrmSonHuoDanXinXi::partnerEnter(int tag)
{
    // A highlighted suggestion is taken first. After that an edit that is still empty opens the
    // picker, and a filled one passes the focus on.
    TFrmWangLaiDanWeiShiShiTiShi *frame = WldwSsTs();
    const bool customer = tag == 1;
    QLineEdit *edit = m_ui->edit(customer ? "EdtWangLaiDanWei" : "EdtCenYunDanWei");
    if (frame->isVisible() && frameHasRows(frame)) {
        edit->setText(frameField(frame, QStringLiteral("dwmc")));
        if (customer) {
            m_ui->edit("EdtDuiFangDiZhi")->setText(frameField(frame, QStringLiteral("lxdz")));
            m_ui->edit("EdtDuiFangDianHua")->setText(frameField(frame, QStringLiteral("lxdh")));
            m_ui->edit("EdtDuiFangLianXiRen")->setText(frameField(frame, QStringLiteral("lxr")));
        } else {
            m_ui->edit("EdtCenYunDianHua")->setText(frameField(frame, QStringLiteral("lxdh")));
            m_ui->edit("EdtCenYunRen")->setText(frameField(frame, QStringLiteral("lxr")));
        }
    }
    frame->hide();
    if (edit->text().isEmpty()) {
        customer ? btn6Click() : btn7Click();
        return;
    }
    // Enter may arrive while the suggestion frame has the focus, and focusNextChild starts from
    // the focused widget, so the edit is focused first.
    edit->setFocus();
    focusNextChild();
}

bool TFrmSonHuoDanXinXi::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *handler = m_ui->edit("EdtJinSouRen");
    QLineEdit *customer = m_ui->edit("EdtWangLaiDanWei");
    QLineEdit *carrier = m_ui->edit("EdtCenYunDanWei");
    if (event->type() == QEvent::KeyPress &&
        (watched == handler || watched == customer || watched == carrier)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            if (watched == handler) {
                if (handler->text().isEmpty())
                    btn5Click();
                else
                    focusNextChild();
            } else {
                partnerEnter(watched == customer ? 1 : 2);
            }
            // Enter ends here. If it were passed on, the line edit would leave it to its parents
            // and keyPressEvent could handle it a second time.
            return true;
        }
        // Keys without text, such as Shift alone, start no search, and neither do Up and Down.
        if (watched != handler && !key->text().isEmpty() && key->key() != Qt::Key_Up &&
            key->key() != Qt::Key_Down) {
            // The tag records which edit the frame is serving; keyPressEvent reads it to know
            // where an accepted suggestion belongs.
            WldwSsTs()->setProperty("tag", watched == customer ? 1 : 2);
            PostWangLaiDanWeiShiShiTiShi();
        }
    }
    return TFrmDanJuXinXiBase::eventFilter(watched, event);
}

// Handles an Enter that reaches the window itself. The customer and carrier frame is tried before
// the product frame, and a tag other than 2, including one never set, counts as the customer.
void TFrmSonHuoDanXinXi::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && WldwSsTs()->isVisible()) {
        partnerEnter(WldwSsTs()->property("tag").toInt() == 2 ? 2 : 1);
        return;
    }
    if (enter && frameHasRows(SpSsTs())) {
        SangPinZiDonSangPin();
        return;
    }
    TFrmDanJuXinXiBase::keyPressEvent(event);
}

// Other keys request product suggestions. Enter accepts a visible suggestion, otherwise opens the
// product list on an empty name cell, otherwise moves to the next cell.
void TFrmSonHuoDanXinXi::gridKey(QChar &key)
{
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    if (key != QLatin1Char('\r')) {
        PostSangPinShiShiTiShi();
        return;
    }
    key = QChar(); // the grid keeps the focus
    if (frameHasRows(SpSsTs())) {
        SangPinZiDonSangPin();
        return;
    }
    if (grid->Cells(grid->Col(), 0) == shd::CapName && currentCellText().trimmed().isEmpty()) {
        if (!isMode(shd::View))
            productPicker(grid->Row());
        return;
    }
    // Enter moves right and wraps to column 1 of the next row: with a ColCount of 9, column 8 of
    // row 3 leads to column 1 of row 4. Past the last row a new one is appended first, so that the
    // target cell exists.
    const int next = grid->Col() + 1 < grid->ColCount() ? grid->Col() + 1 : 1;
    const int row = next == 1 ? grid->Row() + 1 : grid->Row();
    if (row >= grid->RowCount()) {
        if (isMode(shd::View))
            return; // a view adds no rows
        grid->AppendRows(1);
    }
    grid->SetCurrentCell(next, row);
}

void TFrmSonHuoDanXinXi::btn10Click()
{
    if (isMode(shd::View)) {
        InfoBox(QStringLiteral("在查看单据时不可以进行列设置！"));
        return;
    }
    if (YesNoBox(QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！")) != IDYES)
        return;
    TMyStringGrid2 *grid = m_ui->StrGrd1;
    // The order and widths on screen are stored first, so the dialog starts from what the user
    // sees. It edits a copy, and cancelling leaves Cbzd without the dialog's changes.
    Cbzd.SetColSortAndWidthFromStrGrd(grid);
    TCols_vm edited = Cbzd;
    // The selection handler is detached while the dialog is open, so a selection change cannot
    // trigger a recalculation. It has to be put back before the early return, or a cancelled
    // dialog would leave the grid without it.
    auto selectCell = std::move(grid->OnSelectCell);
    grid->OnSelectCell = nullptr;
    const bool saved = ShowColInfoSet(edited, Tx, this);
    grid->OnSelectCell = std::move(selectCell);
    if (!saved)
        return;
    // The cells belong to the old columns, so they are cleared and the totals renewed before the
    // new layout replaces the captions.
    grid->DelContent();
    JiSuanJinE(1);
    Cbzd = edited;
    Cbzd.FillStrGrdCol(grid);
}
