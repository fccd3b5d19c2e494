/*
 * Carries a document window's work to the data module as batches of SQL and turns the answers into
 * keys, message boxes and true or false. Registration comes before a save: it looks up the names a
 * document uses and inserts the ones not found. SaveToDb then stores the document, and DanJuSenHe
 * approves it by the serial that an add save hands back through lsh. For printing, printSql puts
 * the master query first, and printRefusal judges the packet read from it. Values such as names
 * and serials pass through SqlQuoted, while table names and select lists are inserted as given.
 */
#include "client/documents/DanJuXinXiLogic.h"

#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/ClockKeys.h"
#include "shared/CommandNumbers.h"
#include "shared/ErrLog.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"

using platform::OleVariant;
using platform::db::DataPacket;

namespace danju {

namespace {

// Keeps the list order, so a statement's position in the batch can later identify its result.
OleVariant texts(const QStringList &list)
{
    QList<OleVariant> e;
    for (const QString &s : list)
        e << OleVariant(s);
    return OleVariant::array(e);
}

TCommandInfo addedCommand(const QString &par1, std::uint32_t hwnd = 0, int id = cmd::RecordAdded)
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = OleVariant(par1);
    c.CtrlFormHandle = hwnd;
    return c;
}

// A column that is not in the packet gives the same empty text as an empty value. The row is not
// checked here, so callers test rowCount first.
QString field(const DataPacket &p, int row, const char *name)
{
    const int f = p.fieldIndex(QString::fromLatin1(name));
    return f < 0 ? QString() : p.value(row, f).displayText();
}

} // namespace

// All or nothing: one packet that does not parse discards the whole answer.
std::optional<QList<DataPacket>> query(TDm1 &dm, const QStringList &sql, std::uint8_t qx)
{
    OleVariant data;
    if (!dm.dmGetSj2(texts(sql), data, qx) || !data.isArray())
        return std::nullopt;
    QList<DataPacket> out;
    for (const OleVariant &e : data.elements()) {
        auto p = DataPacket::fromXml(e.displayText(), nullptr);
        if (!p)
            return std::nullopt;
        out << *p;
    }
    // This count check lets callers use first() and at(j) by statement position without testing
    // the size again.
    if (out.size() != sql.size())
        return std::nullopt;
    return out;
}

Registration::Registration(TDm1 &dm, const TXtszInfo &settings, ClockKeys &keys, QString logFile)
    : m_dm(dm), m_settings(settings), m_keys(keys), m_logFile(std::move(logFile))
{}

bool Registration::JianCaJinSouRen(const QString &name, QString *id)
{
    // With the setting off, nothing is looked up and *id keeps what the caller had in it.
    if (!m_settings.ZiDonJiXinYuanGon)
        return true;
    const QString find =
        QStringLiteral("select id, ygxm from ygzl where ygxm = ") + SqlQuoted(name);
    const auto found = query(m_dm, {find});
    if (!found) {
        // A failed lookup is reported but still returns true, so it does not hold up the caller.
        InfoBox(QStringLiteral("检查经手人资料情况失败！"));
        return true;
    }
    if (found->first().rowCount() == 1) {
        if (id)
            *id = field(found->first(), 0, "id");
        return true;
    }
    const QString key = m_keys.yymmddhhnnsszzz();
    const QString insert = QStringLiteral("insert into ygzl(id, ygxm) values (") + SqlQuoted(key) +
                           QLatin1Char(',') + SqlQuoted(name) + QLatin1Char(')');
    QString reStr;
    // *id is written only once the insert has succeeded; after a refusal it is unchanged.
    if (!m_dm.dmExcSql(texts({insert}), texts({find}), 33, addedCommand(QStringLiteral("ygzl")),
                       reStr)) {
        InfoBox(QStringLiteral("添加员工资料失败！") + reStr);
    } else if (id) {
        *id = key;
    }
    return true;
}

bool Registration::JianCaWangLaiDanWei(TWldwInfo &w, const QString &leiXin)
{
    if (!m_settings.ZiDonJiXinDanWei)
        return true;
    const QString find =
        QStringLiteral("select id, dwmc from wldwzl where dwmc = ") + SqlQuoted(w.dwmc);
    const auto found = query(m_dm, {find});
    if (!found) {
        InfoBox(QStringLiteral("检查") + leiXin + QStringLiteral("资料情况失败！"));
        return true;
    }
    if (found->first().rowCount() == 1) {
        w.id = field(found->first(), 0, "ID");
        return true;
    }
    // The key goes into w first because the insert text is built from w.id, and it stays there
    // whatever the insert's outcome.
    w.id = m_keys.yymmddhhnnsszzz();
    const QString insert =
        QStringLiteral("insert into wldwzl(id, dwmc, lxr, lxdh, lxdz) values (") +
        QStringList{SqlQuoted(w.id), SqlQuoted(w.dwmc), SqlQuoted(w.lxr), SqlQuoted(w.lxdh),
                    SqlQuoted(w.lxdz)}
            .join(QLatin1Char(',')) +
        QLatin1Char(')');
    QString reStr;
    if (!m_dm.dmExcSql(texts({insert}), texts({find}), 27, addedCommand(QStringLiteral("wldwzl")),
                       reStr))
        InfoBox(QStringLiteral("添加不存在的") + leiXin + QStringLiteral("资料失败！") + reStr);
    return true;
}

