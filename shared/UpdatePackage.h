#pragma once

#include <QByteArray>
#include <QString>

// An update package, for the client's and the server's self-update alike: the packed program
// (8-byte little-endian length and zlib stream) followed by a 64-byte Ed25519 signature of
// those bytes by the publisher.  The publisher's public key is a setting: 64 hex digits.
inline constexpr int UpdateSignatureSize = 64;
inline constexpr int UpdatePublicKeySize = 32;

// The 32-byte key from its hexadecimal text; empty when the text is not exactly that.
QByteArray PublisherKeyFromHex(const QString &hex);

// Checks the signature at the end of `package` against `publicKey`; on success *packed
// receives the bytes before the signature.  No key, a short package or a wrong signature
// answer false with a reason.
bool VerifyUpdatePackage(const QByteArray &package, const QByteArray &publicKey, QByteArray *packed,
                         QString *error = nullptr);
