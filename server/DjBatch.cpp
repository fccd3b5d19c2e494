/*
 * Runs client statements, document saves, document state changes and template saves, each call in
 * one transaction that it opens and commits itself, with failures answered as text in ReStr. Work
 * on an existing document goes through withDocument, which takes a lock of this process, opens the
 * transaction and reads the document's flags before the change is decided. A new document instead
 * gets a number that is chosen under a lock and then kept reserved until its transaction has
 * ended. Locks and reservations are shared across the process unless TDjEnv brings its own, and
 * their keys begin with the database's location.
 */
#include "server/DjBatch.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "server/ClientSql.h"
#include "server/SuJuKuCaoZuo.h"
#include "server/WritePolicy.h"
#include "shared/SqlText.h"

#include <QRegularExpression>

#include <algorithm>

using platform::OleVariant;
using platform::db::Database;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::Transaction;

// ---------------------------------------------------------------------------------------------

TKeyedLocks::Guard &TKeyedLocks::Guard::operator=(Guard &&other) noexcept
{
    // Without this test a guard assigned to itself would give up its own lock. The lock held so
    // far is released before the other one is taken over, and the other guard is left empty so
    // that only one of the two unlocks.
    if (this != &other) {
        Release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_key = std::move(other.m_key);
        m_entry = std::exchange(other.m_entry, nullptr);
    }
    return *this;
}

void TKeyedLocks::Guard::Release()
{
    if (!m_entry)
        return;
    // m_entry is cleared while the argument is formed, so a second Release finds null and returns.
    m_owner->Unlock(m_key, std::exchange(m_entry, nullptr));
    m_owner = nullptr;
}

// Waits until no other guard holds the key. It works in two steps: m_lock covers only finding and
// counting the entry, and the wait itself happens on the entry's own mutex, so a long wait for one
// key does not hold up callers of other keys.
TKeyedLocks::Guard TKeyedLocks::Lock(const QString &key)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_lock);
        auto &slot = m_entries[key];
        if (!slot)
            slot = std::make_shared<Entry>();
        // Counted before the wait, so that the entry survives the present holder. With A holding
        // and B waiting Users is 2; A's Unlock brings it to 1 and the entry stays for B, whose
        // Unlock brings it to 0 and removes it.
        ++slot->Users;
        entry = slot;
    }
    entry->Mutex.lock();
    Guard guard;
    guard.m_owner = this;
    guard.m_key = key;
    // The guard keeps a plain pointer. The map's slot keeps the entry alive, and it is not removed
    // while this guard is counted in Users.
    guard.m_entry = entry.get();
    return guard;
}

void TKeyedLocks::Unlock(const QString &key, Entry *entry)
{
    // The mutex is released first, while this caller still counts in Users. After the count has
    // dropped, the entry may be destroyed by this call or by another thread's, and must not be
    // touched.
    entry->Mutex.unlock();
    std::lock_guard lock(m_lock);
    if (--entry->Users == 0)
        m_entries.remove(key);
}

int TKeyedLocks::KeyCount() const
{
    // Counts keys that are held or waited for; it returns to 0 once every guard is released.
    std::lock_guard lock(m_lock);
    return int(m_entries.size());
}

TKeyedLocks &TKeyedLocks::Shared()
{
    static TKeyedLocks locks;
    return locks;
}

// ---------------------------------------------------------------------------------------------

TNumberReservations::Hold &TNumberReservations::Hold::operator=(Hold &&other) noexcept
{
    // m_owner alone decides whether a hold is live. It is taken from the other hold, so the number
    // is dropped once, whatever text the other hold is left with.
    if (this != &other) {
        Release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_key = std::move(other.m_key);
        m_number = std::move(other.m_number);
    }
    return *this;
}

void TNumberReservations::Hold::Release()
{
    if (!m_owner)
        return;
    std::exchange(m_owner, nullptr)->Drop(m_key, m_number);
}

bool TNumberReservations::IsReserved(const QString &key, const QString &number) const
{
    std::lock_guard lock(m_lock);
    // Numbers are compared without regard to case: with "ab-01" reserved, "AB-01" is reserved too.
    const auto it = m_numbers.constFind(key);
    return it != m_numbers.cend() && it->contains(number.toCaseFolded());
}

