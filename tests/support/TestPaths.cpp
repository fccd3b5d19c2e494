/*
 * Reads both folders from environment variables; an unset one gives an empty string.
 */
#include "tests/support/TestPaths.h"

#include <QtGlobal>

namespace testsupport {

QString sourceDir()
{
    return qEnvironmentVariable("TALLYVAN_SOURCE_DIR");
}

QString binaryDir()
{
    return qEnvironmentVariable("TALLYVAN_BINARY_DIR");
}

} // namespace testsupport
