#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

// Batch settlement: the period presets, the dialog's checks and the settlement statement.
// For every valid, unsettled document that matches, the received amount becomes the
// receivable (document amount less discount).
namespace pljz {

// "今天", "昨天", "本月", "上月", "本周", "上周", "今年", "去年", in this order.
QStringList periodNames();
inline const QString kDefaultPeriod = QStringLiteral("上月");
// The dates of a preset on `today` (weeks begin on Sunday); an unknown name gives today.
std::pair<QDate, QDate> periodRange(const QString &name, const QDate &today);

// What the dialog holds when "按条件结账" is pressed (edits already trimmed).
struct Request
{
    bool byNumbers = false; // rb1
    QString numbers;        // EdtDanJuBianHao
    bool byCustomer = true; // chkKeHu
    QString customer;
    bool byHandler = false; // chkJinSouRen
    QString handler;
    QDate from, to;
};

// The refusal of the dialog's checks, in their order; empty when the request may go.
QString check(const Request &request);
inline const QString kConfirm = QStringLiteral(
    "执行此操作后，所有符合条件的单据，已收金额将会被修改为应收金额同等大小，单据状态改为已结清，"
    "此操作不可撤消！！");

// The one statement on master table `zTb`.
QString statement(const QString &zTb, const Request &request);

QString resultText(bool ok, const QString &serverText);

} // namespace pljz
