/*
 * Answers questions about the account-set list from one shared connection and a copy of the folder
 * names, both guarded by m_lock. FindFolder looks in the copy and goes to the database only when a
 * name is missing, while AccountSets queries the table each time. The mutex is not recursive, so a
 * thread that holds Lock() would block itself by calling a method that takes it.
 */
#include "server/ListDb.h"

#include "server/ServerClass.h"

TListDb::~TListDb()
{
    Close();
}

bool TListDb::Open(const QString &location, const platform::db::ConnectOptions &options,
                   QString *error)
{
    std::lock_guard guard(m_lock);
    if (m_con.isAttached())
        m_con.detach();
    m_loaded = false;
    // Cleared before attaching, so a failed attach leaves no names of the previous database
    // behind.
    m_spelling.clear();
    return m_con.attach(location, options, error);
}

void TListDb::Close()
{
    std::lock_guard guard(m_lock);
    if (m_con.isAttached())
        m_con.detach();
    m_loaded = false;
    m_spelling.clear();
}

bool TListDb::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_con.isAttached();
}

bool TListDb::loadFolders()
{
    m_loaded = false;
    m_spelling.clear();
    if (!m_con.isAttached())
        return false;
    QString why;
    const auto packet = m_con.query(QStringLiteral("select ZTDIR from ZTLB"), {}, &why);
    if (!packet)
        return false;
    for (const auto &row : packet->rows) {
        const QString folder = row.value(0).displayText().trimmed();
        // Where two rows differ only in case, the one read last replaces the other.
        if (!folder.isEmpty())
            m_spelling.insert(folder.toLower(), folder);
    }
    m_loaded = true;
    return true;
}

std::optional<QString> TListDb::FindFolder(const QString &dbDir)
{
    if (!TDbCons::IsPlainFolderName(dbDir))
        return std::nullopt;
    const QString key = dbDir.toLower();
    std::lock_guard guard(m_lock);
    auto it = m_spelling.constFind(key);
    if (it == m_spelling.cend()) {
        // With Abc01 listed, ABC01 is looked up as abc01 and gives Abc01. Only a miss reads the
        // table again, so a removed folder is still found until the copy is dropped.
        if (!loadFolders())
            return std::nullopt;
        it = m_spelling.constFind(key);
        if (it == m_spelling.cend())
            return std::nullopt;
    }
    return it.value();
}

void TListDb::FoldersChanged()
{
    std::lock_guard guard(m_lock);
    m_loaded = false;
    m_spelling.clear();
}

QList<TListedSet> TListDb::AccountSets(const QString &listFile)
{
    const QString sql = QStringLiteral("select ZTM, ZTDIR from ZTLB order by JLRQ asc");
    auto read = [&](platform::db::Database &db) {
        QList<TListedSet> sets;
        QString why;
        const auto packet = db.query(sql, {}, &why);
        if (!packet)
            return sets;
        for (const auto &row : packet->rows) {
            TListedSet set{row.value(0).displayText().trimmed(),
                           row.value(1).displayText().trimmed()};
            if (TDbCons::IsPlainFolderName(set.Folder))
                sets.append(set);
        }
        return sets;
    };
    {
        std::lock_guard guard(m_lock);
        if (m_con.isAttached())
            return read(m_con);
    }
    // The lock has been released by now, so a slow attach does not hold up users of the shared
    // connection.
    platform::db::Database db;
    QString why;
    if (!db.attach(listFile, {}, &why))
        return {};
    return read(db);
}
