/*
 * Decides which rights a write to the database needs and refuses a write that fits no rule.
 * AdmitStatement takes the path for client SQL: it prepares the text for the engine's type, lets
 * NeedOfStatement compare that type with the parsed head, lets NeedOfHead look up each column in
 * the rule table, and passes the result to RequireRights, which throws on refusal. NeedOfMethod
 * and NeedOfBatch read the same table for the server's own document changes and for two fixed
 * batches. The functions share no mutable state; what ties a statement to one document or operator
 * arrives in the TWriteContext. The text AdmitStatement returns is the one to run, since a
 * password in it may have been replaced.
 */
#include "server/WritePolicy.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "server/PassHash.h"
#include "shared/DbUpgrade.h"
#include "shared/EmptyDb.h"
#include "shared/VmClasses.h"

#include <QSet>

using platform::db::StatementType;
using sqlhead::Head;
using sqlhead::Token;
using sqlhead::TokenKind;
using sqlhead::Verb;

namespace {

constexpr unsigned bit(TWriteMethod m)
{
    // The enumerators are single bits, so the results can be or-ed into TWriteRule::Methods and
    // tested with &.
    return unsigned(m);
}

constexpr unsigned ExCmd = bit(TWriteMethod::ExCmd);
constexpr unsigned DjbcA = bit(TWriteMethod::DjbcA);
constexpr unsigned DjbcU = bit(TWriteMethod::DjbcU);
// Covers the eight bits 1u << 0 to 1u << 7 that TWriteMethod uses; a method added at 1u << 8 would
// fall outside this mask.
constexpr unsigned AnyMethod = 0xFFu;

using K = TWriteKind;
using S = TWriteShape;

} // namespace

