/*
 * Lays out a report template over its datasets into pages, and checks a template without printing
 * it. Report holds the template, the datasets and the functions; prepare hands them to an Engine,
 * which walks the bands, moves the datasets' current rows, evaluates the texts and places the
 * resulting items page by page. The Engine is also the context that expressions call back into for
 * fields, names, functions and aggregates, so its current band and rows decide what an expression
 * reads. Expression errors are collected in the result and do not stop the layout. Datasets and
 * functions have to be set before prepare or check runs.
 */
#include "platform/report/Report.h"

#include "platform/report/ReportExpression.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Heights are added up as doubles, so a band that fits exactly must not move to the next page
// through a rounding error.
constexpr double Epsilon = 1e-6;

bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Looks for the word anywhere in an object's text, inside brackets or not; a chance match costs
// just a second pass.
bool mentionsTotalPages(const ReportTemplate &t)
{
    for (const Band &b : t.bands)
        for (const ReportObject &o : b.objects)
            if (o.text.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive))
                return true;
    return false;
}

// Lays the template out; one instance per pass.
class Engine final : public ExpressionContext
{
public:
    // Keeps references to the report and its template, so both have to stay unchanged while the
    // Engine runs. totalPages is 0 in the first pass.
    Engine(const Report &report, int totalPages) : m_report(report), m_t(report.reportTemplate())
    {
        m_totalPages = totalPages;
        // Read once, so that [Date] and [Now] agree across the pages of a pass.
        m_date = report.reportDate();
    }

    // Call it once per instance, as it hands its result over by move.
    PreparedReport run()
    {
        m_bodyTop = m_t.page.topMargin;
        double footer = 0;
        for (const Band &b : m_t.bands)
            if (b.type == BandType::PageFooter)
                footer += b.height;
        // The body ends above the bottom margin and the page footers: with a page of 297, a margin
        // of 10 and a footer of 8 the limit is 279. Footer heights count even if a condition later
        // hides the band.
        m_bodyLimit = m_t.page.pageHeight() - m_t.page.bottomMargin - footer;

        startPage(true);
        for (const Band &b : m_t.bands) {
            if (b.type == BandType::Data)
                runData(b);
        }
        // Summaries wait until the data bands are done, wherever they stand in the template.
        for (const Band &b : m_t.bands)
            if (b.type == BandType::Summary)
                emitBand(b);
        finishPage();
        return std::move(m_out);
    }

    // ExpressionContext
    OleVariant field(const QString &datasetName, const QString &fieldName) override
    {
        const ReportDataset *ds = m_report.dataset(datasetName);
        if (!ds)
            throw ExpressionError(QStringLiteral("没有数据集“%1”").arg(datasetName));
        return fieldOf(*ds, fieldName);
    }

    // Resolves a bare name in a fixed order: built-in variables, then a field of the data band in
    // use, then a function called without arguments. A field named Page is therefore reached by
    // its qualified name.
    OleVariant name(const QString &n) override
    {
        const QString u = n.toUpper();
        if (u == u"PAGE")
            return OleVariant(m_pageNumber);
        if (u == u"TOTALPAGES")
            return OleVariant(m_totalPages);
        if (u == u"LINE") {
            // Rows count from 0, so the first row prints as 1; without a data band the line is 0.
            const Band *b = dataBandInUse(QString());
            return OleVariant(b ? rowOf(b->dataset) + 1 : 0);
        }
        if (u == u"DATE")
            return OleVariant(QDateTime(m_date.date(), QTime(0, 0), Qt::UTC));
        if (u == u"NOW")
            return OleVariant(m_date);
        if (u == u"TRUE")
            return OleVariant(true);
        if (u == u"FALSE")
            return OleVariant(false);
        if (const Band *b = dataBandInUse(QString())) {
            if (const ReportDataset *ds = m_report.dataset(b->dataset))
                if (ds->fieldIndex(n) >= 0)
                    return fieldOf(*ds, n);
        }
        // Templates call functions without arguments as "[f细项记录数]" as well.
        if (m_report.function(n))
            return call(n, {});
        throw ExpressionError(QStringLiteral("未知的名称“%1”").arg(n));
    }

