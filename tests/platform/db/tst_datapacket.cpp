/*
 * Checks that a DataPacket comes back equal after being written as XML and as binary, and that
 * damaged or out-of-range input in either form is refused with an error text. Packets built by
 * packetOf feed one round-trip check that covers both forms, while two tables of bad input feed a
 * refusal check each. The readers give a result that tests false on failure and fill the error
 * string handed to them, so the tests look at the result before they dereference it. The last test
 * takes its packet from a real database query and sends it through the same two forms.
 */
#include "platform/db/DataPacket.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

#include <limits>

using platform::Currency;
using platform::OleVariant;
using namespace platform::db;
using testsupport::TempDatabase;

// Lets a whole packet be a cell of a QTest data table: addColumn and QFETCH pass their values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(platform::db::DataPacket)

namespace {

// Builds the time in UTC, so neither the zone of the machine nor a daylight-saving gap can shift a
// value. With the date alone the time is midnight, which is what the Date rows use.
QDateTime dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Gives each value a row of its own under a single field named V, so three values make three rows
// of one cell. Nothing here checks that the values suit the field type; the caller has to pair
// them.
DataPacket packetOf(FieldType type, const QList<OleVariant> &values, int size = 0, int scale = 0)
{
    DataPacket p;
    p.fields = {{QStringLiteral("V"), type, size, scale}};
    for (const OleVariant &v : values)
        p.rows.append({v});
    return p;
}

// Used for failure messages only, never for the comparison itself. A null gets a visible marker,
// because an empty string prints as nothing and the two would look alike.
QString describe(const DataPacket &p)
{
    QStringList rows;
    for (const auto &row : p.rows) {
        QStringList cells;
        for (const auto &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.displayText());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class tst_DataPacket final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unusableNamesKeepTheirFields();
    void charactersXmlCannotCarry();
    void fieldLookup();
    void valueOutOfRange();
    void hostileXml_data();
    void hostileXml();
    void hostileBinary_data();
    void hostileBinary();
    void everyTruncationOfBinaryFails();
    void queryResultRoundTrip();
};

void tst_DataPacket::roundTrip_data()
{
    QTest::addColumn<DataPacket>("packet");
    const OleVariant null = OleVariant::null();

    // Emptiness is valid in both forms: a packet without fields, or with a field and no rows, must
    // be read back and not be reported as a failure.
    QTest::newRow("no fields") << DataPacket();
    QTest::newRow("no rows") << packetOf(FieldType::String, {}, 10);
    // The XML form keeps cells as attributes of ROW, and an XML parser turns a raw tab or line
    // break inside an attribute into a space. The writer therefore has to escape them as character
    // references, or the text with line breaks would come back changed. Quotes, angle brackets and
    // ampersands need escaping for the same reason, and the emoji takes two UTF-16 units that must
    // stay together.
    QTest::newRow("strings") << packetOf(
        FieldType::String,
        {QStringLiteral("O'Neil"), QStringLiteral("O''Neil"), QString(), null,
         QStringLiteral("<a href=\"x\">&amp;</a>"), QStringLiteral("送货单 客户名称"),
         QStringLiteral("line1\nline2\r\n\tend "), QStringLiteral("  lead"),
         QStringLiteral("😀 surrogate pair")},
        50);
    QTest::newRow("text") << packetOf(FieldType::Text,
                                      {QString(QStringLiteral("模板")).repeated(5000), null});
    // Currency counts ten-thousandths in 64 bits, so raw 1 is 0.0001 and the largest raw value is
    // 922337203685477.5807. A detour through double, with its 53 bits of precision, would lose the
    // last digits of the extremes.
    QTest::newRow("numeric extremes")
        << packetOf(FieldType::Numeric,
                    {Currency::fromRaw(std::numeric_limits<qint64>::max()),
                     Currency::fromRaw(std::numeric_limits<qint64>::min()), Currency::fromRaw(-1),
                     Currency::fromRaw(1), Currency(), null},
                    18, 4);
    // The lowest 64-bit value has no positive counterpart, so a reader that parsed the digits
    // first and negated afterwards would overflow on it.
    QTest::newRow("integers") << packetOf(FieldType::BigInt,
                                          {qint64(std::numeric_limits<qint64>::max()),
                                           qint64(std::numeric_limits<qint64>::min()), 0, null});
    QTest::newRow("smallint") << packetOf(FieldType::SmallInt, {-32768, 32767, null});
    QTest::newRow("integer") << packetOf(FieldType::Integer, {INT32_MIN, INT32_MAX});
    // 0.1 and -1/3 have no exact binary form, so text with too few digits would read back as a
    // neighbouring double. 1.7976931348623157e308 is the largest finite double, and infinity has
    // no digits at all.
    QTest::newRow("doubles") << packetOf(FieldType::Double,
                                         {0.1, -2.5e-300, 1.7976931348623157e308, 0.0, -1.0 / 3.0,
                                          std::numeric_limits<double>::infinity(), null});
    QTest::newRow("dates") << packetOf(FieldType::Date,
                                       {dt(2024, 2, 29), dt(1, 1, 1), dt(9999, 12, 31), null});
    // A time of day is carried as a QDateTime on 30 December 1899, day zero of OLE dates. The
    // first value is the last millisecond of that day and the second is its midnight, where the
    // whole OLE value is zero and must still not turn into a null.
    QTest::newRow("times") << packetOf(FieldType::Time,
                                       {dt(1899, 12, 30, 23, 59, 59, 999), dt(1899, 12, 30), null});
    QTest::newRow("timestamps") << packetOf(FieldType::Timestamp,
                                            {dt(2016, 10, 1, 8, 30, 0, 5), null});
    QTest::newRow("booleans") << packetOf(FieldType::Boolean, {true, false, null});
    // Holds each byte value from 0 to 255 once, so a zero byte that ends a C string and bytes that
    // are not valid UTF-8 are both covered.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("blobs") << packetOf(FieldType::Blob, {all, QByteArray(), null});

    DataPacket wide;
    wide.fields = {{QStringLiteral("id"), FieldType::String, 17, 0},
                   {QStringLiteral("dj"), FieldType::Numeric, 18, 4},
                   {QStringLiteral("ywrq"), FieldType::Date, 0, 0},
                   {QStringLiteral("yx"), FieldType::Integer, 0, 0}};
    // Nulls appear in a full row and scattered between values, so a reader that skipped a missing
    // cell without keeping its position would shift the later ones.
    wide.rows = {{QStringLiteral("20240101120000001"), Currency::fromRaw(12345), dt(2024, 1, 1), 1},
                 {null, null, null, null},
                 {QStringLiteral("x"), null, dt(2024, 1, 2), null}};
    QTest::newRow("mixed rows") << wide;
}

void tst_DataPacket::roundTrip()
{
    QFETCH(DataPacket, packet);
    QString error;
    const QString xml = packet.toXml();
    const auto fromXml = DataPacket::fromXml(xml, &error);
    // QVERIFY2 leaves the test function when it fails, so the dereference on the next line is
    // reached only with a packet present. The XML goes into the message because the parser's error
    // alone would not show what was written.
    QVERIFY2(fromXml, qPrintable(error + QLatin1Char('\n') + xml));
    QVERIFY2(*fromXml == packet,
             qPrintable(describe(*fromXml) + QStringLiteral("\n---\n") + describe(packet)));
    const auto fromBinary = DataPacket::fromBinary(packet.toBinary(), &error);
    QVERIFY2(fromBinary, qPrintable(error));
    QVERIFY2(*fromBinary == packet, qPrintable(describe(*fromBinary)));
}

void tst_DataPacket::unusableNamesKeepTheirFields()
{
    // Names that cannot be attributes, duplicates and names that look like generated ones.
    DataPacket p;
    // Each cell below holds its column's index times ten. A value that lands in the wrong column,
    // which is easy with two columns both named ID, therefore shows up as a difference, and the
    // original names must return as well.
    for (const char *name : {"ID", "ID", "a b", "COUNT(*)", "1st", "xmlns", "_f1", "", "统计条件"})
        p.fields.append({QString::fromUtf8(name), FieldType::Integer, 0, 0});
    QList<OleVariant> row;
    for (int i = 0; i < p.fieldCount(); ++i)
        row.append(i * 10);
    p.rows = {row};
    QString error;
    const auto back = DataPacket::fromXml(p.toXml(), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, p);
    // The ninth name is a legal XML name although it is not ASCII, so it serves as the attribute
    // name itself. Its value is 8 * 10 = 80.
    QVERIFY(p.toXml().contains(QStringLiteral("统计条件=\"80\"")));
}

void tst_DataPacket::charactersXmlCannotCarry()
{
    // XML 1.0 allows neither U+0001 nor a lone surrogate such as U+D800, not even as a character
    // reference. Each has to be replaced by U+FFFD, one for one, or the reader would reject what
    // the writer produced.
    const QString bad = QStringLiteral("a") + QChar(0x1) + QChar(0xD800) + QStringLiteral("b");
    const DataPacket p = packetOf(FieldType::String, {bad});
    QString error;
    const auto back = DataPacket::fromXml(p.toXml(), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->value(0, 0).toString(),
             QStringLiteral("a") + QChar(0xFFFD) + QChar(0xFFFD) + QStringLiteral("b"));
    // The binary form carries the text unchanged.
    const auto binary = DataPacket::fromBinary(p.toBinary(), &error);
    QVERIFY2(binary, qPrintable(error));
    // The size counts UTF-16 units: a, U+0001, U+D800 and b make four.
    QCOMPARE(binary->value(0, 0).toString().size(), bad.size());
}

void tst_DataPacket::fieldLookup()
{
    DataPacket p;
    p.fields = {{QStringLiteral("LSH"), FieldType::String, 17, 0},
                {QStringLiteral("wldwLBBH"), FieldType::String, 17, 0},
                {QStringLiteral("lsh"), FieldType::String, 17, 0},
                {QStringLiteral("客户"), FieldType::String, 17, 0}};
    // The lookup ignores case and the first match wins: lsh gives 0, the field spelled LSH,
    // although field 2 has exactly the spelling asked for.
    QCOMPARE(p.fieldIndex(u"lsh"), 0);
    QCOMPARE(p.fieldIndex(u"WLDWLBBH"), 1);
    QCOMPARE(p.fieldIndex(u"客户"), 3);
    // A prefix of a name is no match, and neither is empty text; both give -1.
    QCOMPARE(p.fieldIndex(u"ls"), -1);
    QCOMPARE(p.fieldIndex(u""), -1);
}

void tst_DataPacket::valueOutOfRange()
{
    const DataPacket p = packetOf(FieldType::Integer, {1});
    QCOMPARE(p.value(0, 0).toInt64(), 1);
    // The arguments are row, then field. With one row and one field only (0, 0) exists; anything
    // outside must throw, since a returned null could not be told from a null in the data.
    QVERIFY_THROWS_EXCEPTION(platform::VariantError, p.value(1, 0));
    QVERIFY_THROWS_EXCEPTION(platform::VariantError, p.value(0, 1));
    QVERIFY_THROWS_EXCEPTION(platform::VariantError, p.value(-1, 0));
}

void tst_DataPacket::hostileXml_data()
{
    QTest::addColumn<QString>("xml");
    // The first marker takes the type of field A and the second the content of ROWDATA. The
    // two-argument arg fills both in one pass, so inserted text is not searched for markers again.
    const QString head = QStringLiteral(
        "<DATAPACKET version=\"1\"><METADATA><FIELDS><FIELD name=\"A\" type=\"%1\"/></FIELDS>"
        "</METADATA><ROWDATA>%2</ROWDATA></DATAPACKET>");
    QTest::newRow("empty") << QString();
    QTest::newRow("not xml") << QStringLiteral("hello");
    QTest::newRow("other root") << QStringLiteral("<X/>");
    QTest::newRow("other version") << QStringLiteral(
        "<DATAPACKET version=\"2\"><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>");
    QTest::newRow("no metadata") << QStringLiteral("<DATAPACKET><ROWDATA/></DATAPACKET>");
    QTest::newRow("rows before metadata")
        << QStringLiteral("<DATAPACKET><ROWDATA/><METADATA><FIELDS/></METADATA></DATAPACKET>");
    // One reference to b yields eight copies of a, 80 characters from three typed ones, and deeper
    // nesting multiplies further. Both rows that declare entities must be refused.
    QTest::newRow("entity expansion") << QStringLiteral(
        "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<DATAPACKET><METADATA><FIELDS><FIELD name=\"A\" type=\"string\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"&b;\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("external entity")
        << QStringLiteral("<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><DATAPACKET/>");
    QTest::newRow("unknown type") << head.arg(QStringLiteral("money"), QString());
    QTest::newRow("unknown attribute")
        << head.arg(QStringLiteral("string"), QStringLiteral("<ROW B=\"1\"/>"));
    QTest::newRow("bad integer") << head.arg(QStringLiteral("integer"),
                                             QStringLiteral("<ROW A=\"1x\"/>"));
    // 2147483648 is one more than INT32_MAX, which the round trip accepts, so the two tests
    // together pin the limit from both sides.
    QTest::newRow("integer overflow")
        << head.arg(QStringLiteral("integer"), QStringLiteral("<ROW A=\"2147483648\"/>"));
    QTest::newRow("smallint overflow")
        << head.arg(QStringLiteral("smallint"), QStringLiteral("<ROW A=\"40000\"/>"));
    QTest::newRow("bigint overflow")
        << head.arg(QStringLiteral("bigint"), QStringLiteral("<ROW A=\"9223372036854775808\"/>"));
    // 1e5 would fit the range; it is the notation that is refused.
    QTest::newRow("numeric exponent")
        << head.arg(QStringLiteral("numeric"), QStringLiteral("<ROW A=\"1e5\"/>"));
    // The number has 16 digits before the point. Scaled to ten-thousandths it is 10^19, above the
    // 64-bit limit of about 9.22 * 10^18.
    QTest::newRow("numeric overflow")
        << head.arg(QStringLiteral("numeric"), QStringLiteral("<ROW A=\"1000000000000000\"/>"));
    // 2023 is not a leap year. The round trip uses 29 February 2024, which exists and must be
    // accepted.
    QTest::newRow("bad date") << head.arg(QStringLiteral("date"),
                                          QStringLiteral("<ROW A=\"2023-02-29\"/>"));
    QTest::newRow("date with zone") << head.arg(
        QStringLiteral("timestamp"), QStringLiteral("<ROW A=\"2023-02-01T10:00:00Z\"/>"));
    QTest::newRow("bad time") << head.arg(QStringLiteral("time"),
                                          QStringLiteral("<ROW A=\"25:00:00\"/>"));
    QTest::newRow("bad boolean") << head.arg(QStringLiteral("boolean"),
                                             QStringLiteral("<ROW A=\"yes\"/>"));
    QTest::newRow("bad base64") << head.arg(QStringLiteral("blob"),
                                            QStringLiteral("<ROW A=\"@@@\"/>"));
    QTest::newRow("unknown element")
        << head.arg(QStringLiteral("string"), QStringLiteral("<COL/>"));
    QTest::newRow("duplicate attribute")
        << head.arg(QStringLiteral("string"), QStringLiteral("<ROW A=\"1\" A=\"2\"/>"));
    QTest::newRow("unclosed") << head.arg(QStringLiteral("string"),
                                          QStringLiteral("<ROW A=\"1\">"));
    QTest::newRow("trailing element")
        << head.arg(QStringLiteral("string"), QString()) + QStringLiteral("<X/>");
    QTest::newRow("duplicate field names") << QStringLiteral(
        "<DATAPACKET><METADATA><FIELDS><FIELD name=\"A\" type=\"string\"/>"
        "<FIELD name=\"A\" type=\"string\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>");
    QTest::newRow("negative size") << QStringLiteral(
        "<DATAPACKET><METADATA><FIELDS><FIELD name=\"A\" type=\"string\" size=\"-1\"/>"
        "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
}

void tst_DataPacket::hostileXml()
{
    QFETCH(QString, xml);
    QString error;
    const auto packet = DataPacket::fromXml(xml, &error);
    QVERIFY2(!packet, qPrintable(xml));
    // A refusal also needs a text, otherwise the caller has nothing to report.
    QVERIFY(!error.isEmpty());
}

void tst_DataPacket::hostileBinary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    const QByteArray valid = packetOf(FieldType::Integer, {1, 2}).toBinary();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an array") << hex("01");
    // A complete packet with one byte after it: the reader must check that it used up its input,
    // not merely that it found a packet.
    QTest::newRow("trailing byte") << valid + char(0);
    QTest::newRow("wrong version") << hex("83 02 80 80");
    QTest::newRow("map instead of array") << hex("a0");
    QTest::newRow("indefinite array") << hex("9f 01 80 80 ff");
    // [1, [["V","integer",0,0]], [[1, 2]]]: a row longer than the fields
    QTest::newRow("row too long") << hex("83 01 81 84 61 56 67 696e7465676572 00 00 81 82 01 02");
    QTest::newRow("wrong kind") << hex("83 01 81 84 61 56 67 696e7465676572 00 00 81 81 61 78");
    QTest::newRow("unknown type name") << hex("83 01 81 84 61 56 63 787878 00 00 80");
    // The announced number of rows is far beyond what the input could hold, so a reader must not
    // reserve memory on the strength of the count alone.
    QTest::newRow("huge row count") << hex("83 01 80 9b 7fffffffffffffff");
    QTest::newRow("unknown tag") << hex("83 01 81 84 61 56 67 696e7465676572 00 00 81 81 d8 63 01");
    QTest::newRow("integer beyond int64")
        << hex("83 01 81 84 61 56 66 626967696e74 00 00 81 81 1b ffffffffffffffff");
    QTest::newRow("decimal with a float exponent")
        << hex("83 01 81 84 61 56 67 6e756d65726963 00 00 81 81 c4 82 f9 3c00 01");
    QTest::newRow("invalid utf8") << hex("83 01 81 84 61 56 66 737472696e67 00 00 81 81 62 c328");
    // Values the field type cannot hold, which the XML form refuses too.
    QTest::newRow("integer beyond 32 bits")
        << hex("83 01 81 84 61 56 67 696e7465676572 00 00 81 81 1a ff7fffff");
    QTest::newRow("integer below 32 bits")
        << hex("83 01 81 84 61 56 67 696e7465676572 00 00 81 81 3a 80000000");
    QTest::newRow("smallint beyond 16 bits")
        << hex("83 01 81 84 61 56 68 736d616c6c696e74 00 00 81 81 19 8000");
}

void tst_DataPacket::hostileBinary()
{
    QFETCH(QByteArray, bytes);
    QString error;
    const auto packet = DataPacket::fromBinary(bytes, &error);
    QVERIFY2(!packet, bytes.toHex(' ').constData());
    QVERIFY(!error.isEmpty());
}

void tst_DataPacket::everyTruncationOfBinaryFails()
{
    DataPacket p;
    p.fields = {{QStringLiteral("s"), FieldType::String, 10, 0},
                {QStringLiteral("n"), FieldType::Numeric, 18, 4},
                {QStringLiteral("t"), FieldType::Timestamp, 0, 0},
                {QStringLiteral("b"), FieldType::Blob, 0, 0}};
    p.rows = {
        {QStringLiteral("中文"), Currency::fromRaw(5), dt(2020, 1, 1, 1, 1, 1), QByteArray("xyz")},
        {OleVariant::null(), OleVariant::null(), OleVariant::null(), OleVariant::null()}};
    const QByteArray bytes = p.toBinary();
    // The loop stops one short of the full size, so it tries each proper prefix, the empty one
    // included, but not the complete packet, which is valid. Text, money, time and bytes in the
    // first row let cuts fall inside values as well as between them.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QString error;
        QVERIFY2(!DataPacket::fromBinary(QByteArrayView(bytes).first(n), &error),
                 qPrintable(QString::number(n)));
    }
}

void tst_DataPacket::queryResultRoundTrip()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    QVERIFY2(
        temp.run(
            {QStringLiteral("create table t (s varchar(20), n numeric(18,4), d date, tm time, "
                            "ts timestamp, bo boolean, tx blob sub_type 1, bl blob, i integer)"),
             QStringLiteral("insert into t values ('O''Neil 中文', -922337203685477.5807, "
                            "'2024-2-29', '23:59:59.999', '2016-10-1 08:30:00', true, "
                            "'长文本', x'00FF10', 7)"),
             QStringLiteral("insert into t (s) values (null)")},
            &error),
        qPrintable(error));
    const auto packet = temp.database().query(QStringLiteral("select * from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    QCOMPARE(packet->rowCount(), 2);
    QCOMPARE(packet->value(0, 0).toString(), QStringLiteral("O'Neil 中文"));
    // The literal is one step above the lowest Currency: -922337203685477.5807 is raw
    // -9223372036854775807. A match shows that the amount came out of the database without passing
    // through a double.
    QCOMPARE(packet->value(0, 1).toCurrency().raw(), std::numeric_limits<qint64>::min() + 1);
    QCOMPARE(packet->value(0, 7).toBytes(), QByteArray::fromHex("00FF10"));
    const auto xml = DataPacket::fromXml(packet->toXml(), &error);
    QVERIFY2(xml, qPrintable(error));
    QCOMPARE(*xml, *packet);
    const auto binary = DataPacket::fromBinary(packet->toBinary(), &error);
    QVERIFY2(binary, qPrintable(error));
    QCOMPARE(*binary, *packet);
    // The second insert names s alone and sets it to null. The other columns have no default, so
    // the whole row has to be null.
    for (int i = 0; i < packet->fieldCount(); ++i)
        QVERIFY(packet->value(1, i).isNull());
}

QTEST_GUILESS_MAIN(tst_DataPacket)
#include "tst_datapacket.moc"
