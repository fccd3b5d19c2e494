#pragma once

#include "client/documents/DanJuXinXiBase.h"
#include "client/documents/SonHuoDanLogic.h"

#include <memory>

class TMyStringGrid2;

// "送货单信息": one delivery note with its header, customer, logistics and amount groups
// and its line grid (prices by price mode, barcode entry, row buttons).
class TFrmSonHuoDanXinXi final : public TFrmDanJuXinXiBase
{
    Q_OBJECT
public:
    explicit TFrmSonHuoDanXinXi(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmSonHuoDanXinXi() override;
    void ChuShiZhi() override;

    TMyStringGrid2 *StrGrd1() const;
    void JiSuanJinE(int row);
    platform::Currency GetLastJiaGe(int Row);
    void EdtBarCodeEnter();

protected:
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    QStringList SetSaveSql() override;
    QStringList SetCmdSql() override;
    bool ChuShiUi() override;
    void SetSelfReadOnly() override;
    void DelSelfText() override;
    void closeEvent(QCloseEvent *event) override;

private:
    shd::Header header() const;
    shd::Decimals decimals() const;
    void setGroups();
    void wireControls();
    void scanClicked();
    void priceButton(int row);
    void buildGridColumns();
    QList<shd::SaveColumn> saveColumns() const;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    QList<int> m_overflowRows;
    bool m_totalOverflow = false;
};
