#pragma once

#include "shared/VmClasses.h"

#include <QString>
#include <QStringList>

// Text helpers shared by the windows and the server.

// Pieces of `text` between occurrences of `separator`.  Empty pieces between two
// separators and at the start are kept; a separator at the very end adds none.  An
// empty text gives no piece; an empty separator gives the text itself as one piece.
TStrArr_vm SplitToStrArr(const QString &text, const QString &separator);

// `text` repeated `count` times; empty for a count of 0 or less.
QString RepeatStr(const QString &text, int count);

// Loose test of an IPv4 text: four parts separated by "." (one trailing "." allowed),
// each a decimal integer other than -1.  The range of a part is not checked.
bool IsIpStr(const QString &text);

// `value` with exactly `decimals` decimals, rounded half away from zero on the value as
// written in shortest decimal form.  With a non-empty `pattern` (such as "#,##0") and a
// value above 1, a "," in the pattern groups the whole part by thousands.
QString FormatFloatN(int decimals, const QString &pattern, double value);

// What JinEDaXie gives for an amount it cannot write (10^10 yuan and above, NaN, infinity).
inline constexpr char16_t JinEDaXieInvalid[] = u"（金额无法大写）";

// The amount in yuan in Chinese capital figures, as printed on delivery notes.
QString JinEDaXie(double value);

// Capital numeral of one digit, sign ignored ("零" .. "玖"); empty beyond -9..9.
QString SuZiDaXie(int n);

// Removes characters up to and including the blank at both ends (control characters and
// spaces), leaving other white space such as the ideographic space alone.
QString TrimBlanks(const QString &text);
