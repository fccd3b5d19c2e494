/*
 * Checks signed update packages and writes or reads the release record at the end of their signed
 * part. OpenUpdatePackage runs the whole chain: VerifyUpdatePackage checks and strips the
 * signature, ReadUpdateRelease parses the end of what remains, then kind and stamp are compared.
 * PeekUpdateRelease reads the same record without the signature check, so it reports only what the
 * file claims. Results are written only on success.
 */
#include "shared/UpdatePackage.h"

#include <QFile>

#include <sodium.h>

// A size differing from libsodium's stops the build here instead of splitting packages at the
// wrong byte.
static_assert(UpdateSignatureSize == crypto_sign_BYTES);
static_assert(UpdatePublicKeySize == crypto_sign_PUBLICKEYBYTES);

QByteArray PublisherKeyFromHex(const QString &hex)
{
    const QString text = hex.trimmed();
    // Two digits a byte: 64 characters after trimming. The empty result for other lengths is later
    // refused by VerifyUpdatePackage's size check.
    if (text.size() != 2 * UpdatePublicKeySize)
        return {};
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return {};
    }
    return QByteArray::fromHex(text.toLatin1());
}

bool VerifyUpdatePackage(const QByteArray &package, const QByteArray &publicKey, QByteArray *packed,
                         QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (publicKey.size() != UpdatePublicKeySize)
        return fail(QStringLiteral("no publisher key is set"));
    // Exactly 64 bytes is refused too, as the signed body would be empty.
    if (package.size() <= UpdateSignatureSize)
        return fail(QStringLiteral("the package is too short to carry a signature"));
    // Repeated calls are fine: sodium_init returns 1 when already started and is negative only on
    // failure.
    if (sodium_init() < 0)
        return fail(QStringLiteral("the signature library cannot start"));
    const qsizetype bodySize = package.size() - UpdateSignatureSize;
    const auto *body = reinterpret_cast<const unsigned char *>(package.constData());
    // In a 1000-byte package the body is bytes 0..935 and the signature starts at 936.
    const auto *sig = body + bodySize;
    if (crypto_sign_verify_detached(
            sig, body, quint64(bodySize),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return fail(QStringLiteral("the package's signature does not verify"));
    if (packed)
        *packed = package.left(bodySize);
    return true;
}

namespace {

const QByteArray kReleaseMagic("TvReleas");

} // namespace

// Offsets that ReadUpdateRelease relies on: magic 0..7, kind 8, zeros 9..15, stamp 16..23, id
// 24..39.
QByteArray UpdateReleaseRecord(const UpdateRelease &release)
{
    QByteArray record = kReleaseMagic;
    record += release.kind;
    record += QByteArray(7, '\0');
    for (int i = 0; i < 8; ++i)
        record += char((quint64(release.stamp) >> (8 * i)) & 0xFF);
    // Cutting or zero-padding the id keeps the record at 40 bytes, which matters because it is
    // located from the end.
    record += release.id.left(16).leftJustified(16, '\0');
    return record;
}

bool ReadUpdateRelease(const QByteArray &body, UpdateRelease *release)
{
    // The 8 is the length field in front of the stream, so the shortest body is 48 bytes.
    if (body.size() < 8 + UpdateReleaseSize)
        return false;
    const QByteArray record = body.right(UpdateReleaseSize);
    if (!record.startsWith(kReleaseMagic) || record.mid(9, 7) != QByteArray(7, '\0'))
        return false;
    quint64 stamp = 0;
    // Starts at the highest byte, 23. Without quint8 a signed char of 0x80 or more would set all
    // the bits above it.
    for (int i = 7; i >= 0; --i)
        stamp = (stamp << 8) | quint8(record[16 + i]);
    release->kind = record[8];
    release->stamp = qint64(stamp);
    release->id = record.mid(24, 16);
    return true;
}

bool PeekUpdateRelease(const QString &packageFile, UpdateRelease *release)
{
    QFile file(packageFile);
    const qint64 tail = UpdateReleaseSize + UpdateSignatureSize;
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8 + tail || !file.seek(file.size() - tail))
        return false;
    // Eight zero bytes take the place of the length field, lifting the 40 bytes read to the 48
    // that ReadUpdateRelease demands; a short read fails there.
    return ReadUpdateRelease(file.read(UpdateReleaseSize).prepend(QByteArray(8, '\0')), release);
}

bool OpenUpdatePackage(const QByteArray &package, const QByteArray &publicKey, char kind,
                       qint64 runningStamp, QByteArray *packed, UpdateRelease *release,
                       QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray body;
    // Comes first so that kind and stamp are judged only on signed bytes. The callee has already
    // set the error text.
    if (!VerifyUpdatePackage(package, publicKey, &body, error))
        return false;
    UpdateRelease r;
    if (!ReadUpdateRelease(body, &r))
        return fail(QStringLiteral("the package carries no signed release"));
    if (r.kind != kind)
        return fail(QStringLiteral("the package is the %1 program, not the %2 program")
                        .arg(r.kind == UpdateServerKind ? QStringLiteral("server")
                                                        : QStringLiteral("client"),
                             kind == UpdateServerKind ? QStringLiteral("server")
                                                      : QStringLiteral("client")));
    // An equal stamp is refused as well: when 500 is running, 500 fails and 501 passes.
    if (r.stamp <= runningStamp)
        return fail(QStringLiteral("the package's release %1 is not newer than the running %2")
                        .arg(r.stamp)
                        .arg(runningStamp));
    if (packed)
        *packed = body;
    if (release)
        *release = r;
    return true;
}
