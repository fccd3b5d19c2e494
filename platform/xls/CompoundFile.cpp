/*
 * Writes a compound file holding one stream, and checks the structure of such files before a
 * parser reads them. The writer settles the sector count of each part first, because the header
 * already names their positions; it then emits header, stream, directory, FAT and DIFAT in the
 * order those numbers assume. The checker goes from header to DIFAT, FAT, directory and workbook
 * stream, each step relying on bounds established before it. In both, sector n starts at byte (n +
 * 1) * sector size, since the header takes up the first sector's room.
 */
#include "platform/xls/CompoundFile.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace platform::xls {

namespace {

constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
// The values from 0xFFFFFFFC up are markers, not sector numbers. kFree and kNoStream are equal but
// belong to different fields: FAT or DIFAT slots and directory links.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr qint64 kMiniCutoff = 4096;

void put16(QByteArray &b, int at, std::uint16_t v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, std::uint32_t v)
{
    qToLittleEndian(v, b.data() + at);
}

// One 128-byte directory entry.
QByteArray dirEntry(const QString &name, std::uint8_t type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size)
{
    QByteArray e(128, '\0');
    if (type != 0) {
        // The name field has 64 bytes, 32 UTF-16 units with the closing zero, so at most 31 are
        // kept. The length at offset 64 is in bytes and counts that zero: "Workbook" gives (8 + 1)
        // * 2 = 18.
        const int chars = int(qMin<qsizetype>(name.size(), 31));
        for (int i = 0; i < chars; ++i)
            put16(e, i * 2, name.at(i).unicode());
        put16(e, 64, std::uint16_t((chars + 1) * 2));
        e[66] = char(type);
        e[67] = 1; // black
    }
    // No siblings on either side. Zero would not do here, as it is the number of the root entry.
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

// A short write counts as a failure too. `error` may be null.
bool writeAll(QIODevice *out, const QByteArray &bytes, QString *error)
{
    if (out->write(bytes) == bytes.size())
        return true;
    if (error)
        *error = out->errorString();
    return false;
}

} // namespace

// Nothing is undone on failure: `out` may then hold the first part of a file.
bool writeCompoundFile(QIODevice *out, const QString &streamName, const QByteArray &stream,
                       QString *error)
{
    const qint64 streamSize = qMax<qint64>(stream.size(), kMiniCutoff);
    // Sizes, sector numbers and buffer offsets below are narrowed to 32 bits, some of them to
    // signed int; this bound keeps them in range.
    if (streamSize > qint64(0x7FFFFFFF) - kSector * 4) {
        if (error)
            *error = QStringLiteral("stream too large for a compound file");
        return false;
    }
    const std::uint32_t nStream = std::uint32_t((streamSize + kSector - 1) / kSector);
    const std::uint32_t nDir = 1;
    std::uint32_t nFat = 1;
    std::uint32_t nDifat = 0;
    // FAT and DIFAT sectors take up FAT slots themselves, so the counts are worked out again until
    // they stand still. With 127 stream sectors, 127 + 1 + 1 = 129 slots need 2 FAT sectors; the
    // next turn has 130 slots, still 2, and ends the loop.
    for (;;) {
        const std::uint32_t total = nStream + nDir + nFat + nDifat;
        const std::uint32_t needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        // A DIFAT sector holds 127 FAT sector numbers and one link, hence the rounded-up division
        // by 127. 13842 stream sectors just fit 109 FAT sectors (13842 + 1 + 109 = 109 * 128); one
        // more makes it 110, and (1 + 126) / 127 = 1 DIFAT sector.
        const std::uint32_t needDifat =
            needFat > kHeaderDifat
                ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1)
                : 0;
        if (needFat == nFat && needDifat == nDifat)
            break;
        nFat = needFat;
        nDifat = needDifat;
    }
    const std::uint32_t dirStart = nStream;
    const std::uint32_t fatStart = dirStart + nDir;
    const std::uint32_t difatStart = fatStart + nFat;

