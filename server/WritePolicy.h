#pragma once

#include "platform/db/DbError.h"
#include "server/SqlHead.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Transaction;
enum class StatementType;
} // namespace platform::db

// The rights a write needs, decided by the server from the write itself.  The permission
// index a client sends with a call names what its window asks for; the rules below name what
// the statement does, and a write runs only when the operator, as the database holds them,
// has both.  Every statement of a batch is checked just before it runs, prepared in the
// batch's transaction: the engine's statement type says whether it is an insert, update or
// delete, and the statement head (server/SqlHead) names the table and the columns it sets.
// A write no rule admits is refused and never runs.

// The methods that write.
enum class TWriteMethod : unsigned {
    ExCmd = 1u << 0,  // statement batch
    DjbcA = 1u << 1,  // new document
    DjbcU = 1u << 2,  // edited document
    DjSh = 1u << 3,   // approve / withdraw
    DjZfHf = 1u << 4, // void / restore
    DjSc = 1u << 5,   // delete a document
    MbJr = 1u << 6,   // add a print template
    MbXg = 1u << 7,   // replace a print template
};

// What a rule admits.  Approve to Restore are the statements the document methods build
// themselves; Batch is a whole fixed batch of statements.
enum class TWriteKind { Insert, Update, Delete, Approve, Unapprove, Void, Restore, Batch };

// A statement shape a rule asks for beyond kind, table and columns.
enum class TWriteShape {
    Any,
    // update ... set yjje = djje - yhje ...: settles whatever documents the condition names.
    Settle,
    // ... where lsh = '<serial>' and nothing else: one document.
    OneDocument,
    // ... where lsh = '<the serial the method checked>' and nothing else.
    ThisDocument,
    // insert ... (lsh, djbh, ...) values ('<the new serial>', '<the new number>', ...): the
    // header of the note the call creates, numbered by the server.
    NewDocument,
    // insert ... (lsh, ...) values ('<the serial of the call's note>', ...): a line of the note
    // the call creates (DjbcA) or checked (DjbcU).
    DocumentLine,
    // update ygzl set mm = '<digest>' where ygxm = '<the calling operator>'.
    OwnPassword,
};

struct TWriteRule
{
    TWriteKind Kind;
    const char *Table;   // catalogue name; for Batch the batch's name
    const char *Columns; // comma list of the columns the rule is about; "*": the others
    unsigned Methods;    // TWriteMethod bits
    TWriteShape Shape;
    int Right; // permission index; 0: never admitted
    const char *Note;
};

// The rules, in the order they are tried.
const QList<TWriteRule> &WriteRules();

QString WriteKindName(TWriteKind kind);

// A write refused by the rules: unknown to them (Right() 0), or needing a right the operator
// lacks.  Text() is the answer for the user; the DbError text, for the log, names the kind,
// the table and the statement.
class WriteRefused final : public platform::db::DbError
{
public:
    WriteRefused(const QString &logText, QString userText, int right)
        : DbError(logText), m_user(std::move(userText)), m_right(right)
    {}
    const QString &UserText() const { return m_user; }
    int Right() const { return m_right; }
    bool Unknown() const { return m_right == 0; }

private:
    QString m_user;
    int m_right = 0;
};

// The answer to a write no rule admits.
QString UnknownWriteText(const QString &kind, const QString &table);

// What a statement needs: the rights (each must be held), or nothing when no rule admits it,
// with the kind and table for the refusal.
struct TWriteNeed
{
    bool Known = false;
    QList<int> Rights;
    QString Kind;
    QString Table;
    QString Why; // why it is unknown
};

// The context of a check.
struct TWriteContext
{
    TWriteMethod Method = TWriteMethod::ExCmd;
    QString Lsh;    // the document the call creates (DjbcA) or checked (DjbcU)
    QString Number; // the number the call gave its new document (DjbcA)
    // Whether a text names the calling operator's own ygzl row; asked only for OwnPassword.
    std::function<bool(const QString &)> IsCaller;
};

// The rights one statement head needs.
TWriteNeed NeedOfHead(const sqlhead::Head &head, const TWriteContext &context);
// The rights a statement the engine prepared as `type` needs.
TWriteNeed NeedOfStatement(platform::db::StatementType type, const QString &sql,
                           const TWriteContext &context);
// The rights a document method's own change of `table` needs.
TWriteNeed NeedOfMethod(TWriteKind kind, const QString &table, TWriteMethod method);
// The rights of a fixed batch (the clearing of every record, the schema upgrade); unknown
// when the statements are not exactly one of them.
TWriteNeed NeedOfBatch(const QStringList &statements, TWriteMethod method);

// Tests a need against the operator's permission string; throws WriteRefused, whose text
// names the kind and table (the caller logs it with the statement).
void RequireRights(const TWriteNeed &need, const QString &quanXian);

// Prepares `sql` in `tr`, works out its need and tests it; throws WriteRefused (or the
// engine's DbError when the text does not prepare).  Gives the text to run: the statement as
// sent, except that a password digest it writes into ygzl.mm is replaced by its verifier
// (server/PassHash.h), so only verifiers are ever stored.
QString AdmitStatement(platform::db::Transaction &tr, const QString &sql,
                       const TWriteContext &context, const QString &quanXian);

// The answer to a follow-up query that is no query (it would write, or call a procedure):
// the policy's refusal, naming the statement's kind and table.
QString FollowUpRefusal(platform::db::StatementType type, const QString &sql);
