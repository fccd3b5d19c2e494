// Configuration, loading, checks and statements of the delivery-note window.

#include "client/documents/SonHuoDanGrid.h"
#include "client/documents/SonHuoDanXinXiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/FormUtils.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>

using namespace shdui;

// Sets the names, tables and right numbers the document works with. sName is also the section of
// the stored settings, so it must be set before ChuShiUi reads them.
void TFrmSonHuoDanXinXi::ChuShiZhi()
{
    sName = kSection;
    fDjBhEdt = m_ui->edit("EdtDjbh");
    ZbzdSetPro = ShdZbzdSetPro;
    CbzdSetPro = ShdCbzdSetPro;
    zTbName = QStringLiteral("Shdzb");
    zStName = QStringLiteral("Shdzbst");
    cTbName = cStName = QStringLiteral("Shdcb");
    DjTjQx = 8;
    DjXgQx = 9;
    DjShQx = 11;
    DjDyQx = 13;
    DanJuMuBanName = QStringLiteral("ShdMb");
    DanJuDaYinClass = SonHuoDanDaYinClass();
    WldwSsTsSName = QStringLiteral("ShdWldwSsts");
    SpSsTsSname = QStringLiteral("ShdSpSsts");
}

// Restores the user's stored layout and fills in the starting values, after the base class has
// done its own setup.
bool TFrmSonHuoDanXinXi::ChuShiUi()
{
    TFrmDanJuXinXiBase::ChuShiUi();
    int rows = IniReadInteger(QStringLiteral("StrGrd1RowCount"), sName, fIniFile, 8);
    // The grid needs the caption row and at least one line, so a stored 1, 0 or negative number
    // falls back to 8.
    if (rows < 2)
        rows = 8;
    int mode = IniReadInteger(QStringLiteral("CbbZiDonDanJia"), sName, fIniFile, 1);
    // A stored index the combo box does not have falls back to 1.
    if (mode < 0 || mode >= m_ui->CbbZiDonDanJia->count())
        mode = 1;
    m_ui->CbbZiDonDanJia->setCurrentIndex(mode);
    Cbzd.FillStrGrdCol(m_ui->StrGrd1);
    m_ui->StrGrd1->SetRowCount(rows);
    m_ui->chkWangLaiDanWei->setChecked(
        IniReadBool(QStringLiteral("ChkWldwChecked"), sName, fIniFile, false));
    m_ui->ChkWuLiuXinXi->setChecked(
        IniReadBool(QStringLiteral("ChkWuLiuXinxiChecked"), sName, fIniFile, false));
    // A view starts with scanning off, whatever was stored. closeEvent therefore does not store
    // this box for a view.
    m_ui->chkScan->setChecked(DanJuXianShiFangShi != shd::View &&
                              IniReadBool(QStringLiteral("chkScan"), sName, fIniFile, false));
    setGroups();
    scanClicked();
    m_ui->dtpYeWuRiQi->setDate(QDate::currentDate());
    m_ui->edit("EdtWangLaiDanWei")->setFocus();
    m_ui->edit("EdtJinSouRen")->setText(CurUser.Name);
    return true;
}

shd::Header TFrmSonHuoDanXinXi::header() const
{
    shd::Header h;
    // The same table drives FillCtrls, which keeps loading and saving on one set of edits. Text in
    // hidden groups is collected too, with the two flags beside it.
    for (const Binding &b : kEdits)
        h.*(b.member) = m_ui->edit(b.name)->text();
    h.ywrq = m_ui->dtpYeWuRiQi->date();
    h.wldwxx = m_ui->chkWangLaiDanWei->isChecked();
    h.wlxx = m_ui->ChkWuLiuXinXi->isChecked();
    return h;
}

