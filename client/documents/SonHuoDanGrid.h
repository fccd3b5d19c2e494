#pragma once

#include "client/documents/SonHuoDanLogic.h"
#include "shared/MyStringGrid2.h"

#include <QString>

// The delivery-note lines as the entry grid holds them (captions in row 0, data from row 1):
// recalculation, scanned products and row removal, on the grid's content without a widget.
namespace shd {

// The fixed captions the window finds its line columns by.
inline const QString CapName = QStringLiteral("商品名称");
inline const QString CapModel = QStringLiteral("型号规格");
inline const QString CapUnit = QStringLiteral("单位");
inline const QString CapPrice = QStringLiteral("单价");
inline const QString CapQty = QStringLiteral("数量");
inline const QString CapAmount = QStringLiteral("金额");

// Recalculates one row (price, quantity, amount by the decimals) and answers the note's totals
// from every row's shown amount and the discount text.  `overflowRow` (when given) is set
// when the row's amount could not be held.
Totals JiSuanJinE(TMyStringGrid2Model &grid, int row, Decimals d, const QString &yhje,
                  bool *overflowRow = nullptr);

// A product a scan found.
struct ScannedProduct
{
    QString spmc, xhgg, dw, dj;
};
// The row that takes a scanned product: a row with the same name and model (exact) gets one
// more of it; otherwise the first row without a name (appended when none) gets the product
// with quantity 1 and its preset price.  Answers the row; `merged` says which case.
int applyScan(TMyStringGrid2Model &grid, const ScannedProduct &p, Decimals d, bool *merged);

// "删除当前行": the rows below move up and the grid loses its last row; the only data row is
// emptied instead, so the grid keeps its caption row and one data row.
void deleteRow(TMyStringGrid2Model &grid, int row);
// "-": one row less at the end while the grid has more than 3 rows.
void removeLastRow(TMyStringGrid2Model &grid);

// The named lines for the product check and the cells of the saved columns.
QList<ProductLine> productLines(const TMyStringGrid2Model &grid);
// Price and quantity cells of named lines that hold text that is not a number, by row.
QList<NumberCell> badNumberCells(const TMyStringGrid2Model &grid);

} // namespace shd
