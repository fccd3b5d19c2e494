#pragma once

// What both data-packet targets demand of a packet a reader took.
#include "fuzz/FuzzSupport.h"
#include "platform/db/DataPacket.h"

namespace fuzz {

// Every row as wide as the fields, every value of its field's kind; both forms write it and
// read it back: the binary form unchanged, the XML form (which replaces what XML cannot
// carry) to a packet that writes the same XML again.
inline void checkPacket(const platform::db::DataPacket &p)
{
    using platform::db::DataPacket;
    for (const auto &row : p.rows) {
        check(row.size() == p.fields.size(), "a row is not as wide as the fields");
        for (int f = 0; f < p.fieldCount(); ++f)
            check(DataPacket::valueFits(p.fields[f].type, row[f]), "a value of the wrong kind");
    }
    QString error;
    const auto binary = DataPacket::fromBinary(p.toBinary(), &error);
    check(binary && *binary == p, "packet changed over the binary form");
    const QString xml = p.toXml();
    const auto fromXml = DataPacket::fromXml(xml, &error);
    if (!fromXml) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(error), qPrintable(xml));
        broken("the XML form of a packet was refused");
    }
    check(fromXml->fields.size() == p.fields.size() && fromXml->rowCount() == p.rowCount(),
          "packet changed shape over the XML form");
    check(fromXml->toXml() == xml, "packet changed over the XML form twice");
}

} // namespace fuzz
