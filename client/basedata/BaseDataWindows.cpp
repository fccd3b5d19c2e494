#include "client/basedata/BaseDataWindows.h"

#include "client/shell/WindowCatalog.h"

void RegisterBaseDataWindows(WindowCatalog &catalog)
{
    Q_UNUSED(catalog);
}
