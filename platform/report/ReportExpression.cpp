/*
 * Compiles report expressions into syntax trees, computes them, and splits template text into
 * literal runs and bracketed expressions. Text passes through a lexer to a token list and through
 * a recursive-descent parser to a tree of ExprNode; evaluate() then walks that tree and asks an
 * ExpressionContext for fields, names, aggregates and functions. Syntax errors come back as a
 * message beside a null tree, while values that do not fit an operation throw ExpressionError.
 * Lexer and Parser each hold the state of one parse, so a tree can be evaluated again with another
 * context. displayText() and formatValue() turn results into print text.
 */
#include "platform/report/ReportExpression.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace platform::report {

namespace {

struct Token
{
    // QuotedIdent is kept apart from Ident because only an unquoted word can act as a keyword or a
    // function name.
    enum class Kind { End, Number, String, Ident, QuotedIdent, Op };
    Kind kind = Kind::End;
    QString text;
    // Zero-based; error messages add one.
    int position = 0;
};

// Good for a single run(), since m_pos is not reset.
class Lexer final
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    // On success the list ends with an End token, even for blank text, and Parser relies on that.
    // On failure the tokens read so far stay in the list and must not be parsed.
    bool run(QList<Token> *tokens, QString *error)
    {
        while (true) {
            while (m_pos < m_text.size() && m_text[m_pos].isSpace())
                ++m_pos;
            Token t;
            t.position = int(m_pos);
            if (m_pos >= m_text.size()) {
                tokens->append(t);
                return true;
            }
            const QChar c = m_text[m_pos];
            if (c.isDigit()) {
                t.kind = Token::Kind::Number;
                // Digits and points are taken greedily, so "1.2.3" is one token for primary() to
                // judge. Exponents are not read: "1e5" gives the number 1 and the word e5, which
                // the parser rejects as left over.
                while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                    t.text += m_text[m_pos++];
            } else if (c == u'\'' || c == u'"') {
                // Single quotes make a text literal, double quotes a name, which may then hold
                // spaces or spell a keyword.
                t.kind = c == u'\'' ? Token::Kind::String : Token::Kind::QuotedIdent;
                ++m_pos;
                bool closed = false;
                while (m_pos < m_text.size()) {
                    if (m_text[m_pos] == c) {
                        // A doubled quote stands for one quote character: 'it''s' yields it's.
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                            t.text += c;
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        closed = true;
                        break;
                    }
                    t.text += m_text[m_pos++];
                }
                if (!closed) {
                    *error = QStringLiteral("引号未闭合（位置 %1）").arg(t.position + 1);
                    return false;
                }
            } else if (c.isLetter() || c == u'_') {
                t.kind = Token::Kind::Ident;
                // Letters of any script count, so Chinese names need no quotes.
                while (m_pos < m_text.size() &&
                       (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                    t.text += m_text[m_pos++];
            } else {
                t.kind = Token::Kind::Op;
                // Pairs are tried before single characters, or "<=" would split into "<" and "=".
                // At the end of the text mid() returns one character, which matches no pair.
                const QString two = m_text.mid(m_pos, 2);
                if (two == u"<>" || two == u"<=" || two == u">=") {
                    t.text = two;
                    m_pos += 2;
                } else if (QStringView(u"+-*/=<>(),.").contains(c)) {
                    t.text = c;
                    ++m_pos;
                } else {
                    *error =
                        QStringLiteral("无法识别的字符“%1”（位置 %2）").arg(c).arg(t.position + 1);
                    return false;
                }
            }
            tokens->append(t);
        }
    }

private:
    // Held by reference: the string must outlive the lexer.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// One method per precedence level, from loosest to tightest: OR, AND, NOT, comparison, sum,
// product, sign, primary. Each consumes its own tokens and leaves m_index on the first one it
// cannot use. Errors are recorded in m_error, not thrown, so the loops test it before going on.
class Parser final
{
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    ExprPtr run(QString *error)
    {
        // A complete expression must use up the tokens, so "1 2" is an error. After a failure the
        // tree may have null children; returning null here keeps such a tree from callers.
        ExprPtr e = orExpr();
        if (m_error.isEmpty() && peek().kind != Token::Kind::End)
            fail(QStringLiteral("多余的“%1”").arg(peek().text));
        if (!m_error.isEmpty()) {
            *error = m_error;
            return nullptr;
        }
        return e;
    }

private:
    const Token &peek() const { return m_tokens[m_index]; }
    bool isOp(const char16_t *op) const
    {
        return peek().kind == Token::Kind::Op && peek().text == QStringView(op);
    }
    bool isWord(const char *word) const
    {
        return peek().kind == Token::Kind::Ident &&
               peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void advance()
    {
        // Stays on the final End token, which keeps peek() within the list however often this is
        // called.
        if (m_index + 1 < m_tokens.size())
            ++m_index;
    }
    void fail(const QString &message)
    {
        // The first message wins, because later ones are usually consequences of it.
        if (m_error.isEmpty())
            m_error = message;
    }
    static ExprPtr binary(const QString &op, ExprPtr l, ExprPtr r)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->op = op;
        n->args = {std::move(l), std::move(r)};
        return n;
    }
    static ExprPtr unary(const QString &op, ExprPtr a)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Kind::Unary;
        n->op = op;
        n->args = {std::move(a)};
        return n;
    }

    // AND sits one level deeper and so binds tighter: a OR b AND c is a OR (b AND c).
    ExprPtr orExpr() { return keywordLevel("or", QStringLiteral("OR"), &Parser::andExpr); }
    ExprPtr andExpr() { return keywordLevel("and", QStringLiteral("AND"), &Parser::notExpr); }
    // A level joined by a keyword in any case, stored as the operator `op`.
    ExprPtr keywordLevel(const char *word, const QString &op, ExprPtr (Parser::*operand)())
    {
        ExprPtr l = (this->*operand)();
        while (m_error.isEmpty() && isWord(word)) {
            advance();
            // The tree so far becomes the left child, so chains group to the left. The operator is
            // stored in capitals because evaluate() compares it exactly.
            l = binary(op, l, (this->*operand)());
        }
        return l;
    }
    // Every recursion of the grammar passes here, so hostile nesting fails cleanly.
    struct DepthGuard
    {
        Parser &parser;
        bool ok;
        explicit DepthGuard(Parser &p) : parser(p), ok(++p.m_depth <= MaxDepth)
        {
            if (!ok)
                p.fail(QStringLiteral("表达式嵌套过深"));
        }
        // Runs for a refused level too, so the count stays balanced.
        ~DepthGuard() { --parser.m_depth; }
    };
    // A parenthesis costs three levels, as notExpr(), unaryExpr() and primary() each hold a guard.
    // 65 nested parentheses reach depth 198 and pass; 66 reach 201 and fail.
    static constexpr int MaxDepth = 200;

    ExprPtr notExpr()
    {
        const DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        if (isWord("not")) {
            advance();
            // The operand is a whole comparison or another NOT, so NOT a = b means NOT (a = b).
            return unary(QStringLiteral("NOT"), notExpr());
        }
        return comparison();
    }
    ExprPtr comparison()
    {
        ExprPtr l = additive();
        // Takes one comparison at most: in a < b < c the second "<" is left over and run() reports
        // it. Tokens match whole, so "<" cannot take "<=" and the order of this list does not
        // matter.
        for (const char16_t *op : {u"=", u"<>", u"<", u">", u"<=", u">="}) {
            if (m_error.isEmpty() && isOp(op)) {
                advance();
                return binary(QString::fromUtf16(op), l, additive());
            }
        }
        return l;
    }
    ExprPtr additive() { return leftAssociative(u"+", u"-", &Parser::multiplicative); }
    ExprPtr multiplicative() { return leftAssociative(u"*", u"/", &Parser::unaryExpr); }
    // One precedence level: operands from `operand`, joined left to right by `op1` or `op2`.
    ExprPtr leftAssociative(const char16_t *op1, const char16_t *op2, ExprPtr (Parser::*operand)())
    {
        ExprPtr l = (this->*operand)();
        while (m_error.isEmpty() && (isOp(op1) || isOp(op2))) {
            // Read before advance() moves to the next token. Grouping to the left makes 10 - 4 - 3
            // equal 3, not 9.
            const QString op = peek().text;
            advance();
            l = binary(op, l, (this->*operand)());
        }
        return l;
    }
    ExprPtr unaryExpr()
    {
        const DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        // A sign binds tighter than "*" and "/", and since their operands come from here, 2 * -3
        // needs no parentheses.
        if (isOp(u"-") || isOp(u"+")) {
            const QString op = peek().text;
            advance();
            return unary(op, unaryExpr());
        }
        return primary();
    }
    ExprPtr primary()
    {
        const DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;

        const Token t = peek();
        auto n = std::make_shared<ExprNode>();
        switch (t.kind) {
        case Token::Kind::Number: {
            advance();
            n->kind = ExprNode::Kind::Literal;
            // Whole numbers become 64-bit integers. One too large for that, or one with a point,
            // is tried as Currency, and double is the last resort, so 0.1 stays decimal where it
            // can.
            if (!t.text.contains(u'.')) {
                bool ok = false;
                const qlonglong v = t.text.toLongLong(&ok);
                if (ok) {
                    n->literal = OleVariant(v);
                    return n;
                }
            }
            if (auto c = Currency::parse(t.text)) {
                n->literal = OleVariant(*c);
                return n;
            }
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("“%1”不是数字").arg(t.text));
                return nullptr;
            }
            n->literal = OleVariant(d);
            return n;
        }
        case Token::Kind::String:
            advance();
            n->kind = ExprNode::Kind::Literal;
            n->literal = OleVariant(t.text);
            return n;
        case Token::Kind::Ident:
        case Token::Kind::QuotedIdent: {
            advance();
            // Function names are not checked here; an unknown one reaches context.call() at
            // evaluation. A quoted name before "(" is no call, and the parenthesis is then
            // reported as left over.
            if (t.kind == Token::Kind::Ident && isOp(u"(")) {
                advance();
                n->kind = ExprNode::Kind::Call;
                n->name = t.text;
                // An empty list is allowed, as in COUNT(). After a comma an argument must follow,
                // so F(a,) fails in primary().
                if (!isOp(u")")) {
                    while (m_error.isEmpty()) {
                        n->args.append(orExpr());
                        if (isOp(u",")) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                if (!isOp(u")"))
                    fail(QStringLiteral("函数 %1 缺少“)”").arg(t.text));
                advance();
                return n;
            }
            if (isOp(u".")) {
                advance();
                const Token f = peek();
                // Number is accepted because a field name made of digits, as in ds.1, is lexed as
                // one.
                if (f.kind != Token::Kind::Ident && f.kind != Token::Kind::QuotedIdent &&
                    f.kind != Token::Kind::Number) {
                    fail(QStringLiteral("“%1.”后缺少字段名").arg(t.text));
                    return nullptr;
                }
                advance();
                n->kind = ExprNode::Kind::Field;
                n->dataset = t.text;
                n->name = f.text;
                return n;
            }
            // Resolved through context.name() at evaluation, except where an aggregate takes it as
            // a band name.
            n->kind = ExprNode::Kind::Name;
            n->name = t.text;
            return n;
        }
        case Token::Kind::Op:
            if (t.text == u"(") {
                advance();
                ExprPtr inner = orExpr();
                if (!isOp(u")"))
                    fail(QStringLiteral("缺少“)”"));
                advance();
                // Parentheses get no node of their own; the shape of the tree carries the
                // grouping.
                return inner;
            }
            fail(QStringLiteral("意外的“%1”").arg(t.text));
            return nullptr;
        case Token::Kind::End:
            fail(QStringLiteral("表达式不完整"));
            return nullptr;
        }
        return nullptr;
    }

    QList<Token> m_tokens;
    qsizetype m_index = 0;
    int m_depth = 0;
    QString m_error;
};

// Numbers keep the most exact kind both sides allow: integer, then money, then double.
enum class NumKind { None, Int, Money, Real };

// The enumerators run from narrow to wide, so std::max of two kinds gives the one both operands
// fit. Text and dates yield None.
NumKind numKind(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Int64:
    case VariantType::Bool:
        return NumKind::Int;
    case VariantType::Currency:
        return NumKind::Money;
    case VariantType::Double:
        return NumKind::Real;
    case VariantType::Null:
    case VariantType::Empty:
        return NumKind::Int; // a blank cell counts as 0
    default:
        return NumKind::None;
    }
}

// A value as a number for arithmetic; text is parsed strictly.
OleVariant asNumber(const OleVariant &v, const QString &op)
{
    if (v.isNull() || v.isEmpty())
        return OleVariant(0);
    if (v.type() == VariantType::Bool)
        return OleVariant(v.toBool() ? 1 : 0);
    if (numKind(v) != NumKind::None)
        return v;
    // Text is tried as an integer, then as money, with no step for double: what neither accepts
    // throws.
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qlonglong i = s.toLongLong(&ok);
        if (ok)
            return OleVariant(i);
        if (auto c = Currency::parse(s))
            return OleVariant(*c);
    }
    // `op` serves only this message; formatValue() passes an empty one and catches the error.
    throw ExpressionError(QStringLiteral("“%1”不能参与运算 %2").arg(v.displayText(), op));
}

