#pragma once

#include <QByteArray>
#include <QString>

// An update package, for the client's and the server's self-update alike: the packed program
// (8-byte little-endian length and zlib stream) and its release record (below), followed by a
// 64-byte Ed25519 signature of those bytes by the publisher.  The publisher's public key is a
// setting: 64 hex digits.
inline constexpr int UpdateSignatureSize = 64;
inline constexpr int UpdatePublicKeySize = 32;

// The 32-byte key from its hexadecimal text; empty when the text is not exactly that.
QByteArray PublisherKeyFromHex(const QString &hex);

// Checks the signature at the end of `package` against `publicKey`; on success *packed
// receives the bytes before the signature.  No key, a short package or a wrong signature
// answer false with a reason.
bool VerifyUpdatePackage(const QByteArray &package, const QByteArray &publicKey, QByteArray *packed,
                         QString *error = nullptr);

// Which release a package belongs to, recorded at the end of its signed part, after the zlib
// stream (unpacking stops at the declared length, so a peer that knows no record still
// installs the package):
//   "TvReleas" (8 bytes), the kind ('S' server, 'C' client) and 7 zero bytes, the build
//   stamp (8 bytes, little-endian), the release's random id (16 bytes).
// The signature covers it, so the version cannot be changed, and the two packages of one
// release carry the same stamp and id.
inline constexpr int UpdateReleaseSize = 40;
inline constexpr char UpdateServerKind = 'S';
inline constexpr char UpdateClientKind = 'C';

struct UpdateRelease
{
    char kind = 0;
    qint64 stamp = 0;
    QByteArray id; // 16 bytes
};

QByteArray UpdateReleaseRecord(const UpdateRelease &release);
// The record at the end of `body` (a package without its signature); false when none.
bool ReadUpdateRelease(const QByteArray &body, UpdateRelease *release);
// The record of a package file, read from its end without verifying the signature (for
// telling clients which stamp is offered; they verify what they download).
bool PeekUpdateRelease(const QString &packageFile, UpdateRelease *release);

// Verifies `package` and its release: signed by `publicKey`, a record of `kind`, a stamp
// greater than `runningStamp`.  *packed gets the length and zlib stream (and the record).
bool OpenUpdatePackage(const QByteArray &package, const QByteArray &publicKey, char kind,
                       qint64 runningStamp, QByteArray *packed, UpdateRelease *release,
                       QString *error = nullptr);