// Does not check whether the number is already reserved. Two holds on one number would share a
// single entry, and the first release would free it for both, so a caller must keep IsReserved and
// Reserve together under one lock, as DjbcA does.
TNumberReservations::Hold TNumberReservations::Reserve(const QString &key, const QString &number)
{
    Hold hold;
    hold.m_key = key;
    hold.m_number = number.toCaseFolded();
    {
        std::lock_guard lock(m_lock);
        m_numbers[key].insert(hold.m_number);
    }
    // Set last: if the insertion throws, the hold has no owner and its release does nothing.
    hold.m_owner = this;
    return hold;
}

void TNumberReservations::Drop(const QString &key, const QString &number)
{
    // The number comes from a Hold and is already case-folded. A key whose last number goes is
    // erased, so the map does not keep empty entries.
    std::lock_guard lock(m_lock);
    auto it = m_numbers.find(key);
    if (it == m_numbers.end())
        return;
    it->remove(number);
    if (it->isEmpty())
        m_numbers.erase(it);
}

int TNumberReservations::Count() const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const auto &numbers : m_numbers)
        n += int(numbers.size());
    return n;
}

TNumberReservations &TNumberReservations::Shared()
{
    static TNumberReservations reservations;
    return reservations;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Callers may pass null for an answer they do not want.
void setText(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

void noteFailure(const TDjEnv &env, const DbError &e)
{
    if (env.NoteFailure)
        env.NoteFailure(e);
}

// Notes and logs a database failure and answers `answer`; always false so callers return it.
bool dbFailure(const TDjEnv &env, const DbError &e, const QString &logText, qint64 code,
               const QString &answer, QString *ReStr)
{
    // A refused write never reached the engine: the attachment is as sound as before.
    if (!dynamic_cast<const WriteRefused *>(&e))
        noteFailure(env, e);
    // The log text may carry the SQL, while the client gets only `answer`.
    LogDbFailure(env.LogFile, logText, code);
    setText(ReStr, answer);
    return false;
}

// This and the next three helpers let TDjEnv replace a process-wide object. Callers exclude each
// other only if they use the same object, so an env with its own locks does not wait for one that
// uses the shared ones.
ClockKeys &serials(const TDjEnv &env)
{
    return env.Serials ? *env.Serials : ClockKeys::process();
}

TNumberReservations &reservations(const TDjEnv &env)
{
    return env.Reservations ? *env.Reservations : TNumberReservations::Shared();
}

TKeyedLocks &locks(const TDjEnv &env)
{
    return env.Locks ? *env.Locks : TKeyedLocks::Shared();
}

QDate today(const TDjEnv &env)
{
    return env.Today ? env.Today() : QDate::currentDate();
}

// One account set is one database file; its location names it for the locks.
QString lockKey(const Database &db, QChar kind, const QString &name)
{
    // The kind keeps a document (D), a number sequence (N) and a template (M) of the same name
    // apart, and the separator keeps neighbouring parts from running together. Lower case makes
    // spellings that differ only in case share one lock.
    return db.location() + u'\x1f' + kind + u'\x1f' + name.toLower();
}

// A flag of -1 stands for null or for a row that was not read, so it equals neither 0 nor 1. A
// document with yx null is therefore treated as void, and one with ysh null as not approved.
struct DocState
{
    int Rows = 0;
    qint64 Yx = -1;
    qint64 Ysh = -1;
};

qint64 flag(const OleVariant &v)
{
    return (v.isNull() || v.isEmpty()) ? -1 : v.toInt64();
}

// Reads yx and ysh of the document and, where the name is a table, locks its row until the
// transaction ends.  False with "在查询这张单据时失败！" when the name is refused or the query
// fails.
bool readState(Transaction &tr, const TDjEnv &env, const QString &name, const QString &Lsh,
               TRelationInfo *relation, DocState *state, QString *ReStr)
{
    // Declared outside the try so that the handlers can log it; it is still empty if looking up
    // the relation failed.
    QString sql;
    try {
        QString why;
        if (!FindRelation(tr, name, relation, &why)) {
            LogDbFailure(env.LogFile, why, 201102131527);
            setText(ReStr, QStringLiteral("在查询这张单据时失败！"));
            return false;
        }
        // A table name cannot be a bound parameter, so the text takes it from the relation that
        // was found, while Lsh is bound.
        sql = QStringLiteral("select yx, ysh from %1 where lsh = ?").arg(relation->Sql());
        // Firebird cannot lock rows through a view this way. For a view only the lock taken in
        // withDocument holds back other changes, and only those made through the same lock object.
        if (!relation->IsView)
            sql += QStringLiteral(" with lock");
        const DataPacket rows = tr.query(sql, {OleVariant(Lsh)});
        state->Rows = rows.rowCount();
        // With no row or several rows both flags stay -1, so callers test Rows before they trust
        // them.
        if (state->Rows == 1) {
            state->Yx = flag(rows.value(0, 0));
            state->Ysh = flag(rows.value(0, 1));
        }
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text() + QStringLiteral(" sql:") + sql, 201102131527,
                         QStringLiteral("在查询这张单据时失败！"), ReStr);
    } catch (const platform::VariantError &e) {
        // A flag that does not convert says nothing about the connection, so this failure is
        // logged but not handed to NoteFailure.
        LogDbFailure(env.LogFile, QString::fromUtf8(e.what()) + QStringLiteral(" sql:") + sql,
                     201102131527);
        setText(ReStr, QStringLiteral("在查询这张单据时失败！"));
        return false;
    }
}

// Runs the statements of a document save, trimmed; the database's message on a failure.
bool runSaveStatements(Transaction &tr, const TDjEnv &env, const QStringList &statements,
                       const std::function<QString(QString)> &prepare, const QString &lsh,
                       const QString &number, QString *ReStr)
{
    for (const QString &statement : statements) {
        // Admit sees the text with its placeholders already filled, and the text it returns is the
        // one that runs. Statements before a failing one have already run in this transaction, so
        // the caller must return without committing.
        const QString sql = prepare(statement.trimmed());
        try {
            tr.execute(env.Admit ? env.Admit(tr, sql, lsh, number) : sql);
        } catch (const DbError &e) {
            return dbFailure(env, e, StatementLogText(e.text(), QStringLiteral(" sql: "), sql),
                             201102131138, ClientSqlMessage(e, e.text()), ReStr);
        }
    }
    return true;
}

// Whether every statement is an insert (and nothing that only starts like one).
bool onlyInserts(const QStringList &statements)
{
    // "update or insert into t" does not match, because the pattern is tied to the start of the
    // text. An insert with a comment between its first two words does not match either and counts
    // as some other statement. An empty list gives true.
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    return std::all_of(statements.cbegin(), statements.cend(),
                       [](const QString &sql) { return insert.match(sql).hasMatch(); });
}

// The one statement of approve, void, restore and delete; "数据库操作失败！" on a failure.
bool runStateChange(Transaction &tr, const TDjEnv &env, const QString &sql,
                    const QList<OleVariant> &params, QString *ReStr)
{
    // Commits as well, so a caller returns the result at once and must not use the transaction for
    // more work.
    try {
        tr.execute(sql, params);
        tr.commit();
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text() + QStringLiteral(" sql: ") + sql, 201102151218,
                         QStringLiteral("数据库操作失败！"), ReStr);
    }
}

