#include "client/documents/DocumentWindows.h"

#include "client/documents/PiLiangJieZang.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"

namespace {

// The rights of the delivery-note window's modes: add 8, modify 9.
constexpr int kShdAdd = 8;
constexpr int kShdModify = 9;

} // namespace

void RegisterDocumentWindows(WindowCatalog &catalog)
{
    // Opened in add mode by default (the graphic menu); other openers set the mode and the
    // serial through OpenSonHuoDanXinXi.
    WindowEntry entry;
    entry.className = QStringLiteral("TFrmSonHuoDanXinXi");
    entry.caption = QStringLiteral("新增送货单");
    entry.permission = kShdAdd;
    entry.modalSection = QStringLiteral("ShdXxSname");
    entry.create = [](QWidget *owner) -> TFrmBase * {
        return Dm1 ? new TFrmSonHuoDanXinXi(*Dm1, owner) : nullptr;
    };
    catalog.add(entry);

    // The delivery-note list: a tab every operator may open.
    catalog.add({QStringLiteral("TFrmSonHuoDanGuanLi"), QStringLiteral("送货单据管理"),
                 QxNoneNeeded, OpenAs::Tab, QString(), [](QWidget *) -> TFrmBase * {
                     return Dm1 ? new TFrmSonHuoDanGuanLi(*Dm1) : nullptr;
                 }});
    // Opened modally by the list; the server checks the settlement right.
    catalog.add({QStringLiteral("TFrmPiLiangJieZang"), QStringLiteral("批量结账"), QxNoneNeeded,
                 OpenAs::Modal, QString(),
                 [](QWidget *owner) -> TFrmBase * { return new TFrmPiLiangJieZang(owner); }});
}

OpenResult OpenSonHuoDanXinXi(int mode, const QString &lsh, TFrmBase *opener, OpenOptions options)
{
    if (!options.permission)
        options.permission = mode == shd::View     ? QxNoneNeeded
                             : mode == shd::Modify ? kShdModify
                                                   : kShdAdd;
    if (!options.refusal)
        options.refusal = Refusal::NewRecord; // "当前用户没有“x”权限！"
    if (!options.owner)
        options.owner = opener;
    const auto more = std::move(options.configure);
    const std::uint32_t hwnd = opener ? opener->Handle() : 0;
    options.configure = [mode, lsh, hwnd, more](TFrmBase *w) {
        if (auto *d = qobject_cast<TFrmDanJuXinXiBase *>(w)) {
            d->DanJuXianShiFangShi = std::uint8_t(mode);
            d->fLSH = lsh;
            d->CmdFormHwnd = hwnd;
        }
        if (more)
            more(w);
    };
    return Windows().open(QStringLiteral("TFrmSonHuoDanXinXi"), options);
}
