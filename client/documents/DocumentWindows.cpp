#include "client/documents/DocumentWindows.h"

#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"

void RegisterDocumentWindows(WindowCatalog &catalog)
{
    // Opened in add mode by default; the management window sets the mode and serial through
    // OpenOptions::configure (DanJuXianShiFangShi, fLSH, CmdFormHwnd).
    WindowEntry entry;
    entry.className = QStringLiteral("TFrmSonHuoDanXinXi");
    entry.caption = QStringLiteral("新增送货单");
    entry.permission = 8;
    entry.modalSection = QStringLiteral("ShdXxSname");
    entry.create = [](QWidget *owner) -> TFrmBase * {
        return Dm1 ? new TFrmSonHuoDanXinXi(*Dm1, owner) : nullptr;
    };
    catalog.add(entry);
}