// Ends the transaction when the document is already as wanted; the call then succeeds without
// writing.
bool commitState(Transaction &tr, const TDjEnv &env, QString *ReStr)
{
    try {
        tr.commit();
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102151218, QStringLiteral("数据库操作失败！"), ReStr);
    }
}

// A document that can still be changed: it exists and is not void.
bool isLive(const DocState &state, QString *ReStr)
{
    if (state.Rows != 1) {
        setText(ReStr, QStringLiteral("此单据不存在！"));
        return false;
    }
    if (state.Yx != 1) {
        setText(ReStr, QStringLiteral("此单据已作废！"));
        return false;
    }
    return true;
}

// Locks the document of Lsh, opens a transaction, reads its state under a row lock and hands
// them to `body`.  The lock outlives the transaction.
template <typename Body>
bool withDocument(Database &db, const TDjEnv &env, const QString &name, const QString &Lsh,
                  QString *ReStr, Body body)
{
    // The key holds Lsh but not the table name, so requests that reach one document by different
    // names still wait for each other. Waiting here, before the transaction opens, means that the
    // flags are read after the previous holder has finished.
    const TKeyedLocks::Guard document = locks(env).Lock(lockKey(db, u'D', Lsh));
    const TNumberingWrite numbering(db);
    Transaction tr(db);
    TRelationInfo relation;
    DocState state;
    if (!readState(tr, env, name, Lsh, &relation, &state, ReStr))
        return false;
    // The body has to commit; returning false from a check leaves the transaction uncommitted. A
    // DbError thrown in it passes through to the handler of the calling method.
    return body(tr, relation, state);
}

} // namespace