    OleVariant call(const QString &n, const QList<OleVariant> &args) override
    {
        if (!m_report.function(n))
            throw ExpressionError(QStringLiteral("未知的函数“%1”").arg(n));
        if (!m_report.functionHandler())
            throw ExpressionError(QStringLiteral("函数“%1”没有实现").arg(n));
        // An ExpressionError passes through as it is. Other standard exceptions from the handler
        // become ExpressionErrors, which evaluateText and conditionHolds catch, so a failing
        // function spoils one cell and not the whole report.
        try {
            return m_report.functionHandler()(n, args);
        } catch (const ExpressionError &) {
            throw;
        } catch (const std::exception &e) {
            throw ExpressionError(
                QStringLiteral("函数“%1”出错：%2").arg(n, QString::fromUtf8(e.what())));
        }
    }

    // Evaluates the argument once per row by moving the dataset's current row from first to last,
    // so an aggregate covers all the rows wherever it is printed. COUNT skips the evaluation and
    // counts rows. An empty band name leaves the choice to dataBandInUse.
    OleVariant aggregate(const QString &fn, const ExprNode *argument, const QString &band) override
    {
        const Band *b = dataBandInUse(band);
        if (!b)
            throw ExpressionError(band.isEmpty()
                                      ? QStringLiteral("%1 不知道统计哪个数据区段").arg(fn)
                                      : QStringLiteral("没有数据区段“%1”").arg(band));
        const ReportDataset *ds = m_report.dataset(b->dataset);
        if (!ds)
            throw ExpressionError(QStringLiteral("没有数据集“%1”").arg(b->dataset));
        const QString key = b->dataset.toCaseFolded();
        const int saved = m_rows.value(key, 0);
        const Band *savedBand = m_currentData;
        m_currentData = b;
        // The destructor puts the row and band back even when the argument throws; without that,
        // the cells after an aggregate would read the wrong row.
        struct Restore
        {
            Engine *e;
            QString key;
            int row;
            const Band *band;
            ~Restore()
            {
                e->m_rows[key] = row;
                e->m_currentData = band;
            }
        } restore{this, key, saved, savedBand};

        qint64 count = 0;
        OleVariant acc;
        for (int r = 0; r < ds->rowCount(); ++r) {
            m_rows[key] = r;
            if (fn == u"COUNT") {
                ++count;
                continue;
            }
            const OleVariant v = expression::evaluate(*argument, *this);
            // Empty values are left out of the count as well, so AVG over 10, null and 20 is 15.
            if (v.isNull() || v.isEmpty())
                continue;
            ++count;
            if (acc.isEmpty()) {
                acc = v;
                continue;
            }
            if (fn == u"SUM" || fn == u"AVG") {
                acc = applyOperator(QStringLiteral("+"), acc, v);
            } else {
                const bool less = applyOperator(QStringLiteral("<"), v, acc).toBool();
                // MIN takes v when it is smaller, MAX when it is not: for MAX with acc 5 and v 7,
                // less is false and so is the MIN test, so 7 is taken.
                if ((fn == u"MIN") == less)
                    acc = v;
            }
        }
        if (fn == u"COUNT")
            return OleVariant(static_cast<long long>(count));
        // A sum over no values is 0, while MIN and MAX give null further down.
        if (fn == u"SUM")
            return acc.isEmpty() ? OleVariant(0) : acc;
        if (fn == u"AVG") {
            if (count == 0)
                return OleVariant(0);
            ExprNode div;
            div.kind = ExprNode::Kind::Binary;
            div.op = QStringLiteral("/");
            auto l = std::make_shared<ExprNode>();
            l->literal = acc;
            auto rr = std::make_shared<ExprNode>();
            rr->literal = OleVariant(static_cast<long long>(count));
            div.args = {l, rr};
            return expression::evaluate(div, *this);
        }
        return acc.isEmpty() ? OleVariant::null() : acc;
    }

private:
    // A dataset with no row set yet reads its first row; title bands get their master fields that
    // way.
    int rowOf(const QString &dataset) const { return m_rows.value(dataset.toCaseFolded(), 0); }

    // `left op right` under the expression language's own rules for mixed kinds and nulls.
    OleVariant applyOperator(const QString &op, const OleVariant &left, const OleVariant &right)
    {
        ExprNode node;
        node.kind = ExprNode::Kind::Binary;
        node.op = op;
        auto l = std::make_shared<ExprNode>();
        l->literal = left;
        auto r = std::make_shared<ExprNode>();
        r->literal = right;
        node.args = {l, r};
        return expression::evaluate(node, *this);
    }

