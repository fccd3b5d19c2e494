#pragma once

#include <QString>

namespace testsupport {

// Folder of the source tree, for fixtures checked into tests/.
QString sourceDir();
// Folder of the build tree, for files the build made (template databases, tools).
QString binaryDir();

} // namespace testsupport
