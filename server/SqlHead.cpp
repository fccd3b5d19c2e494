/*
 * Turns the text of one insert, update or delete into a Head naming its table, its columns and the
 * expressions written to them, without evaluating anything. Tokenize cuts the whole text into
 * tokens first, so quotes and comments are settled before Parse looks for a keyword, comma or
 * bracket. Parse then reads the tokens from left to right through a Reader, whose position the
 * helper functions share and move forward. Failure travels as false or an empty result, with a
 * short reason in the optional `why`. ValueOf and IsOneString work on the finished tokens and do
 * not go back to the text.
 */
#include "server/SqlHead.h"

namespace sqlhead {

namespace {

// Takes the null test off the callers, since `why` is optional.
void fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// Only ASCII letters count. A letter such as é outside quotes starts no word and ends in the
// "unexpected character" failure.
bool isWordStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Digits and `$` continue a name but do not start one: `RDB$X` is one word, while `$X` fails at
// its first character.
bool isWordPart(QChar c)
{
    return isWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The closing delimiter of an alternative string literal q'<open>...<close>'.
QChar closingOf(QChar open)
{
    // A bracket closes with its partner, any other character with itself, so q'!it's!' holds the
    // text it's.
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

} // namespace

// Each pass starts at the first character of something and either moves i past it or fails, so the
// loop ends. The order of the tests matters: comments come before symbols, or `--` would be two
// minus signs, and q'...' comes before words, or the q would be a word of its own.
std::optional<QList<Token>> Tokenize(const QString &sql, QString *why)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The line break is left for the whitespace test above. A comment on the last line
            // runs to the end of the text, which is no failure.
            while (i < n && sql.at(i) != u'\n' && sql.at(i) != u'\r')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) {
                fail(why, QStringLiteral("a comment is not closed"));
                return std::nullopt;
            }
            i = end + 2;
            continue;
        }
        // A text that ends right after q' has no delimiter to read. It falls through, gives the
        // word Q and then fails on the unclosed quote.
        if ((c == u'q' || c == u'Q') && i + 2 < n && sql.at(i + 1) == u'\'') {
            // q'{text}': no doubling inside, ends at the closing delimiter and a quote.
            const QChar close = closingOf(sql.at(i + 2));
            qsizetype j = i + 3;
            while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == u'\''))
                ++j;
            // A match needs both the delimiter and the quote inside the text, so j + 1 reaching n
            // means that none was found.
            if (j + 1 >= n) {
                fail(why, QStringLiteral("a string literal is not closed"));
                return std::nullopt;
            }
            // For q'{a'b}' at i = 0, j stops at 6: the text is the 3 characters from index 3, a'b,
            // and the token spans [0, 8).
            tokens.append({TokenKind::String, sql.mid(i + 3, j - i - 3), i, j + 2});
            i = j + 2;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == c) {
                    // The doubled quote must be ruled out before the literal is taken as closed.
                    // In 'it''s' the quote at index 3 is followed by another, so one quote is
                    // added and the scan goes on at 5; End becomes 7.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += sql.at(j++);
            }
            if (!closed) {
                fail(why, c == u'\'' ? QStringLiteral("a string literal is not closed")
                                     : QStringLiteral("a quoted name is not closed"));
                return std::nullopt;
            }
            tokens.append({c == u'\'' ? TokenKind::String : TokenKind::Quoted, text, i, j + 1});
            i = j + 1;
            continue;
        }
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordPart(sql.at(j)))
                ++j;
            // The upper-casing is what lets Reader::isWord compare keywords exactly, however the
            // client wrote them.
            tokens.append({TokenKind::Word, sql.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        }
        // A dot begins a number only before a digit, so the dot in `A.B` stays a symbol for
        // Reader::name.
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sql.at(i + 1)))) {
            // Decimal, exponent and hexadecimal forms alike: one token.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                if (isWordPart(d) || d == u'.') {
                    ++j;
                } else if ((d == u'+' || d == u'-') &&
                           (sql.at(j - 1) == u'e' || sql.at(j - 1) == u'E')) {
                    // The sign joins the number only right after an e: `1e-5` is one token, `1-5`
                    // is three.
                    ++j;
                } else {
                    break;
                }
            }
            tokens.append({TokenKind::Number, sql.mid(i, j - i), i, j});
            i = j;
            continue;
        }
        // Pairs are tried before single characters, or `<=` would come out as `<` and `=`.
        static const QString pairs[] = {
            QStringLiteral("||"), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="),
            QStringLiteral("~="), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!<"),
            QStringLiteral("!>"), QStringLiteral("^<"), QStringLiteral("^>")};
        bool paired = false;
        for (const QString &p : pairs) {
            // At the last character mid() gives a view of length 1, which equals no pair, so no
            // bounds test is needed.
            if (QStringView(sql).mid(i, 2) == p) {
                tokens.append({TokenKind::Symbol, p, i, i + 2});
                i += 2;
                paired = true;
                break;
            }
        }
        if (paired)
            continue;
        if (QStringLiteral("(),.;=+-*/<>?:[]^!~|").contains(c)) {
            tokens.append({TokenKind::Symbol, QString(c), i, i + 1});
            ++i;
            continue;
        }
        fail(why, QStringLiteral("unexpected character '%1'").arg(c));
        return std::nullopt;
    }
    // An empty text, or one of comments only, gives an empty list and no failure. Parse then
    // refuses it for having no verb.
    return tokens;
}

