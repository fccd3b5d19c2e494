#pragma once

#include <QString>

// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits.

// Digest of the GBK bytes of `text` (no terminator, no byte-order mark).  Operator
// passwords are stored and compared as this digest, so it must match what earlier
// installations stored.
QString MD5StringHex(const QString &text);

// Digest of the whole file, read in pieces; a file that cannot be opened gives the
// digest of no data.
QString MD5FileHex(const QString &fileName);
