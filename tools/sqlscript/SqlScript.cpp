/*
 * Cuts a script into statements in one pass over its characters, without parsing the SQL itself.
 * splitSqlScript gathers text, passes literals through whole, puts blanks or newlines in place of
 * comments, and at a terminator hands the trimmed text to classify, which keeps it, drops it or
 * refuses the script. classify can also replace the terminator, so statements have to be judged in
 * script order while the scan is running. The line counter moves with the newlines consumed, which
 * lets errors name the line where a statement or literal began.
 */
#include "tools/sqlscript/SqlScript.h"

#include <QRegularExpression>
#include <QStringList>

namespace tools {
namespace {

// The $ counts because Firebird names may contain it, as in RDB$DATABASE. splitSqlScript uses this
// test to tell a q that opens a literal from the last letter of a name.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The four brackets pair up and any other character closes itself, so q'!a!' ends at !'.
QChar closingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

void setError(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
}

QString atLine(int line)
{
    return QStringLiteral(" (line %1)").arg(line);
}

// Keep adds the statement to the result, Drop leaves it out and carries on, and Refuse ends the
// whole split with the reason.
enum class Disposition { Keep, Drop, Refuse };

// Decides what a finished statement is: SQL for the engine, an isql setting we honour by
// dropping it, or a command the builder cannot honour.  May change the terminator.
Disposition classify(const QString &sql, QString *terminator, QString *reason)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = sql.split(blanks, Qt::SkipEmptyParts);
    // Past the last word this gives an empty string, so the comparisons below need no length check
    // for short statements.
    const auto word = [&words](int i) {
        return i < words.size() ? words.at(i).toUpper() : QString();
    };
    const QString first = word(0);
    const QString second = word(1);

    if (first == QLatin1String("SET")) {
        if (second == QLatin1String("TERM") || second == QLatin1String("TERMINATOR")) {
            // The old terminator is cut off before this point, so "SET TERM ^ ;" arrives as the
            // three words SET, TERM and ^, and the later "SET TERM ; ^" as SET, TERM and ;. The
            // split skips empty parts, so the new terminator has at least one character, which the
            // scan relies on to move forward.
            if (words.size() != 3) {
                *reason = QStringLiteral("SET TERM needs exactly one terminator");
                return Disposition::Refuse;
            }
            *terminator = words.at(2);
            return Disposition::Drop;
        }
        // Dialect and character set change how the script's text is understood, so a differing
        // value is refused, not quietly dropped.
        if (second == QLatin1String("SQL")) {
            if (words.size() == 4 && word(2) == QLatin1String("DIALECT") &&
                words.at(3) == QLatin1String("3")) {
                return Disposition::Drop;
            }
            *reason = QStringLiteral("only SQL dialect 3 is supported");
            return Disposition::Refuse;
        }
        if (second == QLatin1String("NAMES")) {
            if (words.size() == 3 && word(2) == QLatin1String("UTF8")) {
                return Disposition::Drop;
            }
            *reason = QStringLiteral("only the character set UTF8 is supported");
            return Disposition::Refuse;
        }
        static const QStringList settings = {
            QStringLiteral("AUTODDL"), QStringLiteral("AUTO"),     QStringLiteral("ECHO"),
            QStringLiteral("LIST"),    QStringLiteral("BAIL"),     QStringLiteral("WARNINGS"),
            QStringLiteral("WNG"),     QStringLiteral("HEADING"),  QStringLiteral("COUNT"),
            QStringLiteral("STATS"),   QStringLiteral("ROWCOUNT"),
        };
        // The name alone decides here; the value after it is not looked at.
        if (settings.contains(second)) {
            return Disposition::Drop;
        }
        if (second == QLatin1String("TRANSACTION")) {
            *reason = QStringLiteral("SET TRANSACTION is not supported: every statement "
                                     "runs in its own transaction");
            return Disposition::Refuse;
        }
        // Other SET statements are SQL for the engine, for example SET GENERATOR.
        return Disposition::Keep;
    }
    if (first == QLatin1String("COMMIT") &&
        (words.size() == 1 || (words.size() == 2 && second == QLatin1String("WORK")))) {
        return Disposition::Drop;
    }
    static const QStringList refused = {
        QStringLiteral("ROLLBACK"), QStringLiteral("CONNECT"), QStringLiteral("INPUT"),
        QStringLiteral("IN"),       QStringLiteral("OUTPUT"),  QStringLiteral("OUT"),
        QStringLiteral("QUIT"),     QStringLiteral("EXIT"),    QStringLiteral("SHOW"),
        QStringLiteral("SHELL"),    QStringLiteral("EDIT"),
    };
    // Two words are needed here, because CREATE and DROP are ordinary statements for other
    // objects.
    const bool databaseCommand =
        (first == QLatin1String("CREATE") || first == QLatin1String("DROP")) &&
        (second == QLatin1String("DATABASE") || second == QLatin1String("SCHEMA"));
    if (refused.contains(first) || databaseCommand) {
        *reason = QStringLiteral("the command %1 is not supported in a schema script")
                      .arg(databaseCommand ? first + QLatin1Char(' ') + second : first);
        return Disposition::Refuse;
    }
    return Disposition::Keep;
}

} // namespace

