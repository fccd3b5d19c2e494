/*
 * Unpacks zlib data that follows an 8-byte header, in memory or from one file into another.
 * UnpackFile reads the packed file, lets UnpackStream check and inflate it, and only then opens
 * the target. The length declared in the header decides how much output is expected, and maxSize
 * limits it.
 */
#include "shared/FileZip.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Inflate state released on every path.
class Inflater final
{
public:
    Inflater() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    // A copy would call inflateEnd a second time on the same zlib state.
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    bool ok() const { return m_ok; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

} // namespace

// `dest` is set only on success; after a failure it still holds what it held before.
bool UnpackStream(const QByteArray &source, QByteArray *dest, QString *error, quint32 maxSize)
{
    constexpr int kHeader = 8;
    if (source.size() < kHeader) {
        setError(error, QStringLiteral("packed data is shorter than its header"));
        return false;
    }
    quint32 length = 0;
    // The first four bytes are the unpacked length, lowest byte first: 10 27 00 00 in hex is
    // 10000. The cast to quint8 keeps bytes above 7F from turning negative. The other four header
    // bytes are skipped.
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | quint8(source[i]);
    if (length > maxSize) {
        setError(error, QStringLiteral("packed data declares %1 bytes, more than the %2 allowed")
                            .arg(length)
                            .arg(maxSize));
        return false;
    }

    Inflater inflater;
    if (!inflater.ok()) {
        setError(error, QStringLiteral("zlib could not be started"));
        return false;
    }
    z_stream &zs = inflater.stream();
    const auto *in = reinterpret_cast<const Bytef *>(source.constData() + kHeader);
    qsizetype inLeft = source.size() - kHeader;

    // The output grows as data arrives, so a forged length costs nothing until it is met.
    QByteArray out;
    constexpr qsizetype kStep = 1 << 20;
    // Asks for at most 1 MiB a round: 2,500,000 bytes need rounds of 1,048,576, 1,048,576 and
    // 402,848 if each is filled. A declared length of 0 skips the loop and gives an empty result.
    while (quint32(out.size()) < length) {
        const qsizetype have = out.size();
        const qsizetype want = std::min<qsizetype>(kStep, qsizetype(length) - have);
        out.resize(have + want);
        // New input is handed over only when zlib has used up the last piece, in pieces that fit
        // its 32-bit counter.
        if (zs.avail_in == 0) {
            const auto take = uInt(std::min<qsizetype>(inLeft, 1 << 30));
            zs.next_in = const_cast<Bytef *>(in);
            zs.avail_in = take;
            in += take;
            inLeft -= take;
        }
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + have);
        zs.avail_out = uInt(want);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // Cuts off the part inflate did not fill, so out.size() is the true count for the checks
        // below and the next round.
        out.resize(have + (want - qsizetype(zs.avail_out)));
        if (rc == Z_STREAM_END && quint32(out.size()) < length) {
            setError(error, QStringLiteral("packed data holds %1 bytes, %2 declared")
                                .arg(out.size())
                                .arg(length));
            return false;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
            setError(error, QStringLiteral("packed data is damaged: %1")
                                .arg(QString::fromLatin1(zs.msg ? zs.msg : "zlib error")));
            return false;
        }
        // Z_BUF_ERROR alone only means no progress was possible; it is final here because no input
        // remains.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) {
            setError(error, QStringLiteral("packed data ends after %1 of %2 bytes")
                                .arg(out.size())
                                .arg(length));
            return false;
        }
    }
    *dest = out;
    return true;
}

bool UnpackFile(const QString &packedFile, const QString &targetFile, QString *error,
                quint32 maxSize)
{
    QFile in(packedFile);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    // Even stored (uncompressed) deflate blocks add only a few bytes per 64 KiB, so a file
    // far larger than the largest unpacked size is none of ours; it is not read into memory.
    if (quint64(in.size()) > quint64(maxSize) + 64 * 1024) {
        setError(error, QStringLiteral("packed file is too large"));
        return false;
    }
    QByteArray unpacked;
    if (!UnpackStream(in.readAll(), &unpacked, error, maxSize))
        return false;

    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(unpacked) != unpacked.size()) {
        setError(error, out.errorString());
        return false;
    }
    // The commit puts a new file in place of the old one, so the old file's permissions are copied
    // to it first. A target that does not exist yet skips this.
    const QFileInfo existing(targetFile);
    if (existing.exists() && !out.setPermissions(existing.permissions())) {
        setError(error, out.errorString());
        return false;
    }
    if (!out.commit()) {
        setError(error, out.errorString());
        return false;
    }
    return true;
}
