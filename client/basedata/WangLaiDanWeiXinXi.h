#pragma once

#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/basedata/WldwSql.h"

// "客户资料信息": view, add, copy or modify one customer (table wldwzl).  The base owns the
// modes, reading, saving and error texts; this class maps the record to its controls.
class TFrmWangLaiDanWeiXinXi final : public TFrmJiBenZiLiaoXinXiBase
{
    Q_OBJECT

public:
    explicit TFrmWangLaiDanWeiXinXi(TDm1 &dm, QWidget *parent = nullptr);
    void ChuShiZhi() override;
    WldwRecord record() const; // through the binding table

protected:
    bool FillCtrls() override;                  // server row -> record -> controls
    bool BeforeSaveCheck() override;            // wldw::check(record())
    platform::OleVariant SetSaveSql() override; // wldw::saveSql(record(), mode)
    void FormShow() override;
};
