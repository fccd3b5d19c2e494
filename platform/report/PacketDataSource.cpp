/*
 * Reads a packet's cell by row and field, answering null for a position outside it.
 */
#include "platform/report/PacketDataSource.h"

namespace platform::report {

OleVariant PacketDataSource::value(int row, int field) const
{
    if (row < 0 || row >= m_packet.rowCount() || field < 0 || field >= m_packet.fieldCount())
        return OleVariant::null();
    const QList<OleVariant> &r = m_packet.rows[row];
    // A row may be shorter than the field list.
    return field < r.size() ? r[field] : OleVariant::null();
}

} // namespace platform::report
