/*
 * Moves a product between packet, record and SQL text. The binding table drives reading and width
 * checks for the plain text fields, while price, class key and class path are handled by hand. The
 * save statements name their columns themselves, so a new field needs a change in the table and in
 * both statements.
 */
#include "client/basedata/SpzlSql.h"

#include "shared/SqlText.h"

using platform::Currency;

namespace spzl {

namespace {
using B = jbxx::Binding<SpzlRecord>;
// The first number limits typing in the box, the second is the column width tested by
// widthProblem().
const B kBindings[] = {
    {"EdtJianMa", "助记码", 50, "jm", 50, &SpzlRecord::jm},
    {"EdtTxm", "条形码", 50, "txm", 100, &SpzlRecord::txm},
    {"edtSpmc", "商品名称", 50, "spmc", 100, &SpzlRecord::spmc},
    {"edtXhgg", "型号规格", 50, "xhgg", 100, &SpzlRecord::xhgg},
    {"EdtDanWei", "单位", 10, "dw", 20, &SpzlRecord::dw},
    {"edtBz", "备注", 50, "bz", 50, &SpzlRecord::bz},
};
} // namespace

std::span<const B> bindings()
{
    return kBindings;
}

Currency priceFromText(const QString &text)
{
    return Currency::parse(text.trimmed()).value_or(Currency());
}

QString priceText(Currency price, int decimals)
{
    // The same SqlNumber() call as in saveSql(), so box and statement carry the same digits for
    // equal `decimals`.
    return SqlNumber(price, decimals);
}

QString check(const SpzlRecord &r)
{
    if (r.spmc.isEmpty())
        return QStringLiteral("商品名称不能为空！");
    return jbxx::widthProblem(bindings(), r);
}

QString readSql(const QString &id)
{
    return jbxx::readRecordSql("fun_spxq", id);
}

SpzlRecord fromPacket(const platform::db::DataPacket &packet)
{
    // r.id stays empty here; it is not taken from the packet.
    SpzlRecord r;
    jbxx::fromPacket(bindings(), packet, 0, r);
    r.lbbh = jbxx::packetText(packet, 0, "lbbh");
    r.lbpath = jbxx::packetText(packet, 0, "lbpath");
    const int dj = packet.fieldIndex(u"dj");
    // The price is no QString and cannot be bound. A missing column, an empty packet or a null
    // leaves the default price.
    if (dj >= 0 && packet.rowCount() > 0 && !packet.value(0, dj).isNull())
        r.dj = packet.value(0, dj).toCurrency();
    return r;
}

QString saveSql(const SpzlRecord &r, int mode, int priceDecimals)
{
    const auto q = SqlQuoted;
    const QString price = SqlNumber(r.dj, priceDecimals);
    // Every mode except Modify falls through to the insert, which needs the new key in r.id
    // already. lbpath is in neither statement: only the class key is stored.
    if (mode == jbxx::Modify)
        return QStringLiteral("update spzl set   spmc = ") + q(r.spmc) +
               QStringLiteral(", xhgg = ") + q(r.xhgg) + QStringLiteral(", dw = ") + q(r.dw) +
               QStringLiteral(", txm = ") + SqlQuotedOrNull(r.txm) + QStringLiteral(", dj = ") +
               price + QStringLiteral(", bz = ") + q(r.bz) + QStringLiteral(", lbbh = ") +
               SqlQuotedOrNull(r.lbbh) + QStringLiteral(", jm = ") + q(r.jm) +
               QStringLiteral(" where id = ") + q(r.id);
    return QStringLiteral("insert into spzl(Id, spmc, xhgg, dw, dj, bz, lbbh, txm, jm) values (") +
           q(r.id) + u',' + q(r.spmc) + u',' + q(r.xhgg) + u',' + q(r.dw) + u',' + price + u',' +
           q(r.bz) + u',' + SqlQuotedOrNull(r.lbbh) + u',' + SqlQuotedOrNull(r.txm) + u',' +
           q(r.jm) + u')';
}

} // namespace spzl
