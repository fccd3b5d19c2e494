/*
 * Checks an XLS writer and reader against each other, and the writer also against LibreOffice.
 * Most tests fill an XlsWriter in memory, save it to a temporary directory that the whole test
 * object shares, and open the file again with a fresh XlsReader to compare cells, sheet names or
 * header rows. A second group patches or cuts the saved bytes, or takes prepared bad workbooks,
 * and expects a refusal with a message instead of a crash. The last group converts the saved
 * workbook to CSV, so that an error made alike by writer and reader still shows.
 */
#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsWriter.h"
#include "tests/support/OfficeConversion.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>

using platform::Currency;
using platform::OleVariant;
using platform::xls::XlsReader;
using platform::xls::XlsWriter;

using Rows = QList<QList<OleVariant>>;

// Lets OleVariant travel through QVariant, which addColumn and QFETCH need for the typed cell
// table.
Q_DECLARE_METATYPE(OleVariant)

namespace {

// UTC keeps the local time zone and its clock changes out of the comparisons, so a test date means
// the same instant on every machine.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// Joins type and text so that a comparison tells the integer 1 from the double 1.0 or the text
// "1", and a failure prints both sides. The two-argument arg() fills both places in one pass, so a
// percent sign inside the cell text is not taken for a placeholder.
QString describe(const OleVariant &v)
{
    return QStringLiteral("%1:%2").arg(platform::variantTypeName(v.type()), v.displayText());
}

// Opens a fresh reader per call, so nothing carries over from an earlier read. Failures only go to
// the log here: a failed open returns no rows, and callers must compare the row count before they
// index into the result.
Rows readBack(const QString &path, int sheet, QStringList *names = nullptr)
{
    XlsReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        qWarning() << "open failed:" << error;
        return {};
    }
    if (names)
        *names = reader.sheetNames();
    Rows rows;
    if (!reader.readSheet(sheet, &rows, &error))
        qWarning() << "read failed:" << error;
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared and takes a slot ending in _data
// as the table for the test of the same name. A new test needs its slot declared here to run at
// all.
class TestXls final : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsTypedCells_data();
    void roundTripsTypedCells();
    void roundTripsManyAndLongStrings();
    void largeWorkbookNeedsExtraFatSectors();
    void sheetNamesAreMadeValid_data();
    void sheetNamesAreMadeValid();
    void cellsOutsideTheSheetAreRefused();
    void readerReportsBadFiles_data();
    void readerReportsBadFiles();
    void headerRowGivesColumnNames();
    void declaredSheetSizeIsChecked_data();
    void declaredSheetSizeIsChecked();
    void damagedFilesFailWithoutHarm();
    void childReadsWhatTheLibraryReads();
    void workbooksThatBreakTheLibraryAreRefused();
    void impossibleCompoundFilesAreRefused_data();
    void impossibleCompoundFilesAreRefused();
    void libreOfficeReadsOurFile();
    void libreOfficeReadsLongStrings();
    void libreOfficeReadsLargeWorkbook();

private:
    // Shared by all tests and removed with the test object. Each test therefore uses its own file
    // names; the rows of a data-driven test mostly overwrite one file, one after the other.
    QTemporaryDir m_dir;
};