// Loads the header and the lines with one request: result 0 is the header, result 1 the lines.
// False means that nothing was filled in.
bool TFrmSonHuoDanXinXi::FillCtrls()
{
    const auto got = danju::query(m_dm, shd::loadSql(Zbzd.GetSql(), Cbzd.GetSql(), fLSH));
    if (!got)
        return false;
    const auto &zb = got->at(0);
    if (zb.rowCount() != 1) {
        InfoBox(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    const auto text = [&](const char *f) {
        const int i = zb.fieldIndex(QString::fromLatin1(f));
        return i < 0 ? QString() : zb.value(0, i).displayText();
    };
    // The boxes are set before the loop because it blanks the consignee and carrier fields whose
    // box is unticked.
    m_ui->chkWangLaiDanWei->setChecked(text("wldwxx") == u"1");
    m_ui->ChkWuLiuXinXi->setChecked(text("wlxx") == u"1");
    const int je = decimals().je;
    for (const Binding &b : kEdits) {
        const QByteArray n(b.name);
        QString v = text(b.field);
        const bool consignee = n.startsWith("EdtDuiFang");
        const bool carrier = n.startsWith("EdtCenYun") || n == "EdtYunDanHao";
        if ((consignee && !m_ui->chkWangLaiDanWei->isChecked()) ||
            (carrier && !m_ui->ChkWuLiuXinXi->isChecked()))
            v.clear();
        if (isAmount(b.name))
            v = shd::cellValue(v).toString(je);
        m_ui->edit(b.name)->setText(v);
    }
    m_ui->EdtYinSouJinE->setText(shd::cellValue(text("bdys")).toString(je));
    // Only the first ten characters are parsed, which drops a time part: 2024-05-01 08:30:00 is
    // read as 2024-05-01.
    m_ui->dtpYeWuRiQi->setDate(QDate::fromString(text("ywrq").left(10), Qt::ISODate));
    setGroups();
    const auto &cb = got->at(1);
    TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    // One extra row is for the captions and one stays blank after the last line, so 10 lines need
    // 12 rows. A larger grid is not shrunk.
    if (g.RowCount() < cb.rowCount() + 2)
        g.SetRowCount(cb.rowCount() + 2);
    for (int k = 0; k < cb.rowCount(); ++k) {
        for (int c = 1; c < g.ColCount(); ++c) {
            const int e = Cbzd.IndexOfCxXsm(g.Cells(c, 0));
            if (e < 0)
                continue;
            const TColInfo_vm &info = Cbzd.ColInfos.at(e);
            // A configured column without a field in the result shows as empty text.
            const int f = cb.fieldIndex(info.DbZdm);
            QString v = f < 0 ? QString() : cb.value(k, f).displayText();
            // Decimal numbers are shown with the configured places, held between 0 and 4, so a
            // setting of 6 gives 4.
            if (info.Sjlx == sjlxXs)
                v = shd::cellValue(v).toString(qBound(0, info.XSWS, 4));
            g.SetCells(c, k + 1, v);
        }
    }
    return true;
}

// Runs the checks in order and stops at the first refusal. It also changes the form: texts are
// trimmed, amounts recalculated and spaces removed from the document number, so the header must be
// read after that.
bool TFrmSonHuoDanXinXi::BeforeSaveCheck()
{
    TrimFormTexts(this);
    TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    for (int r = 1; r < g.RowCount(); ++r)
        JiSuanJinE(r); // every line, so no stale amount reaches the statements
    QLineEdit *number = m_ui->edit("EdtDjbh");
    number->setText(number->text().remove(QLatin1Char(' ')));
    // The trim inside JiSuanJinE covers just the current column, so the whole grid is trimmed here
    // before the number cells are checked.
    g.TrimContent();
    // All three texts are worked out before the first non-empty one is shown. They depend on the
    // recalculation above, which sets the overflow marks and the note amount.
    for (const QString &refusal :
         {shd::numberCellRefusal(shd::badNumberCells(g)),
          shd::overflowRefusal(m_overflowRows, m_totalOverflow),
          shd::discountRefusal(shd::cellValue(m_ui->edit("EdtYouHuiJinE")->text()),
                               shd::cellValue(m_ui->edit("EdtDanJuJinE")->text()),
                               decimals().je)}) {
        if (!refusal.isEmpty()) {
            InfoBox(refusal);
            return false;
        }
    }
    shd::Header h = header();
    // The header is checked in steps, between the calls that check the related records, so a
    // refusal at one step keeps the later ones from running.
    for (int step : {shd::StepNumber, shd::StepHandler}) {
        if (const QString r = shd::headerRefusal(h, step); !r.isEmpty()) {
            InfoBox(r);
            return false;
        }
    }
    JianCaJinSouRen(m_ui->edit("EdtJinSouRen"), nullptr);
    if (const QString r = shd::headerRefusal(h, shd::StepCustomer); !r.isEmpty()) {
        InfoBox(r);
        return false;
    }
    TWldwInfo customer{h.wldw, {}, h.dfdz, h.dfdh, h.dflxr};
    JianCaWangLaiDanWei(customer, QStringLiteral("客户资料"));
    // The carrier matters only when the logistics box is ticked; otherwise its fields are neither
    // required nor checked.
    if (h.wlxx) {
        if (const QString r = shd::headerRefusal(h, shd::StepCarrier); !r.isEmpty()) {
            InfoBox(r);
            return false;
        }
        TWldwInfo carrier{h.cydw, {}, {}, h.cydh, h.cyr};
        JianCaWangLaiDanWei(carrier, QStringLiteral("承运单位"));
    }
    return JianCaSangPin(m_ui->StrGrd1);
}

// Describes the grid columns in their order on screen, so entry 0 belongs to column 1 and matches
// the first cell of each row in SetSaveSql. An unknown caption still gets an empty entry; skipping
// it would shift the later columns against their values.
QList<shd::SaveColumn> TFrmSonHuoDanXinXi::saveColumns() const
{
    QList<shd::SaveColumn> cols;
    const TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    for (int c = 1; c < g.ColCount(); ++c) {
        const int e = Cbzd.IndexOfCxXsm(g.Cells(c, 0));
        const TColInfo_vm info = e < 0 ? TColInfo_vm{} : Cbzd.ColInfos.at(e);
        cols.append({info.DbZdm, info.Sjlx == sjlxWb, qBound(0, info.XSWS, 4)});
    }
    return cols;
}

QStringList TFrmSonHuoDanXinXi::SetSaveSql()
{
    const TMyStringGrid2Model &g = m_ui->StrGrd1->Content();
    QList<QStringList> rows;
    // Lines are passed on as they stand, blank ones included, with the caption row left out.
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < g.ColCount(); ++c)
            row << g.Cells(c, r);
        rows << row;
    }
    QString error;
    QStringList sql = shd::saveSql(DanJuXianShiFangShi, header(), CurUser.Name, fLSH, saveColumns(),
                                   rows, decimals().je, &error);
    // An empty list is how a refusal is reported, so the reason is shown here before the list is
    // returned.
    if (sql.isEmpty())
        InfoBox(error);
    return sql;
}

