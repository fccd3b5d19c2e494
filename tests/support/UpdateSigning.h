#pragma once

#include "shared/UpdatePackage.h"

#include <QByteArray>

#include <sodium.h>

// The publisher's side of a signed update package, for the self-update tests of both programs.
namespace testsupport {

struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

inline KeyPair makeKeys()
{
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

// `body` followed by its detached Ed25519 signature.
inline QByteArray signedPackage(const QByteArray &body, const QByteArray &secretKey)
{
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(body.constData()),
                         quint64(body.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return body + sig;
}

// `packed` (length and zlib stream) with the record of a release, signed.
inline QByteArray releasePackage(const QByteArray &packed, char kind, qint64 stamp,
                                 const QByteArray &releaseId, const QByteArray &secretKey)
{
    return signedPackage(packed + UpdateReleaseRecord({kind, stamp, releaseId}), secretKey);
}

} // namespace testsupport
