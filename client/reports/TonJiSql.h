#pragma once

#include "client/reports/TonJiRiQi.h"
#include "client/reports/TonJiTiaoJian.h"
#include "client/shell/ReportAliases.h"
#include "shared/Cols_vm.h"

#include <QList>
#include <QString>
#include <QStringList>

// Statements and configuration of the two reconciliation windows and the eleven sales
// statistics windows.  Each window is one row; the windows differ in nothing else.

// The reconciliation statement: the column set's select list over the view, the where
// clause and the column set's sort; no order clause at all while the set names no sort.
QString DuiZangSql(const TCols_vm &cols, const QString &stName, const QString &sqlTiaoJian);

enum class TonJiFenZu { AnRi, AnYue, AnNian, AnKeHu, AnJinSouRen, AnSangPin };

struct TonJiChuangKou
{
    QString className;
    QString caption;
    QString sName;
    QString muBan; // template type
    TonJiLeiXin leiXin;
    TonJiFenZu fenZu; // statistics only
    TiaoJianZu zu;    // groups the form shows
    void (*zbzdSetPro)(TCols_vm &);
    RiQiLieBiao riQi;
    QString moRenRiQi; // default preset
    QString daYinClass;
    QString daYinCaption;
    QString daYinBiao;       // list dataset of the print
    QStringList daYinZiDuan; // condition fields the print window declares
    TiaoJianAliases aliases;
    QString stName; // view the window reads
};

// The 13 windows: two reconciliation, six detail and five overall statistics.
const QList<TonJiChuangKou> &TonJiChuangKouBiao();
// The row of a window class; nullptr when none.
const TonJiChuangKou *TonJiChuangKouOf(const QString &className);

// The statistics statement of a window over a where clause.
QString XiaoSouTonJiSql(const TonJiChuangKou &w, const QString &sqlTiaoJian);

// Fields that get a sum under the list, per window kind (compared without case); the
// average price of the detail statistics is never summed.
QStringList HeJiZiDuan(TonJiLeiXin leiXin);
