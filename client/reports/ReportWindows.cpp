/*
 * Fills the window catalog with the reconciliation and statistics windows. Class names are paired
 * here with factory functions, while caption and kind come from the window table, so a window is
 * described in one place. No window is created during registration; a factory runs when the
 * catalog calls it.
 */
#include "client/reports/ReportWindows.h"

#include "client/reports/DanJuTonJiBase.h"
#include "client/reports/XiaoSouTonJiBase.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"

namespace {

// Reads Dm1 at the moment of the call, so registration may come before the data module exists;
// without one the result is null. The QWidget argument is ignored and the window starts without a
// parent.
template <class W> TFrmBase *make(QWidget *)
{
    return Dm1 ? new W(*Dm1) : nullptr;
}

} // namespace

void RegisterReportWindows(WindowCatalog &catalog)
{
    using Make = TFrmBase *(*)(QWidget *);
    const QList<std::pair<const char *, Make>> windows = {
        {"TFrmSonHuoDanJuTonJi", make<TFrmSonHuoDanJuTonJi>},
        {"TFrmSonHuoMinXiTonJi", make<TFrmSonHuoMinXiTonJi>},
        {"TFrmXiaoSouMinXiTonJiAnRi", make<TFrmXiaoSouMinXiTonJiAnRi>},
        {"TFrmXiaoSouMinXiTonJiAnYue", make<TFrmXiaoSouMinXiTonJiAnYue>},
        {"TFrmXiaoSouMinXiTonJiAnNian", make<TFrmXiaoSouMinXiTonJiAnNian>},
        {"TFrmXiaoSouMinxiTonJiAnKeHu", make<TFrmXiaoSouMinxiTonJiAnKeHu>},
        {"TFrmXiaoSouMinxiTonJiAnJinSouRen", make<TFrmXiaoSouMinxiTonJiAnJinSouRen>},
        {"TFrmXiaoSouMinxiTonJiAnSangPin", make<TFrmXiaoSouMinxiTonJiAnSangPin>},
        {"TFrmXiaoSouZenTiTonJiAnRi", make<TFrmXiaoSouZenTiTonJiAnRi>},
        {"TFrmXiaoSouZenTiTonJiAnYue", make<TFrmXiaoSouZenTiTonJiAnYue>},
        {"TFrmXiaoSouZenTiTonJiAnNian", make<TFrmXiaoSouZenTiTonJiAnNian>},
        {"TFrmXiaoSouZenTiTonJiAnKeHu", make<TFrmXiaoSouZenTiTonJiAnKeHu>},
        {"TFrmXiaoSouZenTiTonJiAnJinSouRen", make<TFrmXiaoSouZenTiTonJiAnJinSouRen>},
    };
    for (const auto &[name, create] : windows) {
        // row is used at once, so a name added to the list above needs its row in the table as
        // well.
        const TonJiChuangKou *row = TonJiChuangKouOf(QString::fromLatin1(name));
        const bool duiZang =
            row->leiXin == TonJiLeiXin::DanJuDuiZang || row->leiXin == TonJiLeiXin::MinXiDuiZang;
        // Maximised tabs of the main window; the reconciliation needs "生成对账单" (37),
        // the statistics "销售情况统计" (38).
        catalog.add({row->className, row->caption, duiZang ? 37 : 38, OpenAs::Tab, {}, create});
    }
}
