#pragma once

#include "client/printing/DaYinBase.h"
#include "client/shell/DefaultColInfos.h"
#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"

class QSpinBox;

// "单据打印": a document with its master row ("主表"), its lines ("从表") and blank lines
// ("空行") up to the minimum line count the operator sets per template ("最少条目数").
class TFrmDanJuDaYinBase : public TFrmDaYinBase
{
    Q_OBJECT

public:
    TFrmDanJuDaYinBase(QWidget *owner, int dyfs);
    ~TFrmDanJuDaYinBase() override;

    TCols_vm Zbzd;
    TCols_vm Cbzd;
    bool HasConBiao = false;
    platform::db::DataPacket CdsZb;
    platform::db::DataPacket CdsCb;

    // The opener's data: XML data packets of the master row and of the lines.
    bool LoadZb(const QString &xml, QString *error = nullptr);
    bool LoadCb(const QString &xml, QString *error = nullptr);
    void SetZb(platform::db::DataPacket packet);
    void SetCb(platform::db::DataPacket packet);

    bool buKonhang();
    bool SetZhi() override;
    void ChongXianBaoBiao() override;
    int ZuiShaoTiaoMu() const;
    void SetZuiShaoTiaoMu(int value);
    int KongHangCount() const;

protected:
    void FormCreate() override;
    void FrxAddFunction() override;
    platform::OleVariant FrxRpt1UserFunction(const QString &name,
                                             const QList<platform::OleVariant> &args) override;
    void BeforeShowReport() override;
    void hideEvent(QHideEvent *event) override;

    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TLbzdSetProcedure CbzdSetPro = nullptr;

private:
    void SetDbDsAliases();
    void readMinimum();

    QSpinBox *m_minimum = nullptr;
    bool m_previewed = false;
};
