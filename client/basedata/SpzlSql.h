#pragma once

#include "client/basedata/XinXiLogic.h"
#include "platform/variant/Currency.h"

#include <QString>

#include <span>

// One product (spzl) as the record dialog edits it.
struct SpzlRecord
{
    QString id, jm, txm, spmc, xhgg, lbbh, lbpath, dw, bz;
    platform::Currency dj;
};

// Checks, statements and queries of the product dialog.
namespace spzl {

std::span<const jbxx::Binding<SpzlRecord>> bindings();

// The price box's text as a price: 0 when it is no number.
platform::Currency priceFromText(const QString &text);
// The price as the box shows it and the statement carries it: `decimals` places.
QString priceText(platform::Currency price, int decimals);

QString check(const SpzlRecord &r);
QString readSql(const QString &id);
SpzlRecord fromPacket(const platform::db::DataPacket &packet);
// An empty barcode and class key are null: products without barcode are many, a barcode
// is unique.
QString saveSql(const SpzlRecord &r, int mode, int priceDecimals);

} // namespace spzl
