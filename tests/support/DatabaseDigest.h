#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace testsupport {

// A digest of everything a database holds that a restore could lose: the names of its own
// tables, views, procedures, exceptions and active triggers and indexes, and every row of
// every table (rows in a fixed order, so equal contents give equal digests).  The table
// counts come first in plain text, so that a comparison that fails shows where.  Empty, with
// the reason in `error`, when the database cannot be read.
QString DatabaseDigest(const QString &location, const platform::db::ConnectOptions &options,
                       QString *error = nullptr);

} // namespace testsupport
