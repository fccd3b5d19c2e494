/*
 * Turns secrets into salted Argon2id text and checks them, then applies this to the digests
 * operators log in with. Verifier and Matches pass the digest as UTF-8 bytes to Hash and Verify,
 * which share the limited HashSlot places. UpgradeStored runs Verifier over values stored earlier.
 * HashPrefix tells a verifier from anything else, both in IsHashed and in the upgrade query, so
 * the two must keep agreeing.
 */
#include "server/PassHash.h"

#include "platform/db/DataPacket.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "server/DjBatch.h"
#include "shared/MD5.h"

#include <sodium.h>

#include <array>
#include <semaphore>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::Transaction;

namespace {

const QString HashPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure. The result
    // is kept for the life of the process, so a failure is not retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Each hash holds 64 MiB while it runs: a burst of logins (or of wrong guesses) waits for a
// slot rather than taking the server's memory.
class HashSlot final
{
public:
    // Blocks while all places are taken. A thread must not take a second slot while holding one:
    // four threads doing so would wait for each other forever.
    HashSlot() { available().acquire(); }
    ~HashSlot() { available().release(); }
    HashSlot(const HashSlot &) = delete;
    HashSlot &operator=(const HashSlot &) = delete;

private:
    static std::counting_semaphore<> &available()
    {
        static std::counting_semaphore<> s(PassHash::ConcurrentHashes);
        return s;
    }
};

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // sodium_memcmp reads the same count from both buffers, so the sizes must match first; its
    // running time does not show where the bytes differ.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

namespace PassHash {

bool IsHashed(const QString &stored)
{
    return stored.startsWith(HashPrefix);
}

QString Hash(const QByteArray &secret, QString *error)
{
    if (!sodiumReady()) {
        if (error)
            *error = QStringLiteral("libsodium cannot be initialised");
        return {};
    }
    char hashed[crypto_pwhash_STRBYTES] = {};
    const HashSlot slot;
    // A fresh salt is drawn on each call, so hashing one secret twice gives different texts;
    // compare through Verify, never by equality.
    if (crypto_pwhash_str(hashed, secret.constData(), quint64(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (error)
            *error = QStringLiteral("out of memory while hashing");
        return {};
    }
    return QString::fromLatin1(hashed);
}

bool Verify(const QString &hash, const QByteArray &secret)
{
    if (!IsHashed(hash) || !sodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    const HashSlot slot;
    // Salt and limits are read from the stored text, so values made under other limits still
    // verify.
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                    quint64(secret.size())) == 0;
}

} // namespace PassHash

namespace OperatorPass {

QString Verifier(const QString &digest, QString *error)
{
    return PassHash::Hash(digest.toUtf8(), error);
}

bool Matches(const QString &stored, const QString &digest)
{
    if (stored.isEmpty())
        return sameBytes(digest.toUtf8(), MD5StringHex(QString()).toUtf8());
    // The digest counts as text: the same hex digits in upper case would not match.
    return PassHash::Verify(stored, digest.toUtf8());
}

QByteArray DigestTag(const QString &digest)
{
    static const std::array<unsigned char, crypto_generichash_KEYBYTES> key = [] {
        std::array<unsigned char, crypto_generichash_KEYBYTES> k{};
        if (sodiumReady())
            randombytes_buf(k.data(), k.size());
        return k;
    }();
    // This hash is quick and needs little memory, so it takes no HashSlot. Tags can be compared
    // only within the process that made them.
    const QByteArray bytes = digest.toUtf8();
    QByteArray tag(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(tag.data()), size_t(tag.size()),
                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                       size_t(bytes.size()), key.data(), key.size());
    return tag;
}

bool UpgradeStored(platform::db::Database &db, int *converted, QString *why)
{
    int done = 0;
    if (converted)
        *converted = 0;
    // Two attachments opening at once would convert the same rows.
    const TKeyedLocks::Guard guard =
        TKeyedLocks::Shared().Lock(db.location() + QStringLiteral("\x1fpass"));
    try {
        {
            // The widening gets a transaction of its own because Firebird carries out a schema
            // change at commit, and the updates below need the wider column.
            Transaction tr(db);
            const DataPacket width = tr.query(QStringLiteral(
                "select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f on "
                "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'YGZL' and "
                "rf.rdb$field_name = 'MM'"));
            // A width of 32 is below 128 and is altered, as a verifier of up to 127 characters
            // would not fit; the next run finds 128 and skips this. A missing column or null width
            // changes nothing.
            if (width.rowCount() == 1 && !width.value(0, 0).isNull() &&
                width.value(0, 0).toInt64() < ColumnWidth) {
                tr.execute(QStringLiteral("alter table ygzl alter column mm type varchar(%1)")
                               .arg(ColumnWidth));
            }
            tr.commit();
        }
        Transaction tr(db);
        // Leaving out values that already have the prefix makes repeated runs harmless: a verifier
        // hashed again would no longer match its operator's digest.
        const DataPacket rows = tr.query(
            QStringLiteral("select id, mm from ygzl where mm is not null and mm <> '' and mm not "
                           "starting with ?"),
            {OleVariant(HashPrefix)});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString stored = rows.value(r, 1).displayText();
            QString error;
            // Each row costs a full hash, about a second for 20 operators at 50 ms each, with the
            // database's key lock held throughout.
            const QString verifier = Verifier(stored, &error);
            if (verifier.isEmpty()) {
                if (why)
                    *why = error;
                return false;
            }
            // Matching the old value as well leaves a row alone if its mm is no longer what was
            // read.
            tr.execute(QStringLiteral("update ygzl set mm = ? where id = ? and mm = ?"),
                       {OleVariant(verifier), rows.value(r, 0), OleVariant(stored)});
            ++done;
        }
        tr.commit();
    } catch (const DbError &e) {
        if (why)
            *why = e.text();
        return false;
    }
    // Set only after the commit, so a failed run reports 0 even if some rows had been processed.
    if (converted)
        *converted = done;
    return true;
}

} // namespace OperatorPass
