#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A fresh embedded Firebird database in its own temporary folder, dropped and removed
// when the fixture goes.  Check isValid() (or QVERIFY2(db.isValid(), db.error())) first.
class TempDatabase final
{
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("test.fdb"));
    ~TempDatabase();
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }

    platform::db::Database &database() { return m_database; }
    // The database file and the temporary folder that holds it.
    QString path() const;
    QString folder() const { return m_folder.path(); }

    // Runs the statements one after the other, each committed; stops at the first failure.
    bool run(const QStringList &statements, QString *error = nullptr);

private:
    QTemporaryDir m_folder;
    QString m_fileName;
    platform::db::Database m_database;
    QString m_error;
    bool m_valid = false;
};

} // namespace testsupport
