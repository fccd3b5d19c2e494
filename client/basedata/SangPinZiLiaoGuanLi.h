#pragma once

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

// "商品资料管理": the list window of its table; everything but the configuration row is
// the base's.
class TFrmSangPinZiLiaoGuanLi final : public TFrmJiBenZiLiaoGuanLiBase
{
    Q_OBJECT

public:
    explicit TFrmSangPinZiLiaoGuanLi(TDm1 &dm, QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(dm, SpzlGuanLiConfig(), parent)
    {
        setObjectName(QStringLiteral("FrmSangPinZiLiaoGuanLi"));
    }
};
