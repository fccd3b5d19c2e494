#include "client/printing/PrintingWindows.h"

#include "client/shell/WindowCatalog.h"

// The print windows and the template chooser are opened by the windows that print, with their
// copies and data (client/printing/DanJuDaYin.h); none is a menu entry.
void RegisterPrintingWindows(WindowCatalog &catalog)
{
    Q_UNUSED(catalog);
}