    OleVariant fieldOf(const ReportDataset &ds, const QString &fieldName)
    {
        const int f = ds.fieldIndex(fieldName);
        if (f < 0)
            throw ExpressionError(
                QStringLiteral("数据集“%1”中没有字段“%2”").arg(ds.userName(), fieldName));
        const int row = rowOf(ds.userName());
        // An empty dataset has no row 0, so its fields read as null instead of failing.
        if (row >= ds.rowCount())
            return OleVariant::null();
        return ds.value(row, f);
    }

    // The data band an expression refers to: the named one, the band being printed, the
    // data band of a header or footer, else the first data band.
    const Band *dataBandInUse(const QString &name) const
    {
        // A name that is missing or belongs to another kind of band gives null, with no fallback
        // to the current band.
        if (!name.isEmpty()) {
            const Band *b = m_t.findBand(name);
            return b && b->type == BandType::Data ? b : nullptr;
        }
        if (m_currentData)
            return m_currentData;
        if (m_currentBand &&
            (m_currentBand->type == BandType::Header || m_currentBand->type == BandType::Footer)) {
            const Band *b = m_t.findBand(m_currentBand->dataBand);
            if (b && b->type == BandType::Data)
                return b;
        }
        // Reached from titles, summaries and page bands, which are not tied to a data band.
        for (const Band &b : m_t.bands)
            if (b.type == BandType::Data)
                return &b;
        return nullptr;
    }

    // Place and message together make the key, so a cell that fails the same way on 100 rows is
    // listed once; the list keeps the order of first occurrence.
    void noteError(const QString &where, const QString &message)
    {
        const QString entry = QStringLiteral("%1：%2").arg(where, message);
        if (!m_errorSet.contains(entry)) {
            m_errorSet.insert(entry);
            m_out.errors.append(entry);
        }
    }

    // An empty condition holds. So does one that fails to parse or evaluate: the error is noted
    // and the band or object printed, so a broken condition does not hide content.
    bool conditionHolds(const QString &condition, const QString &where)
    {
        if (condition.trimmed().isEmpty())
            return true;
        QString error;
        ExprPtr e = parsed(condition, &error);
        if (!e) {
            noteError(where, error);
            return true;
        }
        try {
            return expression::truth(expression::evaluate(*e, *this));
        } catch (const ExpressionError &ex) {
            noteError(where, ex.message());
            return true;
        } catch (const VariantError &ex) {
            noteError(where, QString::fromUtf8(ex.what()));
            return true;
        }
    }

    // Failed parses are cached as well, as a null expression with its message, so a bad text is
    // parsed once per pass. error is written on each call and must not be null.
    ExprPtr parsed(const QString &text, QString *error)
    {
        auto it = m_exprCache.find(text);
        if (it == m_exprCache.end()) {
            QString message;
            ExprPtr e = expression::parse(text, &message);
            it = m_exprCache.insert(text, {e, message});
        }
        *error = it->second;
        return it->first;
    }

    // The reference points into the cache and may dangle after the next insert, so finish with one
    // text before asking for another.
    const TextTemplate &textTemplate(const QString &text)
    {
        auto it = m_textCache.find(text);
        if (it == m_textCache.end())
            it = m_textCache.insert(text, TextTemplate::parse(text));
        return *it;
    }

