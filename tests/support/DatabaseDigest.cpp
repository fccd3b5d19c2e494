/*
 * Attaches to a database, lists its non-system objects from the catalogue, and feeds their names
 * and the rows of its tables into one SHA-256. The catalogue query fixes the order of the objects
 * and marks the tables, so the loop knows which of them to read in full. Plain counts are gathered
 * on the way and put in front of the hash. A failing step ends the run with an empty string.
 */
#include "tests/support/DatabaseDigest.h"

#include "platform/db/DataPacket.h"

#include <QCryptographicHash>
#include <QStringList>

namespace testsupport {

QString DatabaseDigest(const QString &location, const platform::db::ConnectOptions &options,
                       QString *error)
{
    platform::db::Database db;
    QString why;
    // Captures `why` by reference, so it reports the text left by the call that has just failed.
    auto failed = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + why;
        return QString();
    };
    if (!db.attach(location, options, &why))
        return failed(location);
    // The leading letter keeps a table and a procedure of the same name apart and groups the kinds
    // under "order by 1". The second column is 1 only for real tables; a view has a BLR and gets
    // 0, so it counts by name alone.
    const auto objects = db.query(
        QStringLiteral(
            "select 'T' || trim(rdb$relation_name), iif(rdb$view_blr is null, 1, 0) "
            "from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'P' || trim(rdb$procedure_name), 0 from rdb$procedures "
            "where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'E' || trim(rdb$exception_name), 0 from rdb$exceptions "
            "where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'G' || trim(rdb$trigger_name), 0 from rdb$triggers "
            "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0 "
            "union all select 'I' || trim(rdb$index_name), 0 from rdb$indices "
            "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) = 0 "
            "order by 1"),
        {}, &why);
    if (!objects)
        return failed(QStringLiteral("catalogue"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList counts;
    counts << QStringLiteral("objects=%1").arg(objects->rowCount());
    for (int i = 0; i < objects->rowCount(); ++i) {
        const QString name = objects->value(i, 0).displayText();
        hash.addData(name.toUtf8() + '\n');
        if (objects->value(i, 1).toInt64() != 1)
            continue;
        // Drops the kind letter: "TSTOCK" is read as "STOCK", quoted so that its case is kept.
        const QString table = name.mid(1);
        const auto rows = db.query(QStringLiteral("select * from \"%1\"").arg(table), {}, &why);
        if (!rows)
            return failed(table);
        QStringList lines;
        for (const auto &row : rows->rows) {
            QStringList fields;
            for (int f = 0; f < rows->fields.size(); ++f) {
                const auto &value = row.value(f);
                // A null gets a marker of its own, as an empty string would otherwise look the
                // same.
                if (value.isNull())
                    fields << QStringLiteral("<null>");
                else if (value.type() == platform::VariantType::Bytes)
                    fields << QString::fromLatin1(value.toBytes().toHex());
                else
                    fields << value.displayText();
            }
            // The unit separator keeps field borders in the hash: "ab","c" and "a","bc" give
            // different lines.
            lines << fields.join(QChar(0x1f));
        }
        // The select has no "order by", so the server promises no row order; sorting the finished
        // lines removes that difference.
        lines.sort();
        hash.addData(lines.join(QChar(0x1e)).toUtf8());
        counts << QStringLiteral("%1=%2").arg(table).arg(rows->rowCount());
    }
    db.detach();
    return counts.join(u' ') + u' ' + QString::fromLatin1(hash.result().toHex());
}

} // namespace testsupport
