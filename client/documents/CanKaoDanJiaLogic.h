#pragma once

#include "platform/db/DataPacket.h"
#include "platform/variant/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The reference-price dialog without widgets: its two rounds of queries, the three prices
// they give, the remembered choice and what an accepted choice is worth.
namespace ckdj {

inline const QString NoPrice = QStringLiteral("无");
inline const QString NoProduct = QStringLiteral("(无)");

// Product (and, with a customer, partner) lookup.
QStringList firstQueries(const QString &spmc, const QString &xhgg, const QString &wldw);
// Last sale, and with a customer the last sale to it.
QStringList secondQueries(const QString &spmc, const QString &xhgg, const QString &wldw);

struct Prices
{
    QString yuShe, moCi, dangQian; // index 0, 1, 2 as shown
    QString dw;                    // the product's unit when found
};
Prices fromResults(const QList<platform::db::DataPacket> &first,
                   const QList<platform::db::DataPacket> &second, const QString &wldw,
                   int djDecimals);

// A stored index outside 0..2 is 1.
int rememberedIndex(int stored);
// The price an accepted edit gives; nullopt for "无" (refused: "所选择的单价无效！").
std::optional<platform::Currency> accepted(const QString &shown);

} // namespace ckdj
