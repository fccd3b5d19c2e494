/*
 * Screens SQL texts that come from a client, turns database errors into texts for the user and
 * masks secret literals before a statement is logged. Follow-up queries are prepared, but not
 * executed, to learn their statement type, and a refused one is logged through the same masking
 * that other callers can use. The masking tokenizes the statement and hides its literals when it
 * names mm; if it cannot be tokenized, coarser rules apply.
 */
#include "server/ClientSql.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "server/SqlHead.h"
#include "server/WritePolicy.h"
#include "shared/ErrLog.h"

#include <QRegularExpression>

#include <algorithm>

using platform::OleVariant;
using platform::db::DbError;
using platform::db::Statement;
using platform::db::Transaction;
using platform::db::TransactionControlError;
using platform::db::TransactionMode;

namespace {
// The follow-up query of the data sync (the same place of failure).
constexpr qint64 FollowUpRefusedErrNo = 201101272257;
} // namespace

QString TransactionControlRefusal()
{
    return QStringLiteral("服务器不接受开始或结束事务的语句（commit、rollback、set transaction、"
                          "savepoint 等）！");
}

// The casts work on pointers, so a mismatch gives null instead of throwing. A refused write brings
// its own text, transaction control gets the fixed one, and other errors get the caller's.
QString ClientSqlMessage(const DbError &e, const QString &otherwise)
{
    if (const auto *refused = dynamic_cast<const WriteRefused *>(&e))
        return refused->UserText();
    return dynamic_cast<const TransactionControlError *>(&e) ? TransactionControlRefusal()
                                                             : otherwise;
}

// False means that a query was refused, with the reason in ReStr if given. True does not promise
// that the queries will run: a value that is no array, blank elements and texts that fail to
// prepare pass as well.
bool CheckFollowUpQueries(platform::db::Database &db, const OleVariant &OpenSql, QString *ReStr,
                          const QString &logFile)
{
    if (!OpenSql.isArray())
        return true;
    try {
        Transaction tr(db, TransactionMode::ReadOnly);
        for (int k = 0; k < OpenSql.elementCount(); ++k) {
            const int i = OpenSql.lowBound() + k; // the high bound may be the largest int
            const QString sql = OpenSql.at(i).displayText().trimmed();
            if (sql.isEmpty())
                continue;
            // The inner try covers one query, so a text that fails to prepare does not keep the
            // later ones from being checked.
            try {
                const platform::db::StatementType type = Statement(tr, sql).type();
                // Must come before the Select test, which such statements would fail too and then
                // get the less fitting message.
                if (platform::db::controlsTransaction(type)) {
                    if (ReStr)
                        *ReStr = TransactionControlRefusal();
                    return false;
                }
                if (type != platform::db::StatementType::Select) {
                    const QString refusal = FollowUpRefusal(type, sql);
                    // Only this kind of refusal is logged, and only when a log file is named.
                    if (!logFile.isEmpty())
                        WriteErrLog(StatementLogText(QStringLiteral("refused follow-up query "
                                                                    "(no query)"),
                                                     QStringLiteral(" sql:"), sql),
                                    logFile, FollowUpRefusedErrNo);
                    if (ReStr)
                        *ReStr = refusal;
                    return false;
                }
            } catch (const DbError &) {
                // Not preparable before the change; it runs (and fails) after it.
            }
        }
    } catch (const DbError &) {
        // No transaction to prepare in: the queries meet the same check when they run.
    }
    return true;
}

namespace {

const QString Scrubbed = QStringLiteral("'***'");

// The whole token has to be mm, in either case, as a plain or quoted name. A column comm does not
// count, nor does mm inside a string literal.
bool namesPassword(const QList<sqlhead::Token> &tokens)
{
    return std::any_of(tokens.cbegin(), tokens.cend(), [](const sqlhead::Token &t) {
        return (t.Kind == sqlhead::TokenKind::Word || t.Kind == sqlhead::TokenKind::Quoted) &&
               t.Text.compare(u"MM", Qt::CaseInsensitive) == 0;
    });
}

bool isLiteral(const sqlhead::Token &t)
{
    return t.Kind == sqlhead::TokenKind::String || t.Kind == sqlhead::TokenKind::Number;
}

// The literals of a text that names mm; nothing for any other text.
QList<sqlhead::Token> secretLiterals(const QString &sql, bool *unreadable)
{
    *unreadable = false;
    // Without tokens the literals cannot be located, so the text counts as unreadable only if mm
    // stands in it as a word of its own. Otherwise an empty list tells the callers to leave it
    // unchanged.
    const std::optional<QList<sqlhead::Token>> tokens = sqlhead::Tokenize(sql);
    if (!tokens) {
        static const QRegularExpression mm(QStringLiteral("\\bmm\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
        *unreadable = sql.contains(mm);
        return {};
    }
    if (!namesPassword(*tokens))
        return {};
    QList<sqlhead::Token> literals;
    // Takes the literals of the whole statement, not just the one next to mm, so no syntax has to
    // be understood.
    for (const sqlhead::Token &t : *tokens) {
        if (isLiteral(t))
            literals << t;
    }
    return literals;
}

QString scrubbed(const QString &sql, const QList<sqlhead::Token> &literals, bool unreadable)
{
    if (unreadable) {
        // Where a literal ends is unknown here, so the text is cut at the first quote: update t
        // set mm='ab turns into update t set mm='***…
        const qsizetype quote = sql.indexOf(u'\'');
        return (quote < 0 ? sql : sql.left(quote)) + QStringLiteral("'***…");
    }
    QString text = sql;
    // From the end, so the earlier spans stay where they were.
    for (auto it = literals.crbegin(); it != literals.crend(); ++it)
        text.replace(it->Begin, it->End - it->Begin, Scrubbed);
    return text;
}

} // namespace

QString ScrubCredentials(const QString &sql)
{
    bool unreadable = false;
    const QList<sqlhead::Token> literals = secretLiterals(sql, &unreadable);
    return scrubbed(sql, literals, unreadable);
}

// A database message can repeat values from the statement, so the literals found there are masked
// in the message too, wherever they occur. If the statement is unreadable there is nothing to
// search for, and the message is replaced as a whole.
QString StatementLogText(const QString &message, const QString &separator, const QString &sql)
{
    bool unreadable = false;
    const QList<sqlhead::Token> literals = secretLiterals(sql, &unreadable);
    QString said = message;
    if (unreadable) {
        said = QStringLiteral("(the database's message is left out: it may quote a password)");
    } else {
        // Short ones are left: they cannot be a digest and would blot out line and column.
        for (const sqlhead::Token &t : literals) {
            if (t.Text.size() >= 3)
                said.replace(t.Text, QStringLiteral("***"));
        }
    }
    return said + separator + scrubbed(sql, literals, unreadable);
}