    // `number`, when given, receives the value of a text that is one numeric expression.
    QString evaluateText(const ReportObject &o, const QString &where, OleVariant *number = nullptr)
    {
        const TextTemplate &t = textTemplate(o.text);
        // True for [SUM(主表.总金额)] alone, false for 第 [Page] 页, where text surrounds the value and
        // no number is passed on.
        const bool single = t.parts().size() == 1 && t.parts()[0].bracketed;
        if (!t.hasExpressions() && t.error().isEmpty())
            return o.text;
        QString out;
        for (const TextTemplate::Part &p : t.parts()) {
            if (!p.bracketed) {
                out += p.literal;
                continue;
            }
            // A bracketed part that could not be parsed: the marker stands in its place and the
            // text around it still prints.
            if (!p.expression) {
                noteError(where, t.error());
                out += QString::fromUtf16(ErrorMarker);
                continue;
            }
            try {
                const OleVariant v = expression::evaluate(*p.expression, *this);
                out += expression::formatValue(v, o.format);
                if (single && number &&
                    (v.type() == VariantType::Int64 || v.type() == VariantType::Double ||
                     v.type() == VariantType::Currency))
                    *number = v;
            } catch (const ExpressionError &ex) {
                noteError(where, QStringLiteral("[%1]：%2").arg(p.source, ex.message()));
                out += QString::fromUtf16(ErrorMarker);
            } catch (const VariantError &ex) {
                noteError(where,
                          QStringLiteral("[%1]：%2").arg(p.source, QString::fromUtf8(ex.what())));
                out += QString::fromUtf16(ErrorMarker);
            }
        }
        // Covers a text whose error left no parsed expression; noteError drops the entry if the
        // loop has already added it.
        if (!t.error().isEmpty() && !t.hasExpressions())
            noteError(where, t.error());
        return out;
    }

    // Fills labels and values with one pair per row, for at most 1000 rows. A problem is noted and
    // leaves the chart without points, but its text and frame remain.
    void fillChart(const ReportObject &o, PreparedItem &item, const QString &where)
    {
        item.text = evaluateText(o, where);
        const ReportDataset *ds = m_report.dataset(o.dataset);
        if (!ds) {
            noteError(where, QStringLiteral("没有数据集“%1”").arg(o.dataset));
            return;
        }
        QString error;
        ExprPtr cat = parsed(o.category, &error);
        // The value is not parsed when the category fails, so error still holds the category's
        // message.
        ExprPtr val = cat ? parsed(o.value, &error) : nullptr;
        if (!cat || !val) {
            noteError(where, error);
            return;
        }
        const QString key = o.dataset.toCaseFolded();
        const int saved = m_rows.value(key, 0);
        const Band *savedBand = m_currentData;
        m_currentData = nullptr;
        for (int r = 0; r < ds->rowCount() && r < 1000; ++r) {
            m_rows[key] = r;
            try {
                item.labels.append(expression::displayText(expression::evaluate(*cat, *this)));
                const OleVariant v = expression::evaluate(*val, *this);
                // A null counts as 0, so labels and values stay the same length.
                item.values.append(v.isNull() || v.isEmpty() ? 0.0 : v.toDouble());
            } catch (const std::exception &ex) {
                noteError(where, QString::fromUtf8(ex.what()));
                // A label may already have been added without its value, so both lists are
                // emptied.
                item.labels.clear();
                item.values.clear();
                break;
            }
        }
        // A chart can stand inside a data band, whose later cells need the old row.
        m_rows[key] = saved;
        m_currentData = savedBand;
    }

    // Evaluates a band's objects; rects are relative to the band.  Returns the band height.
    double buildBand(const Band &band, QList<PreparedItem> *items)
    {
        // emitBand may build the same band twice into one list.
        items->clear();
        // Lets dataBandInUse find the data band of a header or footer while its texts are
        // evaluated.
        m_currentBand = &band;
        double height = band.height;
        for (const ReportObject &o : band.objects) {
            const QString where = QStringLiteral("%1.%2").arg(band.name, o.name);
            // Left out before its text is measured, so a hidden object does not grow the band.
            if (!conditionHolds(o.visible, where))
                continue;
            PreparedItem item = framedItem(o);
            switch (o.type) {
            case ObjectType::Text: {
                item.text = evaluateText(o, where, &item.number);
                copyTextStyle(o, &item);
                breakTextLines(o, &item);
                if (o.stretch) {
                    // Three lines of 4 mm need 3 * 4 + 2 * 0.3 = 12.6, so a 6 mm cell at y 0 grows
                    // to 12.6 and a 6 mm band with it.
                    const double needed = item.lines.size() * item.lineHeight + 2 * TextPaddingY;
                    item.rect.setHeight(std::max(o.height, needed));
                    height = std::max(height, o.y + item.rect.height());
                }
                break;
            }
            case ObjectType::Image:
                item.image = QImage::fromData(o.imageData);
                break;
            case ObjectType::Chart:
                fillChart(o, item, where);
                break;
            case ObjectType::Line:
            case ObjectType::Rect:
                break;
            }
            items->append(item);
        }
        // Stretched cells reach the bottom of the grown band, so a row's frames stay aligned.
        if (height > band.height + Epsilon) {
            // Items are matched to objects by name, as hidden objects leave no item and positions
            // may differ. Objects that do not stretch keep their height.
            for (PreparedItem &item : *items) {
                const ReportObject *o = nullptr;
                for (const ReportObject &c : band.objects)
                    if (c.name == item.name)
                        o = &c;
                if (o && o->stretch)
                    item.rect.setHeight(height - o->y);
            }
        }
        m_currentBand = nullptr;
        return height;
    }

