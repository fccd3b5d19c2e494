#pragma once

#include <QByteArray>
#include <QString>

// What the publisher of an update does: keeps one Ed25519 key pair, and makes from each build
// the two signed packages and the version text that the update server offers (the format is
// in shared/UpdatePackage.h).
namespace publisher {

// A new secret key (libsodium's 64 bytes, which hold the public key in their second half).
QByteArray MakeSecretKey();
QByteArray PublicKeyOf(const QByteArray &secretKey);

// The secret key file: its 128 hexadecimal digits.  Writing refuses to replace a file and
// leaves it readable by its owner only.
bool WriteSecretKey(const QString &file, const QByteArray &secretKey, QString *error);
bool ReadSecretKey(const QString &file, QByteArray *secretKey, QString *error);

// The packed program (8-byte little-endian length, zlib stream), the release record and the
// signature of both.
QByteArray MakePackage(const QByteArray &program, char kind, qint64 stamp,
                       const QByteArray &releaseId, const QByteArray &secretKey);

// The build stamp the build folder was configured with (its CMakeCache.txt); 0 when none.
qint64 BuildStampOf(const QString &buildDir, QString *error);

// Writes "app.zip" (the server), "app2.zip" (the client) and "vertxt.html" (the stamp) of the
// build in `buildDir` into `outDir`, then checks them against the public key.
bool PublishBuild(const QString &buildDir, const QByteArray &secretKey, const QString &outDir,
                  qint64 *stamp, QString *error);

} // namespace publisher
