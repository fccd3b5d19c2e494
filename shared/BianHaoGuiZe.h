#pragma once

#include "shared/VmClasses.h"

#include <QDate>
#include <QString>

// Reading a numbering rule from its stored form and formatting numbers by it: the one
// implementation behind the server's numbering and the rule dialog's preview.

// The rule of a stored bhgz row.  A bhw shorter than four characters counts as "4223"; year
// digits other than 0, 2, 4 become 4, month and day digits other than 0, 2 become 2.  False,
// with the reason, when one of the four characters is no digit.
bool BianHaoGuiZeFromRow(const QString &stm, const QString &qz, const QString &bhw,
                         TBianHaoGuiZeInfo &rule, QString *error = nullptr);

// The rule in force when a name has no stored row: "No." and a nine-digit serial.
TBianHaoGuiZeInfo BuiltInBianHaoGuiZe(const QString &StName);

// The stored form of a rule's digits: year, month, day, serial width ("4203").
QString BianHaoBhw(const TBianHaoGuiZeInfo &rule);

// The prefix and date part of a number on `today`: no month or day without a year.
QString BianHaoTou(const TBianHaoGuiZeInfo &Rule, const QDate &today);

// `head` and serial `n`, zero-padded to `width` (0..9) digits; a longer serial stays longer.
QString BianHaoWithSerial(const QString &head, int width, qint64 n);

// The first number of a period: what the server hands out when none is stored yet.
QString FirstBianHao(const TBianHaoGuiZeInfo &rule, const QDate &today);
