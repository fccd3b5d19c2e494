#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The head of one data-changing statement as a client writes it: the verb, the table it
// writes and the columns it sets, read by a tokenizer that knows the engine's literals,
// quoted identifiers and comments.  Only the plain forms are read:
//   insert into T [(c, ...)] (values ... | select ... | default values)
//   update T [[as] a] set c = e [, c = e ...] [where ...]
//   delete from T [[as] a] [where ...]
// Anything else (update or insert, merge, execute block, DDL, a second statement) gives no
// head, and the caller refuses the statement.  The engine still prepares the text and reports
// its own statement type, which must agree with the verb read here.
namespace sqlhead {

enum class TokenKind { Word, Quoted, String, Number, Symbol };

struct Token
{
    TokenKind Kind = TokenKind::Symbol;
    // Word: upper-cased (as the engine stores an unquoted name); Quoted: as written, without
    // the quotes; String: the value, inner quotes undoubled; others: as written.
    QString Text;
    // Where it stands in the text: [Begin, End), quotes included.
    qsizetype Begin = -1;
    qsizetype End = -1;
};

// The tokens of a text, comments dropped; nothing when a literal, quoted name or comment is
// not closed, or a character is one the engine would not accept outside a literal.
std::optional<QList<Token>> Tokenize(const QString &sql, QString *why = nullptr);

enum class Verb { Insert, Update, Delete };

struct Assignment
{
    QString Column;     // upper-cased, without a qualifier
    QList<Token> Value; // the expression's tokens
};

struct Head
{
    Verb Kind = Verb::Insert;
    QString Table; // as the catalogue names it (unquoted names upper-cased)
    // insert: the listed columns (AllColumns when there is no list); update: the set ones.
    QStringList Columns;
    bool AllColumns = false;
    QList<Assignment> Set; // update only, in order
    // insert ... values (...): one expression per value, in order; empty for other forms.
    QList<QList<Token>> Values;
    bool HasValues = false;
    QList<Token> Where;            // update and delete: the condition's tokens, empty when none
    bool HasMoreThanWhere = false; // update and delete: plan, order, rows or returning follow
};

std::optional<Head> Parse(const QString &sql, QString *why = nullptr);

// "insert", "update", "delete".
QString VerbName(Verb verb);

// The expression a statement writes into `column` (upper-cased): an update's assignment or
// the matching value of an insert's values list; nothing when the statement does not write it
// in one of these two ways.
std::optional<QList<Token>> ValueOf(const Head &head, const QString &column);

// Whether the tokens are exactly one string literal; its value in `text`.
bool IsOneString(const QList<Token> &tokens, QString *text = nullptr);

} // namespace sqlhead
