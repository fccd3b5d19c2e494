/*
 * Turns a finished build into two signed update packages and a version text, and keeps the signing
 * key in a hex text file. PublishBuild drives the work: it takes the stamp from BuildStampOf,
 * reads both programs, lets MakePackage compress and sign them, opens the results again with the
 * shared unpacking code, and then writes to the output folder. The key it needs comes from
 * MakeSecretKey or ReadSecretKey. Failures travel back as false, 0 or an empty array, with a text
 * where the function takes an error string.
 */
#include "tools/PublishRelease/Publisher.h"

#include "shared/FileZip.h"
#include "shared/UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <sodium.h>
#include <zlib.h>

namespace publisher {

namespace {

// The result is the constant false, so a caller can report and leave in one return statement. A
// null error drops the text.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// libsodium takes unsigned char pointers. The result points into data's own buffer, so it holds
// only while that array lives unchanged.
const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

bool readFile(const QString &path, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path + QStringLiteral(": ") + file.errorString());
    *data = file.readAll();
    return true;
}

// QSaveFile collects the data in a temporary file and commit() moves it over path, so after a
// failed open, write or commit an older file keeps its contents.
bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(error, path + QStringLiteral(": ") + file.errorString());
    return true;
}

// An empty result means that compress2 failed; an empty program still gives the length header and
// a short stream.
QByteArray pack(const QByteArray &program)
{
    QByteArray out(8, '\0');
    // Lowest byte first, whatever the machine's byte order: 300 bytes (0x12C) give 2C 01 and six
    // zero bytes.
    const auto n = quint64(program.size());
    for (int i = 0; i < 8; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    // size goes in as the worst-case room and comes back as the bytes really used. Without the
    // resize below, the package would carry zero bytes after the stream.
    uLongf size = compressBound(uLong(program.size()));
    QByteArray z(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &size,
                  reinterpret_cast<const Bytef *>(program.constData()), uLong(program.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    z.resize(qsizetype(size));
    return out + z;
}

} // namespace

QByteArray MakeSecretKey()
{
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    // sodium_init returns 1 when the library was set up before, so only a negative value is a
    // failure.
    if (sodium_init() < 0)
        return {};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    return secretKey;
}

// A key of the wrong length gives an empty array instead of a slice of unrelated bytes.
QByteArray PublicKeyOf(const QByteArray &secretKey)
{
    return secretKey.size() == crypto_sign_SECRETKEYBYTES
               ? secretKey.right(crypto_sign_PUBLICKEYBYTES)
               : QByteArray();
}

bool WriteSecretKey(const QString &file, const QByteArray &secretKey, QString *error)
{
    if (QFile::exists(file))
        return fail(error, file + QStringLiteral(" exists already; it is not replaced"));
    // NewOnly makes open itself fail if the file has appeared since the check above. The
    // conditions run left to right, so the write comes after the permissions are set. A 64-byte
    // key must write 129 characters: 128 digits and the newline.
    QFile out(file);
    // Created for its owner alone before the key is in it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(secretKey.toHex() + '\n') != 2 * secretKey.size() + 1)
        return fail(error, file + QStringLiteral(": ") + out.errorString());
    return true;
}

bool ReadSecretKey(const QString &file, QByteArray *secretKey, QString *error)
{
    QByteArray text;
    if (!readFile(file, &text, error))
        return false;
    text = text.trimmed();
    // The pattern is needed because fromHex skips characters that are not hex digits, so a damaged
    // file would otherwise yield a shorter or shifted key.
    if (!QRegularExpression(QStringLiteral("^[0-9a-fA-F]{%1}$").arg(2 * crypto_sign_SECRETKEYBYTES))
             .match(QString::fromLatin1(text))
             .hasMatch())
        return fail(error, file + QStringLiteral(" is not a secret key made by this tool"));
    *secretKey = QByteArray::fromHex(text);
    return true;
}

QByteArray MakePackage(const QByteArray &program, char kind, qint64 stamp,
                       const QByteArray &releaseId, const QByteArray &secretKey)
{
    const QByteArray packed = pack(program);
    // crypto_sign_detached takes no length for the key, so a short one has to be stopped here
    // before it is read past its end.
    if (packed.isEmpty() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    // The record is joined on before signing, so the signature covers kind, stamp and release id
    // as well as the program.
    const QByteArray body = packed + UpdateReleaseRecord({kind, stamp, releaseId});
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         bytes(body), quint64(body.size()), bytes(secretKey));
    return body + signature;
}

qint64 BuildStampOf(const QString &buildDir, QString *error)
{
    QByteArray cache;
    if (!readFile(QDir(buildDir).filePath(QStringLiteral("CMakeCache.txt")), &cache, error))
        return 0;
    // Cache entries read NAME:TYPE=VALUE, and the multiline option lets ^ and $ match at line
    // ends. TALLYVAN_BUILD_STAMP:STRING=123456789012 gives 123456789012, which is too large for 32
    // bits; eleven or thirteen digits do not match.
    const QRegularExpression line(QStringLiteral("^TALLYVAN_BUILD_STAMP:[A-Z]+=([0-9]{12})\\s*$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(cache));
    if (!m.hasMatch()) {
        fail(error, buildDir + QStringLiteral(" has no TALLYVAN_BUILD_STAMP of 12 digits"));
        return 0;
    }
    return m.captured(1).toLongLong();
}

bool PublishBuild(const QString &buildDir, const QByteArray &secretKey, const QString &outDir,
                  qint64 *stamp, QString *error)
{
    const qint64 release = BuildStampOf(buildDir, error);
    if (release == 0)
        return false;
    QByteArray server;
    QByteArray client;
    const QDir build(buildDir);
    if (!readFile(build.filePath(QStringLiteral("server/app/TallyvanServer")), &server, error) ||
        !readFile(build.filePath(QStringLiteral("client/app/TallyvanClient")), &client, error))
        return false;
    if (quint64(server.size()) > UnpackMaxSize || quint64(client.size()) > UnpackMaxSize)
        return fail(error, QStringLiteral("a program is larger than an update may unpack"));
    // Both packages get the same random id, so the server and client of one run carry equal
    // values; a second run on the same build draws a new one.
    QByteArray id(16, '\0');
    randombytes_buf(id.data(), size_t(id.size()));
    const QByteArray serverPackage =
        MakePackage(server, UpdateServerKind, release, id, secretKey);
    const QByteArray clientPackage =
        MakePackage(client, UpdateClientKind, release, id, secretKey);
    if (serverPackage.isEmpty() || clientPackage.isEmpty())
        return fail(error, QStringLiteral("the programs could not be packed"));

    // What the programs will check, checked here before anything is offered.
    const QByteArray publicKey = PublicKeyOf(secretKey);
    QByteArray packed;
    QByteArray unpacked;
    QString why;
    // Each package has to open under its own kind and unpack to exactly the bytes read from the
    // build. The stamp passed in is one below the packages' own.
    if (!OpenUpdatePackage(serverPackage, publicKey, UpdateServerKind, release - 1, &packed,
                           nullptr, &why) ||
        !UnpackStream(packed, &unpacked, &why) || unpacked != server ||
        !OpenUpdatePackage(clientPackage, publicKey, UpdateClientKind, release - 1, &packed,
                           nullptr, &why) ||
        !UnpackStream(packed, &unpacked, &why) || unpacked != client)
        return fail(error, QStringLiteral("the packages do not verify: ") + why);

    if (!QDir().mkpath(outDir))
        return fail(error, outDir + QStringLiteral(" cannot be made"));
    const QDir out(outDir);
    // The version text goes last: the chain stops at the first failure, so a package that cannot
    // be written leaves the former stamp in place.
    if (!writeFile(out.filePath(QStringLiteral("app.zip")), serverPackage, error) ||
        !writeFile(out.filePath(QStringLiteral("app2.zip")), clientPackage, error) ||
        !writeFile(out.filePath(QStringLiteral("vertxt.html")), QByteArray::number(release),
                   error))
        return false;
    if (stamp)
        *stamp = release;
    return true;
}

} // namespace publisher
