#pragma once

#include "platform/db/DataPacket.h"
#include "platform/variant/OleVariant.h"

#include <QString>

namespace platform::grid {

// Display formats as the column model writes them: "0.00" (a number with two
// decimals, rounded half away from zero), "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss".
// Without a format each kind of value has a plain text of its own.
QString formatValue(const OleVariant &value, db::FieldType type, const QString &displayFormat);

// Decimals a number format asks for ("0.000" gives 3); -1 when it names none.
int formatDecimals(const QString &displayFormat);

// True when the format is a date or time pattern rather than a number format.
bool isDateFormat(const QString &displayFormat);

} // namespace platform::grid
