/*
 * Ties the header edits of the delivery-note window to the record behind them. The kEdits table
 * gives for each edit its object name, its label and length limit, the text member of shd::Header
 * it stands for and the column name. TFrmSonHuoDanXinXi::Ui holds the widgets, and edit() finds an
 * edit by its object name, so one loop over the table can reach the widget and the record's member
 * together.
 */
#pragma once

// The controls of the delivery-note window, shared by its source files.

#include "client/documents/SonHuoDanXinXi.h"

#include <QByteArray>
#include <QHash>
#include <QLineEdit>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;

namespace shdui {

inline const QString kSection = QStringLiteral("ShdXxSname");

// Header edits: object name, label, length limit, the record's member, the column.
struct Binding
{
    // Plain Latin-1 text, because Ui::edit() converts it with fromLatin1 to look the widget up.
    const char *name;
    const char *label;
    // The 0 stands on the four amount rows, which are also the rows isAmount() accepts; the text
    // rows carry a real limit.
    int maxLength;
    // Read and written as header.*member. The type is QString for the amounts too, so they travel
    // as text like the rest.
    QString shd::Header::*member;
    const char *field;
};
inline const Binding kEdits[] = {
    {"EdtDjbh", "单据编号", 21, &shd::Header::djbh, "djbh"},
    {"EdtJinSouRen", "经手人", 20, &shd::Header::jsr, "jsr"},
    {"EdtWangLaiDanWei", "客户名称", 100, &shd::Header::wldw, "wldw"},
    {"EdtDinDanHao", "订单号", 100, &shd::Header::ddh, "ddh"},
    {"EdtDuiFangDiZhi", "收货地址", 200, &shd::Header::dfdz, "dfdz"},
    {"EdtDuiFangLianXiRen", "收货人", 50, &shd::Header::dflxr, "dflxr"},
    {"EdtDuiFangDianHua", "收货电话", 100, &shd::Header::dfdh, "dfdh"},
    {"EdtCenYunDanWei", "承运单位", 100, &shd::Header::cydw, "cydw"},
    {"EdtCenYunRen", "承运人", 50, &shd::Header::cyr, "cyr"},
    {"EdtCenYunDianHua", "承运电话", 100, &shd::Header::cydh, "cydh"},
    {"EdtYunDanHao", "运单号", 100, &shd::Header::ydhm, "ydhm"},
    {"EdtYuSuFeiYon", "运费", 0, &shd::Header::yf, "yf"},
    {"EdtFaPiaoHaoMa", "发票号码", 100, &shd::Header::fphm, "fphm"},
    {"EdtBeiZu", "备注", 200, &shd::Header::bz, "bz"},
    {"EdtDanJuJinE", "单据金额", 0, &shd::Header::djje, "djje"},
    {"EdtYouHuiJinE", "优惠金额", 0, &shd::Header::yhje, "yhje"},
    {"EdtYiSouJinE", "本单已收", 0, &shd::Header::yjje, "yjje"},
};
// Case-sensitive test on the object name: "EdtDanJuJinE" passes by its ending, while
// "EdtYuSuFeiYon" lacks that ending and has to be named. A new amount edit needs the ending or its
// own test here.
inline bool isAmount(const char *name)
{
    return QByteArray(name).endsWith("JinE") || QByteArray(name) == "EdtYuSuFeiYon";
}

} // namespace shdui

struct TFrmSonHuoDanXinXi::Ui
{
    QHash<QString, QLineEdit *> edits;
    // Has no row in kEdits, so a loop over the table does not reach it.
    QLineEdit *EdtYinSouJinE = nullptr;
    QDateEdit *dtpYeWuRiQi = nullptr;
    QCheckBox *chkScan = nullptr, *ChkWuLiuXinXi = nullptr, *chkWangLaiDanWei = nullptr;
    QGroupBox *grp2 = nullptr, *grp3 = nullptr, *grpScan = nullptr;
    QWidget *consignee = nullptr;
    QLineEdit *EdtBarCode = nullptr;
    QLabel *scanHint = nullptr;
    TMyStringGrid2 *StrGrd1 = nullptr;
    QComboBox *CbbZiDonDanJia = nullptr;
    // Gives nullptr for a name that is not in the hash.
    QLineEdit *edit(const char *n) const { return edits.value(QString::fromLatin1(n)); }
};
