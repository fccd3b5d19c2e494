/*
 * Dialog for one employee, whose fields are bound text edits plus a sex box and two date pickers
 * added by hand. FillCtrls reads a row into the controls. For a save, BeforeSaveCheck and
 * SetSaveSql both go through record(), so the checked values and the saved ones are gathered in
 * the same way.
 */
#include "client/basedata/YuanGonZiLiaoXinXi.h"

#include "client/shell/ClientGlobals.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>

using platform::OleVariant;

namespace {
// Starts at today. FillCtrls leaves a picker alone when the stored date is invalid, so record()
// delivers a date even for an employee stored without one.
QDateEdit *datePicker(const char *name)
{
    auto *d = new QDateEdit(QDate::currentDate());
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}
} // namespace

TFrmYuanGonZiLiaoXinXi::TFrmYuanGonZiLiaoXinXi(TDm1 &dm, QWidget *parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmYuanGonZiLiaoXinXi"));
    setDesign(QStringLiteral("员工资料"), 507, 343);
    // layOut places the bound edits and returns the next free position, which the three extra
    // widgets then take in turn.
    int at = layOut(ygzl::bindings(), 2, 2, QStringLiteral("ygfl"), {QStringLiteral("ygxm")});
    m_cbbXb = new QComboBox;
    m_cbbXb->setObjectName(QStringLiteral("cbbXb"));
    m_cbbXb->addItems(ygzl::Sexes);
    addWidget(at++, 2, QStringLiteral("性别"), m_cbbXb);
    m_dtp1 = datePicker("dtp1");
    addWidget(at++, 2, QStringLiteral("出生日期"), m_dtp1);
    m_dtp2 = datePicker("dtp2");
    addWidget(at++, 2, QStringLiteral("入企日期"), m_dtp2);
    setEnterSaves(edit("edtBz"));
}

void TFrmYuanGonZiLiaoXinXi::ChuShiZhi()
{
    sName = QStringLiteral("YgzlXxSname");
    LbzdSetPro = YgzlLbzdSetPro;
    ZlTb = ZlSt = QStringLiteral("ygzl");
    ZlTjQx = 33;
    ZlXgQx = 34;
    FlTjQx = 31;
}

YgzlRecord TFrmYuanGonZiLiaoXinXi::record() const
{
    YgzlRecord r;
    fromControls(ygzl::bindings(), r);
    r.id = IDValue;
    // Index -1, as DelSelfText leaves it, gives an empty sex.
    r.xb = m_cbbXb->currentIndex() < 0 ? QString() : m_cbbXb->currentText();
    r.csrq = m_dtp1->date();
    r.rqrq = m_dtp2->date();
    r.lbbh = classKey()->text();
    r.lbpath = classPath()->text();
    return r;
}

void TFrmYuanGonZiLiaoXinXi::FormShow()
{
    TFrmJiBenZiLiaoXinXiBase::FormShow();
    classPath()->setText(CurentLbPath);
    classKey()->setText(CurentLbbh);
    edit("EdtJianMa")->setFocus();
}

bool TFrmYuanGonZiLiaoXinXi::FillCtrls()
{
    platform::db::DataPacket row;
    if (!readOneRow(ygzl::readSql(IDValue), row))
        return false;
    const YgzlRecord r = ygzl::fromPacket(row);
    toControls(ygzl::bindings(), r);
    // indexOf gives 1 for 女 and -1 for an unknown text, which max turns into 0.
    m_cbbXb->setCurrentIndex(std::max(0, int(ygzl::Sexes.indexOf(r.xb))));
    if (r.csrq.isValid())
        m_dtp1->setDate(r.csrq);
    if (r.rqrq.isValid())
        m_dtp2->setDate(r.rqrq);
    classPath()->setText(r.lbpath);
    classKey()->setText(r.lbbh);
    return true;
}

bool TFrmYuanGonZiLiaoXinXi::BeforeSaveCheck()
{
    return checkRecord([this] { return ygzl::check(record()); });
}

OleVariant TFrmYuanGonZiLiaoXinXi::SetSaveSql()
{
    // Must precede record(), which copies IDValue into the statement's id.
    takeNewId();
    return OleVariant::array({OleVariant(ygzl::saveSql(record(), DanJuXianShiFangShi))});
}

bool TFrmYuanGonZiLiaoXinXi::SaveToDb()
{
    // Read before the base saves, so the name is kept even if saving empties the edits.
    const QString name = edit("EdtYgxm")->text();
    if (!TFrmJiBenZiLiaoXinXiBase::SaveToDb())
        return false;
    // The empty test keeps an unset operator ID from matching an unset IDValue.
    if (!CurUser.ID.isEmpty() && CurUser.ID == IDValue)
        CurUser.Name = name;
    return true;
}

void TFrmYuanGonZiLiaoXinXi::DelSelfText()
{
    TFrmJiBenZiLiaoXinXiBase::DelSelfText();
    m_cbbXb->setCurrentIndex(-1);
}
