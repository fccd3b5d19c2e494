#pragma once

#include "client/printing/BaoBiaoDaYinBase.h"

#include <QString>

#include <memory>

struct TonJiChuangKou;

// The print windows of the reconciliation and statistics windows.  Each is configured by the
// window rows that name it (caption, list dataset, column procedure, declared condition
// fields and their aliases); the day, month and year windows of a family share one.
class TFrmTonJiDaYinBase : public TFrmBaoBiaoDaYinBase
{
    Q_OBJECT

public:
    TFrmTonJiDaYinBase(QWidget *owner, int dyfs, const QString &className);
    ~TFrmTonJiDaYinBase() override;

    const TonJiChuangKou &Row() const { return *m_row; }

protected:
    void FuChuZhi() override;

private:
    const TonJiChuangKou *m_row;
};

#define TONJI_DAYIN(Name)                                                                          \
    class Name final : public TFrmTonJiDaYinBase                                                   \
    {                                                                                              \
    public:                                                                                        \
        Name(QWidget *owner, int dyfs) : TFrmTonJiDaYinBase(owner, dyfs, QStringLiteral(#Name)) {} \
    }

TONJI_DAYIN(TFrmSonHuoDanJuDuiZangDaYin);            // "送货单对账打印"
TONJI_DAYIN(TFrmSonHuoMinXiDuiZangDaYin);            // "送货明细打印"
TONJI_DAYIN(TFrmxiaoSouMinXitonJiDaYinAnRiQi);       // detail by day, month, year
TONJI_DAYIN(TFrmXiaoSouMinXiTonJiAnKehuDaYin);       // detail by customer
TONJI_DAYIN(TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen);  // detail by handler
TONJI_DAYIN(TFrmXiaoSouMinXiTonJiDaYinAnSangPin);    // detail by product
TONJI_DAYIN(TFrmxiaoSouZenTitonJiDaYinAnRiQi);       // overall by day, month, year
TONJI_DAYIN(TFrmXiaoSouZenTitonJiDaYinAnKeHu);       // overall by customer
TONJI_DAYIN(TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen); // overall by handler

#undef TONJI_DAYIN

// The print window of that class; null for a class no window row names.
std::unique_ptr<TFrmBaoBiaoDaYinBase> CreateTonJiDaYin(const QString &className, QWidget *owner,
                                                       int copies);