bool Registration::JianCaSangPin(const QList<shd::ProductLine> &lines)
{
    if (!m_settings.ZiDonJiXinSangPin)
        return true;
    // The one path to false, run over all the lines before anything is sent. With the setting off,
    // this check is skipped as well.
    const QString refusal = shd::productLineRefusal(lines);
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        return false;
    }
    // kept and finds grow together, so index j means the same line in both and in the query
    // result. Lines with a blank name enter neither.
    QList<shd::ProductLine> kept;
    QStringList finds;
    for (const shd::ProductLine &l : lines) {
        if (l.spmc.trimmed().isEmpty())
            continue;
        kept << l;
        finds << QStringLiteral("select id, spmc, xhgg, dw from spzl where spmc = ") +
                     SqlQuoted(l.spmc) + QStringLiteral(" and xhgg = ") + SqlQuoted(l.xhgg);
    }
    const auto found = query(m_dm, finds);
    if (!found) {
        InfoBox(QStringLiteral("检查商品资料情况时失败！"));
        return true;
    }
    // Holds positions in kept, not in lines. For lines A, blank, B with only B unknown, kept is
    // [A, B] and missing is [1]; one key is then drawn, and ids.at(0) goes with kept.at(1).
    QList<int> missing;
    for (int j = 0; j < kept.size(); ++j)
        if (found->at(j).rowCount() != 1)
            missing << j;
    if (missing.isEmpty())
        return true;
    // Keys from the process-wide generator: two saves in one second never collide.
    const QStringList ids = m_keys.secondSerials(int(missing.size()));
    QStringList inserts, reads;
    for (int k = 0; k < missing.size(); ++k) {
        const shd::ProductLine &l = kept.at(missing.at(k));
        inserts << QStringLiteral("insert into spzl(id, spmc, xhgg, dw) values (") +
                       QStringList{SqlQuoted(ids.at(k)), SqlQuoted(l.spmc), SqlQuoted(l.xhgg),
                                   SqlQuoted(l.dw)}
                           .join(QLatin1Char(',')) +
                       QLatin1Char(')');
        // Each new row is read back by its fresh key, which matches that row alone, whereas name
        // and specification might not.
        reads << QStringLiteral("select * from spzl where id = ") + SqlQuoted(ids.at(k));
    }
    QString reStr;
    // A refusal here is logged rather than shown, and the method still returns true.
    if (!m_dm.dmExcSql(texts(inserts), texts(reads), 21, addedCommand(QStringLiteral("spzl")),
                       reStr))
        WriteErrLog(QStringLiteral("自动登记商品资料失败：") + reStr, m_logFile,
                    ProductRegistrationErr);
    return true;
}

bool SaveToDb(TDm1 &dm, int mode, const QStringList &exeSql, const QStringList &openSql,
              const Target &t, QString &lsh)
{
    // Only Modify is announced as a modification; the hwnd sent along is the opener's, not this
    // window's.
    const TCommandInfo c = addedCommand(
        t.zStName, t.cmdFormHwnd, mode == shd::Modify ? cmd::RecordModified : cmd::RecordAdded);
    QString reStr;
    bool ok = false;
    if (mode == shd::Add || mode == shd::CopyAdd) {
        // The serial arrives in a temporary, so a refused add leaves the caller's lsh as it was
        // for another try.
        QString newLsh;
        ok = dm.dmDjbcA(texts(exeSql), texts(openSql), t.tjQx, c, t.zStName, reStr, newLsh);
        if (ok)
            lsh = newLsh;
    } else {
        ok = dm.dmDjBcU(texts(exeSql), texts(openSql), t.xgQx, c, t.zStName, lsh, reStr);
    }
    InfoBox(ok ? QStringLiteral("保存成功！") : shd::mapSaveError(reStr));
    return ok;
}

bool DanJuSenHe(TDm1 &dm, const Target &t, const QString &zbSelect, const QString &lsh,
                QString &erStr)
{
    // This path shows its own message and does not write erStr, so the caller should pass it in
    // empty to tell the two failures apart.
    if (!CurUser.GetQuanXian(t.shQx)) {
        InfoBox(QxMeiYouText(t.shQx));
        return false;
    }
    const TCommandInfo c = addedCommand(t.zStName, t.cmdFormHwnd, cmd::RecordModified);
    // zbSelect must already hold the word select and its columns, as only the from and where parts
    // are added. The statement reads the master row from zStName, while the approval itself is
    // given zTbName.
    const QString read = zbSelect + QStringLiteral(" from ") + t.zStName +
                         QStringLiteral(" where lsh = ") + SqlQuoted(lsh);
    QString reStr;
    if (!dm.dmDjsh(t.shQx, reStr, lsh, t.zTbName, c, true, texts({read}))) {
        erStr = reStr;
        return false;
    }
    return true;
}

QStringList printSql(const QString &zbSelect, const QString &zStName, const QString &cbSelect,
                     const QString &cStName, const QString &lsh)
{
    QStringList sql{zbSelect + QStringLiteral(" from ") + zStName +
                    QStringLiteral(" where lsh = ") + SqlQuoted(lsh)};
    // Without a detail source the batch has one statement, otherwise two, so a caller must not
    // expect a second packet every time. Sorting by xh fixes the order of the lines.
    if (!cStName.isEmpty())
        sql << cbSelect + QStringLiteral(" from ") + cStName + QStringLiteral(" where lsh = ") +
                   SqlQuoted(lsh) + QStringLiteral(" order by xh");
    return sql;
}

QString printRefusal(const DataPacket &zb)
{
    // The row count comes first because the next test reads row 0. A result without a ysh column
    // gives empty text there and so counts as not approved.
    if (zb.rowCount() != 1)
        return QStringLiteral("此单据不存在！");
    if (field(zb, 0, "ysh") != u"1")
        return QStringLiteral("此单据未审核，不能打印！");
    return QString();
}

} // namespace danju
