#pragma once

// A fresh copy of the built account-set template, attached through the embedded engine,
// for running the lists' SQL against seeded rows.

#include "platform/db/Database.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace basedatatest {

class AccountSet final
{
public:
    bool open(QString *error)
    {
        const QString copy = m_dir.filePath(QStringLiteral("data.mdb"));
        if (!QFile::copy(testsupport::binaryDir() + QStringLiteral("/data/data.mdb"), copy)) {
            *error = QStringLiteral("no account-set template in the build tree");
            return false;
        }
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
        return m_db.attach(copy, platform::db::ConnectOptions{}, error);
    }
    ~AccountSet() { m_db.detach(); }

    bool run(const QStringList &statements, QString *error)
    {
        for (const QString &sql : statements) {
            if (!m_db.execute(sql, {}, error)) {
                *error = sql + QStringLiteral(" -> ") + *error;
                return false;
            }
        }
        return true;
    }
    // The engine's message of a refused statement; empty when it ran.
    QString refusal(const QString &sql)
    {
        QString error;
        return m_db.execute(sql, {}, &error) ? QString() : error;
    }
    platform::db::Database &db() { return m_db; }

private:
    QTemporaryDir m_dir;
    platform::db::Database m_db;
};

} // namespace basedatatest
