/*
 * Puts the program's windows into the catalog: each library adds its own through its registration
 * function, and the graphic menu's entry follows last. That entry holds a function that creates
 * the window, so registering it builds no widget.
 */
#include "client/app/AppWindows.h"

#include "client/app/TuXinCuangKou.h"
#include "client/basedata/BaseDataWindows.h"
#include "client/documents/DocumentWindows.h"
#include "client/printing/PrintingWindows.h"
#include "client/reports/ReportWindows.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"

void RegisterAppWindows(WindowCatalog &catalog)
{
    // Needs no permission: it opens before anyone has logged in.
    catalog.add({QString::fromLatin1(GraphicMenuClass),
                 QStringLiteral("图形菜单"),
                 QxNoneNeeded,
                 OpenAs::Tab,
                 {},
                 [](QWidget *) -> TFrmBase * { return new TFrmTuXinCanDan; }});
}

void RegisterAllWindows(WindowCatalog &catalog)
{
    RegisterShellWindows(catalog);
    RegisterBaseDataWindows(catalog);
    RegisterPrintingWindows(catalog);
    RegisterDocumentWindows(catalog);
    RegisterReportWindows(catalog);
    RegisterAppWindows(catalog);
}