namespace djbatch {

bool ExeSql(Database &db, const TDjEnv &env, const QStringList &ExeSql, QString *ReStr)
{
    const QString code = QStringLiteral("201101261431");
    try {
        // An empty list of statements commits an empty transaction and succeeds.
        const TNumberingWrite numbering(db);
        Transaction tr(db);
        for (const QString &statement : ExeSql) {
            // WriteRefused is itself a DbError, so its handler has to come first. It answers with
            // the policy's own text, without the code in front. Catching here and not only outside
            // lets the log name the statement that failed.
            try {
                tr.execute(env.Admit ? env.Admit(tr, statement, {}, {}) : statement);
            } catch (const WriteRefused &e) {
                return dbFailure(env, e,
                                 StatementLogText(e.text(), QStringLiteral(" ML:"), statement),
                                 201101261431, e.UserText(), ReStr);
            } catch (const DbError &e) {
                return dbFailure(env, e,
                                 StatementLogText(e.text(), QStringLiteral(" ML:"), statement),
                                 201101261431, code + ClientSqlMessage(e, e.text()), ReStr);
            }
        }
        tr.commit();
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201101261431, code + e.text(), ReStr);
    }
}

bool DjbcA(Database &db, const TDjEnv &env, const QString &StName, const QStringList &ExeSql,
           QString *Lsh, QString *ReStr, QString *Number)
{
    try {
        // Declared before the transaction: the number stays reserved until the transaction
        // has ended one way or the other.
        TNumberReservations::Hold reservation;
        // A save of inserts alone removes no number; any other statement may.
        const TNumberingWrite numbering(db, !onlyInserts(ExeSql));
        // The transaction is destroyed before the numbering object and the reservation declared
        // above it, on early returns too.
        Transaction tr(db);

        TRelationInfo relation;
        QString why;
        if (!FindRelation(tr, StName, &relation, &why)) {
            LogDbFailure(env.LogFile, why, 201003162138);
            setText(ReStr, QStringLiteral("取得编号规则失败！"));
            return false;
        }
        TBianHaoGuiZeInfo rule;
        if (!GetBianHaoGuiZe(tr, StName, rule, env.LogFile)) {
            setText(ReStr, QStringLiteral("取得编号规则失败！"));
            return false;
        }
        QString number;
        {
            // Built from the name that was found and not from StName, so that all saves to one
            // relation use the same key for the lock and the reservations.
            const QString key = lockKey(db, u'N', relation.Name);
            TNumberReservations &reserved = reservations(env);
            // Held to the end of this block only, which covers choosing the number and reserving
            // it. If save A has taken 0007 but not committed, save B cannot see A's row; the
            // reservation is what tells B that 0007 is taken. The saves then run their statements
            // side by side.
            const TKeyedLocks::Guard allocation = locks(env).Lock(key);
            number = GetNewBianHao(
                tr, rule, relation, today(env), env.LogFile,
                [&](const QString &candidate) { return reserved.IsReserved(key, candidate); });
            if (number.isEmpty()) {
                setText(ReStr, QStringLiteral("取得新编号失败！"));
                return false;
            }
            reservation = reserved.Reserve(key, number);
        }
        const QString serial = serials(env).yyyymmddhhnnsszzz();
        // Both answers are filled before the statements run, so they are also set when the save
        // fails afterwards; only the return value tells whether the document exists.
        setText(Lsh, serial);
        setText(Number, number);

        // The number goes into the client's quoted literal; a quote of a prefix must not end it.
        const QString numberText = SqlQuotedBody(number);
        // Works on a copy of each statement and puts in the same number and serial every time, so
        // all rows of one save refer to the same document. Admit is given the plain number, not
        // the quoted form.
        const auto prepare = [&](QString sql) {
            sql.replace(DjbhPlaceholder, numberText);
            sql.replace(LshPlaceholder, serial);
            return sql;
        };
        if (!runSaveStatements(tr, env, ExeSql, prepare, serial, number, ReStr))
            return false;
        tr.commit();
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102131138, e.text(), ReStr);
    }
}