// Written and expected differ where the file format keeps less than the variant does: currency
// comes back as a double, a bool as an integer, and empty text as null.
void TestXls::roundTripsTypedCells_data()
{
    QTest::addColumn<OleVariant>("written");
    QTest::addColumn<OleVariant>("expected");

    QTest::newRow("chinese text") << OleVariant(QStringLiteral("送货单 客户：张三"))
                                  << OleVariant(QStringLiteral("送货单 客户：张三"));
    QTest::newRow("latin text") << OleVariant(QStringLiteral("O'Neil & Co"))
                                << OleVariant(QStringLiteral("O'Neil & Co"));
    QTest::newRow("text that looks numeric stays text")
        << OleVariant(QStringLiteral("00123")) << OleVariant(QStringLiteral("00123"));
    QTest::newRow("small integer") << OleVariant(42) << OleVariant(42LL);
    // An RK cell holds a signed 30-bit integer, from -536870912 (-2^29) to 536870911. This row is
    // the lowest value that still comes back as an integer; the next row is one past the top and
    // returns as a double of the same value.
    QTest::newRow("negative integer") << OleVariant(-536870912LL) << OleVariant(-536870912LL);
    QTest::newRow("integer beyond rk range") << OleVariant(536870912LL) << OleVariant(536870912.0);
    QTest::newRow("double") << OleVariant(3.25) << OleVariant(3.25);
    // Raw currency counts ten-thousandths: 123456789 stands for 12345.6789, and -5 in the next row
    // for -0.0005.
    QTest::newRow("currency four decimals")
        << OleVariant(Currency::fromRaw(123456789)) << OleVariant(12345.6789);
    QTest::newRow("negative currency") << OleVariant(Currency::fromRaw(-5)) << OleVariant(-0.0005);
    QTest::newRow("bool") << OleVariant(true) << OleVariant(1LL);
    QTest::newRow("date") << OleVariant(at(2026, 12, 31)) << OleVariant(at(2026, 12, 31));
    QTest::newRow("date and time")
        << OleVariant(at(2011, 1, 26, 14, 31, 5)) << OleVariant(at(2011, 1, 26, 14, 31, 5));
    // The reader's library counts every fourth year as a leap year; 2100, 2200 and 2300 are
    // none, so later dates must not come back days early (or as no date at all).
    QTest::newRow("first day after 2100-02-28")
        << OleVariant(at(2100, 3, 1)) << OleVariant(at(2100, 3, 1));
    QTest::newRow("date in 2435") << OleVariant(at(2435, 7, 5)) << OleVariant(at(2435, 7, 5));
    QTest::newRow("last day of 9999")
        << OleVariant(at(9999, 12, 31)) << OleVariant(at(9999, 12, 31));
    QTest::newRow("date and time after 2100")
        << OleVariant(at(2200, 2, 28, 23, 59, 59)) << OleVariant(at(2200, 2, 28, 23, 59, 59));
    // The 1900 date system counts a 29 February 1900 that never existed. 1 March is the first day
    // after that gap, so an offset that is wrong by one shows up here.
    QTest::newRow("first day of March 1900")
        << OleVariant(at(1900, 3, 1)) << OleVariant(at(1900, 3, 1));
    QTest::newRow("null leaves the cell empty") << OleVariant::null() << OleVariant::null();
    QTest::newRow("empty text is a blank cell") << OleVariant(QString()) << OleVariant::null();
}

void TestXls::roundTripsTypedCells()
{
    QFETCH(OleVariant, written);
    QFETCH(OleVariant, expected);
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("数据"));
    QVERIFY(book.setText(sheet, 0, 0, QStringLiteral("名称")));
    QVERIFY(book.setText(sheet, 0, 1, QStringLiteral("值")));
    QVERIFY(book.setText(sheet, 1, 0, QStringLiteral("a")));
    QVERIFY(book.setValue(sheet, 1, 1, written));
    // A filled cell behind the tested one keeps the row three cells wide even when the tested
    // value is null, so the null must be read as an empty cell in its place and not shift "end" to
    // the left.
    QVERIFY(book.setText(sheet, 1, 2, QStringLiteral("end")));
    const QString path = m_dir.filePath(QStringLiteral("typed.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));

    QStringList names;
    const Rows rows = readBack(path, 0, &names);
    QCOMPARE(names, QStringList{QStringLiteral("数据")});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).size(), 3);
    // Compared as text first, since that failure names both types and values; the comparison after
    // it then checks the variants themselves.
    QCOMPARE(describe(rows.at(1).at(1)), describe(expected));
    QCOMPARE(rows.at(1).at(1), expected);
    QCOMPARE(rows.at(1).at(2), OleVariant(QStringLiteral("end")));
}