    // Moves the items from the band's corner to their place on the last page: right by the left
    // margin, down to top.
    void place(const QList<PreparedItem> &items, double top)
    {
        PreparedPage &page = m_out.pages.last();
        for (PreparedItem item : items) {
            item.rect.translate(m_t.page.leftMargin, top);
            page.items.append(std::move(item));
        }
    }

    // Prints a body band, starting a new page first when it does not fit.
    void emitBand(const Band &band)
    {
        if (!conditionHolds(band.visible, band.name))
            return;
        QList<PreparedItem> items;
        double h = buildBand(band, &items);
        // With a limit of 279, a band of 6 at 275 would end at 281 and so moves to a new page. On
        // a page without body content it is printed in place, so a band taller than a page leaves
        // no empty page behind.
        if (m_y + h > m_bodyLimit + Epsilon && m_pageHasBody) {
            finishPage();
            startPage(false);
            // Applies to data rows; a footer or summary that opens a page comes without the table
            // header.
            if (m_currentData && band.type == BandType::Data)
                repeatHeaders(*m_currentData);
            h = buildBand(band, &items); // the page number changed
        }
        place(items, m_y);
        m_y += h;
        m_pageHasBody = true;
    }

    // Places the headers directly instead of through emitBand, so they cannot trigger another page
    // break, and leaves m_pageHasBody false.
    void repeatHeaders(const Band &data)
    {
        for (const Band &b : m_t.bands) {
            if (b.type != BandType::Header || !b.repeatOnNewPage ||
                b.dataBand.compare(data.name, Qt::CaseInsensitive) != 0)
                continue;
            if (!conditionHolds(b.visible, b.name))
                continue;
            QList<PreparedItem> items;
            const double h = buildBand(b, &items);
            place(items, m_y);
            m_y += h;
        }
    }

    // Prints one data band, with its headers before the rows and its footers after them. Headers
    // and footers are printed even when the dataset is missing or has no rows.
    void runData(const Band &data)
    {
        auto belongs = [&](const Band &b, BandType type) {
            return b.type == type && b.dataBand.compare(data.name, Qt::CaseInsensitive) == 0;
        };
        for (const Band &b : m_t.bands)
            if (belongs(b, BandType::Header))
                emitBand(b);
        const ReportDataset *ds = m_report.dataset(data.dataset);
        if (!ds)
            noteError(data.name, QStringLiteral("没有数据集“%1”").arg(data.dataset));
        const int rows = ds ? ds->rowCount() : 0;
        const QString key = data.dataset.toCaseFolded();
        for (int r = 0; r < rows; ++r) {
            // Set before emitBand, as the band's condition and texts read this row.
            m_rows[key] = r;
            m_currentData = &data;
            emitBand(data);
            // Cleared so that the footers after the rows find their data band through their own
            // dataBand.
            m_currentData = nullptr;
        }
        if (rows > 0)
            m_rows[key] = rows - 1; // footers see the last row, as sums see them all
        for (const Band &b : m_t.bands)
            if (belongs(b, BandType::Footer))
                emitBand(b);
    }

    void startPage(bool first)
    {
        PreparedPage page;
        page.width = m_t.page.pageWidth();
        page.height = m_t.page.pageHeight();
        m_out.pages.append(page);
        // Set before the bands are built, as titles and page headers may print it.
        m_pageNumber = int(m_out.pages.size());
        m_y = m_bodyTop;
        m_pageHasBody = false;
        const Band *savedData = m_currentData;
        // A page can start in the middle of a data row; clearing the band makes bare names in page
        // bands resolve to the first data band on each page.
        m_currentData = nullptr;
        if (first) {
            for (const Band &b : m_t.bands)
                if (b.type == BandType::ReportTitle && conditionHolds(b.visible, b.name)) {
                    QList<PreparedItem> items;
                    const double h = buildBand(b, &items);
                    place(items, m_y);
                    m_y += h;
                }
        }
        for (const Band &b : m_t.bands)
            if (b.type == BandType::PageHeader && conditionHolds(b.visible, b.name)) {
                QList<PreparedItem> items;
                const double h = buildBand(b, &items);
                place(items, m_y);
                m_y += h;
            }
        m_currentData = savedData;
    }

