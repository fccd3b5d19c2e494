#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class DataPacket;
}

// The shared filter pane of the reconciliation and statistics windows as plain data, and
// what is made from it: the checks, the where clause, the readable condition text and the
// condition record ("统计条件") handed to the print window.

// A customer or handler group.
struct MinFenLeiTiaoJian
{
    bool xuanZe = false;  // group tick
    bool anMinCen = true; // name radio (else category radio)
    QString guanXi = QStringLiteral("等于");
    QString minCen;
    QString fenLeiLuJin;         // path of the chosen category
    QString fenLeiBianHao;       // its code
    QStringList ziFenLeiBianHao; // codes of it and its sub-categories, in tree order
    bool hanZiFenLei = false;
};

struct SangPinTiaoJian
{
    bool xuanZe = false;
    bool anSangPin = true; // radio "商品" (else "商品分类")
    bool pinMinXuanZe = false;
    QString pinMinGuanXi = QStringLiteral("等于");
    QString pinMin;
    bool xinHaoXuanZe = false;
    QString xinHaoGuanXi = QStringLiteral("等于");
    QString xinHao;
    QString fenLeiLuJin;
    QString fenLeiBianHao;
    QStringList ziFenLeiBianHao;
    bool hanZiFenLei = false;
};

struct TonJiTiaoJian
{
    QDate qiRi;
    QDate zhiRi;
    bool zangKuanXuanZe = false;
    QString zangKuan = QStringLiteral("已结清");
    bool senHeXuanZe = false;
    QString senHe = QStringLiteral("已审核");
    MinFenLeiTiaoJian danWei;
    MinFenLeiTiaoJian jinSouRen;
    SangPinTiaoJian sangPin;
};

// Which window kind the pane serves; decides the clause's opening and the record's rules.
enum class TonJiLeiXin {
    DanJuDuiZang, // per-note reconciliation
    MinXiDuiZang, // per-line reconciliation
    XiaoSouMinXi, // detail statistics
    XiaoSouZenTi, // overall statistics
};

// Filter groups a window shows; a hidden group counts as cleared.
struct TiaoJianZu
{
    bool zangKuanSenHe = true;
    bool danWei = true;
    bool jinSouRen = true;
    bool sangPin = true;
};

// The texts trimmed as the window trims its controls; in the overall statistics also the
// Latin letters of the customer and handler names upper-cased (the window shows them so),
// each only while its name is a condition: its group shown and ticked, by name.
void ZhunBeiTiaoJian(TonJiTiaoJian &t, TonJiLeiXin leiXin, const TiaoJianZu &zu = {});

// The first failing check's message, empty when the conditions may be sent.
QString TiaoJianJianCha(const TonJiTiaoJian &t, const TiaoJianZu &zu);

// The comparison of a relation text ("等于", "包含", ...) with a typed text; false for an
// unknown relation, so no half-built clause can be sent.
bool GuanXiSql(const QString &guanXi, const QString &text, QString *fragment);

struct TiaoJianJieGuo
{
    bool ok = false;
    QString message;
    QString sqlTiaoJian;   // " where ..."
    QString caXunTiaoJian; // readable text (statistics only)
};

// The where clause and, for the statistics, the condition text of checked conditions.
TiaoJianJieGuo SqlTiaoJian(const TonJiTiaoJian &t, TonJiLeiXin leiXin, const TiaoJianZu &zu);

struct TiaoJianZiDuan
{
    QString name;
    QVariant value; // null: left empty
};

// The condition record's declared fields with their values, in declaration order; texts are
// cut to their widths in GBK bytes.
QList<TiaoJianZiDuan> TiaoJianJiLu(const TonJiTiaoJian &t, TonJiLeiXin leiXin, const TiaoJianZu &zu,
                                   const QString &caXunTiaoJian);

// The condition record as the one-row data packet the print window receives: dates, the
// "含子类" ticks as Booleans, texts with their declared widths.
platform::db::DataPacket TiaoJianJiLuPacket(const QList<TiaoJianZiDuan> &fields);