void TestXls::roundTripsManyAndLongStrings()
{
    // Enough text to spread the shared strings over many continuation records,
    // with strings that straddle the boundaries in both byte widths.
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    Rows expected;
    // The repeat counts run in cycles of 7 and 5, so 35 rows pass before a pair of counts recurs
    // and the strings meet record boundaries at many different places. Row 10, for example,
    // repeats the latin text 4 times and the wide text once. The third column holds the same
    // string in each of these rows, which exercises duplicates.
    for (int r = 0; r < 3000; ++r) {
        QList<OleVariant> line;
        const QString latin = QStringLiteral("item-%1-").arg(r).repeated(1 + r % 7);
        const QString wide = QStringLiteral("商品%1号").arg(r).repeated(1 + r % 5);
        line << OleVariant(latin) << OleVariant(wide) << OleVariant(QStringLiteral("重复"));
        for (int c = 0; c < line.size(); ++c)
            QVERIFY(book.setValue(sheet, r, c, line.at(c)));
        expected.append(line);
    }
    // Each spans two records.  (libfreexl misreads some strings that span three
    // or more; Excel does not, and grid cells never hold text that long.)
    const QString longWide = QString(4100, QChar(0x4E2D));
    // Both long strings take 8200 bytes of characters, 4100 at two bytes and 8200 at one. That is
    // just under the 8224 data bytes a BIFF8 record can hold, so neither can reach into a third
    // record.
    const QString longLatin = QString(8200, u'x');
    QVERIFY(book.setText(sheet, 3000, 0, longLatin));
    QVERIFY(book.setText(sheet, 3000, 1, longWide));
    QVERIFY(book.setText(sheet, 3000, 2, QString()));
    expected.append({OleVariant(longLatin), OleVariant(longWide), OleVariant::null()});

    const QString path = m_dir.filePath(QStringLiteral("strings.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    const Rows rows = readBack(path, 0);
    // Must come before the loop, which indexes both lists by the same row number.
    QCOMPARE(rows.size(), expected.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            QVERIFY2(rows[r][c] == expected[r][c],
                     qPrintable(QStringLiteral("row %1 col %2").arg(r).arg(c)));
    }
}

void TestXls::largeWorkbookNeedsExtraFatSectors()
{
    // Over 109 FAT sectors (about 7 MB) the sector table continues in DIFAT sectors.
    XlsWriter book;
    const int first = book.addSheet(QStringLiteral("一"));
    const int second = book.addSheet(QStringLiteral("二"));
    // 65536 rows of 8 numbers are over half a million cells. Row and column can be told from each
    // value (row 1000, column 3 holds 1000.3), so a misplaced cell or a sector read in the wrong
    // order gives a wrong number.
    for (int r = 0; r < 65536; ++r) {
        for (int c = 0; c < 8; ++c)
            book.setNumber(first, r, c, r + c / 10.0);
    }
    book.setText(second, 0, 0, QStringLiteral("尾"));
    const QString path = m_dir.filePath(QStringLiteral("large.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    // Guards the test itself: one 512-byte FAT sector maps 128 sectors, or 64 KB, so the 109
    // listed in the header cover about 6.8 MB. Were the file smaller than that, the test would
    // pass without reaching the DIFAT code.
    QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);

    QStringList names;
    const Rows rows = readBack(path, 0, &names);
    QCOMPARE(names, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    QCOMPARE(rows.size(), 65536);
    QCOMPARE(rows.last().at(7), OleVariant(65535 + 0.7));
    QCOMPARE(rows.at(1000).at(3), OleVariant(1000.3));
    // The small sheet added after the large one must still be found and read on its own.
    const Rows tail = readBack(path, 1);
    QCOMPARE(tail.size(), 1);
    QCOMPARE(tail.at(0).at(0), OleVariant(QStringLiteral("尾")));
}

void TestXls::sheetNamesAreMadeValid_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    // Each of the seven forbidden characters becomes one underscore, so the length stays the same;
    // the last four in a row give the four underscores at the end.
    QTest::newRow("forbidden characters") << QStringList{QStringLiteral("a/b:c[d]*?\\")}
                                          << QStringList{QStringLiteral("a_b_c_d____")};
    // Sheet names are cut to 31 characters, the limit Excel sets.
    QTest::newRow("too long") << QStringList{QString(40, u'长')} << QStringList{QString(31, u'长')};
    QTest::newRow("empty") << QStringList{QString()} << QStringList{QStringLiteral("Sheet1")};
    // The first name stays as given, and later ones keep their own case and gain a number. The
    // third cannot become DATA(2), as that would clash with data(2) when case is ignored, so it
    // gets 3.
    QTest::newRow("duplicates ignore case")
        << QStringList{QStringLiteral("Data"), QStringLiteral("data"), QStringLiteral("DATA")}
        << QStringList{QStringLiteral("Data"), QStringLiteral("data(2)"),
                       QStringLiteral("DATA(3)")};
}

void TestXls::sheetNamesAreMadeValid()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    XlsWriter book;
    for (const QString &name : given)
        book.addSheet(name);
    // The names are checked twice, as the writer reports them before saving and as the reader
    // finds them in the file.
    QStringList made;
    for (int i = 0; i < book.sheetCount(); ++i)
        made << book.sheetName(i);
    QCOMPARE(made, expected);

    const QString path = m_dir.filePath(QStringLiteral("names.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    XlsReader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QCOMPARE(reader.sheetNames(), expected);
}

void TestXls::cellsOutsideTheSheetAreRefused()
{
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    // Rows and columns count from zero, so MaxRows and MaxColumns are themselves the first indexes
    // outside. The refusals must leave the book usable: the same book then takes the corner cell
    // and is saved.
    QVERIFY(!book.setText(sheet, XlsWriter::MaxRows, 0, QStringLiteral("x")));
    QVERIFY(!book.setNumber(sheet, 0, XlsWriter::MaxColumns, 1.0));
    QVERIFY(!book.setText(sheet + 1, 0, 0, QStringLiteral("x")));
    QVERIFY(!book.setText(sheet, -1, 0, QStringLiteral("x")));
    QVERIFY(book.setText(sheet, XlsWriter::MaxRows - 1, XlsWriter::MaxColumns - 1,
                         QStringLiteral("corner")));
    const QString path = m_dir.filePath(QStringLiteral("corner.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    const Rows rows = readBack(path, 0);
    // One cell in the last corner makes the reader return the full grid: rows before the first
    // used one are still present, so an index in the result equals the row in the sheet.
    QCOMPARE(rows.size(), XlsWriter::MaxRows);
    QCOMPARE(rows.last().size(), XlsWriter::MaxColumns);
    QCOMPARE(rows.last().last(), OleVariant(QStringLiteral("corner")));

    // A workbook without any sheet must not be saved.
    XlsWriter empty;
    QVERIFY(!empty.save(m_dir.filePath(QStringLiteral("none.xls")), &error));
}

// The create column separates a file that does not exist from one that exists with no bytes, since
// both have the same empty content.
void TestXls::readerReportsBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("text file") << QByteArray("name,value\r\na,1\r\n") << true;
    // The explicit length keeps the byte count independent of how the literal is read. With the
    // 504 filler bytes the file is exactly 512 bytes, one header and no sector behind it.
    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(504, '\xFF');
    QTest::newRow("header only") << header << true;
}

void TestXls::readerReportsBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    // The row's tag is part of the name, so the missing file stays missing whatever the other rows
    // have created.
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.xls").arg(QTest::currentDataTag()));
    // The block closes the file, and so flushes it, before the reader opens it.
    if (create) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    XlsReader reader;
    QString error;
    QVERIFY(!reader.open(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!reader.isOpen());
    // A reader that failed to open must also refuse to read, not only report that it is closed.
    Rows rows;
    QVERIFY(!reader.readSheet(0, &rows, &error));
}

void TestXls::declaredSheetSizeIsChecked_data()
{
    QTest::addColumn<quint32>("rows");
    QTest::addColumn<quint16>("columns");
    QTest::addColumn<bool>("readable");
    QTest::newRow("as written") << quint32(2) << quint16(2) << true;
    // A claim up to the limits of the format is accepted, but the result still follows the cells
    // held: the test expects 2 rows of 2 cells, not 65536 by 256.
    QTest::newRow("full sheet claimed, two cells held") << quint32(65536) << quint16(256) << true;
    QTest::newRow("millions of rows claimed") << quint32(167836928) << quint16(2) << false;
    QTest::newRow("too many columns claimed") << quint32(2) << quint16(32320) << false;
}

void TestXls::declaredSheetSizeIsChecked()
{
    QFETCH(quint32, rows);
    QFETCH(quint16, columns);
    QFETCH(bool, readable);
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    book.setText(sheet, 0, 0, QStringLiteral("名称"));
    book.setInteger(sheet, 1, 1, 7);
    const QString path = m_dir.filePath(QStringLiteral("dims.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    // Rewrite the sheet's DIMENSIONS record as a damaged or foreign file might have it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Finds the record by its id and its length of 14. The pattern contains zero bytes, hence the
    // explicit length of 4.
    const qsizetype at = bytes.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    QVERIFY(at > 0);
    // Past the 4 header bytes come the first row (4 bytes), the row bound at offset 8, the first
    // column (2 bytes) at 12 and the column bound at 14. The argument's type decides how many
    // bytes are written, so the quint32 and quint16 columns of the table must keep their widths.
    qToLittleEndian(rows, bytes.data() + at + 8);
    qToLittleEndian(columns, bytes.data() + at + 14);
    f.seek(0);
    f.write(bytes);
    f.close();

    XlsReader reader;
    Rows read;
    // Either step may be the one that refuses, so the test holds wherever the size is checked.
    const bool ok = reader.open(path, &error) && reader.readSheet(0, &read, &error);
    QCOMPARE(ok, readable);
    if (!readable) {
        QVERIFY(!error.isEmpty());
        QVERIFY(read.isEmpty());
        return;
    }
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).size(), 2);
    QCOMPARE(read.at(1).at(1), OleVariant(7LL));
}

void TestXls::damagedFilesFailWithoutHarm()
{
    // Bytes of a good workbook changed or cut at random: every file either reads or
    // fails with a message; none may crash or take long.
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    for (int r = 0; r < 100; ++r) {
        book.setText(sheet, r, 0, QStringLiteral("商品%1").arg(r));
        book.setNumber(sheet, r, 1, r * 1.5);
        book.setInteger(sheet, r, 2, r);
    }
    const QString good = m_dir.filePath(QStringLiteral("good.xls"));
    QString error;
    QVERIFY2(book.save(good, &error), qPrintable(error));
    QFile f(good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray base = f.readAll();
    // A fixed seed gives the same 400 files on each run, so a failure can be repeated.
    QRandomGenerator random(20261231);
    const QString path = m_dir.filePath(QStringLiteral("damaged.xls"));
    int failed = 0;
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes = base;
        // One to eight bytes are overwritten, and every tenth file is also cut to a random shorter
        // length, possibly to nothing. A change may land where it does no harm, so a successful
        // open is accepted too.
        const int changes = 1 + int(random.bounded(8));
        for (int k = 0; k < changes; ++k)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        if (i % 10 == 0)
            bytes.truncate(int(random.bounded(int(bytes.size()))));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        XlsReader reader;
        if (!reader.open(path, &error)) {
            ++failed;
            QVERIFY(!error.isEmpty());
            continue;
        }
        // The damage may have altered the list of sheets, so the loop goes by what the reader
        // reports. A failed read is fine here; only a result with more rows than the format allows
        // is an error.
        for (int s = 0; s < reader.sheetNames().size(); ++s) {
            Rows rows;
            if (reader.readSheet(s, &rows, &error))
                QVERIFY(rows.size() <= XlsReader::MaxRows);
        }
    }
    // Shows that the damage did reach the refusal path; without it, a reader that accepted
    // everything would pass.
    QVERIFY(failed > 0);
}

// A good workbook with one field of its compound file changed to what no file can hold:
// the reader's library would read past its own buffers on it, so it is refused first.
void TestXls::childReadsWhatTheLibraryReads()
{
    XlsWriter book;
    const int first = book.addSheet(QStringLiteral("商品"));
    const int second = book.addSheet(QStringLiteral("空表"));
    Q_UNUSED(second);
    // The rows mix text with a quote, fractions, negative integers (-25 to 24) and dates that
    // alternate between date only and date with time, so that each kind has to come through both
    // readers alike.
    for (int r = 0; r < 50; ++r) {
        book.setText(first, r, 0, QStringLiteral("商品'%1").arg(r));
        book.setNumber(first, r, 1, r * 0.25);
        book.setInteger(first, r, 2, r - 25);
        book.setDate(first, r, 3, at(2016, 2, 29, 13, 5, r % 60), r % 2 == 0);
    }
    // Leaves rows 50 to 59 empty and sits further right than the other cells, so both readers must
    // also agree on gaps and row widths.
    book.setText(first, 60, 5, QStringLiteral("last"));
    const QString path = m_dir.filePath(QStringLiteral("both.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));

    // One reader works inside this process, the other in the default mode with a child process.
    // What the child hands back must match the direct read in sheet names, grid shape, cell types,
    // texts and header rows, also for the second sheet, which has no cells.
    XlsReader here(XlsReader::Isolation::InProcess);
    XlsReader child;
    QVERIFY2(here.open(path, &error), qPrintable(error));
    QVERIFY2(child.open(path, &error), qPrintable(error));
    QCOMPARE(child.sheetNames(), here.sheetNames());
    for (int s = 0; s < here.sheetNames().size(); ++s) {
        Rows a, b;
        QVERIFY(here.readSheet(s, &a, &error));
        QVERIFY(child.readSheet(s, &b, &error));
        QCOMPARE(b.size(), a.size());
        for (int r = 0; r < a.size(); ++r) {
            QCOMPARE(b[r].size(), a[r].size());
            for (int c = 0; c < a[r].size(); ++c)
                QCOMPARE(describe(b[r][c]), describe(a[r][c]));
        }
        QStringList ha, hb;
        QVERIFY(here.headerRow(s, &ha, &error));
        QVERIFY(child.headerRow(s, &hb, &error));
        QCOMPARE(hb, ha);
    }
    // The book has sheets 0 and 1, so index 2 must fail with a message, here even with no list to
    // fill.
    QVERIFY(!child.readSheet(2, nullptr, &error));
    QVERIFY(!error.isEmpty());
}

void TestXls::workbooksThatBreakTheLibraryAreRefused()
{
    // Workbooks on which libfreexl itself overruns its buffers: the reader's child dies
    // on them, and the caller gets a refusal while this process goes on.
    const QDir dir(qEnvironmentVariable("TALLYVAN_SOURCE_DIR") +
                   QStringLiteral("/fuzz/open-faults/xls_reader"));
    const QStringList files = dir.entryList(QDir::Files);
    // Without the environment variable the path points nowhere and the list is empty; the test
    // then fails instead of passing with nothing checked. Each file in the folder is a case of its
    // own, so adding one needs no change here.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        XlsReader reader;
        QString error;
        QVERIFY2(!reader.open(dir.filePath(name), &error), qPrintable(name));
        QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
        QVERIFY(!reader.isOpen());
    }
}

// Each row overwrites one field: at is the byte offset in the file, and bytes is how many low
// bytes of value are written there.
void TestXls::impossibleCompoundFilesAreRefused_data()
{
    QTest::addColumn<int>("at"); // -1: the name length of the first directory entry
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("bytes");
    QTest::newRow("directory name longer than its field") << -1 << quint32(5632) << 2;
    // Directory names are UTF-16 and take two bytes a character, so an odd byte length cannot
    // occur.
    QTest::newRow("odd directory name length") << -1 << quint32(9) << 2;
    QTest::newRow("more FAT sectors than the file has") << 0x2C << quint32(0xFFFFFFFF) << 4;
    QTest::newRow("no FAT sector") << 0x2C << quint32(0) << 4;
    QTest::newRow("directory beyond the file") << 0x30 << quint32(100000) << 4;
    QTest::newRow("FAT sector beyond the file") << 0x4C << quint32(100000) << 4;
    QTest::newRow("sector size 2^16") << 0x1E << quint32(16) << 2;
    QTest::newRow("mini-stream cutoff other than 4096") << 0x38 << quint32(0xFF000000) << 4;
    // The workbook stream starts in sector 0 (offset 512) with its BOF record.
    QTest::newRow("record longer than BIFF allows") << 512 + 2 << quint32(0xFFFF) << 2;
    // 8000 is a length BIFF allows, so unlike the row before, it can only be refused by comparing
    // it with the end of the stream.
    QTest::newRow("record past the end of the stream") << 512 + 2 << quint32(8000) << 2;
}

void TestXls::impossibleCompoundFilesAreRefused()
{
    QFETCH(int, at);
    QFETCH(quint32, value);
    QFETCH(int, bytes);
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    book.setText(sheet, 0, 0, QStringLiteral("商品"));
    const QString path = m_dir.filePath(QStringLiteral("crooked.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray file = f.readAll();
    {
        XlsReader reader;
        QVERIFY2(reader.open(path, &error), qPrintable(error)); // sound as written
    }
    // The root entry is found by the start of its UTF-16 name. The name field is 64 bytes long and
    // its length follows directly, hence the 64 added.
    if (at < 0)
        at = int(file.indexOf(QByteArray("R\0o\0o\0t\0", 8))) + 64;
    QVERIFY(at >= 0);
    // Writes the low byte first, as the format stores numbers: 5632 (0x1600) in two bytes becomes
    // 00 16.
    for (int i = 0; i < bytes; ++i)
        file[at + i] = char((value >> (8 * i)) & 0xFF);
    // readAll left the position at the end, so writing without the seek would append a second
    // copy. The size has not changed, so the old content is fully replaced.
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(file), file.size());
    f.close();
    XlsReader reader;
    QVERIFY(!reader.open(path, &error));
    QVERIFY2(error.startsWith(u"the workbook is damaged ("), qPrintable(error));
    QVERIFY(!reader.isOpen());
}

void TestXls::headerRowGivesColumnNames()
{
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("商品"));
    // The last title looks like a number but is written as text, so it must come back as "2024"
    // unchanged.
    const QStringList header{QStringLiteral("商品名称"), QStringLiteral("单价"),
                             QStringLiteral("2024")};
    for (int c = 0; c < header.size(); ++c)
        book.setText(sheet, 0, c, header.at(c));
    book.setText(sheet, 1, 0, QStringLiteral("螺丝"));
    book.setCurrency(sheet, 1, 1, Currency::fromRaw(15000), 2);
    // A Chinese file name with a blank in it.
    const QString path = m_dir.filePath(QStringLiteral("商品 资料.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    XlsReader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QStringList names;
    QVERIFY2(reader.headerRow(0, &names, &error), qPrintable(error));
    QCOMPARE(names, header);
    // Only sheet 0 exists, so asking for the header of sheet 1 must fail.
    QVERIFY(!reader.headerRow(1, &names, &error));
}

namespace {

// The first sheet of the workbook as CSV lines, read by LibreOffice.
QStringList convertToCsv(const QString &path, const QString &outDir)
{
    return testsupport::OfficeConversion::spreadsheets().toCsv(path, outDir);
}

} // namespace

void TestXls::libreOfficeReadsOurFile()
{
    // Stands ahead of all other work, so that no workbook is built when the conversion cannot be
    // run.
    TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS();

    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("送货单"));
    book.setText(sheet, 0, 0, QStringLiteral("商品名称"));
    book.setText(sheet, 0, 1, QStringLiteral("数量"));
    book.setText(sheet, 0, 2, QStringLiteral("日期"));
    book.setText(sheet, 1, 0, QStringLiteral("螺丝钉"));
    book.setInteger(sheet, 1, 1, 12);
    book.setDate(sheet, 1, 2, at(2026, 3, 4), false);
    book.setText(sheet, 2, 0, QStringLiteral("垫片"));
    book.setNumber(sheet, 2, 1, 2.5, 2);
    book.setDate(sheet, 2, 2, at(2026, 3, 4, 13, 5, 9), true);
    book.setText(sheet, 3, 0, QStringLiteral("O'Neil \"A\""));
    book.setCurrency(sheet, 3, 1, Currency::fromRaw(-123456789), 4);
    const QString path = m_dir.filePath(QStringLiteral("office.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));

    // The CSV shows cells as formatted, which checks the number formats as well: 2.5 with 2
    // decimals gives 2.50, the date flag decides whether the time appears, and raw -123456789 with
    // 4 decimals gives -12345.6789. The last row has no date and so ends in a comma, and its
    // quotes are doubled by CSV rules.
    QCOMPARE(
        convertToCsv(path, m_dir.path()),
        (QStringList{QStringLiteral("商品名称,数量,日期"), QStringLiteral("螺丝钉,12,2026-03-04"),
                     QStringLiteral("垫片,2.50,2026-03-04 13:05:09"),
                     QStringLiteral("\"O'Neil \"\"A\"\"\",-12345.6789,")}));
}

void TestXls::libreOfficeReadsLongStrings()
{
    // Strings cut over several continuation records, in both byte widths, read by
    // a second, independent reader.
    TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS();
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("S"));
    // At one byte a character the first string takes 20000 bytes, the others 24658 and 19376 at
    // two. Each exceeds two full records of 8224 bytes, a length the round trip through this
    // project's own reader leaves out.
    QStringList expected{QString(20000, u'x'), QString(12329, QChar(0x4E2D)),
                         QString(9688, QChar(0x4E2D))};
    // Starts at 3 because the three long strings fill rows 0 to 2, so list index, sheet row and
    // item number agree.
    for (int r = 3; r < 3000; ++r)
        expected << QStringLiteral("商品%1号").arg(r).repeated(1 + r % 5);
    for (int r = 0; r < expected.size(); ++r)
        QVERIFY(book.setText(sheet, r, 0, expected.at(r)));
    const QString path = m_dir.filePath(QStringLiteral("officelong.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    const QStringList lines = convertToCsv(path, m_dir.path());
    QCOMPARE(lines.size(), expected.size());
    // A line can be compared directly with its string, as there is one column and no comma, quote
    // or line break that CSV would have to escape.
    for (int r = 0; r < lines.size(); ++r)
        QVERIFY2(lines.at(r) == expected.at(r), qPrintable(QStringLiteral("row %1").arg(r)));
}

void TestXls::libreOfficeReadsLargeWorkbook()
{
    // Large enough for DIFAT sectors.
    TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS();
    XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("一"));
    for (int r = 0; r < 65536; ++r) {
        for (int c = 0; c < 8; ++c)
            book.setNumber(sheet, r, c, r + c / 10.0);
    }
    const QString path = m_dir.filePath(QStringLiteral("officelarge.xls"));
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    // Same guard as in the round trip: the file must be too big for the sector list in the header.
    QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
    const QStringList lines = convertToCsv(path, m_dir.path());
    QCOMPARE(lines.size(), 65536);
    QCOMPARE(lines.at(1000),
             QStringLiteral("1000,1000.1,1000.2,1000.3,1000.4,1000.5,1000.6,1000.7"));
    QCOMPARE(lines.last(),
             QStringLiteral("65535,65535.1,65535.2,65535.3,65535.4,65535.5,65535.6,65535.7"));
}

// Starts the tests with a core application and no GUI, so they also run without a display.
QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
