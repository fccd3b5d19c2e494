#pragma once

#include "client/printing/DanJuDaYinBase.h"

// "送货单打印": a delivery note through a template of type "ShdMb".  Exports offer the value
// of the master field named under "ShdExpfdName" in the program's ini file as file name.
class TFrmSonHuoDanDaYin final : public TFrmDanJuDaYinBase
{
    Q_OBJECT

public:
    TFrmSonHuoDanDaYin(QWidget *owner, int dyfs);

protected:
    void FuChuZhi() override;
    QString ExportPresetName() const override;
};
