#include "shared/UpdatePackage.h"

#include <sodium.h>

static_assert(UpdateSignatureSize == crypto_sign_BYTES);
static_assert(UpdatePublicKeySize == crypto_sign_PUBLICKEYBYTES);

QByteArray PublisherKeyFromHex(const QString &hex)
{
    const QString text = hex.trimmed();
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
    if (package.size() <= UpdateSignatureSize)
        return fail(QStringLiteral("the package is too short to carry a signature"));
    if (sodium_init() < 0)
        return fail(QStringLiteral("the signature library cannot start"));
    const qsizetype bodySize = package.size() - UpdateSignatureSize;
    const auto *body = reinterpret_cast<const unsigned char *>(package.constData());
    const auto *sig = body + bodySize;
    if (crypto_sign_verify_detached(
            sig, body, quint64(bodySize),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return fail(QStringLiteral("the package's signature does not verify"));
    if (packed)
        *packed = package.left(bodySize);
    return true;
}
