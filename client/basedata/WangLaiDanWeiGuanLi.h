#pragma once

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

// "客户资料管理": the list window of its table; everything but the configuration row is
// the base's.
class TFrmWangLaiDanWeiGuanLi final : public TFrmJiBenZiLiaoGuanLiBase
{
    Q_OBJECT

public:
    explicit TFrmWangLaiDanWeiGuanLi(TDm1 &dm, QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(dm, WldwGuanLiConfig(), parent)
    {
        setObjectName(QStringLiteral("FrmWangLaiDanWeiGuanLi"));
    }
};