// Order matters where rules share a column. OwnPassword stands before the general MM rule, or an
// operator changing their own password would need right 4; Settle stands before OneDocument, so
// settling a single note still takes right 18 and not 16. A rule with right 0 takes its columns
// out of the "*" rule: without the YSH,SHR,SHSJ entry, an insert naming YSH would count as "*" and
// pass with right 8.
const QList<TWriteRule> &WriteRules()
{
    // A statement's columns are matched against the rules of its kind and table that name
    // them; the columns no rule of that kind and table names fall to the "*" rules.  An insert
    // also always needs a "*" rule: it makes a row.  The first rule whose methods and shape fit
    // wins for each column; the statement needs the rights of every winning rule.
    static const QList<TWriteRule> rules = {
        // Product, customer and employee classifications and records (base-data windows, the
        // classification chooser, the Excel import, the entry window's new names).
        {K::Insert, "SPFL", "*", ExCmd, S::Any, 19, "商品分类添加"},
        {K::Update, "SPFL", "*", ExCmd, S::Any, 20, "商品分类修改"},
        {K::Delete, "SPFL", "*", ExCmd, S::Any, 23, "商品分类删除（连同其资料）"},
        {K::Insert, "SPZL", "*", ExCmd, S::Any, 21, "商品添加、导入"},
        {K::Update, "SPZL", "*", ExCmd, S::Any, 22, "商品修改"},
        {K::Delete, "SPZL", "*", ExCmd, S::Any, 23, "商品删除"},
        {K::Insert, "WLDWFL", "*", ExCmd, S::Any, 25, "客户分类添加"},
        {K::Update, "WLDWFL", "*", ExCmd, S::Any, 26, "客户分类修改"},
        {K::Delete, "WLDWFL", "*", ExCmd, S::Any, 29, "客户分类删除（连同其资料）"},
        {K::Insert, "WLDWZL", "*", ExCmd, S::Any, 27, "客户添加、导入"},
        {K::Update, "WLDWZL", "*", ExCmd, S::Any, 28, "客户修改"},
        {K::Delete, "WLDWZL", "*", ExCmd, S::Any, 29, "客户删除"},
        {K::Insert, "YGFL", "*", ExCmd, S::Any, 31, "员工分类添加"},
        {K::Update, "YGFL", "*", ExCmd, S::Any, 32, "员工分类修改"},
        {K::Delete, "YGFL", "*", ExCmd, S::Any, 35, "员工分类删除（连同其资料）"},
        // Employees; the login flag, the permission string and the password digest are the
        // operators' and need operator management, in an insert as in an update.
        {K::Insert, "YGZL", "KDL,QX,MM", ExCmd, S::Any, 4, "员工添加时设操作员标志、权限或密码"},
        {K::Insert, "YGZL", "*", ExCmd, S::Any, 33, "员工添加、导入"},
        {K::Update, "YGZL", "MM", ExCmd, S::OwnPassword, QxNoneNeeded, "操作员改自己的密码"},
        {K::Update, "YGZL", "KDL,QX,MM", ExCmd, S::Any, 4,
         "操作员添加、删除（kdl），权限（qx），他人密码（mm）"},
        {K::Update, "YGZL", "*", ExCmd, S::Any, 34, "员工修改"},
        {K::Delete, "YGZL", "*", ExCmd, S::Any, 35, "员工删除（可登录的操作员由数据库拒绝）"},
        // Settings.
        {K::Insert, "XTSZ", "*", ExCmd, S::Any, 3, "系统设置"},
        {K::Update, "XTSZ", "*", ExCmd, S::Any, 3, "系统设置"},
        {K::Delete, "XTSZ", "*", ExCmd, S::Any, 3, "系统设置"},
        {K::Insert, "BHGZ", "*", ExCmd, S::Any, 5, "编号规则设置"},
        {K::Update, "BHGZ", "*", ExCmd, S::Any, 5, "编号规则设置"},
        {K::Delete, "BHGZ", "*", ExCmd, S::Any, 5, "编号规则设置"},
        // Print templates: stored, replaced, renamed and removed.
        {K::Insert, "DYMB", "*", ExCmd | bit(TWriteMethod::MbJr), S::Any, 39, "打印模板添加"},
        {K::Update, "DYMB", "*", ExCmd | bit(TWriteMethod::MbXg), S::Any, 39, "打印模板保存、改名"},
        {K::Delete, "DYMB", "*", ExCmd, S::Any, 39, "打印模板删除"},
        // Delivery notes.  Approval and validity change only through their own methods; a
        // save names neither, nor the serial.
        {K::Insert, "SHDZB", "YSH,SHR,SHSJ", AnyMethod, S::Any, 0, "审核状态只由审核方法改"},
        {K::Insert, "SHDZB", "*", DjbcA, S::NewDocument, 8, "送货单添加（服务器编号的表头）"},
        {K::Update, "SHDZB", "YSH,SHR,SHSJ,YX,LSH", AnyMethod, S::Any, 0,
         "审核、作废状态和流水号只由各自的方法改"},
        {K::Update, "SHDZB", "YJJE", ExCmd, S::Settle, 18,
         "批量结账（已收金额 = 单据金额 - 优惠）"},
        {K::Update, "SHDZB", "YJJE", ExCmd, S::OneDocument, 16, "收款（一张单据的已收金额）"},
        {K::Update, "SHDZB", "YHJE", ExCmd, S::OneDocument, 17, "优惠（一张单据的优惠金额）"},
        {K::Update, "SHDZB", "YJJE,YHJE", DjbcU, S::ThisDocument, 9, "送货单修改（金额）"},
        {K::Update, "SHDZB", "*", DjbcU, S::ThisDocument, 9, "送货单修改（所查的这张单据）"},
        {K::Insert, "SHDCB", "*", DjbcA, S::DocumentLine, 8, "送货单添加（新单据的明细）"},
        {K::Insert, "SHDCB", "*", DjbcU, S::DocumentLine, 9, "送货单修改（所查单据的明细重写）"},
        {K::Update, "SHDCB", "LSH", AnyMethod, S::Any, 0, "明细所属的单据不可改"},
        {K::Update, "SHDCB", "*", DjbcU, S::ThisDocument, 9, "送货单修改（明细）"},
        {K::Delete, "SHDCB", "*", DjbcU, S::ThisDocument, 9, "送货单修改（明细重写）"},
        {K::Approve, "SHDZB", "*", bit(TWriteMethod::DjSh), S::Any, 11, "送货单审核"},
        {K::Unapprove, "SHDZB", "*", bit(TWriteMethod::DjSh), S::Any, 12, "送货单反审"},
        {K::Void, "SHDZB", "*", bit(TWriteMethod::DjZfHf), S::Any, 14, "送货单作废"},
        {K::Restore, "SHDZB", "*", bit(TWriteMethod::DjZfHf), S::Any, 15, "送货单恢复"},
        {K::Delete, "SHDZB", "*", bit(TWriteMethod::DjSc), S::Any, 10, "送货单删除"},
        // Whole batches, admitted only exactly as the client's own code writes them.
        {K::Batch, "清除所有数据", "*", ExCmd, S::Any, 40, "主窗口清除所有数据的整批语句"},
        {K::Batch, "账套结构升级", "*", ExCmd, S::Any, QxNoneNeeded,
         "登录时为旧账套加条形码列的整批语句"},
    };
    // The list is built once and lives as long as the program, which NeedOfHead relies on when it
    // keeps pointers to its rules.
    return rules;
}

