/*
 * Builds the reference-price queries and turns their results into display texts. Results are
 * matched to queries by position alone, so the order of the statements in firstQueries and
 * secondQueries is the order fromResults relies on.
 */
#include "client/documents/CanKaoDanJiaLogic.h"

#include "shared/SqlText.h"

using platform::Currency;
using platform::db::DataPacket;

namespace ckdj {

QStringList firstQueries(const QString &spmc, const QString &xhgg, const QString &wldw)
{
    QStringList q{QStringLiteral("select id, dj, dw from spzl where spmc = ") + SqlQuoted(spmc) +
                  QStringLiteral(" and xhgg = ") + SqlQuoted(xhgg)};
    if (!wldw.isEmpty())
        q << QStringLiteral("select id from wldwzl where dwmc = ") + SqlQuoted(wldw);
    return q;
}

QStringList secondQueries(const QString &spmc, const QString &xhgg, const QString &wldw)
{
    // Newest date first, then the highest djbh, then the highest xh; "rows 1 to 1" keeps one line.
    // Of two notes on the same day, the one with the higher djbh supplies the price.
    const QString order = QStringLiteral(" order by ywrq desc, djbh desc, xh desc rows 1 to 1");
    QStringList q{QStringLiteral("select dj from shdmxst where spmc = ") + SqlQuoted(spmc) +
                  QStringLiteral(" and xhgg = ") + SqlQuoted(xhgg) + order};
    if (!wldw.isEmpty())
        q << QStringLiteral("select dj from shdmxst where  spmc = ") + SqlQuoted(spmc) +
                 QStringLiteral(" and xhgg = ") + SqlQuoted(xhgg) + QStringLiteral(" and wldw = ") +
                 SqlQuoted(wldw) + order;
    return q;
}

namespace {

QString price(const DataPacket &p, int decimals)
{
    // No row or no dj column gives 无, whereas a dj text that does not parse is shown as zero.
    const int f = p.fieldIndex(u"dj");
    if (p.rowCount() < 1 || f < 0)
        return NoPrice;
    const auto v = Currency::parse(p.value(0, f).displayText());
    return v.value_or(Currency()).toString(decimals);
}

} // namespace

Prices fromResults(const QList<DataPacket> &first, const QList<DataPacket> &second,
                   const QString &wldw, int djDecimals)
{
    Prices out;
    out.yuShe = NoProduct;
    // Exactly one product must match; none or several leave "(无)" and an empty unit.
    if (!first.isEmpty() && first.first().rowCount() == 1) {
        const DataPacket &p = first.first();
        out.dw = p.value(0, p.fieldIndex(u"dw")).displayText();
        out.yuShe = price(p, djDecimals);
    }
    out.moCi = second.isEmpty() ? NoPrice : price(second.first(), djDecimals);
    // A name on stored notes shows its price even without a partner record.
    out.dangQian = wldw.isEmpty() || second.size() < 2 ? NoPrice : price(second.at(1), djDecimals);
    return out;
}

int rememberedIndex(int stored)
{
    // For example 2 stays 2, while 3 and -1 both become 1.
    return stored >= 0 && stored <= 2 ? stored : 1;
}

std::optional<Currency> accepted(const QString &shown)
{
    if (shown == NoPrice)
        return std::nullopt;
    return Currency::parse(shown).value_or(Currency());
}

} // namespace ckdj
