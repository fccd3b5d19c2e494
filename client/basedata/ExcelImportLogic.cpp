/*
 * Turns sheet rows into SQL insert statements and sends them through callbacks, so database access
 * stays with the caller. BuildYinSe pairs fields with sheet columns, CellValue converts a cell to
 * SQL text, and Importer::Run collects converted rows into batches. flush passes a batch to
 * sendBatch and, when the server refuses it, passes its rows to sendOne. Run must set the
 * statement head, table name and mappings first, because statement and sendOne read them. One
 * Result is carried by reference through these steps, and ClosingMessage words it for the user.
 */
#include "client/basedata/ExcelImportLogic.h"

#include "shared/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using platform::Currency;
using platform::OleVariant;
using platform::VariantType;

namespace excelimport {

QStringList ImportableCaptions(const TCols_vm &lbzd)
{
    QStringList captions;
    for (const TColInfo_vm &c : lbzd.ColInfos) {
        if (c.CanInport)
            captions << c.CxXsm;
    }
    return captions;
}

// With 5 fields and 3 sheet columns the last two entries are empty, and BuildYinSe refuses them
// unless the user fills them in.
QStringList PreMap(int fieldCount, const QStringList &sheetColumns)
{
    QStringList mapped;
    for (int i = 0; i < fieldCount; ++i)
        mapped << (i < sheetColumns.size() ? sheetColumns.at(i) : QString());
    return mapped;
}

bool BuildYinSe(const TCols_vm &lbzd, const QStringList &captions, const QStringList &xlsFields,
                const QStringList &sheetColumns, QList<YinSe> *mappings, QString *message)
{
    mappings->clear();
    for (int r = 0; r < captions.size(); ++r) {
        const QString xls = r < xlsFields.size() ? xlsFields.at(r) : QString();
        // An unmapped field is refused like an unknown column, so every grid row needs a choice.
        // With three captions and two chosen columns, r = 2 finds nothing and the message names
        // field 3.
        if (xls.isEmpty() || !sheetColumns.contains(xls)) {
            *message = QStringLiteral("第") + QString::number(r + 1) +
                       QStringLiteral("个映射字段在Excel文件中不存在！");
            // Mappings gathered from earlier rows are dropped, so a false result leaves no partial
            // list behind.
            mappings->clear();
            return false;
        }
        const int col = lbzd.IndexOfCxXsm(captions.at(r));
        // A caption the column list does not know is skipped without a message, so there can be
        // fewer mappings than captions.
        if (col < 0)
            continue;
        const TColInfo_vm &info = lbzd.ColInfos.at(col);
        mappings->append({info.DbZdm, xls, info.Sjlx, info.XSWS < 0 ? 0 : info.XSWS});
    }
    return true;
}

namespace {

QString cellText(const OleVariant &cell)
{
    switch (cell.type()) {
    case VariantType::Empty:
    case VariantType::Null:
        return QString();
    case VariantType::Double: {
        // A double that Currency holds exactly is written in plain decimals, then stripped of
        // trailing zeros. The loop ends once the point is gone, so "12.5000" becomes "12.5" and
        // "100.0000" becomes "100", not "1".
        const auto c = Currency::fromDouble(cell.toDouble());
        if (c && c->toDouble() == cell.toDouble()) {
            QString text = c->toString(4);
            while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
                text.chop(1);
            return text;
        }
        // Values Currency cannot hold exactly get up to 15 significant digits, which may bring
        // exponent notation.
        return QString::number(cell.toDouble(), 'g', 15);
    }
    default:
        return cell.displayText();
    }
}

std::optional<Currency> cellNumber(const OleVariant &cell)
{
    switch (cell.type()) {
    case VariantType::Int64:
        // Checked before the conversion, because multiplying by Scale would overflow 64 bits for
        // larger integers.
        if (std::llabs(cell.toInt64()) > INT64_MAX / Currency::Scale)
            return std::nullopt;
        return Currency::fromInt(cell.toInt64());
    case VariantType::Double:
        return Currency::fromDouble(cell.toDouble());
    case VariantType::String:
        return Currency::parse(cell.toString().trimmed());
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> cellDateTime(const OleVariant &cell)
{
    if (cell.type() == VariantType::DateTime)
        return cell.toDateTime();
    if (cell.type() != VariantType::String)
        return std::nullopt;
    const QString text = cell.toString().trimmed();
    // The year comes first; the time and its seconds are optional. "2024-3-5 8:05" is read as 5
    // March 2024, 08:05:00. Groups that did not match convert to 0, so a bare date means midnight.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits only, so 2024-02-30 or 25:00 gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// A string of blanks counts as empty, so in a number or date field it takes the empty value
// instead of failing the row.
bool isEmptyCell(const OleVariant &cell)
{
    return cell.isEmpty() || cell.isNull() ||
           (cell.type() == VariantType::String && cell.toString().trimmed().isEmpty());
}

} // namespace

// The result is pasted into the statement unchanged, so each branch has to return a complete SQL
// literal, quotes included.
std::optional<QString> CellValue(const OleVariant &cell, const YinSe &mapping)
{
    const bool empty = isEmptyCell(cell);
    switch (mapping.Sjlx) {
    case sjlxWb:
        return SqlQuoted(cellText(cell).trimmed());
    case sjlxZs: {
        if (empty)
            return QStringLiteral("0");
        const auto n = cellNumber(cell);
        // raw() counts in units of 1/Scale, so a remainder means a fraction: 12 passes and 12.5 is
        // refused rather than rounded. The size limit keeps the value within a 32-bit integer.
        if (!n || n->raw() % Currency::Scale != 0 ||
            std::llabs(n->raw() / Currency::Scale) > 2147483647LL)
            return std::nullopt;
        return QString::number(n->raw() / Currency::Scale);
    }
    case sjlxXs: {
        if (empty)
            return SqlNumber(Currency(), mapping.XsWs);
        const auto n = cellNumber(cell);
        if (!n)
            return std::nullopt;
        return SqlNumber(*n, mapping.XsWs);
    }
    case sjlxRq:
    case sjlxRqsj: {
        if (empty)
            return QStringLiteral("null");
        const auto t = cellDateTime(cell);
        if (!t)
            return std::nullopt;
        // A date field drops the time of day; a date-time field keeps it.
        return mapping.Sjlx == sjlxRq ? SqlDate(t->date()) : SqlDateTime(*t);
    }
    case sjlxLj: {
        if (empty)
            return QStringLiteral("0");
        // cellText writes the double 1.0 as "1", so numeric cells work here as well as the words,
        // in upper or lower case. Other text, such as "yes", fails the row.
        const QString text = cellText(cell).trimmed().toLower();
        if (text == u"1" || text == u"true")
            return QStringLiteral("1");
        if (text == u"0" || text == u"false")
            return QStringLiteral("0");
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The id column comes first and the fields follow in mapping order; statement and Run must supply
// the key and values in that same order.
QString StatementHead(const QString &tbName, const QList<YinSe> &mappings)
{
    QStringList fields;
    for (const YinSe &m : mappings)
        fields << m.TbFd;
    return QStringLiteral("insert into ") + tbName + QStringLiteral("(id,") + fields.join(u',') +
           QStringLiteral(") values (");
}

bool IsKeyCollision(const QString &reason, const QString &tbName)
{
    // The quotes on both sides make the whole name match: for table spzl, "PK_SPZL" is found but
    // "PK_SPZL2" is not. Both texts are upper-cased, so case does not matter.
    return reason.toUpper().contains(QStringLiteral("\"PK_") + tbName.toUpper() + u'"');
}

QString RefusedColumn(const QString &reason, const QString &tbName, const QList<YinSe> &mappings)
{
    const QString text = reason.toUpper();
    for (const YinSe &m : mappings) {
        // The closing quote ends the field name, so field MC does not match a constraint on MC2.
        const QString constraint =
            QStringLiteral("UNQ_") + tbName.toUpper() + u'_' + m.TbFd.toUpper() + u'"';
        if (text.contains(constraint))
            return m.XlsFd;
    }
    return {};
}

// The sender and the log are called without a check and must be set. The other three may be empty:
// no keys source means no retry with a fresh key, and no stored-keys query means a lost link ends
// the import at once.
Importer::Importer(Sender sender, Keys keys, Log log, Progress progress, StoredKeys storedKeys)
    : m_sender(std::move(sender)), m_keys(std::move(keys)), m_log(std::move(log)),
      m_progress(std::move(progress)), m_storedKeys(std::move(storedKeys))
{}

Importer::Result Importer::Run(const QString &tbName, const QList<YinSe> &mappings,
                               const QStringList &columns, const QList<QList<OleVariant>> &rows)
{
    Result result;
    result.rows = int(rows.size());
    m_head = StatementHead(tbName, mappings);
    m_tbName = tbName;
    m_mappings = mappings;
    QList<int> columnOf;
    // Looked up once for all rows. A column missing from the header gives -1, and a repeated
    // header name resolves to its first column.
    for (const YinSe &m : mappings)
        columnOf << int(columns.indexOf(m.XlsFd));
    // Keys of this import in sheet order; a row refused by conversion leaves its key unused.
    const QStringList keys = m_keys ? m_keys(result.rows) : QStringList();
    QList<Pending> batch;
    for (int r = 0; r < rows.size(); ++r) {
        const int sheetRow = r + 2; // the header is sheet row 1
        // The remaining rows are still walked after a break, so each gets its own failure and log
        // line and the counts still add up to the row total.
        if (result.linkBroken) {
            fail(result, sheetRow, {}, QStringLiteral("与服务器的连接中断，未导入"));
            continue;
        }
        const QList<OleVariant> &row = rows.at(r);
        QStringList values;
        bool ok = true;
        for (int i = 0; i < mappings.size() && ok; ++i) {
            const int c = columnOf.at(i);
            // A row shorter than the header, or a column index of -1, reads as an empty cell and
            // so gives the field's empty value.
            const OleVariant cell = c >= 0 && c < row.size() ? row.at(c) : OleVariant();
            const std::optional<QString> value = CellValue(cell, mappings.at(i));
            if (!value) {
                ok = false;
                // The first bad cell ends the row, so a row with several bad cells is counted as
                // failed once.
                fail(result, sheetRow, mappings.at(i).XlsFd,
                     QStringLiteral("内容“%1”不能转换为字段%2的类型")
                         .arg(cellText(cell), mappings.at(i).TbFd));
                break;
            }
            values << *value;
        }
        if (ok) {
            batch.append({sheetRow, keys.value(r), values.join(u',')});
            if (batch.size() >= m_batch)
                flush(batch, result);
        }
        // Progress counts rows read, not rows stored; up to a batch may still be waiting.
        if (m_progress)
            m_progress(r + 1);
    }
    // Sends the last, partly filled batch.
    flush(batch, result);
    // Failures arrive out of order: a conversion error in row 10 is recorded at once, a server
    // refusal of row 3 only when its batch is flushed.
    std::sort(result.failures.begin(), result.failures.end(),
              [](const Failure &a, const Failure &b) { return a.sheetRow < b.sheetRow; });
    return result;
}

QString Importer::statement(const Pending &row) const
{
    return m_head + SqlQuoted(row.key) + u',' + row.values + u')';
}

// Failures are recorded only here, which keeps the count, the list and the log in step.
void Importer::fail(Result &result, int sheetRow, const QString &column, const QString &reason)
{
    ++result.failed;
    result.failures.append({sheetRow, column, reason});
    m_log(QStringLiteral("第%1行导入失败").arg(sheetRow) +
          (column.isEmpty() ? QString() : QStringLiteral("（列“%1”）").arg(column)) +
          QStringLiteral("：") + reason);
}

// `rows` is a copy, so dropping stored rows from it leaves the caller's batch alone. `refused`
// receives only rows not yet counted in `sent`; otherwise a row would be counted twice.
bool Importer::sendBatch(QList<Pending> rows, Result &result, QList<Pending> *refused,
                         QString *reason)
{
    // The limit sits in the stored-keys query below: with LinkRetries = 2, attempts 0 and 1 may
    // ask and go on, and a third lost link gives up.
    for (int attempt = 0;; ++attempt) {
        QStringList statements;
        for (const Pending &row : rows)
            statements << statement(row);
        const Sent sent = m_sender(statements, reason);
        if (sent == Sent::Stored) {
            result.sent += int(rows.size());
            return true;
        }
        // The batch is one transaction, so a refusal means none of these rows were stored. The
        // link itself works, hence true.
        if (sent == Sent::Refused) {
            *refused = rows;
            return true;
        }
        // The server may have committed before the answer was lost: what it holds is
        // imported, only the rest goes again.
        QStringList keys;
        for (const Pending &row : rows)
            keys << row.key;
        const std::optional<QSet<QString>> stored =
            m_storedKeys && attempt < LinkRetries ? m_storedKeys(keys) : std::nullopt;
        if (!stored) {
            *refused = rows;
            return false;
        }
        QList<Pending> rest;
        for (const Pending &row : rows) {
            if (stored->contains(row.key))
                ++result.sent;
            else
                rest << row;
        }
        // All rows turned out to be stored; `refused` stays empty, which the callers read as
        // success.
        if (rest.isEmpty())
            return true;
        rows = rest;
    }
}

void Importer::flush(QList<Pending> &batch, Result &result)
{
    if (batch.isEmpty() || result.linkBroken) {
        batch.clear();
        return;
    }
    QList<Pending> refused;
    QString reason;
    if (!sendBatch(batch, result, &refused, &reason)) {
        linkBroke(result, refused, reason);
    } else {
        // One bad row makes the server refuse the whole batch, so each row is tried alone. If the
        // link breaks at the third of 500 rows, that row is unconfirmed and the 497 after it are
        // failed without being sent.
        for (const Pending &row : refused) {
            if (!result.linkBroken)
                sendOne(row, result);
            else
                fail(result, row.sheetRow, {}, QStringLiteral("与服务器的连接中断，未导入"));
        }
    }
    batch.clear();
}

// These rows count as failed although the server may hold them, which is why the text says the
// import could not be confirmed.
void Importer::linkBroke(Result &result, const QList<Pending> &unconfirmed, const QString &reason)
{
    result.linkBroken = true;
    for (const Pending &row : unconfirmed)
        fail(result, row.sheetRow, {},
             QStringLiteral("与服务器的连接中断，不能确认是否已导入：") + reason);
}

bool Importer::sendOne(Pending row, Result &result)
{
    QString reason;
    // Twice at most: as it is, then once more with a fresh key when only the key was refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QList<Pending> refused;
        if (!sendBatch({row}, result, &refused, &reason)) {
            linkBroke(result, {row}, reason);
            return false;
        }
        if (refused.isEmpty())
            return true;
        // Only a primary key collision on the first try is worth repeating; any other refusal
        // would come back the same.
        if (attempt > 0 || !IsKeyCollision(reason, m_tbName) || !m_keys)
            break;
        const QStringList fresh = m_keys(1);
        if (fresh.isEmpty())
            break;
        row.key = fresh.first();
    }
    // `reason` holds the latest refusal. The column stays empty unless that text names a unique
    // constraint on a mapped field.
    fail(result, row.sheetRow, RefusedColumn(reason, m_tbName, m_mappings), reason);
    return false;
}

QString ClosingMessage(const Importer::Result &result, int shown)
{
    QString text = QStringLiteral("Excel文件共有：") + QString::number(result.rows) +
                   QStringLiteral(" 条数据，其中导入失败：") + QString::number(result.failed) +
                   QStringLiteral(" 条。");
    if (result.linkBroken)
        text += QStringLiteral("\n与服务器的连接中断，导入已停止；已导入 ") +
                QString::number(result.sent) + QStringLiteral(" 条。");
    if (result.failures.isEmpty())
        return text;
    // With 25 failures and shown = 10, ten are listed under the "first 10" heading; with 4, all
    // are listed under the plain one.
    const int count = int(qMin<qsizetype>(shown, result.failures.size()));
    text += result.failures.size() > count
                ? QStringLiteral("\n前%1条失败的记录（全部见日志）：").arg(count)
                : QStringLiteral("\n失败的记录：");
    for (int i = 0; i < count; ++i) {
        const Importer::Failure &f = result.failures.at(i);
        text += QStringLiteral("\n第%1行").arg(f.sheetRow);
        if (!f.column.isEmpty())
            text += QStringLiteral("，列“%1”").arg(f.column);
        // Line breaks in a server text are folded into spaces and the length is capped, so each
        // failure takes one short line.
        text += QStringLiteral("：") + f.reason.simplified().left(160);
    }
    return text;
}

} // namespace excelimport
