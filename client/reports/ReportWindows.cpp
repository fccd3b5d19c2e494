#include "client/reports/ReportWindows.h"

#include "client/shell/WindowCatalog.h"

void RegisterReportWindows(WindowCatalog &catalog)
{
    Q_UNUSED(catalog);
}
