#pragma once

#include "platform/report/Report.h"

namespace reportdemo {

// Registers the datasets and functions a delivery note is printed with, filled with a
// sample note of `lineCount` lines padded to `minimum` lines.
void fillDeliveryNote(platform::report::Report &report, int lineCount, int minimum);

// A monthly sales statistics report: the condition record and `months` rows.
void fillMonthlyStatistics(platform::report::Report &report, int months);

} // namespace reportdemo
