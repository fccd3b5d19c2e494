#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes `bytes` to `path` in full, replacing what was there; false when it cannot.
[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString &path);

} // namespace testsupport