bool DjbcU(Database &db, const TDjEnv &env, const QString &StName, const QString &Lsh,
           const QStringList &ExeSql, QString *ReStr)
{
    try {
        return withDocument(
            db, env, StName, Lsh, ReStr,
            [&](Transaction &tr, const TRelationInfo &, const DocState &state) {
                // The flags were read under the locks of withDocument, which last until after the
                // commit, so another DjSh going through the same locks cannot approve the document
                // between this check and the save.
                if (!isLive(state, ReStr))
                    return false;
                if (state.Ysh == 1) {
                    setText(ReStr, QStringLiteral("此单据已审核，如需修改请先反审本单！"));
                    return false;
                }
                // The texts run without placeholder replacement: the client already knows this
                // document's Lsh, and no new number is given out.
                if (!runSaveStatements(
                        tr, env, ExeSql, [](QString sql) { return sql; }, Lsh, {}, ReStr))
                    return false;
                tr.commit();
                return true;
            });
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102131138, e.text(), ReStr);
    }
}

bool DjSh(Database &db, const TDjEnv &env, const QString &Tbname, const QString &Lsh, bool IsSenHe,
          const QString &operatorName, QString *ReStr)
{
    try {
        return withDocument(
            db, env, Tbname, Lsh, ReStr,
            [&](Transaction &tr, const TRelationInfo &relation, const DocState &state) {
                if (!isLive(state, ReStr))
                    return false;
                // Approving an approved document changes nothing, so the first approver and time
                // stay. Taking approval back tests for "not 0" instead, so a null ysh (-1) is
                // written as 0 as well.
                if (IsSenHe && state.Ysh != 1) {
                    return runStateChange(
                        tr, env,
                        QStringLiteral("update %1 set shr = ?, shsj = current_timestamp, "
                                       "ysh = 1 where lsh = ?")
                            .arg(relation.Sql()),
                        {OleVariant(operatorName), OleVariant(Lsh)}, ReStr);
                }
                if (!IsSenHe && state.Ysh != 0) {
                    return runStateChange(
                        tr, env,
                        QStringLiteral(
                            "update %1 set shr = null, shsj = null, ysh = 0 where lsh = ?")
                            .arg(relation.Sql()),
                        {OleVariant(Lsh)}, ReStr);
                }
                return commitState(tr, env, ReStr);
            });
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102151218, QStringLiteral("数据库操作失败！"), ReStr);
    }
}

bool DjZfHf(Database &db, const TDjEnv &env, const QString &Tbname, const QString &Lsh,
            bool YouXiao, QString *ReStr)
{
    try {
        return withDocument(
            db, env, Tbname, Lsh, ReStr,
            [&](Transaction &tr, const TRelationInfo &relation, const DocState &state) {
                // isLive is not used here, because restoring has to accept a void document.
                if (state.Rows != 1) {
                    setText(ReStr, QStringLiteral("此单据不存在！"));
                    return false;
                }
                // Only voiding is barred by approval; a restore goes ahead whatever ysh holds.
                if (!YouXiao && state.Ysh == 1) {
                    setText(ReStr, QStringLiteral("此单据已审核，如需作废请先反审本单！"));
                    return false;
                }
                // A null yx is read as -1, which differs from both wanted values, so either call
                // writes it.
                const int wanted = YouXiao ? 1 : 0;
                if (state.Yx != wanted) {
                    return runStateChange(tr, env,
                                          QStringLiteral("update %1 set yx = %2 where lsh = ?")
                                              .arg(relation.Sql())
                                              .arg(wanted),
                                          {OleVariant(Lsh)}, ReStr);
                }
                return commitState(tr, env, ReStr);
            });
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102151218, QStringLiteral("数据库操作失败！"), ReStr);
    }
}

