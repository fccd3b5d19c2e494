/*
 * Declares the functions that templates can call and computes their answers. The two list
 * functions give name, declaration and description for registering with a report, and
 * DaYinFunctionValue later picks the answer by the same name constants, so a new function needs an
 * entry in both places.
 */
#include "client/printing/DaYinFunctions.h"

#include "shared/StrUtils.h"

#include <stdexcept>

using platform::OleVariant;
using platform::report::ReportFunction;

namespace {

const QString kJinE = QStringLiteral("f数字转大写金额");
const QString kSuZi = QStringLiteral("f单个整数转中文数");
const QString kXiXiang = QStringLiteral("f细项记录数");
const QString kZuiShao = QStringLiteral("f最少打印行");

ReportFunction function(const QString &name, const QString &declaration, const QString &description)
{
    return {name, QString::fromUtf16(DaYinFunctionCategory), declaration, description};
}

// A call without arguments throws instead of counting as 0, which would print as a genuine amount.
const OleVariant &argument(const QList<OleVariant> &args)
{
    if (args.isEmpty())
        throw std::invalid_argument("missing argument");
    return args.first();
}

} // namespace

QList<ReportFunction> DaYinBaseFunctions()
{
    return {function(kJinE, QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                     QStringLiteral("数字到大写金额")),
            function(kSuZi, QStringLiteral("function f单个整数转中文数(xx: Integer): Integer;"),
                     QStringLiteral("单个阿拉伯数字转为中文数字"))};
}

QList<ReportFunction> DanJuFunctions()
{
    return {function(kXiXiang, QStringLiteral("function f细项记录数(): Integer;"),
                     QStringLiteral("当前单据明细记录数")),
            function(kZuiShao, QStringLiteral("function f最少打印行(): Integer;"),
                     QStringLiteral("欲打印最少行数(不足则用空行补上)"))};
}

OleVariant DaYinFunctionValue(const QString &name, const QList<OleVariant> &args,
                              const DanJuFunctionValues *document)
{
    // Both sides are upper-cased, so a template may write "F细项记录数" for "f细项记录数"; only the leading
    // letter is affected.
    const QString upper = name.toUpper();
    if (upper == kJinE.toUpper())
        return OleVariant(JinEDaXie(argument(args).toDouble()));
    if (upper == kSuZi.toUpper())
        return OleVariant(SuZiDaXie(argument(args).toInt()));
    // With lineCount 3 and minimum 8, f细项记录数 answers 3 and f最少打印行 answers 8. With a null
    // `document` both names fall through to the final 0.
    if (document && upper == kXiXiang.toUpper())
        return OleVariant(document->lineCount);
    if (document && upper == kZuiShao.toUpper())
        return OleVariant(document->minimum);
    return OleVariant(0);
}