    QByteArray header(kSector, '\0');
    const unsigned char sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header[i] = char(sig[i]);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 1 << 9 = 512, and 1 << 6 = 64 for mini sectors.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, nFat);
    put32(header, 48, dirStart);
    put32(header, 56, std::uint32_t(kMiniCutoff));
    put32(header, 60, kEndOfChain);
    put32(header, 64, 0);
    put32(header, 68, nDifat ? difatStart : kEndOfChain);
    put32(header, 72, nDifat);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + i * 4, std::uint32_t(i) < nFat ? fatStart + std::uint32_t(i) : kFree);
    if (!writeAll(out, header, error))
        return false;

    if (!writeAll(out, stream, error))
        return false;
    // Fills both the gap up to the cutoff and the rest of the last sector: 100 bytes get 8 * 512 -
    // 100 = 3996 zeros, 5000 bytes get 10 * 512 - 5000 = 120.
    const qint64 pad = qint64(nStream) * kSector - stream.size();
    if (pad > 0 && !writeAll(out, QByteArray(pad, '\0'), error))
        return false;

    // Four entries of 128 bytes fill the one directory sector. The root names entry 1 as its
    // child, so the stream has to come second. Its size is the padded one: a size below the cutoff
    // would send readers to the mini stream.
    QByteArray dir;
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += dirEntry(streamName, 2, kNoStream, 0, std::uint32_t(streamSize));
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    if (!writeAll(out, dir, error))
        return false;

    // Slots beyond the last sector stay kFree. The stream lies in consecutive sectors, so each
    // slot simply names the next one.
    std::vector<std::uint32_t> fat(std::size_t(nFat) * kIdsPerSector, kFree);
    for (std::uint32_t i = 0; i < nStream; ++i)
        fat[i] = i + 1 < nStream ? i + 1 : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (std::uint32_t i = 0; i < nFat; ++i)
        fat[fatStart + i] = kFatSect;
    for (std::uint32_t i = 0; i < nDifat; ++i)
        fat[difatStart + i] = kDifSect;
    QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
    for (std::size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);
    if (!writeAll(out, fatBytes, error))
        return false;

    // The header lists FAT sectors 0 to 108, so the list goes on at 109. With 110 FAT sectors, the
    // single DIFAT sector holds one number, 126 free slots and kEndOfChain.
    std::uint32_t nextFat = kHeaderDifat;
    for (std::uint32_t d = 0; d < nDifat; ++d) {
        QByteArray sector(kSector, '\0');
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            put32(sector, i * 4, nextFat < nFat ? fatStart + nextFat : kFree);
            ++nextFat;
        }
        put32(sector, kSector - 4, d + 1 < nDifat ? difatStart + d + 1 : kEndOfChain);
        if (!writeAll(out, sector, error))
            return false;
    }
    return true;
}

