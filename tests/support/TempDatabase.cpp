/*
 * Gives a test a database of its own in a temporary folder; a failure to create it is kept for
 * error() and not thrown.
 */
#include "tests/support/TempDatabase.h"

#include <QDir>

namespace testsupport {

TempDatabase::TempDatabase(const QString &fileName) : m_fileName(fileName)
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder: ") + m_folder.errorString();
        return;
    }
    m_valid = m_database.create(path(), {}, &m_error);
}

TempDatabase::~TempDatabase()
{
    // The destructor's body runs before the members are destroyed, so the folder still exists
    // while the database is dropped.
    if (m_database.isAttached())
        m_database.drop();
}

QString TempDatabase::path() const
{
    return QDir(m_folder.path()).filePath(m_fileName);
}

bool TempDatabase::run(const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        QString why;
        if (!m_database.execute(sql, {}, &why)) {
            if (error)
                *error = sql + QStringLiteral(": ") + why;
            return false;
        }
    }
    return true;
}

} // namespace testsupport
