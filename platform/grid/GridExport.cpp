/*
 * Writes a grid to an .xls workbook from the model's packet and footers, so that numbers and dates
 * go out typed instead of as the grid's texts. One plan per exported column is worked out first;
 * it steers the cells of each record and lends its decimals to the sums. Writer keeps the current
 * sheet and row: nextRow comes before a row is filled and the counter is raised after it, which
 * lets records and footers run on to further sheets.
 */
#include "platform/grid/GridExport.h"

#include "platform/grid/DataGridModel.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/xls/XlsWriter.h"

namespace platform::grid {

using db::FieldType;
using xls::XlsWriter;

namespace {

bool isNumber(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::BigInt ||
           t == FieldType::Numeric || t == FieldType::Double;
}

bool isDate(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Timestamp || t == FieldType::Time;
}

// Holds references to the model and the column list, so both must outlive it.
struct Writer
{
    const DataGridModel &model;
    const QList<int> &columns;
    XlsWriter book;
    int sheet = -1;
    int row = 0;

    void newSheet()
    {
        sheet = book.addSheet(QStringLiteral("Sheet%1").arg(book.sheetCount() + 1));
        row = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const GridColumn &c = model.column(columns.at(i));
            book.setColumnWidth(sheet, i, c.width);
            // This is the plain title, without the sort mark that shownTitle adds. Sheet column i
            // is the position in columns, not the model's column number.
            book.setText(sheet, row, i, c.title);
        }
        ++row;
    }
    void nextRow()
    {
        // With a limit of 65536 the title takes row 0 and records rows 1 to 65535; the next record
        // opens a new sheet.
        if (row >= XlsWriter::MaxRows)
            newSheet();
    }
};

} // namespace

bool exportGridToXls(const DataGridModel &model, const QList<int> &columns,
                     const QString &fileName, QString *error)
{
    Writer w{model, columns, {}, -1, 0};
    w.newSheet();
    const db::DataPacket &packet = model.dataPacket();
    struct Plan
    {
        int field = -1;
        FieldType type = FieldType::String;
        QString format;
        int decimals = -1;
        bool asText = true;
    };
    QList<Plan> plans;
    for (int c : columns) {
        Plan p;
        p.field = model.fieldOfColumn(c);
        if (p.field >= 0) {
            const db::FieldDef &def = packet.fields.at(p.field);
            p.type = def.type;
            p.format = model.displayFormat(def.name);
            p.decimals = formatDecimals(p.format);
            const bool number = isNumber(def.type);
            // A date field with a number format does not count as a date here and goes out as
            // text.
            const bool date = isDate(def.type) && (p.format.isEmpty() || isDateFormat(p.format));
            p.asText = model.column(c).checkBox || !(number || date);
        }
        // A column without a field gets a plan too, so index i fits both plans and columns.
        plans.append(p);
    }
    for (int r = 0; r < packet.rowCount(); ++r) {
        w.nextRow();
        const QList<OleVariant> &line = packet.rows.at(r);
        for (int i = 0; i < plans.size(); ++i) {
            const Plan &p = plans.at(i);
            if (p.field < 0)
                continue;
            const OleVariant v = line.value(p.field);
            if (p.asText) {
                w.book.setText(w.sheet, w.row, i, formatValue(v, p.type, p.format));
            } else if (isDate(p.type) && v.type() == VariantType::DateTime) {
                // A Date field never carries a time. A Timestamp does unless its format leaves out
                // the hours, so yyyy-mm-dd writes the date alone.
                const bool withTime =
                    p.type != FieldType::Date &&
                    (p.format.isEmpty() || p.format.contains(u'h', Qt::CaseInsensitive));
                w.book.setDate(w.sheet, w.row, i, v.toDateTime(), withTime);
            } else {
                // Blank values of date fields also come this way, as they are not of type
                // DateTime.
                w.book.setValue(w.sheet, w.row, i, v, p.decimals);
            }
        }
        ++w.row;
    }
    for (int f = 0; f < model.footerRowCount(); ++f) {
        w.nextRow();
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const FooterCell cell = model.footer(f, c);
            // With the sum list off, a sum cell takes the other branch, where footerText gives an
            // empty text.
            if (cell.kind == FooterKind::Sum && model.sumListActive()) {
                const OleVariant sum = model.columnSum(c);
                w.book.setValue(w.sheet, w.row, i, sum, plans.at(i).decimals);
            } else {
                w.book.setText(w.sheet, w.row, i, model.footerText(f, c));
            }
        }
        ++w.row;
    }
    return w.book.save(fileName, error);
}

} // namespace platform::grid
