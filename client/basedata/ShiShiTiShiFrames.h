#pragma once

#include "client/basedata/ShiShiTiShiBase.h"

// Type-ahead over customers: name and short code.
class TFrmWangLaiDanWeiShiShiTiShi final : public TFraShiShiTiShiBase
{
    Q_OBJECT

public:
    using TFraShiShiTiShiBase::TFraShiShiTiShiBase;
    bool ChuShiHua() override;
};

// Type-ahead over products: name, model and short code.
class TFrmSangPinShiShiTiShi final : public TFraShiShiTiShiBase
{
    Q_OBJECT

public:
    using TFraShiShiTiShiBase::TFraShiShiTiShiBase;
    bool ChuShiHua() override;
};
