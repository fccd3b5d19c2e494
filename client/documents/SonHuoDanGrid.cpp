/*
 * Works on the delivery-note lines through the captions of a grid model, reading and writing cells
 * as text. applyScan puts a product into a row but leaves the amount cell alone; JiSuanJinE is
 * what reformats a row and totals the amount column. productLines and badNumberCells only read,
 * and hand on grid row numbers for the checks in SonHuoDanLogic. Row 0 holds the captions, so the
 * loops start at 1.
 */
#include "client/documents/SonHuoDanGrid.h"

namespace shd {

namespace {
const QString &kName = CapName;
const QString &kModel = CapModel;
const QString &kUnit = CapUnit;
const QString &kPrice = CapPrice;
const QString &kQty = CapQty;
const QString &kAmount = CapAmount;
} // namespace

Totals JiSuanJinE(TMyStringGrid2Model &grid, int row, Decimals d, const QString &yhje,
                  bool *overflowRow)
{
    if (row >= 1 && row < grid.RowCount()) {
        const LineAmounts a =
            calcLine(grid.GetCellValue(kName, row), grid.GetCellValue(kPrice, row),
                     grid.GetCellValue(kQty, row), d);
        grid.SetCellValue(kPrice, row, a.dj);
        grid.SetCellValue(kQty, row, a.sl);
        grid.SetCellValue(kAmount, row, a.je);
        if (overflowRow)
            *overflowRow = a.overflow;
    }
    // Collected after the row is written back, so the totals include its new amount. With row 0 or
    // a row past the end nothing is recalculated, overflowRow stays untouched and only the totals
    // are formed.
    QStringList amounts;
    for (int r = 1; r < grid.RowCount(); ++r)
        amounts << grid.GetCellValue(kAmount, r);
    return calcTotals(amounts, yhje, d.je);
}

int applyScan(TMyStringGrid2Model &grid, const ScannedProduct &p, Decimals d, bool *merged)
{
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.GetCellValue(kName, r) == p.spmc && grid.GetCellValue(kModel, r) == p.xhgg) {
            platform::Currency qty = cellValue(grid.GetCellValue(kQty, r));
            try {
                qty += platform::Currency::fromInt(1);
            } catch (const std::overflow_error &) {
            }
            grid.SetCellValue(kQty, r, qty.toString(d.sl));
            if (merged)
                *merged = true;
            return r;
        }
    }
    const int r = grid.GetCanInputContentRow({kName});
    grid.SetCellValue(kName, r, p.spmc);
    grid.SetCellValue(kModel, r, p.xhgg);
    grid.SetCellValue(kUnit, r, p.dw);
    grid.SetCellValue(kQty, r, QStringLiteral("1"));
    grid.SetCellValue(kPrice, r, p.dj);
    if (merged)
        *merged = false;
    return r;
}

void deleteRow(TMyStringGrid2Model &grid, int row)
{
    grid.DelRow(row); // the only data row is emptied, not removed
}

void removeLastRow(TMyStringGrid2Model &grid)
{
    // With 4 rows the last one goes and 3 stay, the caption row and two data rows; at 3 nothing
    // happens.
    if (grid.RowCount() > 3)
        grid.SetRowCount(grid.RowCount() - 1);
}

QList<ProductLine> productLines(const TMyStringGrid2Model &grid)
{
    QList<ProductLine> out;
    for (int r = 1; r < grid.RowCount(); ++r)
        out.append({grid.GetCellValue(kName, r), grid.GetCellValue(kModel, r),
                    grid.GetCellValue(kUnit, r), grid.GetCellValue(kQty, r), r});
    return out;
}

QList<NumberCell> badNumberCells(const TMyStringGrid2Model &grid)
{
    QList<NumberCell> out;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.GetCellValue(kName, r).trimmed().isEmpty())
            continue;
        // Price comes before quantity, so numberCellRefusal, which reports the first entry, names
        // the price when both are bad. Blank cells pass because calcLine counts them as 0.
        for (const QString &caption : {kPrice, kQty}) {
            const QString text = grid.GetCellValue(caption, r).trimmed();
            if (!text.isEmpty() && !platform::Currency::parse(text))
                out.append({r, caption, text});
        }
    }
    return out;
}

} // namespace shd
