#pragma once

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

// "员工资料管理": the list window of its table; everything but the configuration row is
// the base's.
class TFrmYuanGonZiLiaoGuanLi final : public TFrmJiBenZiLiaoGuanLiBase
{
    Q_OBJECT

public:
    explicit TFrmYuanGonZiLiaoGuanLi(TDm1 &dm, QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(dm, YgzlGuanLiConfig(), parent)
    {
        setObjectName(QStringLiteral("FrmYuanGonZiLiaoGuanLi"));
    }
};
