/*
 * Gives a test its own writable copy of the database. Call open() first: it copies and attaches
 * the file, then inserts the customer and operator that the note statements name. After that,
 * run() sends changes and rows() or one() read the state back as text, all through the same
 * attached Database. noteStatements() only builds SQL that still holds its placeholders, whereas
 * addNote() writes a finished row at once.
 */
#pragma once

// A fresh copy of the built account-set template for each test, in a temporary folder, with a
// customer, an operator and helpers to write and read delivery notes.

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class DjAccountSet final
{
public:
    static constexpr const char *Customer = "甲公司";
    static constexpr const char *Operator = "张三";

    // Copies the template to <folder>/<dirName>/data.mdb and attaches it.
    bool open(QString *error, const QString &dirName = QStringLiteral("zt1"))
    {
        // error must point to a string here; only run() and addNote() accept null.
        const QString source =
            QDir(testsupport::binaryDir()).filePath(QStringLiteral("data/data.mdb"));
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(dirName)) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        m_path = QDir(m_dir.path()).filePath(dirName + QStringLiteral("/data.mdb"));
        if (!QFile::copy(source, m_path)) {
            *error = QStringLiteral("cannot copy ") + source;
            return false;
        }
        // QFile::copy carries the source's permissions over, so a read-only template would
        // otherwise give a copy that cannot be written.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        if (!m_db.attach(m_path, {}, error))
            return false;
        return run({QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')")
                        .arg(QString::fromUtf8(Customer)),
                    QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values ('9', '%1', 1, '')")
                        .arg(QString::fromUtf8(Operator))},
                   error);
    }

    platform::db::Database &db() { return m_db; }
    QString dataFolder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    QString logFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("Log.txt")); }

    bool run(const QStringList &statements, QString *error = nullptr)
    {
        for (const QString &sql : statements) {
            QString why;
            // The first failure ends the batch, and the statements after it are not sent.
            if (!m_db.execute(sql, {}, &why)) {
                if (error)
                    *error = sql + QStringLiteral(" -> ") + why;
                return false;
            }
        }
        return true;
    }

    // The rows of a query as "a|b|c" lines; "<null>" for NULL.
    QStringList rows(const QString &sql)
    {
        QString why;
        const auto packet = m_db.query(sql, {}, &why);
        // A failed query becomes a single ERROR line, so a comparison fails showing the database's
        // message instead of an empty list.
        if (!packet)
            return {QStringLiteral("ERROR ") + why};
        QStringList lines;
        for (const auto &row : packet->rows) {
            QStringList cells;
            for (const auto &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.displayText());
            lines << cells.join(u'|');
        }
        return lines;
    }

    QString one(const QString &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }

    // Statements that save a note with `lines` lines under the placeholders.
    static QStringList noteStatements(int lines = 1, const QString &bz = QString())
    {
        QStringList sql;
        sql << QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, bz, yx) "
                              "values ('||L|S|H||', '||D|J|B|H||', '%1', '%2', '2016-12-3', "
                              "current_timestamp, '%2', '%3', 1)")
                   .arg(QString::fromUtf8(Customer), QString::fromUtf8(Operator), bz);
        // Line i has price 2.5 and quantity i, so three lines give the amounts 2.5, 5 and 7.5.
        // With lines = 0 only the head row is left.
        for (int i = 1; i <= lines; ++i) {
            sql << QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) values "
                                  "('||L|S|H||', %1, '商品%1', '个', 2.5, %1, %2)")
                       .arg(i)
                       .arg(2.5 * i);
        }
        return sql;
    }

    // A note written directly, for the state rules.
    bool addNote(const QString &lsh, int yx, int ysh, QString *error = nullptr)
    {
        // The number is the serial with a T before it, so distinct serials also give distinct
        // numbers.
        return run({QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, ysh) "
                                   "values ('%1', 'T%1', '%2', %3, %4)")
                        .arg(lsh, QString::fromUtf8(Customer))
                        .arg(yx)
                        .arg(ysh)},
                   error);
    }

private:
    // Declared before m_db and therefore destroyed after it: the database object goes first, then
    // the folder is removed.
    QTemporaryDir m_dir;
    QString m_path;
    platform::db::Database m_db;
};
