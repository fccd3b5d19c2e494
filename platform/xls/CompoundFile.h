#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace platform::xls {

// Writes a compound file (version 3, 512-byte sectors) that holds exactly one
// stream under the root storage.  Streams below the 4096-byte mini-stream cutoff
// are padded with zero bytes to the cutoff, so every stream lives in ordinary
// sectors and no mini FAT is needed.  Large streams get DIFAT sectors as needed.
bool writeCompoundFile(QIODevice *out, const QString &streamName, const QByteArray &stream,
                       QString *error);

} // namespace platform::xls
