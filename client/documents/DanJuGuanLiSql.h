#pragma once

#include "client/basedata/JiBenZiLiaoSql.h"
#include "platform/variant/Currency.h"
#include "shared/Cols_vm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// SQL text of the document management window (delivery notes: shdzb, view shdzbst): the
// where clause of the left panel, the count and page statements, the date tree's range,
// the quick find, the detail pane and read-backs, payments and discounts.  Values enter
// the text only through shared/SqlText; sort fields and directions only from the column set.
namespace djgl {

// A customer or handler group of the left panel.
struct PersonFilter
{
    bool active = false;  // "按客户查看" / "按经手人查看" checked
    bool byClass = false; // "分类" chosen instead of "名称" / "姓名"
    QString name;
    QString classCode;    // the chosen category
    QString codeList;     // quoted codes of the category and its sub-categories, from the picker
    bool withSub = false; // "含子分类"
};

struct ListFilter
{
    std::optional<bool> approved; // "审核状态" checked: true "已审核", false "未审核"
    std::optional<bool> settled;  // "账款状态" checked: true "已结清", false "未结清"
    PersonFilter customer;
    PersonFilter handler;
    int year = 0;  // a year or month node: its year
    int month = 0; // a month node: its month
};

// "" or " where (ysh  = 1) and ..." in the fixed order approval, settlement, customer,
// handler, date.
QString whereClause(const ListFilter &filter);

// [0] the count ("jls"), [1] the page: columns, where, order by the column set, rows.
QStringList pageStatements(const TCols_vm &zbzd, const QString &zSt, const QString &where,
                           qint64 page, qint64 rowsPerPage);

// The business-date range of the valid documents: maxVar, MinVar (null without any).
QString dateRangeSql(const QString &zSt);

// Years of the tree, newest first: from the dates' years, widened to the current year, a
// missing or pre-1900 first year taken as the last.
QList<int> treeYears(const std::optional<QDate> &minDate, const std::optional<QDate> &maxDate,
                     int currentYear);

// "2024年" -> 2024, "3月" -> 3; 0 for any other text.
int nodeNumber(const QString &text, QChar unit);

// Years the tree gains for a document of `year`, given its newest and oldest year nodes:
// above the newest (newest first) or below the oldest (newest first).
struct YearsToAdd
{
    QList<int> top;
    QList<int> bottom;
};
YearsToAdd yearsToAdd(int newestNode, int oldestNode, int year);

// The quick find: " where F like '%x%'" and the rest as the base-data lists; a logical
// column gives "F = 1" or "F = 0".  nullopt when a number does not parse.
std::optional<QString> findClause(const jbzl::SearchInput &input);

// Columns of a set from a view for one serial (detail pane, read-back, printing).
QString rowsOfSerialSql(const TCols_vm &cols, const QString &st, const QString &lsh);

// --- payment and discount ---
enum class AmountKind { Payment, Discount };
// The question and its prefilled answer: the row's BDYS (payment) or YJYE (discount).
QString amountPrompt(AmountKind kind, const QString &shown);
struct AmountChange
{
    bool ok = false;
    QString sql;     // "update T set yjje = 12.35 where lsh = '...'"
    QString message; // why it was refused
};
// The typed amount, parsed strictly and rounded half away from zero to `decimals`; a
// negative amount or text that is not a number is refused, and so is a discount above
// the note's amount `djje`.
AmountChange amountChange(AmountKind kind, const QString &zTb, const QString &lsh,
                          const QString &typed, int decimals, platform::Currency djje);
QString amountResultText(AmountKind kind, bool ok, const QString &serverText);

} // namespace djgl
