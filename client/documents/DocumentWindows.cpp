#include "client/documents/DocumentWindows.h"

#include "client/shell/WindowCatalog.h"

void RegisterDocumentWindows(WindowCatalog &catalog)
{
    Q_UNUSED(catalog);
}