QStringList TFrmSonHuoDanXinXi::SetCmdSql()
{
    return {shd::cmdSql(Zbzd.GetSql(), DanJuXianShiFangShi, fLSH)};
}

void TFrmSonHuoDanXinXi::SetSelfReadOnly()
{
    TFrmDanJuXinXiBase::SetSelfReadOnly();
    m_ui->StrGrd1->OnGetEditStyle = nullptr;
    // This handler calls SetEditing at each selection, so it is removed before editing is switched
    // off below.
    m_ui->StrGrd1->OnSelectCell = nullptr;
    m_ui->StrGrd1->OnEditButtonClick = nullptr;
    m_ui->StrGrd1->SetEditing(false);
    m_ui->StrGrd1->setContextMenuPolicy(Qt::NoContextMenu);
    m_ui->dtpYeWuRiQi->setReadOnly(true);
}

void TFrmSonHuoDanXinXi::DelSelfText()
{
    TFrmDanJuXinXiBase::DelSelfText();
    m_ui->StrGrd1->DelContent();
    // Set after the base class has cleared the form, so a new note starts with the current user as
    // handler.
    m_ui->edit("EdtJinSouRen")->setText(CurUser.Name);
}

void TFrmSonHuoDanXinXi::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the window open and stores no settings.
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    // The layout is stored only for a visible window with a settings section, and before the base
    // class handles the close.
    if (!sName.isEmpty() && isVisible()) {
        Cbzd.SetColSortAndWidthFromStrGrd(m_ui->StrGrd1);
        IniWriteBool(QStringLiteral("ChkWldwChecked"), sName, m_ui->chkWangLaiDanWei->isChecked(),
                     fIniFile);
        IniWriteBool(QStringLiteral("ChkWuLiuXinxiChecked"), sName,
                     m_ui->ChkWuLiuXinXi->isChecked(), fIniFile);
        if (DanJuXianShiFangShi != shd::View)
            IniWriteBool(QStringLiteral("chkScan"), sName, m_ui->chkScan->isChecked(), fIniFile);
        // A view's row count follows the note it showed, not the user's choice.
        if (DanJuXianShiFangShi != shd::View)
            IniWriteInteger(QStringLiteral("StrGrd1RowCount"), sName, m_ui->StrGrd1->RowCount(),
                            fIniFile);
        IniWriteInteger(QStringLiteral("CbbZiDonDanJia"), sName,
                        m_ui->CbbZiDonDanJia->currentIndex(), fIniFile);
    }
    TFrmDanJuXinXiBase::closeEvent(event);
}