bool DjSc(Database &db, const TDjEnv &env, const QString &Tbname, const QString &Lsh,
          QString *ReStr)
{
    try {
        return withDocument(
            db, env, Tbname, Lsh, ReStr,
            [&](Transaction &tr, const TRelationInfo &relation, const DocState &state) {
                // A document that is already gone counts as deleted, so a repeated request
                // succeeds. Being void does not prevent deletion, as yx is not looked at.
                if (state.Rows != 1)
                    return commitState(tr, env, ReStr);
                if (state.Ysh == 1) {
                    setText(ReStr, QStringLiteral("此单据已审核，如需删除请先反审本单！"));
                    return false;
                }
                return runStateChange(
                    tr, env, QStringLiteral("delete from %1 where lsh = ?").arg(relation.Sql()),
                    {OleVariant(Lsh)}, ReStr);
            });
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201102151218, QStringLiteral("数据库操作失败！"), ReStr);
    }
}

bool MbBaoCun(Database &db, const TDjEnv &env, bool Add, const QString &MbLx, const QString &Mbm,
              const OleVariant &Mb, QString *ReStr)
{
    const QString code = QStringLiteral("201101261431");
    try {
        // Two adds of one name must not both pass the check below.
        const TKeyedLocks::Guard guard = locks(env).Lock(lockKey(db, u'M', MbLx + u'\x1f' + Mbm));
        const TNumberingWrite numbering(db);
        Transaction tr(db);
        int found = 0;
        // Caught apart from the write below, so that the client learns that the lookup failed and
        // not the save.
        try {
            found = tr.query(QStringLiteral("select mblx from dymb where mblx = ? and mbm = ?"),
                             {OleVariant(MbLx), OleVariant(Mbm)})
                        .rowCount();
        } catch (const DbError &) {
            setText(ReStr, QStringLiteral("查询此模板时失败！"));
            return false;
        }
        QString sql;
        QList<OleVariant> params;
        if (Add) {
            if (found >= 1) {
                setText(ReStr, QStringLiteral("存在相同名称的模板！"));
                return false;
            }
            sql = QStringLiteral("insert into dymb(mblx, mbm, mb) values (?, ?, ?)");
            params = {OleVariant(MbLx), OleVariant(Mbm), Mb};
        } else {
            // An update needs exactly one match; with two rows of the same name it would overwrite
            // both.
            if (found != 1) {
                setText(ReStr, QStringLiteral("此模板不存在！"));
                return false;
            }
            sql = QStringLiteral("update dymb set mb = ? where mblx = ? and mbm = ?");
            // Parameters are bound by position, so Mb comes first here and last in the insert.
            params = {Mb, OleVariant(MbLx), OleVariant(Mbm)};
        }
        // The commit is inside the try as well: the template counts as saved only when that
        // succeeds too.
        try {
            tr.execute(sql, params);
            tr.commit();
        } catch (const DbError &e) {
            return dbFailure(env, e, e.text(), 201101261431, code + e.text(), ReStr);
        }
        return true;
    } catch (const DbError &e) {
        return dbFailure(env, e, e.text(), 201101261431, code + e.text(), ReStr);
    }
}

// Fills the serial of a new document into the texts of an array; anything that is not an array is
// returned as it came.
OleVariant WithLsh(const OleVariant &OpenSql, const QString &Lsh)
{
    if (!OpenSql.isArray())
        return OpenSql;
    OleVariant replaced = OpenSql;
    for (int k = 0; k < OpenSql.elementCount(); ++k) {
        // With a low bound of 1 and three elements, k runs from 0 to 2 and i from 1 to 3. Each
        // text goes back to its own index, and elements that are not strings are left as they are.
        const int i = OpenSql.lowBound() + k; // the high bound may be the largest int
        const OleVariant &element = OpenSql.at(i);
        if (element.isString()) {
            QString text = element.toString();
            text.replace(LshPlaceholder, Lsh);
            replaced.set(i, OleVariant(std::move(text)));
        }
    }
    return replaced;
}

} // namespace djbatch
