/*
 * Carries a document from the template chooser to its print window. XuanZeMuBan turns the dialog's
 * outcome into a plain value, and DaYinChuangKou builds the window from that value and the two
 * data packets.
 */
#include "client/printing/DanJuDaYin.h"

#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "platform/prompts/Prompts.h"

using platform::db::DataPacket;

DanJuDaYinFactory SonHuoDanDaYinClass()
{
    return [](QWidget *owner, int copies) {
        return std::make_unique<TFrmSonHuoDanDaYin>(owner, copies);
    };
}

std::optional<MuBanXuanZe> XuanZeMuBan(QWidget *owner, const QString &muBanLeiXin, TDm1 *dm)
{
    TfrmDanJuMuBanXuanZe chooser(owner, dm);
    chooser.MuBanLeiXin = muBanLeiXin;
    platform::prompts().execDialog(&chooser);
    if (chooser.XuanZeJieGuo == MbXzQx)
        return std::nullopt;
    // The chooser is destroyed on return, so everything the print window needs is copied out here.
    return MuBanXuanZe{chooser.XuanZeJieGuo, muBanLeiXin, chooser.MuBanMin, chooser.MubanFileName,
                       chooser.Copies()};
}

bool DaYinChuangKou(QWidget *owner, const MuBanXuanZe &choice, const DanJuDaYinFactory &create,
                    const DataPacket &zb, const DataPacket &cb, TDm1 *dm)
{
    std::unique_ptr<TFrmDanJuDaYinBase> window = create(owner, choice.copies);
    window->MuBanLeiXin = choice.muBanLeiXin;
    window->MuBanMin = choice.muBanMin;
    window->MuBanFile = choice.muBanFile;
    if (dm)
        window->SetDataModule(dm);
    // Template and data must be complete before either branch: the direct print starts at once,
    // and the stored minimum line count is looked up by template type and name.
    window->SetZb(zb);
    window->SetCb(cb);
    if (choice.result == MbXzDy)
        return window->ZhiJieDaYin();
    // The dialog's result is not used, so a preview counts as done however the operator left it.
    platform::prompts().execDialog(window.get());
    return true;
}
