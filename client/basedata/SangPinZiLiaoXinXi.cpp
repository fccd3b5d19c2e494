/*
 * Supplies the product fields and statements to the base dialog. Most fields pass between edits
 * and SpzlRecord through spzl::bindings(); price, class and id are handled by hand beside them, in
 * record() for saving and, except for the id, in FillCtrls for showing.
 */
#include "client/basedata/SangPinZiLiaoXinXi.h"

#include "client/shell/ClientGlobals.h"
#include "shared/MsgBox.h"

#include <QEvent>

using platform::OleVariant;

TFrmSangPinZiLiaoXinXi::TFrmSangPinZiLiaoXinXi(TDm1 &dm, QWidget *parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmSangPinZiLiaoXinXi"));
    setDesign(QStringLiteral("商品资料信息"), 566, 291);
    // "型号规格" is red like the name, though only the name is required.
    const int at = layOut(spzl::bindings(), 2, 4, QStringLiteral("spfl"),
                          {QStringLiteral("spmc"), QStringLiteral("xhgg")});
    // The price needs converting between number and text, so it is no binding. It takes the next
    // free cell; the class row sits at position 4, which is row 2, left column.
    m_edtDj = new QLineEdit;
    m_edtDj->setObjectName(QStringLiteral("EdtDj"));
    addWidget(at, 2, QStringLiteral("单价"), m_edtDj);
    m_edtDj->installEventFilter(this);
    setEnterSaves(edit("edtBz"));
}

void TFrmSangPinZiLiaoXinXi::ChuShiZhi()
{
    sName = QStringLiteral("SpZlXxSname");
    LbzdSetPro = SpzlLbzdSetPro;
    ZlTb = ZlSt = QStringLiteral("spzl");
    ZlTjQx = 21;
    ZlXgQx = 22;
    FlTjQx = 19;
}

SpzlRecord TFrmSangPinZiLiaoXinXi::record() const
{
    SpzlRecord r;
    fromControls(spzl::bindings(), r);
    r.id = IDValue;
    r.dj = spzl::priceFromText(m_edtDj->text());
    r.lbbh = classKey()->text();
    r.lbpath = classPath()->text();
    return r;
}

void TFrmSangPinZiLiaoXinXi::EdtDjExit()
{
    m_edtDj->setText(spzl::priceText(spzl::priceFromText(m_edtDj->text()), XtszInfo.DanJiaXiaoSu));
}

bool TFrmSangPinZiLiaoXinXi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edtDj && event->type() == QEvent::FocusOut)
        EdtDjExit();
    // Passing the event on lets the edit handle its own loss of focus.
    return TFrmJiBenZiLiaoXinXiBase::eventFilter(watched, event);
}

void TFrmSangPinZiLiaoXinXi::FormShow()
{
    // These presets come before the base's FormShow, whose timer later lets FillCtrls overwrite
    // them.
    m_edtDj->setText(spzl::priceText({}, XtszInfo.DanJiaXiaoSu));
    classPath()->setText(CurentLbPath);
    classKey()->setText(CurentLbbh);
    TFrmJiBenZiLiaoXinXiBase::FormShow();
    edit("EdtJianMa")->setFocus();
}

bool TFrmSangPinZiLiaoXinXi::FillCtrls()
{
    platform::db::DataPacket row;
    if (!readOneRow(spzl::readSql(IDValue), row))
        return false;
    const SpzlRecord r = spzl::fromPacket(row);
    toControls(spzl::bindings(), r);
    m_edtDj->setText(spzl::priceText(r.dj, XtszInfo.DanJiaXiaoSu));
    classPath()->setText(r.lbpath);
    classKey()->setText(r.lbbh);
    return true;
}

bool TFrmSangPinZiLiaoXinXi::BeforeSaveCheck()
{
    // record() is called inside the lambda so that it reads the edits after trimming.
    return checkRecord([this] { return spzl::check(record()); });
}

OleVariant TFrmSangPinZiLiaoXinXi::SetSaveSql()
{
    // Must precede record(), which copies IDValue into the statement's id.
    takeNewId();
    return OleVariant::array(
        {OleVariant(spzl::saveSql(record(), DanJuXianShiFangShi, XtszInfo.DanJiaXiaoSu))});
}
