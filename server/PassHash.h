#pragma once

#include <QByteArray>
#include <QString>

namespace platform::db {
class Database;
}

// Slow salted hashes in libsodium's Argon2id text form ("$argon2id$v=19$m=...,t=...,p=1$salt$
// hash", at most 127 characters), each value with a salt of its own.  The limits are
// libsodium's interactive ones (2 passes over 64 MiB, about 50 ms on the server's PC); a
// stored value carries its own, so verification needs none.
namespace PassHash {
// Hashes and verifications that run at once; the others wait (at most 4 x 64 MiB in use).
inline constexpr int ConcurrentHashes = 4;
bool IsHashed(const QString &stored);
// Empty (and the reason in `error`) when hashing fails.
QString Hash(const QByteArray &secret, QString *error = nullptr);
// False also for a value not in the hashed form.
bool Verify(const QString &hash, const QByteArray &secret);
} // namespace PassHash

// Operators' credentials.  Clients send the MD5 digest of the password (32 lower-case hex
// digits) as the wire has always had it; ygzl.mm stores a hash of that digest (the verifier),
// so a digest or verifier read by a query logs nobody in.  An empty or null mm stands for the
// empty password: it matches the digest of the empty text.
namespace OperatorPass {

// Characters mm holds since verifiers are stored.
inline constexpr int ColumnWidth = 128;

// The verifier of a digest; empty (the reason in `error`) when hashing fails.
QString Verifier(const QString &digest, QString *error = nullptr);

// Whether `digest` is the one the stored value stands for.  A stored value that is neither
// empty nor a verifier (a digest written around the server) matches nothing.
bool Matches(const QString &stored, const QString &digest);

// A keyed hash of a digest, so that a session can remember what it verified without keeping
// the digest; the key is made at random once per process.
QByteArray DigestTag(const QString &digest);

// The account set's schema for verifiers: widens mm where it is narrower than ColumnWidth and
// replaces every stored digest (any value that is neither empty nor a verifier) by its
// verifier; a stored verifier is left alone.  Run by the server on every attachment it opens,
// one at a time per database.  The number of values converted in `converted`; false with the
// reason when the database refused.
bool UpgradeStored(platform::db::Database &db, int *converted, QString *why);

} // namespace OperatorPass
