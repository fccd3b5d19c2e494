#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

namespace platform::report {

// Writes pages first..last (1-based) of `report`, all of them `copies` times over, as the PDF
// file at `path` (replaced).  Every PDF the programs make comes from here, the export as much
// as a print to a PDF printer or to the print dialog's file, so all carry one text layer.
bool writePdf(const PreparedReport &report, const QString &path, int first, int last, int copies,
              QString *error);

} // namespace platform::report
