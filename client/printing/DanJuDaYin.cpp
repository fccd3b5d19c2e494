#include "client/printing/DanJuDaYin.h"

#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"

using platform::OleVariant;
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
    window->SetZb(zb);
    window->SetCb(cb);
    if (choice.result == MbXzDy)
        return window->ZhiJieDaYin();
    platform::prompts().execDialog(window.get());
    return true;
}

bool DaYinDanJu(QWidget *owner, const QString &muBanLeiXin, const DanJuDaYinFactory &create,
                const DataPacket &zb, const DataPacket &cb, TDm1 *dm)
{
    const std::optional<MuBanXuanZe> choice = XuanZeMuBan(owner, muBanLeiXin, dm);
    return choice && DaYinChuangKou(owner, *choice, create, zb, cb, dm);
}

QString ShdZbSql(const QString &lsh)
{
    return QStringLiteral("select * from shdzbst where lsh = %1").arg(SqlQuoted(lsh));
}

QString ShdCbSql(const QString &lsh)
{
    return QStringLiteral("select * from shdcb where lsh = %1 order by xh").arg(SqlQuoted(lsh));
}

bool DaYinSonHuoDan(QWidget *owner, const QString &lsh, TDm1 *dm)
{
    TDm1 *module = dm ? dm : Dm1;
    if (!module)
        return false;
    OleVariant data;
    // The module shows every failure of the query itself.
    if (!module->dmGetSj2(OleVariant::array({OleVariant(ShdZbSql(lsh)), OleVariant(ShdCbSql(lsh))}),
                          data, QxNoneNeeded))
        return false;
    QString error;
    const auto zb = DataPacket::fromXml(data.at(data.lowBound()).toString(), &error);
    const auto cb = DataPacket::fromXml(data.at(data.lowBound() + 1).toString(), &error);
    if (!zb || !cb || zb->rowCount() == 0) {
        InfoBox(QStringLiteral("要打印的单据不存在！") + error);
        return false;
    }
    return DaYinDanJu(owner, QStringLiteral("ShdMb"), SonHuoDanDaYinClass(), *zb, *cb, module);
}