// The list is handed over on success alone; on false the caller's list keeps its old contents.
// Both pointers may be null.
bool splitSqlScript(const QString &script, QList<ScriptStatement> *statements, QString *error)
{
    QList<ScriptStatement> result;
    QString terminator = QStringLiteral(";");
    QString current;
    // Line of the statement's first non-blank character; 0 means that none has been seen yet.
    int currentLine = 0;
    int line = 1;
    const qsizetype n = script.size();
    qsizetype i = 0;

    // Copies script[from, to) into the statement, counting lines.
    const auto copy = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            const QChar c = script.at(k);
            if (currentLine == 0 && !c.isSpace()) {
                currentLine = line;
            }
            current += c;
            if (c == QLatin1Char('\n')) {
                ++line;
            }
        }
    };

    // The order of the tests matters: comments and literals are consumed before the terminator is
    // looked for, so a ; inside them does not end a statement.
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();

        // Stops in front of the newline, which a later round copies and counts. The blank keeps
        // the text on both sides apart.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n')) {
                ++i;
            }
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                setError(error, QStringLiteral("unterminated comment") + atLine(line));
                return false;
            }
            // The comment's newlines stay in the statement, so line positions inside it still fit
            // the script. They are added to line here because this text does not pass through
            // copy().
            const int newlines = int(script.mid(i, end - i).count(QLatin1Char('\n')));
            line += newlines;
            current += newlines > 0 ? QString(newlines, QLatin1Char('\n')) : QStringLiteral(" ");
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int startLine = line;
            qsizetype k = i + 1;
            bool closed = false;
            while (k < n) {
                if (script.at(k) == c) {
                    // In 'it''s' the scan steps over the pair in the middle and closes at the last
                    // quote.
                    if (k + 1 < n && script.at(k + 1) == c) {
                        k += 2; // a doubled quote stays inside
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++k;
            }
            if (!closed) {
                setError(error, (c == QLatin1Char('\'') ? QStringLiteral("unterminated string")
                                                        : QStringLiteral("unterminated name")) +
                                    atLine(startLine));
                return false;
            }
            // k stands on the closing quote, so k + 1 takes it along; copy() counts the newlines
            // inside the literal.
            copy(i, k + 1);
            i = k + 1;
            continue;
        }
        // The last test makes sure that a delimiter follows. A q' at the very end of the script
        // falls through, and the next round reports its quote as an unterminated string.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
            (i == 0 || !isIdentifierChar(script.at(i - 1))) && i + 2 < n) {
            const QChar close = closingDelimiter(script.at(i + 2));
            const int startLine = line;
            qsizetype k = i + 3;
            // The literal ends where the closing delimiter has a quote directly behind it, so a
            // lone quote stays in the text: q'{it's}' ends at }'.
            while (k + 1 < n && !(script.at(k) == close && script.at(k + 1) == QLatin1Char('\''))) {
                ++k;
            }
            if (k + 1 >= n) {
                setError(error, QStringLiteral("unterminated string") + atLine(startLine));
                return false;
            }
            copy(i, k + 2);
            i = k + 2;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(terminator, Qt::CaseInsensitive)) {
            const QString sql = current.trimmed();
            const int statementLine = currentLine;
            current.clear();
            currentLine = 0;
            // This has to come before classify, which may replace the terminator by one of another
            // length.
            i += terminator.size();
            // Two terminators in a row, or with just comments between them, leave nothing to run
            // and are no error.
            if (sql.isEmpty()) {
                continue;
            }
            QString reason;
            switch (classify(sql, &terminator, &reason)) {
            case Disposition::Keep:
                result.append({sql, statementLine});
                break;
            case Disposition::Drop:
                break;
            case Disposition::Refuse:
                setError(error, reason + atLine(statementLine));
                return false;
            }
            continue;
        }
        copy(i, i + 1);
        ++i;
    }

    // Blanks and comments may follow the last terminator, other text may not. The message quotes
    // the terminator in force, which reveals a SET TERM that was not switched back.
    if (!current.trimmed().isEmpty()) {
        setError(error, QStringLiteral("statement without terminator \"%1\"").arg(terminator) +
                            atLine(currentLine));
        return false;
    }
    if (statements) {
        *statements = result;
    }
    return true;
}

} // namespace tools
