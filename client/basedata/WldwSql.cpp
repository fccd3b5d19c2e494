/*
 * Turns a customer record into SQL text and fills one from a packet. All columns are text, so the
 * binding table covers everything but the id and the two class fields. Reading finds columns by
 * name, whereas saveSql() lists them by hand and has to be kept in step with the table.
 */
#include "client/basedata/WldwSql.h"

#include "shared/SqlText.h"

namespace wldw {

namespace {
using B = jbxx::Binding<WldwRecord>;
// Box limit and column width differ: edtLxr accepts 10 characters while lxr holds 50. check()
// tests the second number, so longer text that did not come from typing can still pass.
// widthProblem() reports the first misfit in this order.
const B kBindings[] = {
    {"edtDwmc", "客户名称", 50, "dwmc", 100, &WldwRecord::dwmc},
    {"EdtJianMa", "助记码", 50, "jm", 50, &WldwRecord::jm},
    {"edtLxr", "联系人", 10, "lxr", 50, &WldwRecord::lxr},
    {"edtLxdh", "联系电话", 50, "lxdh", 100, &WldwRecord::lxdh},
    {"EdtCz", "传真", 20, "cz", 50, &WldwRecord::cz},
    {"edtLxdz", "联系地址", 50, "lxdz", 200, &WldwRecord::lxdz},
    {"edtKhh", "开户行", 50, "khh", 100, &WldwRecord::khh},
    {"EdtDzyx", "电子邮箱", 50, "dzyx", 100, &WldwRecord::dzyx},
    {"edtZh", "账号", 50, "zh", 100, &WldwRecord::zh},
    {"edtSh", "税号", 50, "sh", 100, &WldwRecord::sh},
    {"edtBz", "备注", 50, "bz", 200, &WldwRecord::bz},
};
} // namespace

std::span<const B> bindings()
{
    return kBindings;
}

QString check(const WldwRecord &r)
{
    // Tested first, so a missing name is reported before any width problem.
    if (r.dwmc.isEmpty())
        return QStringLiteral("单位名称不能为空！");
    return jbxx::widthProblem(bindings(), r);
}

QString readSql(const QString &id)
{
    return jbxx::readRecordSql("fun_wldwxq", id);
}

WldwRecord fromPacket(const platform::db::DataPacket &packet)
{
    // The id is not read from the packet, so r.id stays empty for the caller.
    WldwRecord r;
    jbxx::fromPacket(bindings(), packet, 0, r);
    r.lbbh = jbxx::packetText(packet, 0, "lbbh");
    r.lbpath = jbxx::packetText(packet, 0, "lbpath");
    return r;
}

QString saveSql(const WldwRecord &r, int mode)
{
    const auto q = SqlQuoted;
    // Only Modify updates, and it finds its row by r.id. An empty class key becomes null in both
    // statements, while other empty fields are passed through SqlQuoted().
    if (mode == jbxx::Modify)
        return QStringLiteral("update wldwzl set   dwmc = ") + q(r.dwmc) +
               QStringLiteral(", khh = ") + q(r.khh) + QStringLiteral(", zh = ") + q(r.zh) +
               QStringLiteral(", sh = ") + q(r.sh) + QStringLiteral(", lxr = ") + q(r.lxr) +
               QStringLiteral(", lxdh = ") + q(r.lxdh) + QStringLiteral(", cz = ") + q(r.cz) +
               QStringLiteral(", lxdz = ") + q(r.lxdz) + QStringLiteral(", dzyx = ") + q(r.dzyx) +
               QStringLiteral(", bz = ") + q(r.bz) + QStringLiteral(", lbbh = ") +
               SqlQuotedOrNull(r.lbbh) + QStringLiteral(", jm = ") + q(r.jm) +
               QStringLiteral(" where id = ") + q(r.id);
    // Values are matched by position: this list and the one below have to keep the same order,
    // with lbbh and jm last.
    return QStringLiteral("insert into wldwzl(id, dwmc, khh, zh, sh, lxr,lxdh, cz, lxdz, dzyx, "
                          "bz, lbbh, jm) values (") +
           q(r.id) + u',' + q(r.dwmc) + u',' + q(r.khh) + u',' + q(r.zh) + u',' + q(r.sh) + u',' +
           q(r.lxr) + u',' + q(r.lxdh) + u',' + q(r.cz) + u',' + q(r.lxdz) + u',' + q(r.dzyx) +
           u',' + q(r.bz) + u',' + SqlQuotedOrNull(r.lbbh) + u',' + q(r.jm) + u')';
}

} // namespace wldw
