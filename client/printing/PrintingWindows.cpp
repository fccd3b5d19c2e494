#include "client/printing/PrintingWindows.h"

#include "client/shell/WindowCatalog.h"

void RegisterPrintingWindows(WindowCatalog &catalog)
{
    Q_UNUSED(catalog);
}
