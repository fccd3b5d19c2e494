/*
 * Binds the result list and the condition record to the report. Each setter keeps the packet in
 * its member and registers a dataset made from it, so new data reaches the report at its next
 * prepare.
 */
#include "client/printing/BaoBiaoDaYinBase.h"

#include "client/shell/ClientGlobals.h"

using platform::db::DataPacket;

TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase(QWidget *owner, int dyfs) : TFrmDaYinBase(owner, dyfs)
{
    setWindowTitle(QStringLiteral("报表打印基础窗口"));
}

TFrmBaoBiaoDaYinBase::~TFrmBaoBiaoDaYinBase() = default;

void TFrmBaoBiaoDaYinBase::FormCreate()
{
    fIniFile = ZtInfo.IniFile;
    TFrmDaYinBase::FormCreate();
    // Has to run before SetCds1, which passes Zbzd on to ColsDataset.
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    SetCds1(Cds1);
}

bool TFrmBaoBiaoDaYinBase::LoadCds1(const QString &xml, QString *error)
{
    return LoadPacket(xml, error, [this](DataPacket p) { SetCds1(std::move(p)); });
}

void TFrmBaoBiaoDaYinBase::SetCds1(DataPacket packet)
{
    Cds1 = std::move(packet);
    Report().setDataset(ColsDataset(Cds1Name, Cds1, Zbzd));
}

void TFrmBaoBiaoDaYinBase::SetTonJiTiaoJian(DataPacket record, const QStringList &fields,
                                            TiaoJianAliases set)
{
    // The copy is kept first, because the next statement moves the record away.
    CdsTonJiTiaoJian = record;
    Report().setDataset(TonJiTiaoJianDataset(std::move(record), fields, set));
}
