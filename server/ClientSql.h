#pragma once

#include "platform/variant/OleVariant.h"

#include <QString>

namespace platform::db {
class Database;
class DbError;
} // namespace platform::db

// The SQL texts a client sends to the remote methods run inside a transaction the method
// opens and ends.  A text that would start or end a transaction or a savepoint is refused
// before it runs (by the statement type the database reports), with the text below.

// "不接受开始或结束事务的语句…": the answer to such a text.
QString TransactionControlRefusal();

// The text for the user of a failure of client SQL: the refusal above for a refused
// statement, the write policy's answer for a write it refused, otherwise `otherwise`.
QString ClientSqlMessage(const platform::db::DbError &e, const QString &otherwise);

// Checks the follow-up queries of a change before the change runs, so that a refused one
// leaves the change undone.  False, with the refusal in ReStr, when one would start or end a
// transaction, or is no query (a write or a procedure call, which the read-only follow-up
// would never run: the write policy's refusal, logged to logFile).  A text that does not
// prepare yet (it may read what the change makes) passes; it fails in its turn after the
// change.
bool CheckFollowUpQueries(platform::db::Database &db, const platform::OleVariant &OpenSql,
                          QString *ReStr, const QString &logFile = {});

// A client statement as the error log may hold it: in a text that names the password column
// (mm), every literal is replaced by '***', so no digest or verifier reaches the log.  A text
// that does not tokenize and mentions mm is cut before its first quote.
QString ScrubCredentials(const QString &sql);

// The log line of a failed or refused client statement: the database's message, `separator`
// and the statement, both scrubbed as above (a message may quote a value of the statement).
QString StatementLogText(const QString &message, const QString &separator, const QString &sql);