OleVariant arithmetic(const QString &op, const OleVariant &a0, const OleVariant &b0)
{
    // Tested before any conversion, so '1' + 2 joins to "12". The other operators parse text as
    // numbers, so '6' * 2 is 12.
    if (op == u"+" && (a0.isString() || b0.isString()))
        return OleVariant(expression::displayText(a0) + expression::displayText(b0));
    const OleVariant a = asNumber(a0, op);
    const OleVariant b = asNumber(b0, op);
    const NumKind k = std::max(numKind(a), numKind(b));
    const char16_t o = op[0].unicode();
    try {
        // Division is left out so that 7 / 2 continues as money and gives 3.5 instead of being cut
        // to 3.
        if (k == NumKind::Int && o != u'/') {
            const qint64 x = a.toInt64();
            const qint64 y = b.toInt64();
            qint64 r = 0;
            bool overflow = false;
            switch (o) {
            case u'+':
                overflow = __builtin_add_overflow(x, y, &r);
                break;
            case u'-':
                overflow = __builtin_sub_overflow(x, y, &r);
                break;
            default:
                overflow = __builtin_mul_overflow(x, y, &r);
                break;
            }
            if (!overflow)
                return OleVariant(static_cast<long long>(r));
            // The wrapped value in r is dropped and the operation redone in double, which keeps
            // the magnitude but not every digit.
            return OleVariant(o == u'+'   ? double(x) + double(y)
                              : o == u'-' ? double(x) - double(y)
                                          : double(x) * double(y));
        }
        // Integers arrive here only for division. A std::overflow_error from this block leads to
        // the same operation in double below.
        if (k != NumKind::Real) {
            const Currency x = a.toCurrency();
            const Currency y = b.toCurrency();
            switch (o) {
            case u'+':
                return OleVariant(x + y);
            case u'-':
                return OleVariant(x - y);
            case u'*':
                return OleVariant(x * y);
            default:
                if (y.isZero())
                    throw ExpressionError(QStringLiteral("除数为零"));
                return OleVariant(x / y);
            }
        }
    } catch (const std::overflow_error &) {
        // falls through to double arithmetic
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    switch (o) {
    case u'+':
        return OleVariant(x + y);
    case u'-':
        return OleVariant(x - y);
    case u'*':
        return OleVariant(x * y);
    default:
        // Tested explicitly because floating-point division by zero would yield an infinity or
        // NaN, not an error.
        if (y == 0)
            throw ExpressionError(QStringLiteral("除数为零"));
        return OleVariant(x / y);
    }
}

// -1, 0, 1; throws when the two values cannot be ordered.
int compare(const OleVariant &a, const OleVariant &b)
{
    const bool aBlank = a.isNull() || a.isEmpty();
    const bool bBlank = b.isNull() || b.isEmpty();
    // Two blanks are equal here, unlike NULL in SQL.
    if (aBlank && bBlank)
        return 0;
    if (a.type() == VariantType::DateTime || b.type() == VariantType::DateTime) {
        // A blank sorts before any date.
        if (aBlank || bBlank)
            return aBlank ? -1 : 1;
        QDateTime x, y;
        // The side that is not a date is read as ISO date text at midnight. If a conversion
        // throws, the invalid default stays in place and the check below reports the operand.
        try {
            x = a.type() == VariantType::DateTime
                    ? a.toDateTime()
                    : QDateTime(QDate::fromString(a.toString(), Qt::ISODate), QTime(0, 0), Qt::UTC);
            y = b.type() == VariantType::DateTime
                    ? b.toDateTime()
                    : QDateTime(QDate::fromString(b.toString(), Qt::ISODate), QTime(0, 0), Qt::UTC);
        } catch (const VariantError &) {
        }
        if (!x.isValid() || !y.isValid())
            throw ExpressionError(
                QStringLiteral("日期不能与“%1”比较").arg((x.isValid() ? b : a).displayText()));
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    // A blank counts as text against text and as 0 against a number. Two texts compare by
    // character, so '10' comes before '9', while '10' against the number 9 compares as numbers.
    const bool aText = a.isString() || aBlank;
    const bool bText = b.isString() || bBlank;
    if (aText && bText) {
        const int c = expression::displayText(a).compare(expression::displayText(b));
        return c < 0 ? -1 : (c == 0 ? 0 : 1);
    }
    const OleVariant x = asNumber(a, QStringLiteral("比较"));
    const OleVariant y = asNumber(b, QStringLiteral("比较"));
    if (std::max(numKind(x), numKind(y)) == NumKind::Real) {
        const double p = x.toDouble();
        const double q = y.toDouble();
        return p < q ? -1 : (p == q ? 0 : 1);
    }
    // Integers and money are compared as Currency, so decimal amounts meet without binary
    // rounding.
    const Currency p = x.toCurrency();
    const Currency q = y.toCurrency();
    return p < q ? -1 : (p == q ? 0 : 1);
}

// Expects bare digits, without sign or point. A comma goes in wherever the digits still to come
// are a multiple of three: "1234567" has six left after the 1 and becomes "1,234,567".
QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

namespace expression {

ExprPtr parse(const QString &text, QString *error)
{
    // Long operator chains make deep trees; no sensible template comes near this.
    constexpr qsizetype MaxLength = 4000;
    // The parser builds a+a+a in a loop, which its depth guard does not count, yet evaluate() and
    // walk() recurse down the result. This cap limits such a chain to about 2000 levels.
    if (text.size() > MaxLength) {
        *error = QStringLiteral("表达式过长（超过 %1 个字符）").arg(MaxLength);
        return nullptr;
    }
    QList<Token> tokens;
    QString message;
    Lexer lexer(text);
    if (!lexer.run(&tokens, &message)) {
        *error = message;
        return nullptr;
    }
    return Parser(std::move(tokens)).run(error);
}

// Expects capitals; evaluate() converts the name first.
bool isAggregate(const QString &upperName)
{
    return upperName == u"SUM" || upperName == u"COUNT" || upperName == u"AVG" ||
           upperName == u"MIN" || upperName == u"MAX";
}

// Visits a node before its arguments, from left to right.
void walk(const ExprNode &node, const std::function<void(const ExprNode &)> &visit)
{
    visit(node);
    for (const ExprPtr &a : node.args)
        if (a)
            walk(*a, visit);
}

// Numbers are true when not zero, but text must be one of a few spellings: the integer 2 is true,
// while the text '2' throws. Dates throw as well.
bool truth(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Null:
    case VariantType::Empty:
        return false;
    case VariantType::Bool:
        return v.toBool();
    case VariantType::Int64:
        return v.toInt64() != 0;
    case VariantType::Currency:
        return !v.toCurrency().isZero();
    case VariantType::Double:
        return v.toDouble() != 0;
    case VariantType::String: {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
            return true;
        if (s.isEmpty() || s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
            return false;
        break;
    }
    default:
        break;
    }
    throw ExpressionError(QStringLiteral("“%1”不是条件值").arg(v.displayText()));
}

QString displayText(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Double: {
        const double d = v.toDouble();
        // Whole doubles print without point or exponent. The limit keeps the cast within qint64
        // and the value within the 15 digits used below, where 0.1 + 0.2 prints as 0.3.
        if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::floor(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case VariantType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a date without a time and is not printed.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.displayText();
    }
}

// The prefix "number:" or "date:" selects the rule. With another prefix, or a value that cannot be
// read as that kind, the text is what displayText() gives.
QString formatValue(const OleVariant &v, const QString &format)
{
    if (format.isEmpty() || v.isNull() || v.isEmpty())
        return displayText(v);
    if (format.startsWith(u"number:")) {
        // "0" after the point is a decimal always shown, "#" one shown when not zero.
        const QString pattern = format.mid(7);
        const qsizetype dot = pattern.indexOf(u'.');
        int required = 0;
        int optional = 0;
        if (dot >= 0) {
            // A "0" after a "#" counts as optional too. "#,##0.0#" gives one required and one
            // optional decimal: 2.5 prints as 2.5 and 2.25 as 2.25.
            for (qsizetype i = dot + 1; i < pattern.size(); ++i) {
                if (pattern[i] == u'0' && optional == 0)
                    ++required;
                else if (pattern[i] == u'#' || pattern[i] == u'0')
                    ++optional;
                else
                    break;
            }
        }
        const int decimals = std::min(required + optional, 4);
        required = std::min(required, decimals);
        // A comma anywhere before the point turns grouping on. Nothing else in the integer part
        // matters, so "000" does not pad with zeros.
        const bool grouping = pattern.left(dot < 0 ? pattern.size() : dot).contains(u',');
        OleVariant n;
        try {
            n = asNumber(v, QString());
        } catch (const ExpressionError &) {
            return displayText(v);
        }
        QString text;
        if (n.type() == VariantType::Double) {
            // Round the value as written in shortest form, half away from zero.
            const double d = n.toDouble();
            // The double nearest 1.005 lies slightly below it, and times 100 it would round down
            // to 1.00. Going through the text "1.005" and Currency gives 1.01.
            const QString shortest = QString::number(d, 'f', QLocale::FloatingPointShortest);
            const qsizetype p = shortest.indexOf(u'.');
            const auto exact =
                (p < 0 || shortest.size() - p - 1 <= 4) ? Currency::parse(shortest) : std::nullopt;
            if (exact) {
                text = exact->toString(decimals);
            } else {
                // For values with more than four decimals or ones Currency refuses: 2.34567 at two
                // decimals becomes 234.567, then 235, then 2.35.
                const double scale = std::pow(10.0, decimals);
                text = QString::number(std::round(d * scale) / scale, 'f', decimals);
            }
        } else {
            text = n.toCurrency().toString(decimals);
        }
        if (decimals > required) {
            // Drops optional zeros down to the required count: with "0.0#", 2.50 becomes 2.5 but
            // 2.00 keeps 2.0. When no decimal is required the bare point goes as well.
            while (text.endsWith(u'0') && text.size() - text.indexOf(u'.') - 1 > required)
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        // Follows the trimming, which can turn "-0.00" into "-0", hence both forms. "-0.01" keeps
        // its minus because not every digit after the point is zero.
        if (text == u"-0" ||
            (text.startsWith(u"-0.") && text.mid(3).count(u'0') == text.size() - 3))
            text.remove(0, 1); // no minus on a value that prints as zero
        if (grouping) {
            // The sign is set aside first, since groupDigits() would count it as a digit and turn
            // "-123456" into "-,123,456".
            const bool negative = text.startsWith(u'-');
            QString body = negative ? text.mid(1) : text;
            const qsizetype p = body.indexOf(u'.');
            body =
                groupDigits(body.left(p < 0 ? body.size() : p)) + (p < 0 ? QString() : body.mid(p));
            text = (negative ? QStringLiteral("-") : QString()) + body;
        }
        return text;
    }
    if (format.startsWith(u"date:")) {
        QDateTime dt;
        if (v.type() == VariantType::DateTime) {
            dt = v.toDateTime();
        } else if (v.isString()) {
            dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(v.toString().trimmed(), Qt::ISODate), QTime(0, 0));
        }
        if (!dt.isValid())
            return displayText(v);
        // The rest of the format is a Qt date pattern: "date:yyyy/MM" prints March 2024 as
        // 2024/03.
        return dt.toString(format.mid(5));
    }
    return displayText(v);
}

// Needs a tree that parsed without error, because the arguments are dereferenced unchecked.
OleVariant evaluate(const ExprNode &node, ExpressionContext &context)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        return node.literal;
    case ExprNode::Kind::Field:
        return context.field(node.dataset, node.name);
    case ExprNode::Kind::Name:
        return context.name(node.name);
    case ExprNode::Kind::Unary: {
        const OleVariant a = evaluate(*node.args[0], context);
        if (node.op == u"NOT")
            return OleVariant(!truth(a));
        if (node.op == u"+")
            return asNumber(a, node.op);
        // Negation is 0 - a, so integers and money keep their kind and numeric text is converted.
        return arithmetic(QStringLiteral("-"), OleVariant(0), a);
    }
    case ExprNode::Kind::Binary: {
        if (node.op == u"AND") {
            // The right side is evaluated only if the left is true, so b <> 0 AND a / b > 1 does
            // not divide by zero. OR likewise stops at a true left side.
            return OleVariant(truth(evaluate(*node.args[0], context)) &&
                              truth(evaluate(*node.args[1], context)));
        }
        if (node.op == u"OR") {
            return OleVariant(truth(evaluate(*node.args[0], context)) ||
                              truth(evaluate(*node.args[1], context)));
        }
        const OleVariant a = evaluate(*node.args[0], context);
        const OleVariant b = evaluate(*node.args[1], context);
        if (node.op == u"+" || node.op == u"-" || node.op == u"*" || node.op == u"/")
            return arithmetic(node.op, a, b);
        const int c = compare(a, b);
        if (node.op == u"=")
            return OleVariant(c == 0);
        if (node.op == u"<>")
            return OleVariant(c != 0);
        if (node.op == u"<")
            return OleVariant(c < 0);
        if (node.op == u">")
            return OleVariant(c > 0);
        if (node.op == u"<=")
            return OleVariant(c <= 0);
        return OleVariant(c >= 0);
    }
    case ExprNode::Kind::Call: {
        const QString upper = node.name.toUpper();
        if (upper == u"IIF") {
            if (node.args.size() != 3)
                throw ExpressionError(QStringLiteral("IIF 需要三个参数"));
            // Only the chosen branch is evaluated, so IIF(b = 0, 0, a / b) is fine when b is zero.
            return truth(evaluate(*node.args[0], context)) ? evaluate(*node.args[1], context)
                                                           : evaluate(*node.args[2], context);
        }
        if (isAggregate(upper)) {
            const ExprNode *argument = nullptr;
            QString band;
            // Index of the optional band argument: COUNT(Band) has it first, SUM(x, Band) second.
            const qsizetype first = upper == u"COUNT" ? 0 : 1;
            if (upper != u"COUNT") {
                if (node.args.isEmpty())
                    throw ExpressionError(QStringLiteral("%1 缺少参数").arg(upper));
                // Passed on as a tree, not a value, so that the context decides how to evaluate
                // it. The pointer is borrowed from the node and lasts only as long as the tree.
                argument = node.args[0].get();
            }
            if (node.args.size() > first + 1)
                throw ExpressionError(QStringLiteral("%1 的参数过多").arg(upper));
            if (node.args.size() == first + 1) {
                // The band is read from the node and not evaluated, so SUM(x, Detail) and SUM(x,
                // 'Detail') mean the same. Without this argument the context gets an empty band
                // name.
                const ExprNode &b = *node.args[first];
                if (b.kind == ExprNode::Kind::Name)
                    band = b.name;
                else if (b.kind == ExprNode::Kind::Literal && b.literal.isString())
                    band = b.literal.toString();
                else
                    throw ExpressionError(
                        QStringLiteral("%1 的最后一个参数应为数据区段名").arg(upper));
            }
            return context.aggregate(upper, argument, band);
        }
        QList<OleVariant> args;
        // Unlike IIF, other functions have all their arguments evaluated before the call, and an
        // error in one prevents it. The name is passed as written, not in capitals.
        for (const ExprPtr &a : node.args)
            args.append(evaluate(*a, context));
        return context.call(node.name, args);
    }
    }
    return OleVariant();
}

} // namespace expression

// Produces the parts in text order: "Total: [SUM(x)] kg" gives a literal, an expression and a
// literal. Parsing goes on after a bad expression, but m_error keeps the first message.
TextTemplate TextTemplate::parse(const QString &text)
{
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'[') {
            literal += text[i++];
            continue;
        }
        // Find the matching "]", skipping brackets inside quotes and nested pairs.
        qsizetype j = i + 1;
        int depth = 1;
        // Null while outside quotes. In [a + ']'] the quoted bracket is skipped and the last one
        // closes. A doubled quote closes and reopens at once, so it needs no case of its own.
        QChar quote;
        while (j < text.size()) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']' && --depth == 0) {
                break;
            }
            ++j;
        }
        if (j >= text.size()) {
            if (t.m_error.isEmpty())
                t.m_error = QStringLiteral("“[”未闭合");
            // The unclosed bracket and all that follows become plain text, joined to any literal
            // already pending.
            literal += text.mid(i);
            break;
        }
        // Flushed before the expression to keep the order; empty runs are not stored, so "[a][b]"
        // gives two parts.
        if (!literal.isEmpty()) {
            t.m_parts.append({literal, nullptr, QString(), false});
            literal.clear();
        }
        Part part;
        part.bracketed = true;
        part.source = text.mid(i + 1, j - i - 1);
        QString error;
        part.expression = expression::parse(part.source, &error);
        // The failed part is still appended, with its source and a null expression, so users of
        // the parts must test for null.
        if (!part.expression && t.m_error.isEmpty())
            t.m_error = QStringLiteral("[%1]：%2").arg(part.source, error);
        t.m_parts.append(part);
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.append({literal, nullptr, QString(), false});
    return t;
}

// Also true when a bracketed part failed to parse, but not for an unclosed bracket, which is
// stored as a literal.
bool TextTemplate::hasExpressions() const
{
    for (const Part &p : m_parts)
        if (p.bracketed)
            return true;
    return false;
}

} // namespace platform::report
