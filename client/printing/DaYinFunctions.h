#pragma once

#include "platform/report/Report.h"
#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>

// The report functions print windows give their templates: money in capital figures, a
// digit as a capital numeral and, for documents with lines, the line count and the minimum.

inline constexpr char16_t DaYinFunctionCategory[] = u"Velmora函数";

// What a document print window knows that its two functions answer.
struct DanJuFunctionValues
{
    int lineCount = 0; // rows of "从表"
    int minimum = 0;   // "最少条目数"
};

// "f数字转大写金额" and "f单个整数转中文数".
QList<platform::report::ReportFunction> DaYinBaseFunctions();
// "f细项记录数" and "f最少打印行".
QList<platform::report::ReportFunction> DanJuFunctions();

// The answer to a call of `name` (any letter case).  The document functions answer only
// when `document` is given; any other name gives the integer 0.  A base function's argument
// that does not convert throws, so the template prints its error marker.
platform::OleVariant DaYinFunctionValue(const QString &name,
                                        const QList<platform::OleVariant> &args,
                                        const DanJuFunctionValues *document = nullptr);