namespace {

// A forward-only cursor that owns its tokens. A failed accept leaves the position alone, but a
// failed name(), until() or untilClose() may already have taken tokens, so the caller has to give
// up then.
class Reader
{
public:
    explicit Reader(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    // peek() and take() need a token to be left: test atEnd() or isName() first.
    const Token &peek() const { return m_tokens.at(m_pos); }
    Token take() { return m_tokens.at(m_pos++); }

    // `word` must be given in upper case. A quoted "VALUES" does not match, because the kind is
    // compared too.
    bool isWord(const char *word) const
    {
        return !atEnd() && peek().Kind == TokenKind::Word && peek().Text == QLatin1String(word);
    }
    bool isSymbol(const char *symbol) const
    {
        return !atEnd() && peek().Kind == TokenKind::Symbol && peek().Text == QLatin1String(symbol);
    }
    bool acceptWord(const char *word)
    {
        if (!isWord(word))
            return false;
        ++m_pos;
        return true;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            return false;
        ++m_pos;
        return true;
    }
    // Keywords count as names here, as the reader keeps no list of reserved words. A caller that
    // must tell them apart, such as alias(), tests for them itself.
    bool isName() const
    {
        return !atEnd() && (peek().Kind == TokenKind::Word || peek().Kind == TokenKind::Quoted);
    }
    // A name, or a qualified one (the last part is given).
    std::optional<QString> name()
    {
        if (!isName())
            return std::nullopt;
        QString last = take().Text;
        // `A.B.C` gives C. A dot with no name after it is a failure.
        while (isSymbol(".")) {
            ++m_pos;
            if (!isName())
                return std::nullopt;
            last = take().Text;
        }
        return last;
    }

    // Tokens up to a depth-0 comma or one of `stops` (not taken); false when brackets do not
    // match.
    bool until(const QStringList &stops, bool stopAtComma, QList<Token> *out)
    {
        int depth = 0;
        while (!atEnd()) {
            const Token &t = peek();
            // Stops count only outside brackets: in `A = (select B from C where D = 1) where E =
            // 2` the inner WHERE stays part of the value.
            if (depth == 0) {
                if (t.Kind == TokenKind::Word && stops.contains(t.Text))
                    return true;
                if (stopAtComma && t.Kind == TokenKind::Symbol && t.Text == u",")
                    return true;
            }
            if (t.Kind == TokenKind::Symbol && (t.Text == u"(" || t.Text == u"["))
                ++depth;
            if (t.Kind == TokenKind::Symbol && (t.Text == u")" || t.Text == u"]")) {
                if (--depth < 0)
                    return false;
            }
            out->append(take());
        }
        // Running out of tokens is a success too, once the brackets are closed. A caller that must
        // know whether a stop was met asks atEnd() afterwards.
        return depth == 0;
    }

    // Tokens up to a depth-0 comma or closing bracket (not taken); false at the end.
    bool untilClose(QList<Token> *out)
    {
        int depth = 0;
        while (!atEnd()) {
            const Token &t = peek();
            if (t.Kind == TokenKind::Symbol) {
                // In `F(1, 2), 3)` the first comma is at depth 1 and belongs to the call, so the
                // first value is `F(1, 2)`.
                if (depth == 0 && (t.Text == u"," || t.Text == u")"))
                    return true;
                if (t.Text == u"(" || t.Text == u"[")
                    ++depth;
                if (t.Text == u")" || t.Text == u"]")
                    --depth;
            }
            out->append(take());
        }
        return false;
    }

private:
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

// Words that end an update's set list or a condition.
const QStringList TailWords = {QStringLiteral("PLAN"), QStringLiteral("ORDER"),
                               QStringLiteral("ROWS"), QStringLiteral("RETURNING")};

// Takes a single name and not Reader::name(), which would drop the qualifier: `S.T` has to be
// refused, not read as T.
bool relation(Reader &r, Head *head, QString *why)
{
    if (!r.isName()) {
        fail(why, QStringLiteral("no table name"));
        return false;
    }
    head->Table = r.take().Text;
    if (r.isSymbol(".")) {
        fail(why, QStringLiteral("a qualified table name"));
        return false;
    }
    return true;
}

// [[as] alias] before set or where.
void alias(Reader &r, const char *next)
{
    if (r.acceptWord("AS")) {
        if (r.isName())
            r.take();
        return;
    }
    // SET and WHERE are names to isName() as well. Without these exceptions `update T set ...`
    // would lose its SET as an alias, and the caller would no longer find it.
    if (r.isName() && !r.isWord(next) && !r.isWord("WHERE") && !r.isWord("PLAN") &&
        !r.isWord("ORDER") && !r.isWord("ROWS") && !r.isWord("RETURNING"))
        r.take();
}

bool condition(Reader &r, Head *head, QString *why)
{
    if (r.acceptWord("WHERE")) {
        // An empty condition is refused, so an empty Where in a finished Head means that there was
        // no WHERE.
        if (!r.until(TailWords, false, &head->Where) || head->Where.isEmpty()) {
            fail(why, QStringLiteral("an unreadable condition"));
            return false;
        }
    }
    // After a condition only a tail word can stand here. Other text turns up when there was no
    // WHERE: in `delete from T A B`, A is taken as the alias and B is left over.
    if (!r.atEnd()) {
        if (r.peek().Kind == TokenKind::Word && TailWords.contains(r.peek().Text)) {
            head->HasMoreThanWhere = true;
            // The rest is the engine's to read; a returning list gives another statement type.
            QList<Token> rest;
            // With no stop words this runs to the end and checks only the brackets; the tokens are
            // dropped.
            if (!r.until({}, false, &rest)) {
                fail(why, QStringLiteral("unbalanced brackets"));
                return false;
            }
        } else {
            fail(why, QStringLiteral("unexpected text after the statement"));
            return false;
        }
    }
    return true;
}

} // namespace

// A branch returns its head only after the tokens are read to the end, so a partly filled Head
// does not get out.
std::optional<Head> Parse(const QString &sql, QString *why)
{
    std::optional<QList<Token>> tokens = Tokenize(sql, why);
    if (!tokens)
        return std::nullopt;
    // One trailing terminator is harmless; any other one would begin a second statement.
    if (!tokens->isEmpty() && tokens->last().Kind == TokenKind::Symbol &&
        tokens->last().Text == u";")
        tokens->removeLast();
    // The test runs on tokens, not on the text, so the semicolon in 'a;b' is no separator. Only
    // one terminator was removed above: `delete from T;;` still fails.
    for (const Token &t : *tokens) {
        if (t.Kind == TokenKind::Symbol && t.Text == u";") {
            fail(why, QStringLiteral("more than one statement"));
            return std::nullopt;
        }
    }
    Reader r(std::move(*tokens));
    Head head;
    if (r.acceptWord("INSERT")) {
        head.Kind = Verb::Insert;
        if (!r.acceptWord("INTO")) {
            fail(why, QStringLiteral("insert without into"));
            return std::nullopt;
        }
        if (!relation(r, &head, why))
            return std::nullopt;
        if (r.acceptSymbol("(")) {
            for (;;) {
                // An empty list `()` fails here, because the closing bracket is no name. Without
                // AllColumns an insert therefore has at least one column.
                const std::optional<QString> column = r.name();
                if (!column) {
                    fail(why, QStringLiteral("an unreadable column list"));
                    return std::nullopt;
                }
                head.Columns << *column;
                if (r.acceptSymbol(")"))
                    break;
                if (!r.acceptSymbol(",")) {
                    fail(why, QStringLiteral("an unreadable column list"));
                    return std::nullopt;
                }
            }
        } else {
            // Columns stays empty, so ValueOf cannot match a value to a column and gives nothing
            // for such an insert.
            head.AllColumns = true;
        }
        if (!r.isWord("VALUES") && !r.isWord("SELECT") && !r.isWord("DEFAULT")) {
            fail(why, QStringLiteral("an insert of another form"));
            return std::nullopt;
        }
        if (r.acceptWord("VALUES")) {
            if (!r.acceptSymbol("(")) {
                fail(why, QStringLiteral("an unreadable values list"));
                return std::nullopt;
            }
            head.HasValues = true;
            for (;;) {
                QList<Token> value;
                // An empty value, as in `(1, , 2)`, is refused and not skipped; skipping it would
                // shift the later values against their columns.
                if (!r.untilClose(&value) || value.isEmpty()) {
                    fail(why, QStringLiteral("an unreadable values list"));
                    return std::nullopt;
                }
                // The number of values is not compared with the columns here; ValueOf does that.
                head.Values << value;
                if (r.acceptSymbol(")"))
                    break;
                if (!r.acceptSymbol(",")) {
                    fail(why, QStringLiteral("an unreadable values list"));
                    return std::nullopt;
                }
            }
        }
        QList<Token> rest;
        // Takes the rest of a select or default form unread. At a depth-0 RETURNING until()
        // succeeds with tokens left, and atEnd() turns that into a refusal. An update or delete
        // with RETURNING is accepted and only flagged in HasMoreThanWhere.
        if (!r.until({QStringLiteral("RETURNING")}, false, &rest) || !r.atEnd()) {
            fail(why, QStringLiteral("an insert of another form"));
            return std::nullopt;
        }
        return head;
    }
    if (r.acceptWord("UPDATE")) {
        head.Kind = Verb::Update;
        if (!relation(r, &head, why))
            return std::nullopt;
        alias(r, "SET");
        // `update or insert into T` arrives here with OR read as the table and INSERT as its
        // alias, and fails because INTO stands where SET must.
        if (!r.acceptWord("SET")) {
            fail(why, QStringLiteral("update without set"));
            return std::nullopt;
        }
        const QStringList stops = QStringList{QStringLiteral("WHERE")} + TailWords;
        for (;;) {
            Assignment a;
            const std::optional<QString> column = r.name();
            if (!column || !r.acceptSymbol("=")) {
                fail(why, QStringLiteral("an unreadable set list"));
                return std::nullopt;
            }
            a.Column = *column;
            // Only a depth-0 comma ends the expression, so `A = F(1, 2), B = 3` gives two
            // assignments, not three pieces.
            if (!r.until(stops, true, &a.Value) || a.Value.isEmpty()) {
                fail(why, QStringLiteral("an unreadable set list"));
                return std::nullopt;
            }
            // Columns and Set grow together, so for an update they have the same length and order.
            head.Columns << a.Column;
            head.Set << a;
            if (!r.acceptSymbol(","))
                break;
        }
        if (!condition(r, &head, why))
            return std::nullopt;
        return head;
    }
    if (r.acceptWord("DELETE")) {
        head.Kind = Verb::Delete;
        if (!r.acceptWord("FROM")) {
            fail(why, QStringLiteral("delete without from"));
            return std::nullopt;
        }
        if (!relation(r, &head, why))
            return std::nullopt;
        alias(r, "WHERE");
        if (!condition(r, &head, why))
            return std::nullopt;
        return head;
    }
    fail(why, QStringLiteral("not an insert, update or delete"));
    return std::nullopt;
}

// An empty result does not prove that the column is left alone: an insert from a select, or one
// without a column list, may still write it. Names are compared exactly, so `column` must have the
// spelling the Head holds.
std::optional<QList<Token>> ValueOf(const Head &head, const QString &column)
{
    if (head.Kind == Verb::Update) {
        for (const Assignment &a : head.Set) {
            if (a.Column == column)
                return a.Value;
        }
        return std::nullopt;
    }
    // Values are matched by position, so the counts must agree: with `(A, B) values (1)`, asking
    // for B would read past the end of Values.
    if (head.Kind != Verb::Insert || !head.HasValues || head.AllColumns ||
        head.Values.size() != head.Columns.size())
        return std::nullopt;
    const qsizetype at = head.Columns.indexOf(column);
    if (at < 0)
        return std::nullopt;
    return head.Values.at(at);
}

// 'a' || 'b' is three tokens and gives false, as does a lone `?`, which is a symbol. On false
// `text` is left untouched.
bool IsOneString(const QList<Token> &tokens, QString *text)
{
    if (tokens.size() != 1 || tokens.first().Kind != TokenKind::String)
        return false;
    if (text)
        *text = tokens.first().Text;
    return true;
}

QString VerbName(Verb verb)
{
    switch (verb) {
    case Verb::Insert:
        return QStringLiteral("insert");
    case Verb::Update:
        return QStringLiteral("update");
    case Verb::Delete:
        return QStringLiteral("delete");
    }
    // Reached only with a value outside the enum; the result is then a null string.
    return {};
}

} // namespace sqlhead
