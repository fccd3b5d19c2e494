/*
 * Converts an employee record to and from its database form. Text fields go through the binding
 * table; sex, the two dates and the class fields are read separately. The column mm appears in
 * neither save statement, so modifying an employee leaves its stored value alone.
 */
#include "client/basedata/YgzlSql.h"

#include "shared/SqlText.h"

namespace ygzl {

namespace {
using B = jbxx::Binding<YgzlRecord>;
// The first number is the box's limit, the second the column's width. The row order also decides
// which width problem is reported first.
const B kBindings[] = {
    {"EdtJianMa", "助记码", 50, "jm", 50, &YgzlRecord::jm},
    {"EdtYgxm", "员工姓名", 16, "ygxm", 50, &YgzlRecord::ygxm},
    {"edtSfzh", "身份证号", 18, "sfzh", 30, &YgzlRecord::sfzh},
    {"EdtSjhm", "手机号码", 11, "sjhm", 30, &YgzlRecord::sjhm},
    {"EdtDzyj", "电子邮件", 30, "dzyj", 100, &YgzlRecord::dzyj},
    {"edtBz", "备注", 50, "bz", 200, &YgzlRecord::bz},
};

// A missing column, an empty packet or a null gives an invalid QDate rather than some default day.
// A time part is dropped.
QDate packetDate(const platform::db::DataPacket &p, const char *column)
{
    const int field = p.fieldIndex(QString::fromLatin1(column));
    if (field < 0 || p.rowCount() == 0 || p.value(0, field).isNull())
        return {};
    return p.value(0, field).toDateTime().date();
}
} // namespace

std::span<const B> bindings()
{
    return kBindings;
}

QString check(const YgzlRecord &r)
{
    if (r.ygxm.isEmpty())
        return QStringLiteral("员工姓名不能为空！");
    // xb is not in the binding table, so widthProblem() would miss it; its limit of 4 is tested
    // here by hand.
    if (r.xb.size() > 4)
        return QStringLiteral("“性别”不能超过4个字符！");
    return jbxx::widthProblem(bindings(), r);
}

QString readSql(const QString &id)
{
    return jbxx::readRecordSql("fun_ygxxxq", id);
}

YgzlRecord fromPacket(const platform::db::DataPacket &packet)
{
    YgzlRecord r;
    jbxx::fromPacket(bindings(), packet, 0, r);
    // These three are outside the table and need their own reads. The id is not read at all.
    r.xb = jbxx::packetText(packet, 0, "xb");
    r.lbbh = jbxx::packetText(packet, 0, "lbbh");
    r.lbpath = jbxx::packetText(packet, 0, "lbpath");
    r.csrq = packetDate(packet, "csrq");
    r.rqrq = packetDate(packet, "rqrq");
    return r;
}

QString saveSql(const YgzlRecord &r, int mode)
{
    const auto q = SqlQuoted;
    // The update needs the existing key in r.id, the insert below a new one; any mode but Modify
    // inserts.
    if (mode == jbxx::Modify)
        return QStringLiteral("update ygzl set   ygxm = ") + q(r.ygxm) + QStringLiteral(", xb = ") +
               q(r.xb) + QStringLiteral(", csrq = ") + SqlDate(r.csrq) +
               QStringLiteral(", rqrq = ") + SqlDate(r.rqrq) + QStringLiteral(", sfzh = ") +
               q(r.sfzh) + QStringLiteral(", sjhm = ") + q(r.sjhm) + QStringLiteral(", dzyj = ") +
               q(r.dzyj) + QStringLiteral(", bz = ") + q(r.bz) + QStringLiteral(", lbbh = ") +
               SqlQuotedOrNull(r.lbbh) + QStringLiteral(", jm = ") + q(r.jm) +
               QStringLiteral(" where id = ") + q(r.id);
    // The dates go through SqlDate() and the class key through SqlQuotedOrNull(), so an employee
    // without a class stores null. Column list and values have to keep the same order.
    return QStringLiteral("insert into ygzl(Id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, "
                          "lbbh, jm) values (") +
           q(r.id) + u',' + q(r.ygxm) + u',' + q(r.xb) + u',' + SqlDate(r.csrq) + u',' +
           SqlDate(r.rqrq) + u',' + q(r.sfzh) + u',' + q(r.sjhm) + u',' + q(r.dzyj) + u',' +
           q(r.bz) + u',' + SqlQuotedOrNull(r.lbbh) + u',' + q(r.jm) + u')';
}

} // namespace ygzl