// These words reach both the log text and the message shown to the user. The switch has no
// default, so a compiler can warn when a new kind is left out.
QString WriteKindName(TWriteKind kind)
{
    switch (kind) {
    case TWriteKind::Insert:
        return QStringLiteral("insert");
    case TWriteKind::Update:
        return QStringLiteral("update");
    case TWriteKind::Delete:
        return QStringLiteral("delete");
    case TWriteKind::Approve:
        return QStringLiteral("approve");
    case TWriteKind::Unapprove:
        return QStringLiteral("withdraw approval");
    case TWriteKind::Void:
        return QStringLiteral("void");
    case TWriteKind::Restore:
        return QStringLiteral("restore");
    case TWriteKind::Batch:
        return QStringLiteral("batch");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

QString UnknownWriteText(const QString &kind, const QString &table)
{
    // Both values go in with one arg call, so a table name that itself contains %1 or %2 is not
    // expanded again.
    return QStringLiteral("服务器不接受此写入语句（%1 %2）！").arg(kind, table);
}

namespace {

// Maps the three verbs a client statement can have; the document kinds and Batch never come from
// here, so their rules cannot match a parsed statement.
TWriteKind kindOf(Verb verb)
{
    switch (verb) {
    case Verb::Insert:
        return TWriteKind::Insert;
    case Verb::Update:
        return TWriteKind::Update;
    case Verb::Delete:
        break;
    }
    return TWriteKind::Delete;
}

// Splits on bare commas without trimming: "KDL,QX,MM" gives three names, while a space after a
// comma would become part of the next name and that column would never match.
QStringList columnsOf(const TWriteRule &rule)
{
    return QString::fromLatin1(rule.Columns).split(u',');
}

// The comparison is case-sensitive; the words passed in this file are all upper case.
bool isToken(const Token &t, TokenKind kind, const char *text)
{
    return t.Kind == kind && t.Text == QLatin1String(text);
}

// The value an insert writes into `column` when it is one string literal.
std::optional<QString> insertedText(const Head &head, const char *column)
{
    // An update also has values to look up, but the shapes that call this describe new rows, so
    // another verb yields nothing.
    if (head.Kind != Verb::Insert)
        return std::nullopt;
    const std::optional<QList<Token>> value = sqlhead::ValueOf(head, QString::fromLatin1(column));
    QString text;
    if (!value || !sqlhead::IsOneString(*value, &text))
        return std::nullopt;
    return text;
}

// where <column> = '<text>' and nothing more; the text, or nothing.
std::optional<QString> oneKey(const Head &head, const char *column)
{
    // Demands exactly three tokens in this order. The condition lsh = '5' gives 5; lsh = '5' or yx
    // = 1 has seven tokens and gives nothing, as does '5' = lsh. A statement flagged
    // HasMoreThanWhere is turned down whatever its condition.
    const QList<Token> &w = head.Where;
    if (head.HasMoreThanWhere || w.size() != 3 || !isToken(w[0], TokenKind::Word, column) ||
        !isToken(w[1], TokenKind::Symbol, "=") || w[2].Kind != TokenKind::String)
        return std::nullopt;
    return w[2].Text;
}

// Tests what the rule asks for beyond kind, table, column and method. A false result refuses
// nothing by itself: NeedOfHead goes on to the next rule for the same column.
bool shapeFits(TWriteShape shape, const Head &head, const TWriteContext &context)
{
    switch (shape) {
    case TWriteShape::Any:
        return true;
    case TWriteShape::Settle: {
        // A second assignment makes the shape fail, so this rule covers a statement that changes
        // YJJE and nothing else.
        if (head.Set.size() != 1)
            return false;
        const QList<Token> &v = head.Set.first().Value;
        // Matches the three tokens literally: djje - yhje fits, while yhje - djje and djje - yhje
        // + 1 do not. The condition is not examined, because settling may cover many documents.
        return v.size() == 3 && isToken(v[0], TokenKind::Word, "DJJE") &&
               isToken(v[1], TokenKind::Symbol, "-") && isToken(v[2], TokenKind::Word, "YHJE");
    }
    case TWriteShape::OneDocument:
        // Any serial will do, as long as it is one; it is not compared with the context.
        return oneKey(head, "LSH").has_value();
    case TWriteShape::ThisDocument: {
        const std::optional<QString> lsh = oneKey(head, "LSH");
        // Without the isEmpty test, a context that has no document would match a statement with
        // lsh = ''.
        return lsh && !context.Lsh.isEmpty() && *lsh == context.Lsh;
    }
    case TWriteShape::NewDocument: {
        const std::optional<QString> lsh = insertedText(head, "LSH");
        const std::optional<QString> number = insertedText(head, "DJBH");
        // Serial and number must both be the ones the server gave this call, so a header with the
        // right serial but another number does not fit.
        return lsh && number && !context.Lsh.isEmpty() && *lsh == context.Lsh &&
               !context.Number.isEmpty() && *number == context.Number;
    }
    case TWriteShape::DocumentLine: {
        const std::optional<QString> lsh = insertedText(head, "LSH");
        // The same test serves new and edited notes; the rule's method bit decides between right 8
        // for DjbcA and right 9 for DjbcU.
        return lsh && !context.Lsh.isEmpty() && *lsh == context.Lsh;
    }
    case TWriteShape::OwnPassword: {
        // The value must be a string literal. Setting mm = null therefore does not fit, even for
        // the caller's own row, and falls to the next MM rule with right 4.
        if (head.Set.size() != 1 || head.Set.first().Column != u"MM" ||
            head.Set.first().Value.size() != 1 ||
            head.Set.first().Value.first().Kind != TokenKind::String)
            return false;
        const std::optional<QString> name = oneKey(head, "YGXM");
        // Calling an empty std::function throws, so its presence is tested first. With no callback
        // set, no row counts as the caller's own and right 4 is needed.
        return name && context.IsCaller && context.IsCaller(*name);
    }
    }
    // A shape value without a case above fits nothing, so its rule admits nothing.
    return false;
}

// The password a statement writes: one string literal (its token) or null (no token).
std::optional<std::optional<Token>> passwordValue(const Head &head)
{
    // The two optionals mean different things: the outer one is empty when the value is missing or
    // not acceptable, the inner one is empty when the statement writes null. The token is returned
    // rather than its text because AdmitStatement needs its position in the SQL.
    const std::optional<QList<Token>> value = sqlhead::ValueOf(head, QStringLiteral("MM"));
    if (!value)
        return std::nullopt;
    if (sqlhead::IsOneString(*value))
        return std::optional<Token>(value->first());
    if (value->size() == 1 && isToken(value->first(), TokenKind::Word, "NULL"))
        return std::optional<Token>();
    // Anything computed ends here, such as 'a' || 'b' or a copy of another column.
    return std::nullopt;
}

TWriteNeed unknown(const QString &kind, const QString &table, const QString &why)
{
    // Known keeps its default of false and Rights stays empty. An empty list alone would look like
    // a write that needs no right, so callers must test Known first.
    TWriteNeed need;
    need.Kind = kind;
    need.Table = table;
    need.Why = why;
    return need;
}

void addRight(TWriteNeed &need, int right)
{
    // An update of ten ordinary note columns finds right 9 ten times and lists it once. The order
    // of discovery is kept, and RequireRights reports the first one missing.
    if (!need.Rights.contains(right))
        need.Rights << right;
}

} // namespace

// Works in three steps: collect the rules for this verb and table, turn the statement's columns
// into keys, then find the first fitting rule for each key. One key without a rule refuses the
// whole statement, so a forbidden column cannot ride along with permitted ones.
TWriteNeed NeedOfHead(const Head &head, const TWriteContext &context)
{
    const TWriteKind kind = kindOf(head.Kind);
    const QString kindName = sqlhead::VerbName(head.Kind);
    QList<const TWriteRule *> rules;
    QSet<QString> named;
    for (const TWriteRule &rule : WriteRules()) {
        if (rule.Kind != kind || head.Table != QLatin1String(rule.Table))
            continue;
        rules << &rule;
        for (const QString &c : columnsOf(rule)) {
            // "*" is the fallback and not a column, so it stays out of the set that decides which
            // columns stand for themselves.
            if (c != u"*")
                named.insert(c);
        }
    }
    if (rules.isEmpty())
        return unknown(kindName, head.Table, QStringLiteral("no rule for this table"));
    // The server stores a verifier of the digest a client writes: it must be one literal.
    if (head.Table == u"YGZL" && (head.Columns.contains(QStringLiteral("MM")) ||
                                  (head.Kind == Verb::Insert && head.AllColumns))) {
        // Tested before any rule is chosen, so an operator holding right 4 is refused too when mm
        // is set from an expression.
        if (!passwordValue(head))
            return unknown(kindName, head.Table,
                           QStringLiteral("a password must be one literal digest or null"));
    }

    // The keys to decide: a named column stands for itself, any other for "*".
    QStringList keys;
    // Keeps each key once, in order of first use; many columns can share the "*" key.
    const auto addKey = [&keys](const QString &key) {
        if (!keys.contains(key))
            keys << key;
    };
    // An insert without a column list writes the whole row, so every column the rules name has to
    // be decided. For SHDZB that brings in YSH, whose rule has right 0, and the insert is refused.
    if (head.Kind == Verb::Insert) {
        addKey(QStringLiteral("*"));
        if (head.AllColumns) {
            for (const QString &c : named)
                addKey(c);
        }
    }
    if (head.Kind != Verb::Delete) {
        // Example: update ygzl set mm = '...', ygxm = '...' gives the keys MM and "*". Two
        // assignments rule out OwnPassword, so MM needs right 4, "*" needs right 34, and the
        // operator must hold both.
        for (const QString &c : head.Columns)
            addKey(named.contains(c) ? c : QStringLiteral("*"));
    } else {
        // A delete sets no columns, so it is decided by the table's "*" rule.
        addKey(QStringLiteral("*"));
    }

    TWriteNeed need;
    need.Known = true;
    need.Kind = kindName;
    need.Table = head.Table;
    // Example: ExCmd with set yjje = '10' where lsh = '5'. Settle fails on the value, OneDocument
    // fits, and the need is right 16. The same column sent through DjbcU skips both ExCmd rules
    // and needs right 9, if the serial is the one checked.
    for (const QString &key : keys) {
        const TWriteRule *winner = nullptr;
        for (const TWriteRule *rule : rules) {
            // A key is looked for by its exact name, so a named column that fits none of its own
            // rules does not fall back to "*"; it is refused.
            if (!columnsOf(*rule).contains(key) || !(rule->Methods & bit(context.Method)) ||
                !shapeFits(rule->Shape, head, context))
                continue;
            winner = rule;
            break;
        }
        if (!winner)
            return unknown(
                kindName, head.Table,
                QStringLiteral("no rule for column %1 in this method and shape").arg(key));
        // The rule matched, but it exists to forbid the column; its note becomes the reason in the
        // log.
        if (winner->Right == 0)
            return unknown(
                kindName, head.Table,
                QStringLiteral("column %1: %2").arg(key, QString::fromUtf8(winner->Note)));
        addRight(need, winner->Right);
    }
    return need;
}

namespace {

// Names the engine's type for refusals, where the text may not have parsed and so has no verb of
// its own.
QString typeName(StatementType type)
{
    switch (type) {
    case StatementType::Select:
        return QStringLiteral("select");
    case StatementType::Insert:
        return QStringLiteral("insert");
    case StatementType::Update:
        return QStringLiteral("update");
    case StatementType::Delete:
        return QStringLiteral("delete");
    case StatementType::Ddl:
        return QStringLiteral("ddl");
    case StatementType::ExecProcedure:
        return QStringLiteral("execute procedure");
    case StatementType::SelectForUpdate:
        return QStringLiteral("select for update");
    case StatementType::SetGenerator:
        return QStringLiteral("set generator");
    case StatementType::StartTransaction:
    case StatementType::Commit:
    case StatementType::Rollback:
    case StatementType::Savepoint:
        return QStringLiteral("transaction control");
    default:
        break;
    }
    // Types without a name here appear by number, so the log still tells them apart.
    return QStringLiteral("statement type %1").arg(int(type));
}

} // namespace

// Two independent readings must agree, the engine's type and the parsed head, before the rules are
// consulted.
TWriteNeed NeedOfStatement(StatementType type, const QString &sql, const TWriteContext &context)
{
    QString why;
    // Parsed before the type is looked at, so that a refusal can name the table when there is one;
    // otherwise it shows "?".
    const std::optional<Head> head = sqlhead::Parse(sql, &why);
    const QString table = head ? head->Table : QStringLiteral("?");
    Verb expected = Verb::Insert;
    switch (type) {
    case StatementType::Insert:
        expected = Verb::Insert;
        break;
    case StatementType::Update:
        expected = Verb::Update;
        break;
    case StatementType::Delete:
        expected = Verb::Delete;
        break;
    default:
        // Queries, DDL and procedure calls end here whether or not the text parsed.
        return unknown(typeName(type), table, QStringLiteral("not an insert, update or delete"));
    }
    if (!head)
        return unknown(typeName(type), table, why);
    // If the engine prepared an update and the text reads as a delete, the head cannot be relied
    // on for table or columns, so no rule is tried.
    if (head->Kind != expected)
        return unknown(typeName(type), table,
                       QStringLiteral("the text reads as %1").arg(sqlhead::VerbName(head->Kind)));
    return NeedOfHead(*head, context);
}

// For changes the server builds itself there is no statement to read, so columns and shape are not
// tested: the first rule with this kind, table and method and a right other than 0 decides.
// Approve on shdzb through DjSh gives right 11.
TWriteNeed NeedOfMethod(TWriteKind kind, const QString &table, TWriteMethod method)
{
    // A name the document methods accept is a plain identifier, stored upper-cased.
    const QString name = table.toUpper();
    for (const TWriteRule &rule : WriteRules()) {
        if (rule.Kind == kind && name == QLatin1String(rule.Table) &&
            (rule.Methods & bit(method)) && rule.Right != 0) {
            TWriteNeed need;
            need.Known = true;
            need.Kind = WriteKindName(kind);
            need.Table = name;
            need.Rights << rule.Right;
            return need;
        }
    }
    // The name comes from the call, so at most 64 characters of it go into the message.
    return unknown(WriteKindName(kind), name.left(64), QStringLiteral("no rule for this table"));
}

// List equality needs the same number of statements, in the same order, with identical text. One
// extra space makes the batch unknown, and so does a fixed batch sent through a method its rule
// does not list.
TWriteNeed NeedOfBatch(const QStringList &statements, TWriteMethod method)
{
    const char *name = nullptr;
    if (statements == GetEmptyDbSqls())
        name = "清除所有数据";
    else if (statements == DbStructUpgradeSqls())
        name = "账套结构升级";
    if (name) {
        for (const TWriteRule &rule : WriteRules()) {
            // The rule is found by the batch's name, so the literals above and the Table entries
            // in WriteRules must stay identical.
            if (rule.Kind == TWriteKind::Batch && qstrcmp(rule.Table, name) == 0 &&
                (rule.Methods & bit(method))) {
                TWriteNeed need;
                need.Known = true;
                need.Kind = WriteKindName(TWriteKind::Batch);
                // Batch names are Chinese, hence fromUtf8 where the table names elsewhere use
                // Latin-1.
                need.Table = QString::fromUtf8(name);
                need.Rights << rule.Right;
                return need;
            }
        }
    }
    return unknown(WriteKindName(TWriteKind::Batch), QStringLiteral("?"),
                   QStringLiteral("not a fixed batch"));
}

void RequireRights(const TWriteNeed &need, const QString &quanXian)
{
    // Must come before the loop: an unknown need has no rights, and the loop would let it through.
    if (!need.Known) {
        throw WriteRefused(
            QStringLiteral("refused write (%1 %2): %3").arg(need.Kind, need.Table, need.Why),
            UnknownWriteText(need.Kind, need.Table), 0);
    }
    // A temporary user that carries just the permission string, so that GetQuanXian does the test.
    TUser user;
    user.QuanXian = quanXian;
    // Every right must be held; the first one missing ends the check and supplies the user's text
    // and Right().
    for (const int right : need.Rights) {
        if (!user.GetQuanXian(right))
            throw WriteRefused(QStringLiteral("write needs right %1 (%2 %3)")
                                   .arg(right)
                                   .arg(need.Kind, need.Table),
                               QxServerText(right), right);
    }
}

// Throws instead of returning a verdict, so a caller that gets a text back may run it. The work is
// done in the caller's transaction, which this function neither commits nor rolls back.
QString AdmitStatement(platform::db::Transaction &tr, const QString &sql,
                       const TWriteContext &context, const QString &quanXian)
{
    StatementType type = StatementType::Unknown;
    {
        // Prepared to learn its type, not executed. The inner block releases the statement before
        // the checks begin.
        platform::db::Statement prepared(tr, sql);
        type = prepared.type();
    }
    // Those keep their own answer: the transaction is the method's.
    if (platform::db::controlsTransaction(type))
        throw platform::db::TransactionControlError(sql);
    // Comes before the password step, so no verifier is computed for a write that will be refused.
    RequireRights(NeedOfStatement(type, sql, context), quanXian);

    // Admitted, so it parsed; a digest written into mm is stored as its verifier.
    const std::optional<Head> head = sqlhead::Parse(sql);
    // Parsed again because NeedOfStatement returns the rights and not the head. Statements that do
    // not name MM on YGZL go back unchanged.
    if (!head || head->Table != u"YGZL" || !head->Columns.contains(QStringLiteral("MM")))
        return sql;
    const std::optional<std::optional<Token>> value = passwordValue(*head);
    if (!value || !*value || (*value)->Text.isEmpty())
        return sql; // null or '': the empty password, stored as the Parts have it
    QString why;
    const QString verifier = OperatorPass::Verifier((*value)->Text, &why);
    // An empty verifier means it could not be made. Throwing stops the write; returning sql here
    // would store the digest as the client sent it.
    if (verifier.isEmpty())
        throw platform::db::DbError(QStringLiteral("服务器无法保存密码：") + why);
    QString text = sql;
    // Begin and End are offsets into sql, so the copy must still be unaltered at this point. The
    // replaced range includes the quotes, which is why new ones are added: in update ygzl set mm =
    // 'ab', the range is 21 to 25 and four characters are replaced. The verifier goes in unescaped
    // and so must contain no quote.
    text.replace((*value)->Begin, (*value)->End - (*value)->Begin, u'\'' + verifier + u'\'');
    return text;
}

// Builds the text and throws nothing itself; the caller decides how to deliver it. A query that
// does not parse is shown with the table "?".
QString FollowUpRefusal(StatementType type, const QString &sql)
{
    const std::optional<Head> head = sqlhead::Parse(sql);
    return UnknownWriteText(typeName(type), head ? head->Table : QStringLiteral("?"));
}
