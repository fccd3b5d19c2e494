/*
 * Gives the two look-ups their table, searched fields, column procedure and layout folder;
 * ZtInfo.Path is copied here, so it has to be set before ChuShiHua() runs.
 */
#include "client/basedata/ShiShiTiShiFrames.h"

#include "client/shell/ClientGlobals.h"

bool TFrmWangLaiDanWeiShiShiTiShi::ChuShiHua()
{
    setObjectName(QStringLiteral("FrmWangLaiDanWeiShiShiTiShi"));
    LbzdPro = WldwLbzdSetPro;
    Stm = QStringLiteral("wldwzl");
    fConfigPath = ZtInfo.Path;
    fdNames = {QStringLiteral("dwmc"), QStringLiteral("jm")};
    return true;
}

bool TFrmSangPinShiShiTiShi::ChuShiHua()
{
    setObjectName(QStringLiteral("FrmSangPinShiShiTiShi"));
    LbzdPro = SpzlLbzdSetPro;
    Stm = QStringLiteral("spzl");
    fConfigPath = ZtInfo.Path;
    fdNames = {QStringLiteral("spmc"), QStringLiteral("xhgg"), QStringLiteral("jm")};
    return true;
}
