/*
 * Cells become BIFF8 record bytes as soon as they are set and collect in their sheet's buffer,
 * while texts and number formats go into tables shared by the whole workbook, so a cell holds only
 * an index. The workbook stream is then built in one pass: global records first, with formats,
 * sheet list and shared strings, then each sheet's records around its cell buffer. Indices handed
 * out while setting cells depend on the order in which the tables are later written, so the two
 * sides must change together. Saving wraps that stream in a compound file and replaces the target
 * only on success.
 */
#include "platform/xls/XlsWriter.h"

#include "platform/xls/CompoundFile.h"

#include <QBuffer>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace platform::xls {

namespace {

// Counts data bytes only; the four bytes of type and length in front of them are extra.
constexpr int kMaxRecordData = 8224;
// Longer texts are cut to this, which also keeps the length within the 16-bit count of a shared
// string.
constexpr int kMaxTextChars = 32767;
// Cell formats share one numbering with the 15 style XFs that workbookStream writes first (0 to
// 14), so the General cell XF is number 15. Adding or dropping a style XF there means changing
// this value.
constexpr std::uint16_t kGeneralXf = 15;
// Lower numbers belong to Excel's built-in formats. The format at position i of m_formats gets
// number 164 + i.
constexpr std::uint16_t kFirstCustomFormat = 164;

enum : std::uint16_t {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodePage = 0x0042,
    RecDateMode = 0x0022,
    RecWindow1 = 0x003D,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecExtSst = 0x00FF,
    RecContinue = 0x003C,
    RecColInfo = 0x007D,
    RecDimensions = 0x0200,
    RecWindow2 = 0x023E,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecRk = 0x027E,
};

void app8(QByteArray &b, std::uint8_t v)
{
    b.append(char(v));
}

void app16(QByteArray &b, std::uint16_t v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void app32(QByteArray &b, std::uint32_t v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// The length field has 16 bits and nothing is split here, so data must stay within kMaxRecordData.
// The shared string table, which can outgrow that, goes through SplitRecord instead.
void record(QByteArray &out, std::uint16_t type, const QByteArray &data)
{
    app16(out, type);
    app16(out, std::uint16_t(data.size()));
    out.append(data);
}

// Decides between one and two bytes per character. UTF-16 units up to 0xFF have a zero high byte
// that BIFF8 lets us drop; one higher unit makes the whole string wide.
bool isLatin1(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void appChars(QByteArray &b, QStringView s, bool wide)
{
    for (QChar c : s) {
        if (wide)
            app16(b, c.unicode());
        else
            app8(b, std::uint8_t(c.unicode()));
    }
}

// Count byte, flag byte, characters.
QByteArray shortString(QStringView s)
{
    // The count is a single byte, so the text may have at most 255 characters. Sheet names (at
    // most 31) and the font name fit.
    QByteArray b;
    const bool wide = !isLatin1(s);
    app8(b, std::uint8_t(s.size()));
    app8(b, wide ? 1 : 0);
    appChars(b, s, wide);
    return b;
}

// Two count bytes, flag byte, characters.
QByteArray longString(QStringView s)
{
    QByteArray b;
    const bool wide = !isLatin1(s);
    app16(b, std::uint16_t(s.size()));
    app8(b, wide ? 1 : 0);
    appChars(b, s, wide);
    return b;
}

// The kind is 0x0005 for the global part and 0x0010 for a sheet; the rest is the same for both.
QByteArray bof(std::uint16_t kind)
{
    QByteArray d;
    app16(d, 0x0600);
    app16(d, kind);
    app16(d, 0x0DBB);
    app16(d, 0x07CC);
    app32(d, 0);
    app32(d, 6);
    return d;
}

// The format argument is a number format index, not an XF index. The position of the XF record in
// the stream is what cells refer to.
QByteArray xf(std::uint16_t format, bool style, std::uint8_t used)
{
    QByteArray d;
    app16(d, 0); // font
    app16(d, format);
    app16(d, style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
    app8(d, 0x20);                     // bottom aligned
    app8(d, 0);
    app8(d, 0);
    app8(d, used);
    app32(d, 0);
    app32(d, 0);
    app16(d, 0x20C0); // automatic pattern colours
    return d;
}

// Writes records of up to 8224 data bytes, continuing in CONTINUE records.
class SplitRecord final
{
public:
    // The header goes out with a zero length that is filled in when the record is closed. Until
    // then whatever is appended to the buffer counts as this record's data, so no other record may
    // be written while the object lives.
    SplitRecord(QByteArray &out, std::uint16_t type) : m_out(out) { start(type); }
    ~SplitRecord() { finish(); }

    // Nothing splits by itself: the caller must check the room before appending and call next()
    // when it runs out.
    int room() const { return kMaxRecordData - int(m_out.size() - m_dataStart); }
    qsizetype position() const { return m_out.size(); }
    // Counts from the record's header, hence the extra 4: right after the two counts of the string
    // table (8 bytes) it gives 12.
    int offsetInRecord() const { return int(m_out.size() - m_dataStart + 4); }
    void next()
    {
        finish();
        start(RecContinue);
    }
    QByteArray &data() { return m_out; }

private:
    void start(std::uint16_t type)
    {
        app16(m_out, type);
        app16(m_out, 0);
        m_dataStart = m_out.size();
    }
    void finish()
    {
        // The length field is the two bytes just before the data. It is found through a stored
        // offset, because appending may have moved the buffer and left a pointer dangling.
        qToLittleEndian(std::uint16_t(m_out.size() - m_dataStart), m_out.data() + m_dataStart - 2);
    }

    QByteArray &m_out;
    qsizetype m_dataStart = 0;
};

// Control characters are replaced before trimming, so a trailing tab becomes an underscore instead
// of vanishing. The apostrophe is tested after trimming, since a leading blank would hide it. The
// result can be empty, which addSheet handles.
QString cleanSheetName(const QString &name)
{
    QString s = name;
    for (QChar &c : s) {
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    s = s.trimmed();
    if (s.startsWith(u'\''))
        s[0] = u'_';
    return s.left(31);
}

} // namespace

int XlsWriter::addSheet(const QString &name)
{
    QString base = cleanSheetName(name);
    if (base.isEmpty())
        base = QStringLiteral("Sheet%1").arg(m_sheets.size() + 1);
    // Excel treats sheet names that differ only in case as the same name, so the comparison
    // ignores case.
    auto taken = [this](const QString &n) {
        for (const Sheet &s : m_sheets) {
            if (s.name.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString unique = base;
    // Counts up from 2 until the name is free: a second "Data" becomes "Data(2)", a third
    // "Data(3)".
    for (int i = 2; taken(unique); ++i) {
        const QString suffix = QStringLiteral("(%1)").arg(i);
        // The base is shortened to make room for the suffix, so a 31-character name keeps 28
        // characters before "(2)" and 27 before "(10)".
        unique = base.left(31 - suffix.size()) + suffix;
    }
    Sheet sheet;
    sheet.name = unique;
    m_sheets.push_back(std::move(sheet));
    return int(m_sheets.size()) - 1;
}

QString XlsWriter::sheetName(int sheet) const
{
    return sheet >= 0 && sheet < sheetCount() ? m_sheets[std::size_t(sheet)].name : QString();
}

// A sheet or column out of range is ignored without a sign. Setting a column again replaces its
// width. For 75 pixels the result is 80 / 7 * 256, rounded to 2926; the upper bound 0xFF00 is 255
// characters.
void XlsWriter::setColumnWidth(int sheet, int column, int pixels)
{
    if (sheet < 0 || sheet >= sheetCount() || column < 0 || column >= MaxColumns)
        return;
    // About 7 pixels per character of the default font, plus the cell margin.
    const int units = qBound(0, int(std::lround((qMax(pixels, 0) + 5) / 7.0 * 256)), 0xFF00);
    m_sheets[std::size_t(sheet)].widths[column] = units;
}

// Setters call this before they record a cell: it guards the vector index and the later narrowing
// of row and column to 16 bits. It also widens the used range, which is how a blank cell still
// counts although no record is written for it.
bool XlsWriter::place(int sheet, int row, int column)
{
    if (sheet < 0 || sheet >= sheetCount() || row < 0 || row >= MaxRows || column < 0 ||
        column >= MaxColumns)
        return false;
    Sheet &s = m_sheets[std::size_t(sheet)];
    s.rowCount = qMax(s.rowCount, row + 1);
    s.columnCount = qMax(s.columnCount, column + 1);
    return true;
}

// Does no range checks, so place() must have accepted the cell first. The payload must already be
// little-endian and at most 22 bytes, because 10 of the 32 buffer bytes go to the header fields.
void XlsWriter::putCell(int sheet, std::uint16_t type, int row, int column, std::uint16_t xfIndex,
                        const void *payload, int size)
{
    // One append per record: cells are most of a workbook.
    char rec[32];
    qToLittleEndian(type, rec);
    // The length leaves out type and length but includes row, column and XF index, 2 bytes each:
    // 14 for a double, 10 for an integer or a text index.
    qToLittleEndian(std::uint16_t(6 + size), rec + 2);
    qToLittleEndian(std::uint16_t(row), rec + 4);
    qToLittleEndian(std::uint16_t(column), rec + 6);
    qToLittleEndian(xfIndex, rec + 8);
    std::memcpy(rec + 10, payload, std::size_t(size));
    m_sheets[std::size_t(sheet)].cells.append(rec, 10 + size);
}

bool XlsWriter::setText(int sheet, int row, int column, const QString &text)
{
    if (!place(sheet, row, column))
        return false;
    // An empty text is a blank cell; readers reject zero-length shared strings.
    if (text.isEmpty())
        return true;
    // Cut before the lookup, so two texts that differ only beyond the limit share one entry.
    const QString value = text.left(kMaxTextChars);
    // The map finds the index of a text already seen, and the list keeps the texts in index order
    // for writing. Both must grow together.
    auto it = m_sstIndex.constFind(value);
    std::uint32_t index = 0;
    if (it == m_sstIndex.cend()) {
        index = std::uint32_t(m_sst.size());
        m_sst.append(value);
        m_sstIndex.insert(value, index);
    } else {
        index = it.value();
    }
    // Counts uses, not distinct texts: setting "a", "b", "a" gives 3 here and 2 entries in the
    // list. The string table's header needs both numbers.
    ++m_sstTotal;
    const std::uint32_t le = qToLittleEndian(index);
    putCell(sheet, RecLabelSst, row, column, kGeneralXf, &le, 4);
    return true;
}

void XlsWriter::putDouble(int sheet, int row, int column, std::uint16_t xfIndex, double value)
{
    std::uint64_t bits = 0;
    // Copies the bit pattern into an integer, so that the byte order can be changed without
    // converting the value.
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t le = qToLittleEndian(bits);
    putCell(sheet, RecNumber, row, column, xfIndex, &le, 8);
}

// A cache in front of xfForFormat that saves building and hashing a format string for each number.
// Negative decimals mean the General format.
std::uint16_t XlsWriter::xfForDecimals(int decimals)
{
    if (decimals < 0)
        return kGeneralXf;
    decimals = qMin(decimals, 30);
    // Zero can mark an unused slot because custom formats start at XF 16.
    if (m_xfOfDecimals.size() <= decimals)
        m_xfOfDecimals.resize(decimals + 1, 0);
    if (m_xfOfDecimals[decimals] == 0)
        m_xfOfDecimals[decimals] = xfForFormat(numberFormat(decimals));
    return m_xfOfDecimals[decimals];
}

// Three decimals give "0.000". The format affects only the display; the stored value is not
// rounded.
QString XlsWriter::numberFormat(int decimals)
{
    if (decimals < 0)
        return QString();
    if (decimals == 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(qMin(decimals, 30), u'0');
}

std::uint16_t XlsWriter::xfForFormat(const QString &format)
{
    if (format.isEmpty())
        return kGeneralXf;
    auto it = m_xfOfFormat.constFind(format);
    if (it != m_xfOfFormat.cend())
        return it.value();
    // Append first, then count: the first format makes the size 1 and gets XF 16. workbookStream
    // writes the XFs in list order after number 15, so formats must never be removed or reordered.
    m_formats.append(format);
    const std::uint16_t xfIndex = std::uint16_t(kGeneralXf + m_formats.size());
    m_xfOfFormat.insert(format, xfIndex);
    return xfIndex;
}

bool XlsWriter::setNumber(int sheet, int row, int column, double value, int decimals)
{
    // BIFF number cells cannot hold NaN or infinity, so these become a blank cell. The call
    // through setText still checks the position and widens the used range.
    if (!std::isfinite(value))
        return setText(sheet, row, column, QString());
    if (!place(sheet, row, column))
        return false;
    // The format is looked up only after the cell was accepted, so a refused cell adds no format
    // to the workbook.
    putDouble(sheet, row, column, xfForDecimals(decimals), value);
    return true;
}

bool XlsWriter::setInteger(int sheet, int row, int column, std::int64_t value)
{
    // An RK record has 30 bits for a signed integer, so values from -536870912 to 536870911 fit.
    // Others are stored as doubles with format "0", exact up to 2^53 in magnitude.
    constexpr std::int64_t limit = std::int64_t(1) << 29;
    if (value < -limit || value >= limit)
        return setNumber(sheet, row, column, double(value), 0);
    if (!place(sheet, row, column))
        return false;
    // The value moves up two bits and bit 1 marks it as an integer: 5 becomes 22, and -1 becomes
    // 0xFFFFFFFE. The cast to unsigned comes before the shift, so negative values shift without
    // trouble.
    const std::uint32_t rk = qToLittleEndian((std::uint32_t(std::int32_t(value)) << 2) | 2u);
    putCell(sheet, RecRk, row, column, kGeneralXf, &rk, 4);
    return true;
}

bool XlsWriter::setCurrency(int sheet, int row, int column, Currency value, int decimals)
{
    return setNumber(sheet, row, column, value.toDouble(), decimals);
}

bool XlsWriter::setDate(int sheet, int row, int column, const QDateTime &value, bool withTime)
{
    // An invalid date leaves a blank cell that still counts in the used range.
    if (!value.isValid())
        return place(sheet, row, column);
    if (!place(sheet, row, column))
        return false;
    // Day zero is 30 December because Excel's 1900 date system counts a 29 February 1900 that
    // never existed; 1900-03-01 thus becomes 61.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    // Uses the date and time as the value itself states them, with no time zone conversion.
    // 2000-01-01 18:00 gives 36526, plus 0.75 for the time; without withTime the time is dropped.
    double serial = double(value.date().toJulianDay() - epoch);
    if (withTime)
        serial += value.time().msecsSinceStartOfDay() / 86400000.0;
    const QString format =
        withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
    putDouble(sheet, row, column, xfForFormat(format), serial);
    return true;
}

// The decimals matter only for Double and Currency. Bytes and arrays have no cell form and end up
// blank like Null, and booleans are written as 1 or 0.
bool XlsWriter::setValue(int sheet, int row, int column, const OleVariant &value, int decimals)
{
    switch (value.type()) {
    case VariantType::Empty:
    case VariantType::Null:
    case VariantType::Bytes:
    case VariantType::Array:
        return place(sheet, row, column);
    case VariantType::Bool:
        return setInteger(sheet, row, column, value.toBool() ? 1 : 0);
    case VariantType::Int64:
        return setInteger(sheet, row, column, value.toInt64());
    case VariantType::Double:
        return setNumber(sheet, row, column, value.toDouble(), decimals);
    case VariantType::Currency:
        return setCurrency(sheet, row, column, value.toCurrency(), decimals);
    case VariantType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight counts as no time, so one column can mix cells with and
        // without a time part.
        return setDate(sheet, row, column, dt, dt.time().msecsSinceStartOfDay() != 0);
    }
    case VariantType::String:
        return setText(sheet, row, column, value.toString());
    }
    return false;
}

QByteArray XlsWriter::workbookStream() const
{
    QByteArray g;
    record(g, RecBof, bof(0x0005));
    {
        QByteArray d;
        app16(d, 1200); // UTF-16
        record(g, RecCodePage, d);
    }
    {
        QByteArray d;
        app16(d, 0);
        app16(d, 0);
        app16(d, 0x4000);
        app16(d, 0x2000);
        app16(d, 0x0038);
        app16(d, 0);
        app16(d, 0);
        app16(d, 1);
        app16(d, 0x0258);
        record(g, RecWindow1, d);
    }
    {
        QByteArray d;
        app16(d, 0); // 1900 date system
        record(g, RecDateMode, d);
    }
    // Each XF refers to font 0, so the four identical entries do not change how cells look.
    for (int i = 0; i < 4; ++i) {
        QByteArray d;
        app16(d, 220); // 11 point
        app16(d, 0);
        app16(d, 0x7FFF);
        app16(d, 400);
        app16(d, 0);
        app8(d, 0);
        app8(d, 0);
        app8(d, 134); // GB2312 character set
        app8(d, 0);
        d += shortString(u"宋体");
        record(g, RecFont, d);
    }
    for (int i = 0; i < m_formats.size(); ++i) {
        QByteArray d;
        app16(d, std::uint16_t(kFirstCustomFormat + i));
        d += longString(m_formats.at(i));
        record(g, RecFormat, d);
    }
    // These fill XF numbers 0 to 14. The General XF and then the custom ones must follow in this
    // order, or cells would point at the wrong format.
    for (int i = 0; i < 15; ++i)
        record(g, RecXf, xf(0, true, i == 0 ? 0x00 : 0xF4));
    record(g, RecXf, xf(0, false, 0x00));
    for (int i = 0; i < m_formats.size(); ++i)
        record(g, RecXf, xf(std::uint16_t(kFirstCustomFormat + i), false, 0x04));
    {
        QByteArray d;
        app16(d, 0x8000);
        app8(d, 0);
        app8(d, 0xFF);
        record(g, RecStyle, d);
    }
    QList<qsizetype> sheetOffsetAt;
    for (const Sheet &s : m_sheets) {
        QByteArray d;
        app32(d, 0); // patched below
        app16(d, 0);
        d += shortString(s.name);
        // Remembers where this sheet's offset field will lie, taken before the record is appended;
        // the 4 skips the record header. The position stays valid in the final stream because that
        // begins with a copy of these globals.
        sheetOffsetAt.append(g.size() + 4);
        record(g, RecBoundSheet, d);
    }

    // Shared strings, split over CONTINUE records; a string's header never splits.
    struct Bucket
    {
        std::uint32_t streamPos;
        std::uint16_t offset;
    };
    // Aims at no more than 128 index entries, with at least 8 strings in each. 10000 strings give
    // 79 per bucket and 127 buckets, so the index record stays near 1 KB and never needs
    // splitting.
    const int perBucket = qMax(8, int((m_sst.size() + 127) / 128));
    QList<Bucket> buckets;
    {
        // The enclosing block matters: the destructor fills in the last length and must run before
        // the next record is appended.
        SplitRecord sst(g, RecSst);
        app32(g, m_sstTotal);
        app32(g, std::uint32_t(m_sst.size()));
        for (int i = 0; i < m_sst.size(); ++i) {
            const QString &s = m_sst.at(i);
            const bool wide = !isLatin1(s);
            const int charSize = wide ? 2 : 1;
            // A string that does not fit where it would start begins a new record,
            // so that it spans as few records as it can; some readers misread
            // strings that are cut more often than needed.
            const qsizetype bytes = 3 + s.size() * charSize;
            // The second test avoids leaving an empty record behind when a text is too long for a
            // fresh one. 5000 wide characters need 10003 bytes: 4110 go into the first record and
            // 890 into the next.
            if (sst.room() < bytes && sst.room() < kMaxRecordData)
                sst.next();
            // Taken after a possible record change, so the entry points at the string's own
            // header.
            if (i % perBucket == 0)
                buckets.append(
                    {std::uint32_t(sst.position()), std::uint16_t(sst.offsetInRecord())});
            app16(g, std::uint16_t(s.size()));
            app8(g, wide ? 1 : 0);
            qsizetype done = 0;
            while (done < s.size()) {
                int fit = sst.room() / charSize;
                // A two-byte character is never cut in half; a single leftover byte stays unused.
                // BIFF8 wants the flag byte repeated where characters go on in a new record, but
                // not the count.
                if (fit == 0) {
                    sst.next();
                    app8(g, wide ? 1 : 0);
                    fit = sst.room() / charSize;
                }
                const qsizetype n = qMin<qsizetype>(fit, s.size() - done);
                appChars(g, QStringView(s).mid(done, n), wide);
                done += n;
            }
        }
    }
    {
        QByteArray d;
        app16(d, std::uint16_t(perBucket));
        for (const Bucket &b : buckets) {
            app32(d, b.streamPos);
            app16(d, b.offset);
            app16(d, 0);
        }
        record(g, RecExtSst, d);
    }
    record(g, RecEof, QByteArray());

    // Adds up the exact size to reserve. Per sheet, BOF takes 20 bytes, DIMENSIONS 18, WINDOW2 22
    // and EOF 4, together 64; each column width takes 16.
    qsizetype total = g.size();
    for (const Sheet &s : m_sheets)
        total += s.cells.size() + 64 + 16 * s.widths.size();
    QByteArray out;
    out.reserve(total);
    out.append(g);
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        const Sheet &s = m_sheets[i];
        // The end of the output is where this sheet's BOF is about to start, so the offset must be
        // filled in before that record is written.
        qToLittleEndian(std::uint32_t(out.size()), out.data() + sheetOffsetAt.at(qsizetype(i)));
        record(out, RecBof, bof(0x0010));
        // The hash has no order, so the columns are sorted to come out ascending and the same on
        // each run.
        QList<int> cols = s.widths.keys();
        std::sort(cols.begin(), cols.end());
        for (int c : cols) {
            QByteArray d;
            app16(d, std::uint16_t(c));
            app16(d, std::uint16_t(c));
            app16(d, std::uint16_t(s.widths.value(c)));
            app16(d, kGeneralXf);
            app16(d, 0x0002); // user-set width
            app16(d, 0);
            record(out, RecColInfo, d);
        }
        {
            QByteArray d;
            // First row and column are inclusive, the ends exclusive, which is why the counts can
            // be written as they are. A sheet without cells gets zeros.
            app32(d, 0);
            app32(d, std::uint32_t(s.rowCount));
            app16(d, 0);
            app16(d, std::uint16_t(s.columnCount));
            app16(d, 0);
            record(out, RecDimensions, d);
        }
        // Cell records go out in the order the setters were called; nothing sorts them here.
        out.append(s.cells);
        {
            QByteArray d;
            app16(d, i == 0 ? 0x06B6 : 0x00B6);
            app16(d, 0);
            app16(d, 0);
            app16(d, 64);
            app16(d, 0);
            app16(d, 0);
            app16(d, 0);
            app32(d, 0);
            record(out, RecWindow2, d);
        }
        record(out, RecEof, QByteArray());
    }
    return out;
}

// The error pointer may be null in the failures reported here. Nothing touches the target until
// commit, so an existing workbook survives a failed save.
bool XlsWriter::save(const QString &fileName, QString *error) const
{
    if (m_sheets.empty()) {
        if (error)
            *error = QStringLiteral("a workbook needs at least one sheet");
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeCompoundFile(&file, QStringLiteral("Workbook"), workbookStream(), error)) {
        // Marks the temporary file to be thrown away, so a half-written workbook can never replace
        // the old one.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform::xls
