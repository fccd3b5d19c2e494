// libFuzzer target for the .xls writer and its compound-file layer: the input is a list of
// cells (texts, integers, numbers, money, dates over up to three sheets); the workbook
// written from them must read back, through libfreexl and our reader, as the same cells.
#include "fuzz/TempFile.h"
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"

#include <QMap>
#include <QTimeZone>
#include <QtEndian>

#include <cmath>
#include <cstring>

using platform::Currency;
using platform::OleVariant;
using platform::xls::XlsReader;
using platform::xls::XlsWriter;

namespace {

// Deals out the fuzz input from front to back. Reading past the end gives zeros instead of
// failing, so callers need no length checks and only the main loop asks atEnd. It points into the
// caller's buffer and owns nothing.
class Input final
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_p(data), m_end(data + size) {}
    bool atEnd() const { return m_p == m_end; }
    // At the end the pointer stays where it is; atEnd tests for equality and relies on it never
    // passing m_end.
    std::uint8_t byte() { return m_p == m_end ? 0 : *m_p++; }
    template <class T> T raw()
    {
        T v{};
        // Zeroed and filled bytewise, so a value cut off by the end of the input has zeros for its
        // missing bytes. The copy uses the host's byte order and suits only trivially copyable
        // types.
        unsigned char b[sizeof(T)] = {};
        for (auto &c : b)
            c = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    // Text of the next bytes as UTF-8 (what is no UTF-8 becomes U+FFFD), without NUL: the
    // reader hands text back as C strings.
    QString text(int length)
    {
        // Stops early at the end of the input, so the text may be shorter than asked, or empty.
        QByteArray bytes;
        while (length-- > 0 && !atEnd())
            bytes += char(byte());
        return QString::fromUtf8(bytes).remove(QChar(0));
    }

private:
    const std::uint8_t *m_p;
    const std::uint8_t *m_end;
};

using Cells = QMap<std::pair<int, int>, OleVariant>; // (row, column) -> what reads back

// Compares a cell read back with the one expected, letting an Int64 of 7 equal a Double of 7.0.
// Other kinds must be equal as variants.
bool sameCell(const OleVariant &read, const OleVariant &expected)
{
    if (read == expected)
        return true;
    // A number may come back as an integer or a double of the same value.
    const auto number = [](const OleVariant &v, double *d) {
        if (v.type() == platform::VariantType::Int64)
            *d = double(v.toInt64());
        else if (v.type() == platform::VariantType::Double)
            *d = v.toDouble();
        else
            return false;
        return true;
    };
    double a = 0, b = 0;
    return number(read, &a) && number(expected, &b) && a == b;
}

} // namespace

