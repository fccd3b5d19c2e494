#pragma once

#include "client/documents/DanJuGuanLiBase.h"

// "送货单据管理": the delivery notes (shdzb, view shdzbst) with their lines (shdcb).
class TFrmSonHuoDanGuanLi final : public TFrmDanJuGuanLiBase
{
    Q_OBJECT

public:
    explicit TFrmSonHuoDanGuanLi(TDm1 &dm, QWidget *parent = nullptr);
    void ChuShiZhi() override;
    void SetHeJiRow() override; // sums of "sl" and "je", "合计" in the first other column

protected:
    void OpenEntryWindow(int mode, const QString &lsh) override; // OpenSonHuoDanXinXi
};