bool checkCompoundFile(QByteArrayView file, QString *problem)
{
    // `problem` is written without a null check, unlike `error` in writeCompoundFile.
    const auto bad = [problem](const char *what) {
        *problem = QString::fromLatin1(what);
        return false;
    };
    if (file.size() < kSector || !file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return true;
    const char *h = file.data();
    const auto u16 = [h](int at) { return qFromLittleEndian<std::uint16_t>(h + at); };
    const auto u32at = [](const char *p, qint64 at) {
        return qFromLittleEndian<std::uint32_t>(p + at);
    };
    const std::uint16_t major = u16(0x1A);
    const std::uint16_t shift = u16(0x1E);
    if (u16(0x1C) != 0xFFFE || u16(0x20) != 6 || u32at(h, 0x38) != kMiniCutoff ||
        !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return bad("compound file header: unknown version, sector size or mini-stream cutoff");
    const qint64 sectorSize = qint64(1) << shift;
    const qint64 ids = sectorSize / 4;
    // Rounds up, so a sector cut short counts: 5000 bytes at 512 per sector give 4999 / 512 = 9
    // sectors, the ninth with 392 bytes.
    const qint64 sectors = (file.size() - sectorSize + sectorSize - 1) / sectorSize;
    // Widened to 64 bits, markers such as kFree and kEndOfChain stay near 2^32, so in a file of
    // ordinary size they count as outside.
    const auto inFile = [&](std::uint32_t sector) { return qint64(sector) < sectors; };
    const auto sectorAt = [&](std::uint32_t sector) {
        return h + sectorSize * (qint64(sector) + 1);
    };
    // The last sector may be cut short; read its missing bytes as free ids.
    const auto id = [&](std::uint32_t sector, qint64 index) {
        const qint64 at = sectorSize * (qint64(sector) + 1) + index * 4;
        return at + 4 <= file.size() ? u32at(h, at) : kFree;
    };

    const std::uint32_t fatSectors = u32at(h, 0x2C);
    const std::uint32_t directory = u32at(h, 0x30);
    const std::uint32_t difatStart = u32at(h, 0x44);
    const std::uint32_t difatSectors = u32at(h, 0x48);
    // Runs before the reserve below, so a made-up count cannot ask for more memory than the file's
    // size warrants.
    if (fatSectors == 0 || fatSectors > sectors || difatSectors > sectors ||
        u32at(h, 0x40) > sectors || !inFile(directory) ||
        qint64(fatSectors) > kHeaderDifat + qint64(difatSectors) * (ids - 1))
        return bad("compound file header: counts beyond the file");

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fat;
    fat.reserve(fatSectors);
    for (int i = 0; i < kHeaderDifat && fat.size() < fatSectors; ++i)
        fat.push_back(u32at(h, 0x4C + 4 * i));
    std::uint32_t difat = difatStart;
    // Each turn uses up one of the declared DIFAT sectors, so a chain that loops back still ends.
    for (std::uint32_t n = 0; fat.size() < fatSectors; ++n) {
        if (n == difatSectors || !inFile(difat))
            return bad("compound file: DIFAT chain ends early");
        for (qint64 i = 0; i < ids - 1 && fat.size() < fatSectors; ++i)
            fat.push_back(id(difat, i));
        difat = id(difat, ids - 1);
    }
    for (const std::uint32_t f : fat)
        if (!inFile(f))
            return bad("compound file: FAT sector beyond the file");
    // Sector 300 with 128 ids per sector is slot 44 of FAT sector 2. A sector the FAT does not
    // cover yields kFree, which the walks below reject, and not kEndOfChain, which would end the
    // directory walk as if all were well.
    const auto next = [&](std::uint32_t sector) {
        const qint64 index = qint64(sector) / ids;
        return index < qint64(fat.size()) ? id(fat[size_t(index)], qint64(sector) % ids) : kFree;
    };

    // The directory chain, each entry's name length within its 64 bytes.
    std::uint32_t sector = directory;
    std::uint32_t workbookStart = kEndOfChain;
    // -1 means no workbook found yet. If it stays so, the size test after this walk accepts the
    // file.
    qint64 workbookSize = -1;
    // A chain without a loop visits a sector at most once, so more steps than there are sectors
    // prove a loop.
    for (qint64 walked = 0; sector != kEndOfChain; ++walked) {
        if (!inFile(sector) || walked >= sectors)
            return bad("compound file: directory chain leaves the file or loops");
        const char *entries = sectorAt(sector);
        for (qint64 e = 0; e < sectorSize / 128; ++e) {
            const qint64 at = (entries - h) + e * 128;
            if (at + 128 > file.size())
                break;
            const std::uint16_t nameBytes = qFromLittleEndian<std::uint16_t>(h + at + 64);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                return bad("compound file: directory name longer than its field");
            QString name;
            // Stops before the closing zero: 18 bytes give the 8 characters of "Workbook", while 0
            // or 2 give an empty name.
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name.append(QChar(qFromLittleEndian<std::uint16_t>(h + at + i)));
            // Type 2 is a stream. The first match wins, as a size once read is no longer negative.
            if (h[at + 66] == 2 && workbookSize < 0 &&
                (name.compare(u"Workbook", Qt::CaseInsensitive) == 0 ||
                 name.compare(u"Book", Qt::CaseInsensitive) == 0)) {
                workbookStart = u32at(h, at + 116);
                workbookSize = u32at(h, at + 120);
            }
        }
        sector = next(sector);
    }

    // The workbook's records, when it lives in ordinary sectors: none longer than BIFF
    // allows and none running past the stream (libfreexl copies them as they claim).
    if (workbookSize < kMiniCutoff)
        return true;
    QByteArray stream;
    sector = workbookStart;
    // The size decides how far to go, so a chain that ends before it is an error, and whatever the
    // chain holds after it is not looked at.
    for (qint64 walked = 0; stream.size() < workbookSize; ++walked) {
        if (!inFile(sector) || walked >= sectors)
            return bad("compound file: workbook chain ends early, leaves the file or loops");
        const qint64 at = sectorSize * (qint64(sector) + 1);
        stream.append(h + at, qsizetype(std::min<qint64>(sectorSize, file.size() - at)));
        sector = next(sector);
    }
    stream.truncate(qsizetype(workbookSize));
    constexpr int kMaxRecord = 8224;
    // A record is a 2-byte type, a 2-byte length and the data. Zero padding reads as empty
    // records, 4 bytes at a time; a tail of under 4 bytes is ignored.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const int length = qFromLittleEndian<std::uint16_t>(stream.constData() + at + 2);
        if (length > kMaxRecord)
            return bad("workbook record longer than the format allows");
        if (at + 4 + length > stream.size())
            return bad("workbook record runs past the end of its stream");
        at += 4 + length;
    }
    return true;
}

} // namespace platform::xls