// Builds the workbook and, beside it, a map per sheet of what should read back; then saves, reads
// and compares the two. Both must be changed together, or a correct workbook is reported as
// broken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzz::TempFile file(QStringLiteral("export.xls"));
    Input in(data, size);
    XlsWriter book;
    QList<Cells> sheets;
    // The first sheet is made before the loop, so index sheets.size() - 1 is valid from the first
    // operation on. Names take up to 39 bytes.
    book.addSheet(in.text(in.byte() % 40));
    sheets.append(Cells());
    // Column -1 lets the smallest step, 1, land on column 0.
    int row = 0;
    int column = -1;
    while (!in.atEnd()) {
        // The low four bits choose the operation, bits 4 to 6 the column step, and bit 7 starts a
        // later row. For example 0x22 as the first operation moves from column -1 to 2 and writes
        // an integer there.
        const std::uint8_t op = in.byte();
        const int sheet = int(sheets.size()) - 1;
        // Starts a new sheet at its top left. Once there are three, the byte is used up without
        // effect.
        if ((op & 0x0f) == 0x0f) {
            if (sheets.size() < 3) {
                book.addSheet(in.text(in.byte() % 40));
                sheets.append(Cells());
                row = 0;
                column = -1;
            }
            continue;
        }
        // The position only moves forward within a sheet, so no cell is written twice and the map
        // needs no rule for overwriting.
        if (op & 0x80) {
            row += 1 + in.byte() % 8;
            column = 0;
        } else {
            column += 1 + ((op >> 4) & 0x7);
        }
        // Ends the building, not the test: the cells written so far are still saved and compared.
        if (row >= XlsWriter::MaxRows || column >= XlsWriter::MaxColumns)
            break;
        OleVariant expected;
        switch (op & 0x0f) {
        case 0: {
            const QString t = in.text(in.byte());
            fuzz::check(book.setText(sheet, row, column, t), "a text cell was refused");
            // An empty text is expected to read back as a blank cell.
            expected = t.isEmpty() ? OleVariant::null() : OleVariant(t);
            break;
        }
        case 1: {
            // A long text of one repeated character (more than one record's worth).
            const char16_t c = char16_t(0x20 + in.raw<quint16>() % 0xd000);
            // The character lies between 0x20 and 0xd01f, below the surrogates, so each repetition
            // is a whole character; the length is 1 to 6000.
            const QString t(1 + in.raw<quint16>() % 6000, QChar(c));
            fuzz::check(book.setText(sheet, row, column, t), "a text cell was refused");
            expected = OleVariant(t);
            break;
        }
        case 2: {
            // The shift by 0 to 63 bits spreads the values over all magnitudes; at 63 only 0 or -1
            // is left.
            const std::int64_t v = in.raw<std::int64_t>() >> (in.byte() % 64);
            fuzz::check(book.setInteger(sheet, row, column, v), "an integer cell was refused");
            // Expected as a double, which rounds beyond 2^53: 9007199254740993 is expected as
            // 9007199254740992.
            expected = OleVariant(double(v));
            break;
        }
        case 3: {
            const double v = in.raw<double>();
            // The last argument runs from -1 to 4.
            fuzz::check(book.setNumber(sheet, row, column, v, int(in.byte() % 6) - 1),
                        "a number cell was refused");
            // Infinities and NaN are accepted by the writer but must read back as a blank cell.
            expected = std::isfinite(v) ? OleVariant(v) : OleVariant::null();
            break;
        }
        case 4: {
            const Currency v = Currency::fromRaw(in.raw<std::int64_t>() >> (in.byte() % 64));
            fuzz::check(book.setCurrency(sheet, row, column, v, int(in.byte() % 6) - 1),
                        "a money cell was refused");
            expected = OleVariant(v.toDouble());
            break;
        }
        case 5:
        case 6: {
            // Whole seconds from 1900-03-01 to 9999-12-31, as the grids hold them.
            const QDate first(1900, 3, 1);
            // The + 1 makes the last day, 9999-12-31, reachable.
            const qint64 days =
                in.raw<quint32>() % (QDate(9999, 12, 31).toJulianDay() - first.toJulianDay() + 1);
            const bool withTime = (op & 0x0f) == 6;
            const QTime time =
                withTime ? QTime(0, 0).addSecs(in.raw<quint32>() % 86400) : QTime(0, 0);
            const QDateTime when(first.addDays(days), time, QTimeZone::utc());
            fuzz::check(book.setDate(sheet, row, column, when, withTime),
                        "a date cell was refused");
            expected = OleVariant(when);
            break;
        }
        default:
            // Operations 7 to 14 set a width, which is not compared. They still move the column,
            // so they also leave gaps between cells.
            book.setColumnWidth(sheet, column, in.raw<quint16>() % 2000);
            continue;
        }
        // Blank cells stay out of the map, because the sheet's expected extent is worked out from
        // its entries.
        if (!expected.isNull())
            sheets.last().insert({row, column}, expected);
    }

    QString error;
    if (!book.save(file.path(), &error))
        fuzz::broken("the workbook could not be written");
    XlsReader reader(XlsReader::Isolation::InProcess);
    fuzz::check(reader.open(file.path(), &error), "our own workbook could not be opened");
    fuzz::check(reader.sheetNames().size() == sheets.size(), "sheets lost or gained");
    for (int s = 0; s < sheets.size(); ++s) {
        fuzz::check(reader.sheetNames().at(s) == book.sheetName(s), "a sheet name changed");
        QList<QList<OleVariant>> rows;
        fuzz::check(reader.readSheet(s, &rows, &error), "our own sheet could not be read");
        // The reader should return rows only up to the last one holding a value, and columns
        // likewise. For an empty sheet -1 stays, so zero rows are expected.
        int lastRow = -1;
        int lastColumn = -1;
        for (auto it = sheets[s].cbegin(); it != sheets[s].cend(); ++it) {
            lastRow = std::max(lastRow, it.key().first);
            lastColumn = std::max(lastColumn, it.key().second);
        }
        fuzz::check(rows.size() == lastRow + 1, "the sheet's row count changed");
        for (int r = 0; r < rows.size(); ++r) {
            fuzz::check(rows[r].size() == lastColumn + 1, "the sheet's width changed");
            for (int c = 0; c < rows[r].size(); ++c) {
                // A position without an entry, such as a skipped column, must read as Null.
                const OleVariant expected = sheets[s].value({r, c}, OleVariant::null());
                if (!sameCell(rows[r][c], expected)) {
                    std::fprintf(stderr, "sheet %d cell %d,%d: wrote %s, read %s\n", s, r, c,
                                 qPrintable(expected.displayText()),
                                 qPrintable(rows[r][c].displayText()));
                    fuzz::broken("a cell changed over writing and reading");
                }
            }
        }
    }
    return 0;
}
