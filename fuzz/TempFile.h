/*
 * Puts a scratch folder in /dev/shm when that exists, else in the system temp folder, and replaces
 * one named file there for each input; folder and file go when the object is destroyed.
 */
#pragma once

// One scratch file per fuzzing process for readers that take a file name.
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fuzz {

class TempFile final
{
public:
    explicit TempFile(const QString &name)
        : m_dir(QDir(QStringLiteral("/dev/shm")).exists()
                    ? QStringLiteral("/dev/shm/tallyvan-fuzz-XXXXXX")
                    : QDir::tempPath() + QStringLiteral("/tallyvan-fuzz-XXXXXX")),
          m_path(m_dir.filePath(name))
    {
        check(m_dir.isValid(), "no scratch folder");
    }

    const QString &path() const { return m_path; }

    void write(const QByteArray &bytes) const
    {
        QFile f(m_path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
              "cannot write the scratch file");
    }

private:
    // Must stay ahead of m_path, whose initializer asks it for the path.
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace fuzz
