// libFuzzer target for the XML data packet reader (XmlData of every query, the packets in
// commands and templates).  Input is UTF-8 text.
#include "fuzz/PacketCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto packet = platform::db::DataPacket::fromXml(xml, &error);
    if (!packet) {
        fuzz::check(!error.isEmpty(), "a refused packet gave no reason");
        return 0;
    }
    fuzz::checkPacket(*packet);
    // Read from XML, it is XML-safe already: the XML form gives it back exactly.
    const auto again = platform::db::DataPacket::fromXml(packet->toXml(), &error);
    fuzz::check(again && *again == *packet, "packet changed over the XML form");
    return 0;
}
