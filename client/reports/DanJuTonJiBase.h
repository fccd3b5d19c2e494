#pragma once

#include "client/reports/TonJiChuangKouBase.h"

// "单据统计基础窗口": the reconciliation windows, one row per delivery note or per note
// line.  Adds to the shared base "查看单据", "置列显示", the sort button and title sorting; the
// statement is the column set's select list over the view with the set's sort.
class TFrmDanJuTonJiBase : public TFrmTonJiChuangKouBase
{
    Q_OBJECT

public:
    TFrmDanJuTonJiBase(TDm1 &dm, const QString &className, QWidget *parent = nullptr);
    ~TFrmDanJuTonJiBase() override;

    void ChuShiZhi() override;

    QString StName;
    QString DanJuXinXiSname;

    bool DbGrd1Fill();
    void SetDbGrd1Caption();
    void DbGrdEh1TitleClick(int column);
    void btn22Click(); // sort settings
    void btn2Click();  // column settings
    void btn1Click();  // "查看单据"

protected:
    bool LoadList() override { return DbGrd1Fill(); }
    void showEvent(QShowEvent *event) override;

private:
    void captionSortButton();
};

// "送货单据对账": one row per delivery note (shdzbst).
class TFrmSonHuoDanJuTonJi final : public TFrmDanJuTonJiBase
{
public:
    explicit TFrmSonHuoDanJuTonJi(TDm1 &dm, QWidget *parent = nullptr)
        : TFrmDanJuTonJiBase(dm, QStringLiteral("TFrmSonHuoDanJuTonJi"), parent)
    {}
};

// "送货明细对账": one row per note line (shdMxSt).
class TFrmSonHuoMinXiTonJi final : public TFrmDanJuTonJiBase
{
public:
    explicit TFrmSonHuoMinXiTonJi(TDm1 &dm, QWidget *parent = nullptr)
        : TFrmDanJuTonJiBase(dm, QStringLiteral("TFrmSonHuoMinXiTonJi"), parent)
    {}
};
