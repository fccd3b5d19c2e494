#pragma once

#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/basedata/SpzlSql.h"

// "商品资料信息": view, add, copy or modify one product (table spzl).  Prices are shown and
// written at the account set's price decimals.
class TFrmSangPinZiLiaoXinXi final : public TFrmJiBenZiLiaoXinXiBase
{
    Q_OBJECT

public:
    explicit TFrmSangPinZiLiaoXinXi(TDm1 &dm, QWidget *parent = nullptr);
    void ChuShiZhi() override;
    SpzlRecord record() const;
    void EdtDjExit(); // the price box shows its value in the price format again

protected:
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    platform::OleVariant SetSaveSql() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edtDj = nullptr;
};
