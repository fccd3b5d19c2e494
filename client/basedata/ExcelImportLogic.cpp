#include "client/basedata/ExcelImportLogic.h"

#include "shared/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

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
        if (xls.isEmpty() || !sheetColumns.contains(xls)) {
            *message = QStringLiteral("第") + QString::number(r + 1) +
                       QStringLiteral("个映射字段在Excel文件中不存在！");
            mappings->clear();
            return false;
        }
        const int col = lbzd.IndexOfCxXsm(captions.at(r));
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
        const auto c = Currency::fromDouble(cell.toDouble());
        if (c && c->toDouble() == cell.toDouble()) {
            QString text = c->toString(4);
            while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
                text.chop(1);
            return text;
        }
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
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool isEmptyCell(const OleVariant &cell)
{
    return cell.isEmpty() || cell.isNull() ||
           (cell.type() == VariantType::String && cell.toString().trimmed().isEmpty());
}

} // namespace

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
        return mapping.Sjlx == sjlxRq ? SqlDate(t->date()) : SqlDateTime(*t);
    }
    case sjlxLj: {
        if (empty)
            return QStringLiteral("0");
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
    return reason.toUpper().contains(QStringLiteral("\"PK_") + tbName.toUpper() + u'"');
}

Importer::Importer(Sender sender, Keys keys, Log log, Progress progress)
    : m_sender(std::move(sender)), m_keys(std::move(keys)), m_log(std::move(log)),
      m_progress(std::move(progress))
{}

Importer::Result Importer::Run(const QString &tbName, const QList<YinSe> &mappings,
                               const QStringList &columns, const QList<QList<OleVariant>> &rows)
{
    Result result;
    result.rows = int(rows.size());
    const QString head = StatementHead(tbName, mappings);
    QList<int> columnOf;
    for (const YinSe &m : mappings)
        columnOf << int(columns.indexOf(m.XlsFd));
    QStringList keys = m_keys ? m_keys(result.rows) : QStringList();
    QList<Pending> batch;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OleVariant> &row = rows.at(r);
        const int sheetRow = r + 2; // the header is sheet row 1
        QStringList values;
        bool ok = true;
        for (int i = 0; i < mappings.size() && ok; ++i) {
            const int c = columnOf.at(i);
            const OleVariant cell = c >= 0 && c < row.size() ? row.at(c) : OleVariant();
            const std::optional<QString> value = CellValue(cell, mappings.at(i));
            if (!value) {
                ok = false;
                m_log(QStringLiteral("第%1行，列“%2”的内容“%3”不能转换为字段%4的类型，该行未导入。")
                          .arg(sheetRow)
                          .arg(mappings.at(i).XlsFd, cellText(cell), mappings.at(i).TbFd));
                break;
            }
            values << *value;
        }
        if (!ok) {
            ++result.failed;
        } else {
            batch.append({sheetRow, values.join(u',')});
            if (batch.size() >= m_batch)
                flush(head, tbName, batch, keys, result);
        }
        if (m_progress)
            m_progress(r + 1);
    }
    flush(head, tbName, batch, keys, result);
    return result;
}

void Importer::flush(const QString &head, const QString &tbName, QList<Pending> &batch,
                     QStringList &keys, Result &result)
{
    if (batch.isEmpty())
        return;
    // Keys of this import in sheet order; a row refused by conversion leaves its key unused.
    QStringList batchKeys;
    for (const Pending &row : batch)
        batchKeys << keys.value(row.sheetRow - 2);
    QStringList statements;
    for (int i = 0; i < batch.size(); ++i)
        statements << head + SqlQuoted(batchKeys.at(i)) + u',' + batch.at(i).values + u')';
    QString reason;
    if (m_sender(statements, &reason)) {
        result.sent += int(batch.size());
    } else {
        for (int i = 0; i < batch.size(); ++i) {
            if (sendOne(head, tbName, batch.at(i), batchKeys.at(i)))
                ++result.sent;
            else
                ++result.failed;
        }
    }
    batch.clear();
}

bool Importer::sendOne(const QString &head, const QString &tbName, const Pending &row,
                       const QString &key)
{
    QString reason;
    if (m_sender({head + SqlQuoted(key) + u',' + row.values + u')'}, &reason))
        return true;
    if (IsKeyCollision(reason, tbName) && m_keys) {
        const QStringList fresh = m_keys(1);
        QString again;
        if (!fresh.isEmpty() &&
            m_sender({head + SqlQuoted(fresh.first()) + u',' + row.values + u')'}, &again))
            return true;
        reason = again;
    }
    m_log(QStringLiteral("第%1行导入失败：").arg(row.sheetRow) + reason);
    return false;
}

} // namespace excelimport
