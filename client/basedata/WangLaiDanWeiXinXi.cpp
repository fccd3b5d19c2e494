/*
 * Connects the customer record to the dialog's controls. Bound fields pass through
 * wldw::bindings() in both directions, while the id comes from IDValue and the class fields from
 * their own boxes. Checking and saving both call record(), so they work on what the controls hold
 * at that moment.
 */
#include "client/basedata/WangLaiDanWeiXinXi.h"

#include "shared/MsgBox.h"

using platform::OleVariant;

TFrmWangLaiDanWeiXinXi::TFrmWangLaiDanWeiXinXi(TDm1 &dm, QWidget *parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmWangLaiDanWeiXinXi"));
    setDesign(QStringLiteral("客户资料信息"), 703, 383);
    layOut(wldw::bindings(), 2, 2, QStringLiteral("wldwfl"), {QStringLiteral("dwmc")});
    setEnterSaves(edit("edtBz"));
}

void TFrmWangLaiDanWeiXinXi::ChuShiZhi()
{
    sName = QStringLiteral("WldwXxSname");
    LbzdSetPro = WldwLbzdSetPro;
    ZlTb = ZlSt = QStringLiteral("wldwzl");
    ZlTjQx = 27;
    ZlXgQx = 28;
    FlTjQx = 25;
}

WldwRecord TFrmWangLaiDanWeiXinXi::record() const
{
    WldwRecord r;
    fromControls(wldw::bindings(), r);
    r.id = IDValue;
    r.lbbh = classKey()->text();
    r.lbpath = classPath()->text();
    return r;
}

void TFrmWangLaiDanWeiXinXi::FormShow()
{
    // Presets the class from the current one; in modes that read a record, FillCtrls() replaces
    // both texts.
    classPath()->setText(CurentLbPath);
    classKey()->setText(CurentLbbh);
    TFrmJiBenZiLiaoXinXiBase::FormShow();
    edit("edtDwmc")->setFocus();
}

bool TFrmWangLaiDanWeiXinXi::FillCtrls()
{
    platform::db::DataPacket row;
    // On failure the controls keep their contents.
    if (!readOneRow(wldw::readSql(IDValue), row))
        return false;
    const WldwRecord r = wldw::fromPacket(row);
    toControls(wldw::bindings(), r);
    classPath()->setText(r.lbpath);
    classKey()->setText(r.lbbh);
    return true;
}

bool TFrmWangLaiDanWeiXinXi::BeforeSaveCheck()
{
    return checkRecord([this] { return wldw::check(record()); });
}

OleVariant TFrmWangLaiDanWeiXinXi::SetSaveSql()
{
    // Has to come before record(), which copies IDValue into the id that the statement writes.
    takeNewId();
    return OleVariant::array({OleVariant(wldw::saveSql(record(), DanJuXianShiFangShi))});
}
