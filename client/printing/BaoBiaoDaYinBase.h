#pragma once

#include "client/printing/DaYinBase.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/ReportAliases.h"
#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"

// "报表打印基础窗口": the printouts of the statistics and reconciliation windows: the result
// ("主表" or Cds1Name, aliased by Zbzd) and the condition record ("统计条件").
class TFrmBaoBiaoDaYinBase : public TFrmDaYinBase
{
    Q_OBJECT

public:
    TFrmBaoBiaoDaYinBase(QWidget *owner, int dyfs);
    ~TFrmBaoBiaoDaYinBase() override;

    TCols_vm Zbzd;
    platform::db::DataPacket Cds1;
    platform::db::DataPacket CdsTonJiTiaoJian;

    bool LoadCds1(const QString &xml, QString *error = nullptr);
    void SetCds1(platform::db::DataPacket packet);
    // The condition record with the fields its printout declares.
    void SetTonJiTiaoJian(platform::db::DataPacket record, const QStringList &fields,
                          TiaoJianAliases set = TiaoJianAliases::Standard);

    bool SetZhi() override { return true; }
    // Called by the opener after it filled the datasets, before showing or printing.
    virtual void SetOtherCds() {}

protected:
    void FormCreate() override;

    TLbzdSetProcedure ZbzdSetPro = nullptr;
    // The list dataset's name; the per-line reconciliation's templates call it "明细表".
    QString Cds1Name = QStringLiteral("主表");
};
