#pragma once

#include "platform/report/ReportTemplate.h"

#include <QString>
#include <QStringList>

namespace platform::report {

// The print templates a new account set starts with, one per template type.  The files in
// the repository's templates/ folder are these, saved; a test keeps the two in step.
namespace defaults {

// The 14 template types in the order the chooser documents them.
QStringList templateTypes();
// What a type prints, e.g. "送货单".
QString printoutName(const QString &type);
// The default template of a type; an empty template for an unknown type.
ReportTemplate templateFor(const QString &type);

} // namespace defaults

} // namespace platform::report
