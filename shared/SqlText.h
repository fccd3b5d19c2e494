#pragma once

#include "platform/variant/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// The one place where values become SQL text, in both programs.  A window or the server
// never builds a literal itself: texts pass through SqlQuoted, numbers through SqlNumber
// (from a parsed Currency, never from typed text), dates through the SqlDate family.
//
// Texts: every character is kept except U+0000, which is dropped.  The engine would store
// a NUL, but no text of ours means one (it comes from pasted binary data), the XML data
// packet cannot carry it (it reads back as U+FFFD there, as NUL in the binary packet) and
// code that takes C strings ends the text at it.  Other control characters (the tab, CR and
// LF of a remark) are kept as they are: inside quotes they end no literal.

// Text in single quotes with each inner quote doubled: O'Neil -> 'O''Neil'.
QString SqlQuoted(const QString &text);

// The inside of SqlQuoted without the outer quotes, for text put into a literal that
// someone else opened and closes (a number substituted into a client's statement).
QString SqlQuotedBody(const QString &text);

// SqlQuoted, or null for an empty text: empty classification keys and barcodes are null.
QString SqlQuotedOrNull(const QString &text);

// The "like" pattern of a search: '%' + typed text + '%', quoted.  A "%" or "_" the
// user types stays a wildcard, as a search box is expected to treat it.
QString SqlLikeContains(const QString &typed);

// A number with exactly `decimals` (0..4, clamped) digits after the point, rounded half
// away from zero; '.' as separator, no grouping, a leading '-' when negative.
QString SqlNumber(platform::Currency value, int decimals);

// Typed text as SqlNumber gives it; nullopt when the strict parser refuses the text, so
// a caller can refuse it with its own message instead of sending it.
std::optional<QString> SqlNumberFromText(QStringView typed, int decimals);

// Report and settlement periods: 'yyyy-m-d' without leading zeros ('2016-3-5').
// These and the three below give null for an invalid date or time.
QString SqlDate(const QDate &date);

// Time stamps in that form: 'yyyy-m-d hh:nn:ss' (hours 00..23 with leading zeros).
QString SqlDateTime(const QDateTime &time);

// Searches of the list windows: 'yyyy-mm-dd'.
QString SqlSearchDate(const QDate &date);

// Searches of the list windows with a time: 'yyyy-mm-dd hh:nn:ss'.
QString SqlSearchDateTime(const QDateTime &time);