    // Has to run before startPage, because place writes to the last page.
    void finishPage()
    {
        const Band *savedData = m_currentData;
        m_currentData = nullptr;
        // Footers start at the body limit, in the space run() set aside. A hidden one still moves
        // y on, so those below keep their place.
        double y = m_bodyLimit;
        for (const Band &b : m_t.bands)
            if (b.type == BandType::PageFooter) {
                if (conditionHolds(b.visible, b.name)) {
                    QList<PreparedItem> items;
                    buildBand(b, &items);
                    place(items, y);
                }
                y += b.height;
            }
        m_currentData = savedData;
    }

    const Report &m_report;
    const ReportTemplate &m_t;
    PreparedReport m_out;
    QSet<QString> m_errorSet;
    QHash<QString, int> m_rows; // current row per dataset (case-folded name)
    const Band *m_currentData = nullptr;
    const Band *m_currentBand = nullptr;
    QHash<QString, std::pair<ExprPtr, QString>> m_exprCache;
    QHash<QString, TextTemplate> m_textCache;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    QDateTime m_date;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyLimit = 0;
    // Titles, page headers and repeated headers do not set this.
    bool m_pageHasBody = false;
};

} // namespace

// Reads into a local template first, so a failed load leaves the current one in place. On success
// the old layout is dropped, while datasets and functions stay.
bool Report::loadFromFile(const QString &path, QString *error)
{
    ReportTemplate t;
    if (!t.loadFromFile(path, error))
        return false;
    m_template = std::move(t);
    m_fileName = path;
    m_prepared = {};
    return true;
}

bool Report::saveToFile(const QString &path, QString *error) const
{
    return m_template.saveToFile(path, error);
}

// Replaces a dataset of the same name, ignoring case, so data can be refreshed without leaving
// doubles. Pointers got from dataset() may dangle after an append.
void Report::setDataset(ReportDataset dataset)
{
    for (ReportDataset &d : m_datasets) {
        if (d.userName().compare(dataset.userName(), Qt::CaseInsensitive) == 0) {
            d = std::move(dataset);
            return;
        }
    }
    m_datasets.append(std::move(dataset));
}

