#pragma once

#include "platform/db/DataPacket.h"
#include "platform/report/ReportData.h"

#include <memory>

namespace platform::report {

// A data packet as a report dataset: its fields in order, its rows as they are.
class PacketDataSource final : public ReportDataSource
{
public:
    explicit PacketDataSource(db::DataPacket packet) : m_packet(std::move(packet)) {}

    const db::DataPacket &packet() const { return m_packet; }

    int fieldCount() const override { return m_packet.fieldCount(); }
    QString fieldName(int field) const override { return m_packet.fields.value(field).name; }
    int rowCount() const override { return m_packet.rowCount(); }
    OleVariant value(int row, int field) const override;

private:
    db::DataPacket m_packet;
};

} // namespace platform::report
