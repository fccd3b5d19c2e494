#pragma once

#include "client/reports/TonJiChuangKouBase.h"

// "销售统计基础窗口": the sales statistics.  Only "打印报表" and "保存Excel" on the toolbar;
// the grid sits on the page "报表"; a statistic's order is fixed by its statement, so there
// is no sorting.  OpenDb sends the window's grouped statement.
class TFrmXiaoSouTonJiBase : public TFrmTonJiChuangKouBase
{
    Q_OBJECT

public:
    TFrmXiaoSouTonJiBase(TDm1 &dm, const QString &className, QWidget *parent = nullptr);
    ~TFrmXiaoSouTonJiBase() override;

    bool OpenDb();

protected:
    bool LoadList() override;
};

// "销售明细情况统计基础窗口": sums of note lines (shdmxst): quantity, average price, amount.
class TFrmXiaoSouMinXiTonJiBase : public TFrmXiaoSouTonJiBase
{
    Q_OBJECT

public:
    using TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase;
};

// "销售整体情况统计基础窗口": sums of notes (shdzbst): amounts, discounts, receivables,
// receipts, balances, freight.
class TFrmXiaoSouZenTiTonJiBase : public TFrmXiaoSouTonJiBase
{
    Q_OBJECT

public:
    using TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase;
};

// Each statistics window is its row of TonJiChuangKouBiao() over its family's base.
#define XIAOSOU_TONJI(Name, Base)                                                                  \
    class Name final : public Base                                                                 \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(TDm1 &dm, QWidget *parent = nullptr)                                         \
            : Base(dm, QStringLiteral(#Name), parent)                                              \
        {}                                                                                         \
    }

XIAOSOU_TONJI(TFrmXiaoSouMinXiTonJiAnRi, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouMinXiTonJiAnYue, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouMinXiTonJiAnNian, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouMinxiTonJiAnKeHu, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouMinxiTonJiAnJinSouRen, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouMinxiTonJiAnSangPin, TFrmXiaoSouMinXiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouZenTiTonJiAnRi, TFrmXiaoSouZenTiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouZenTiTonJiAnYue, TFrmXiaoSouZenTiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouZenTiTonJiAnNian, TFrmXiaoSouZenTiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouZenTiTonJiAnKeHu, TFrmXiaoSouZenTiTonJiBase);
XIAOSOU_TONJI(TFrmXiaoSouZenTiTonJiAnJinSouRen, TFrmXiaoSouZenTiTonJiBase);

#undef XIAOSOU_TONJI
