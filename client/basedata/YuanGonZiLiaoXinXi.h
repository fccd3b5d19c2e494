#pragma once

#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/basedata/YgzlSql.h"

class QComboBox;
class QDateEdit;

// "员工资料": view, add, copy or modify one employee (table ygzl).  Saving the logged-in
// operator's own row renames the client's operator at once.
class TFrmYuanGonZiLiaoXinXi final : public TFrmJiBenZiLiaoXinXiBase
{
    Q_OBJECT

public:
    explicit TFrmYuanGonZiLiaoXinXi(TDm1 &dm, QWidget *parent = nullptr);
    void ChuShiZhi() override;
    YgzlRecord record() const;

protected:
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    platform::OleVariant SetSaveSql() override;
    bool SaveToDb() override;
    void DelSelfText() override;
    void FormShow() override;

private:
    QComboBox *m_cbbXb = nullptr;
    QDateEdit *m_dtp1 = nullptr;
    QDateEdit *m_dtp2 = nullptr;
};
