#pragma once

#include "platform/variant/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The plain side of the delivery-note entry window: line and total arithmetic, the price
// modes and their queries, the local checks before saving, the save statements and the
// mapping of the server's refusals.  Money is Currency throughout; no double anywhere.
namespace shd {

struct Decimals
{
    int dj = 2; // unit price
    int sl = 2; // quantity
    int je = 2; // amount
};

// A number cell as the calculation reads it: the strict parser on the trimmed text, 0 when
// it does not convert.
platform::Currency cellValue(const QString &text);

// One recalculated line.  `overflow` when price x quantity leaves the Currency range: the
// amount cell is then empty and the save refuses the line.  A price or quantity that is
// neither empty nor a number keeps its text as typed (`badPrice`, `badQty`), the amount
// stays empty, and the save refuses the line (numberCellRefusal).
struct LineAmounts
{
    QString dj, sl, je;
    bool overflow = false;
    bool badPrice = false;
    bool badQty = false;
};
// An empty (trimmed) name empties price, quantity and amount; an empty price or quantity
// counts 0.
LineAmounts calcLine(const QString &name, const QString &dj, const QString &sl, Decimals d);

// Sum of the shown amounts (0 for a cell that does not convert); nullopt on overflow.
std::optional<platform::Currency> sumAmounts(const QStringList &amounts);
// "单据金额" and "本单应收" texts from the shown amounts and the discount text; the pair is
// empty on overflow.
struct Totals
{
    QString djje, bdys;
    bool overflow = false;
};
Totals calcTotals(const QStringList &amounts, const QString &yhje, int jeDecimals);

// Price modes of "自动填入单价", by index and recognised by text.
enum class PriceMode { Zero, Preset, LastSale, CustomerLastSale };
QStringList priceModeTexts(); // index order
PriceMode priceModeFromText(const QString &text);
// The query that gives the price ("dj") for a mode, or "" when the mode needs none (zero,
// preset, or the customer mode without a customer).
QString priceQuery(PriceMode mode, const QString &spmc, const QString &xhgg,
                   const QString &customer);

// Header of one note as the controls hold it (texts trimmed by the caller).
struct Header
{
    QString djbh, jsr, wldw, ddh, dfdz, dflxr, dfdh;
    QString cydw, cyr, cydh, ydhm, yf, fphm, bz;
    QString djje, yhje, yjje;
    QDate ywrq;
    bool wldwxx = false; // "更多信息"
    bool wlxx = false;   // "使用物流信息"
};

// A grid column that is saved: field name of its column-set entry, text or number, and the
// decimals a number is written with.
struct SaveColumn
{
    QString field;
    bool isText = true;
    int decimals = 4;
};

enum Mode { View = 1, Add = 2, CopyAdd = 3, Modify = 4 };

inline const QString SerialPlaceholder = QStringLiteral("||L|S|H||");
inline const QString NumberPlaceholder = QStringLiteral("||D|J|B|H||");

// Amount edit text for the statements: parsed (0 when it does not convert) and written with
// the amount decimals.
QString amountSql(const QString &text, int jeDecimals);

// The statements of one save, in order: master insert (add modes) or master update and line
// delete (modify), then one insert per named line.  Empty with *error set for a bad mode
// ("传入参数错误，无法获得sql！") or a number cell that is not a number.  `rows` hold the
// cells of the saved columns; a row whose SPMC cell (商品名称; else the first) is empty is
// skipped.
QStringList saveSql(int mode, const Header &h, const QString &operatorName, const QString &lsh,
                    const QList<SaveColumn> &columns, const QList<QStringList> &rows,
                    int jeDecimals, QString *error);
// The read-back query of the broadcast command.
QString cmdSql(const QString &selectList, int mode, const QString &lsh);
// The master and line queries of a load; lines in line order.
QStringList loadSql(const QString &zbSelect, const QString &cbSelect, const QString &lsh);

// A server refusal as the user reads it.
QString mapSaveError(const QString &serverText);

// Local header checks, in order; the first refusal or "".
QString headerRefusal(const Header &h, int step);
enum HeaderStep { StepNumber, StepHandler, StepCustomer, StepCarrier };

// One line of the product check: name, model, unit and quantity text.
struct ProductLine
{
    QString spmc, xhgg, dw, sl;
    int row = 0; // grid row, for messages
};
// The lines' local refusal ("第N行商品数量不能为0!", "至少有一个商品条目！") or "".
QString productLineRefusal(const QList<ProductLine> &lines);
// A line or total the arithmetic could not hold, or "".
QString overflowRefusal(const QList<int> &overflowRows, bool totalOverflow);
// A number cell of a named line that holds text that is not a number, or "": the first
// such cell by row, then column, named by its grid row and caption.
struct NumberCell
{
    int row = 0;
    QString caption, text;
};
QString numberCellRefusal(const QList<NumberCell> &cells);
// A discount above the note's amount, or "" (amounts shown with `decimals`).
QString discountRefusal(platform::Currency discount, platform::Currency noteAmount,
                        int decimals);

} // namespace shd