const ReportDataset *Report::dataset(const QString &userName) const
{
    for (const ReportDataset &d : m_datasets)
        if (d.userName().compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// Registering a name again replaces the earlier entry. This just declares the function; calls go
// to the one functionHandler.
void Report::registerFunction(const ReportFunction &f)
{
    for (ReportFunction &existing : m_functions) {
        if (existing.name.compare(f.name, Qt::CaseInsensitive) == 0) {
            existing = f;
            return;
        }
    }
    m_functions.append(f);
}

const ReportFunction *Report::function(const QString &name) const
{
    for (const ReportFunction &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QDateTime Report::reportDate() const
{
    return m_reportDate.isValid() ? m_reportDate : QDateTime::currentDateTime();
}

// Finds parse errors and unknown datasets, fields, names, functions and data bands without reading
// any rows. The same problem can be listed more than once, as nothing is filtered here.
QStringList Report::check() const
{
    QStringList problems;
    // Has to match the names handled in Engine::name.
    static const QSet<QString> variables = {QStringLiteral("PAGE"), QStringLiteral("TOTALPAGES"),
                                            QStringLiteral("LINE"), QStringLiteral("DATE"),
                                            QStringLiteral("NOW"),  QStringLiteral("TRUE"),
                                            QStringLiteral("FALSE")};
    auto checkTree = [&](const ExprNode &root, const QString &where, const Band &band) {
        const ReportDataset *current = nullptr;
        const Band *data = &band;
        // Headers and footers take bare names from the data band they belong to, as dataBandInUse
        // does.
        if (band.type == BandType::Header || band.type == BandType::Footer)
            data = m_template.findBand(band.dataBand);
        if (data && data->type == BandType::Data)
            current = dataset(data->dataset);
        expression::walk(root, [&](const ExprNode &n) {
            switch (n.kind) {
            case ExprNode::Kind::Field: {
                const ReportDataset *ds = dataset(n.dataset);
                if (!ds)
                    problems.append(QStringLiteral("%1：没有数据集“%2”").arg(where, n.dataset));
                else if (ds->fieldIndex(n.name) < 0)
                    problems.append(QStringLiteral("%1：数据集“%2”中没有字段“%3”")
                                        .arg(where, n.dataset, n.name));
                break;
            }
            case ExprNode::Kind::Name:
                // A band's name passes too, since an aggregate takes one as its second argument.
                if (!variables.contains(n.name.toUpper()) &&
                    !(current && current->fieldIndex(n.name) >= 0) &&
                    !m_template.findBand(n.name) && !function(n.name))
                    problems.append(QStringLiteral("%1：未知的名称“%2”").arg(where, n.name));
                break;
            case ExprNode::Kind::Call: {
                const QString u = n.name.toUpper();
                // IIF and the aggregates belong to the expression language and need no
                // registration.
                if (u != u"IIF" && !expression::isAggregate(u) && !function(n.name))
                    problems.append(QStringLiteral("%1：未知的函数“%2”").arg(where, n.name));
                break;
            }
            default:
                break;
            }
        });
    };
    auto checkExpression = [&](const QString &text, const QString &where, const Band &band) {
        if (text.trimmed().isEmpty())
            return;
        QString error;
        ExprPtr e = expression::parse(text, &error);
        if (!e)
            problems.append(QStringLiteral("%1：%2").arg(where, error));
        else
            checkTree(*e, where, band);
    };
    for (const Band &band : m_template.bands) {
        if (band.type == BandType::Data && !dataset(band.dataset))
            problems.append(QStringLiteral("%1：没有数据集“%2”").arg(band.name, band.dataset));
        if (band.type == BandType::Header || band.type == BandType::Footer) {
            const Band *d = m_template.findBand(band.dataBand);
            if (!d || d->type != BandType::Data)
                problems.append(
                    QStringLiteral("%1：没有数据区段“%2”").arg(band.name, band.dataBand));
        }
        checkExpression(band.visible, band.name, band);
        for (const ReportObject &o : band.objects) {
            const QString where = QStringLiteral("%1.%2").arg(band.name, o.name);
            checkExpression(o.visible, where, band);
            if (o.type == ObjectType::Text || o.type == ObjectType::Chart) {
                const TextTemplate t = TextTemplate::parse(o.text);
                if (!t.error().isEmpty())
                    problems.append(QStringLiteral("%1：%2").arg(where, t.error()));
                for (const TextTemplate::Part &p : t.parts())
                    if (p.expression)
                        checkTree(*p.expression, where, band);
            }
            if (o.type == ObjectType::Chart) {
                if (!dataset(o.dataset)) {
                    problems.append(QStringLiteral("%1：没有数据集“%2”").arg(where, o.dataset));
                } else {
                    // A temporary data band over the chart's dataset, so bare names in category
                    // and value are checked against that dataset.
                    Band chartBand;
                    chartBand.type = BandType::Data;
                    chartBand.dataset = o.dataset;
                    checkExpression(o.category, where, chartBand);
                    checkExpression(o.value, where, chartBand);
                }
            }
        }
    }
    return problems;
}

// Returns false just for a template without bands, and clears the old result then. Expression
// errors do not make it fail; they are listed in the prepared report.
bool Report::prepare(QString *error)
{
    if (m_template.bands.isEmpty()) {
        m_prepared = {};
        return setError(error, QStringLiteral("打印模板中没有任何区段。"));
    }
    m_prepared = Engine(*this, 0).run();
    if (mentionsTotalPages(m_template)) {
        // Second pass: now the page count is known.
        const int pages = int(m_prepared.pages.size());
        // A fresh Engine replaces the first result completely, so errors and row positions start
        // anew; after a first pass of three pages, [TotalPages] prints 3 instead of 0.
        m_prepared = Engine(*this, pages).run();
    }
    return true;
}

} // namespace platform::report
