#pragma once

#include <QList>
#include <QString>

namespace tools {

// One statement of a script: its text without the terminator and without comments outside
// literals, and the line it starts on (1-based), for error messages.
struct ScriptStatement
{
    QString sql;
    int line = 0;

    bool operator==(const ScriptStatement &) const = default;
};

// Splits a script written for isql-fb into the statements the engine runs.
// Understood: "--" and "/* */" comments, '...' literals (quotes doubled inside), q'{...}'
// literals, "..." identifiers, SET TERM (so PSQL bodies keep their inner ';'), and the
// isql settings SET SQL DIALECT 3, SET NAMES UTF8, SET AUTODDL, SET ECHO, SET LIST,
// SET BAIL and SET WARNINGS, which are checked and dropped.  COMMIT and COMMIT WORK are
// dropped too: every statement is committed on its own, as isql does with AUTODDL.
// Anything that would change where or how the script runs (CONNECT, CREATE DATABASE,
// INPUT, ROLLBACK, another dialect or character set), an unterminated literal or comment
// and text after the last terminator are refused with the line in the message.
bool splitSqlScript(const QString &script, QList<ScriptStatement> *statements, QString *error);

} // namespace tools
