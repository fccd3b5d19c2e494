/*
 * Checks that request and reply records survive packing into an OleVariant, a trip through CBOR
 * and unpacking, and that malformed values are refused with RecordError. The table from recordRows
 * drives both the round trips and the refusals: it pairs a hand-written layout with function
 * pointers from opsFor, so one test body serves many record types. The sample helpers build the
 * record and, separately, the value expected on the wire, so they must give the same result for
 * the same field name and sample. The other tests take single records through edge cases or
 * through a client and server exchange.
 */
#include "platform/variant/VariantCbor.h"
#include "shared/SCCanSuLei.h"

#include <QtTest>

using platform::OleVariant;
using platform::VariantType;

namespace {

// Sample values: 0 leaves every string empty, 1 fills them with Chinese text.
enum Sample { EmptySample = 0, ChineseSample = 1 };

// The field name is part of the text, so two string fields that change places on the wire do not
// compare equal. The closing quote mark adds a character that is special in SQL. For the field Lsh
// the Chinese sample is 账套Lsh'.
QString sampleString(const QString &name, int sample)
{
    return sample == ChineseSample ? QStringLiteral("账套") + name + u'\'' : QString();
}

// The user travels as a packed variant inside other records, so this returns the result of ToOle
// and not the TUser itself.
OleVariant sampleUser(int sample)
{
    TUser u;
    if (sample == ChineseSample) {
        u.ID = QStringLiteral("1");
        u.Name = QStringLiteral("管理员");
        u.Pass = QStringLiteral("21232f297a57a5a743894a0e4a801fc3");
        u.QuanXian = QString(300, u'1');
    }
    return u.ToOle();
}

// Picks the content by field name: User and YhOle hold a packed user, names ending in Sql hold a
// statement list, and other names such as JgData or Mb get a mixed array. Both sampleRecord and
// elementMatches call it with the same name, which is what makes their results comparable.
OleVariant sampleVariant(const char *name, int sample)
{
    const QString n = QString::fromUtf8(name);
    if (n == u"User" || n == u"YhOle")
        return sampleUser(sample);
    if (n.endsWith(u"Sql")) {
        // An empty statement list is an array with bounds 0 to -1, not an empty variant;
        // StrArrFromOle refuses the latter.
        if (sample == EmptySample)
            return OleVariant::arrayOfBounds(0, -1);
        // The list starts at 3 so that a lost lower bound shows up, and its last statement is
        // empty so that a dropped element does too.
        return StrArrToOle({QStringLiteral("select * from spzl where spmc='苹果'"),
                            QStringLiteral("update xtsz set gsm='某某公司'"), QString()},
                           3);
    }
    if (sample == EmptySample)
        return OleVariant();
    // Nested packets and values of every scalar kind travel unchanged.
    return OleVariant::array({QStringLiteral("<DATAPACKET Version=\"2.0\">送货单</DATAPACKET>"),
                              OleVariant::array({1, OleVariant::null()}, 2),
                              platform::Currency::fromRaw(123456789), QByteArray("\0\1\2", 3),
                              QDateTime(QDate(2016, 10, 1), QTime(8, 30)), 2.5, true});
}

TCommandInfo sampleCommand(int sample)
{
    TCommandInfo c;
    if (sample == ChineseSample) {
        c.MessageID = 1134;
        c.Par1 = QStringLiteral("送货单视图");
        c.Par2 = QStringLiteral("lsh001");
        c.NeiRon = OleVariant::array({QStringLiteral("<DATAPACKET/>"), OleVariant()});
        // The top bit is set, so a handle that passed through a signed 32-bit value without being
        // converted back would no longer match.
        c.CtrlFormHandle = 0x80000001u;
    }
    return c;
}

// Builds a record without knowing its fields: R::Fields() gives a tuple of names and member
// pointers, and the fold over it calls fill once per field, in order. The branch is chosen at
// compile time from the member's type.
template <class R> R sampleRecord(int sample)
{
    R r;
    std::apply(
        [&](const auto &...f) {
            auto fill = [&](const char *name, auto &member) {
                using M = std::remove_cvref_t<decltype(member)>;
                // A type not named here falls to the last branch and is assigned a TCommandInfo,
                // so a field of a new type needs its own branch to compile or to get a sensible
                // sample.
                if constexpr (std::is_same_v<M, QString>)
                    member = sampleString(QString::fromUtf8(name), sample);
                else if constexpr (std::is_same_v<M, OleVariant>)
                    member = sampleVariant(name, sample);
                else if constexpr (std::is_same_v<M, std::uint8_t>)
                    member = sample == ChineseSample ? 255 : 0;
                else if constexpr (std::is_same_v<M, bool>)
                    member = sample == ChineseSample;
                else
                    member = sampleCommand(sample);
            };
            (fill(f.name, r.*(f.member)), ...);
        },
        R::Fields());
    return r;
}

// What a test needs of one record type, without templates in the data tables.
struct RecordOps
{
    OleVariant (*pack)(int sample) = nullptr;
    // Unpacks into a record that held other values and compares with the sample.
    bool (*unpackMatches)(const OleVariant &value, int sample) = nullptr;
    // Unpacks; true when RecordError was thrown and the record kept its old values.
    bool (*unpackRefused)(const OleVariant &value) = nullptr;
};

// The lambdas capture nothing, so they convert to plain function pointers. The record type R lives
// on only inside them, which lets records of different types share one table column.
template <class R> RecordOps opsFor()
{
    RecordOps ops;
    ops.pack = [](int sample) { return sampleRecord<R>(sample).ToOle(); };
    ops.unpackMatches = [](const OleVariant &value, int sample) {
        // 1 - sample picks the other sample: 0 becomes 1 and 1 becomes 0. A field that FromOle
        // forgot to write would keep the wrong value and break the comparison.
        R r = sampleRecord<R>(1 - sample);
        r.FromOle(value);
        return r == sampleRecord<R>(sample);
    };
    ops.unpackRefused = [](const OleVariant &value) {
        R r = sampleRecord<R>(ChineseSample);
        try {
            r.FromOle(value);
        } catch (const RecordError &) {
            // False stands for both failures: the record changed although the value was refused,
            // or, below, nothing was thrown. An exception of another type is not caught here and
            // reaches Qt Test.
            return r == sampleRecord<R>(ChineseSample);
        }
        return false;
    };
    return ops;
}

// One line of the record table. The texts are string literals, so the pointers stay valid after
// the list is gone.
struct RecordRow
{
    const char *name;
    // True when the record travels as a single string with no array around it.
    bool bare;
    // Field:kind per element in wire order; kinds S string, V variant, I byte, B Boolean,
    // C command.  A bare record has one S field.
    const char *layout;
    RecordOps ops;
};

// The wire shapes, written out here independently of the records' own field lists.
QList<RecordRow> recordRows()
{
    constexpr bool bare = true;
    constexpr bool array = false;
    // The number of fields does not tell the shape: TsmGetCmd_In and TsmExit_in each have one
    // string, but the first travels bare and the second as a one-element array. Names must match
    // the record's own spelling exactly, since the samples are built from them; Id and ID give
    // different texts. A record is covered by the table-driven tests only if it has a row here.
    return {
        {"TsmGetCmd_In", bare, "ID:S", opsFor<TsmGetCmd_In>()},
        {"TsmGetYhLb_In", bare, "DbDir:S", opsFor<TsmGetYhLb_In>()},
        {"TsmDlYz_In", bare, "DbDir:S", opsFor<TsmDlYz_In>()},
        {"TsmDlYz_Out", array, "Id:S ReStr:S YhOle:V", opsFor<TsmDlYz_Out>()},
        {"TsmGetSj_in", array, "Id:S User:V NeedQx:I Sql:V DbDir:S", opsFor<TsmGetSj_in>()},
        {"TsmGetSj_Out", array, "ReStr:S JgData:V", opsFor<TsmGetSj_Out>()},
        {"TsmExCmd_in", array, "Id:S User:V NeedQx:I ExeSql:V OpenSql:V DbDir:S",
         opsFor<TsmExCmd_in>()},
        {"TsmExCmd_Out", array, "ReStr:S Cmd:C", opsFor<TsmExCmd_Out>()},
        {"TsmGetNewBianHao_in", array, "Id:S StName:S DbDir:S", opsFor<TsmGetNewBianHao_in>()},
        {"TsmGetNewBianHao_Out", bare, "ReStr:S", opsFor<TsmGetNewBianHao_Out>()},
        {"TsmDjbcA_in", array, "ID:S User:V NeedQx:I ExeSql:V OpenSql:V StName:S DbDir:S",
         opsFor<TsmDjbcA_in>()},
        {"TsmDjbcA_out", array, "Lsh:S ReStr:S Cmd:C", opsFor<TsmDjbcA_out>()},
        {"TsmDjbcU_in", array, "ID:S User:V NeedQx:I ExeSql:V OpenSql:V StName:S Lsh:S DbDir:S",
         opsFor<TsmDjbcU_in>()},
        {"TsmDjbcU_out", array, "ReStr:S Cmd:C", opsFor<TsmDjbcU_out>()},
        {"TsmDjSh_in", array, "ID:S User:V NeedQx:I Lsh:S Tbname:S OpenSql:V IsSenHe:B DbDir:S",
         opsFor<TsmDjSh_in>()},
        {"TsmDjSh_out", array, "ReStr:S Cmd:C", opsFor<TsmDjSh_out>()},
        {"TsmDjZfHf_in", array, "ID:S User:V NeedQx:I Lsh:S Tbname:S OpenSql:V YouXiao:B DbDir:S",
         opsFor<TsmDjZfHf_in>()},
        {"TsmDjZfHf_out", array, "ReStr:S Cmd:C", opsFor<TsmDjZfHf_out>()},
        {"TsmDjSc_in", array, "ID:S User:V NeedQx:I Lsh:S Tbname:S DbDir:S", opsFor<TsmDjSc_in>()},
        {"TsmDjSc_out", array, "ReStr:S Cmd:C", opsFor<TsmDjSc_out>()},
        {"TsmMbXg_in", array, "User:V NeedQx:I DbDir:S MbLx:S Mbm:S Mb:V", opsFor<TsmMbXg_in>()},
        {"TsmMbXg_out", array, "ReStr:S", opsFor<TsmMbXg_out>()},
        {"TsmMbJr_in", array, "User:V NeedQx:I DbDir:S MbLx:S Mbm:S Mb:V", opsFor<TsmMbJr_in>()},
        {"TsmMbJr_out", array, "ReStr:S", opsFor<TsmMbJr_out>()},
        {"TsmExit_in", array, "ID:S", opsFor<TsmExit_in>()},
        {"TsmGetZtLst_Out", bare, "ZtLst:S", opsFor<TsmGetZtLst_Out>()},
    };
}

struct LayoutField
{
    QString name;
    char kind = '?';
};

// Turns "ReStr:S Cmd:C" into the pairs ReStr with S and Cmd with C. Tokens must be separated by
// exactly one space and each needs a colon followed by a kind letter, because the parts are read
// without a check.
QList<LayoutField> parseLayout(const char *layout)
{
    QList<LayoutField> fields;
    for (const QString &token : QString::fromLatin1(layout).split(u' ')) {
        const QStringList parts = token.split(u':');
        fields.append({parts.at(0), parts.at(1).at(0).toLatin1()});
    }
    return fields;
}

// The element of `kind` that the sample of field `name` must pack to, where it is fixed.
bool elementMatches(const OleVariant &e, const LayoutField &f, int sample)
{
    switch (f.kind) {
    case 'S':
        return e == OleVariant(sampleString(f.name, sample));
    case 'V':
        return e == sampleVariant(f.name.toLatin1().constData(), sample);
    case 'I':
        // The type is checked along with the number, so 255 sent as a text or as another numeric
        // kind does not pass.
        return e.type() == VariantType::Int64 && e.toInt64() == (sample ? 255 : 0);
    case 'B':
        return e.type() == VariantType::Bool && e.toBool() == bool(sample);
    case 'C':
        return e == TCommandList::CmdInfoToOle(sampleCommand(sample));
    }
    // An unknown kind letter matches nothing, so a typing mistake in a layout makes the round trip
    // fail.
    return false;
}

// A value of a kind that an element of `kind` must not accept.
OleVariant wrongKindFor(char kind)
{
    switch (kind) {
    case 'S':
        return OleVariant(7);
    case 'I':
        return OleVariant(QStringLiteral("3"));
    case 'B':
        return OleVariant(1);
    case 'C':
        return OleVariant(QStringLiteral("1134"));
    }
    // Not reached for V, which the caller skips.
    return OleVariant();
}

} // namespace

// Registers both types with Qt's meta type system, which the data tables use to store their
// columns. The macro has to be used outside any namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(OleVariant)
Q_DECLARE_METATYPE(RecordOps)

class TestSCCanSuLei final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void malformedRefused_data();
    void malformedRefused();
    void bareAcceptsEmptyAndNull();
    void needQxRange_data();
    void needQxRange();
    void cmdOfOtherLengthIsNoCommand();
    void sqlBoundsWalkedInOrder();
    void sqlListRefused_data();
    void sqlListRefused();
    void resultsKeepTheBoundsOfTheQueries();
    void documentReplyKeepsClientCommand();
    void loginReplyKeepsClientSession();
};

// Gives two rows per record, one for each sample. The layout is stored as a QString and turned
// back into Latin-1 by the test.
void TestSCCanSuLei::roundTrip_data()
{
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<RecordOps>("ops");
    QTest::addColumn<int>("sample");
    for (const RecordRow &row : recordRows()) {
        const QString layout = QString::fromLatin1(row.layout);
        QTest::addRow("%s empty", row.name) << row.bare << layout << row.ops << int(EmptySample);
        QTest::addRow("%s chinese", row.name)
            << row.bare << layout << row.ops << int(ChineseSample);
    }
}

void TestSCCanSuLei::roundTrip()
{
    QFETCH(bool, bare);
    QFETCH(QString, layout);
    QFETCH(RecordOps, ops);
    QFETCH(int, sample);
    const QList<LayoutField> fields = parseLayout(layout.toLatin1().constData());
    const OleVariant packed = ops.pack(sample);
    if (bare) {
        // Checks the table itself: a bare row must describe exactly one field.
        QCOMPARE(fields.size(), 1);
        QCOMPARE(packed.type(), VariantType::String);
        QVERIFY(elementMatches(packed, fields.at(0), sample));
    } else {
        QVERIFY(packed.isArray());
        // The lower bound and the length are settled first, because the loop uses i both as an
        // array index and as a position in the layout.
        QCOMPARE(packed.lowBound(), 0);
        QCOMPARE(packed.elementCount(), fields.size());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY2(elementMatches(packed.at(i), fields.at(i), sample),
                     qPrintable(QStringLiteral("element %1 (%2) is %3")
                                    .arg(i)
                                    .arg(fields.at(i).name)
                                    .arg(packed.at(i).displayText())));
    }
    // Unpacking the local value first separates the two causes of a failure: if this passes and
    // the later call fails, the fault lies in the CBOR step.
    QVERIFY(ops.unpackMatches(packed, sample));

    // Across the wire every element keeps its kind and every nested array its bounds.
    const OleVariant received = platform::decodeCbor(platform::encodeCbor(packed));
    QCOMPARE(received, packed);
    QVERIFY(ops.unpackMatches(received, sample));
}

// Starts from a good packet and damages one thing at a time, so a refusal can only come from that
// change. A record laid out as "ReStr:S Cmd:C" gives seven rows: five for the shape of the whole
// value and one for each of its two elements.
void TestSCCanSuLei::malformedRefused_data()
{
    QTest::addColumn<RecordOps>("ops");
    QTest::addColumn<OleVariant>("value");
    for (const RecordRow &row : recordRows()) {
        const OleVariant good = row.ops.pack(ChineseSample);
        const QList<LayoutField> fields = parseLayout(row.layout);
        if (row.bare) {
            // A bare record sent as a one-element array: the shape of TsmExit_in.
            QTest::addRow("%s as one-element array", row.name)
                << row.ops << OleVariant::array({good});
            // Empty and null are missing from the bare rows because a bare record accepts them;
            // bareAcceptsEmptyAndNull covers that.
            QTest::addRow("%s as integer", row.name) << row.ops << OleVariant(5);
            QTest::addRow("%s as Boolean", row.name) << row.ops << OleVariant(true);
            continue;
        }
        const QList<OleVariant> elements = good.elements();
        QTest::addRow("%s as bare string", row.name) << row.ops << OleVariant(QStringLiteral("x"));
        QTest::addRow("%s empty variant", row.name) << row.ops << OleVariant();
        QTest::addRow("%s one element short", row.name)
            << row.ops << OleVariant::array(elements.mid(0, elements.size() - 1));
        QTest::addRow("%s one element more", row.name)
            << row.ops << OleVariant::array(elements + QList<OleVariant>{OleVariant()});
        // Same elements and same count, but bounds 1 to n. The lower bound must be 0, so the
        // length alone is not enough to accept a packet.
        QTest::addRow("%s bounds from 1", row.name) << row.ops << OleVariant::array(elements, 1);
        for (int i = 0; i < fields.size(); ++i) {
            const char kind = fields.at(i).kind;
            if (kind == 'V')
                continue; // V takes any value
            // A fresh copy for each position keeps all other elements valid.
            QList<OleVariant> swapped = elements;
            swapped[i] = wrongKindFor(kind);
            QTest::addRow("%s element %d of kind %c gets the wrong kind", row.name, i, kind)
                << row.ops << OleVariant::array(swapped);
        }
    }
}

void TestSCCanSuLei::malformedRefused()
{
    QFETCH(RecordOps, ops);
    QFETCH(OleVariant, value);
    QVERIFY(ops.unpackRefused(value));
}

void TestSCCanSuLei::bareAcceptsEmptyAndNull()
{
    // A bare record is a string conversion: nothing and null read as "".
    TsmGetCmd_In in;
    // The old text makes sure that FromOle writes an empty string and does not simply leave the
    // field alone.
    in.ID = QStringLiteral("old");
    in.FromOle(OleVariant());
    QCOMPARE(in.ID, QString());
    in.ID = QStringLiteral("old");
    in.FromOle(OleVariant::null());
    QCOMPARE(in.ID, QString());

    // The same holds for a string inside an array: the null element reads as "", while the array
    // around it is still required.
    TsmExit_in exit;
    exit.FromOle(OleVariant::array({OleVariant::null()}));
    QCOMPARE(exit.ID, QString());
}

void TestSCCanSuLei::needQxRange_data()
{
    QTest::addColumn<qint64>("needQx");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << qint64(0) << true;
    QTest::newRow("2 no right needed") << qint64(2) << true;
    QTest::newRow("44") << qint64(44) << true;
    QTest::newRow("255") << qint64(255) << true;
    // Keeping the low 8 bits would make 258 the index that needs no right.
    QTest::newRow("258") << qint64(258) << false;
    QTest::newRow("256") << qint64(256) << false;
    QTest::newRow("-1") << qint64(-1) << false;
    // The low 32 bits of this value are 2, so narrowing it to an int before the range check would
    // let it through. The plus binds tighter than the stream operators, so the sum is one column
    // value.
    QTest::newRow("2^32 + 2") << (qint64(1) << 32) + 2 << false;
}

void TestSCCanSuLei::needQxRange()
{
    QFETCH(qint64, needQx);
    QFETCH(bool, accepted);
    TsmExCmd_in in;
    // No row uses 9, so an accepted value proves that the field was read, and a 9 after a refusal
    // proves that it was left alone.
    in.NeedQx = 9;
    QList<OleVariant> elements = in.ToOle().elements();
    // Element 2 is NeedQx in the layout of TsmExCmd_in. The rest comes from a valid packet, so
    // only this number can cause a refusal.
    elements[2] = OleVariant(needQx);
    if (accepted) {
        in.FromOle(OleVariant::array(elements));
        QCOMPARE(int(in.NeedQx), int(needQx));
    } else {
        QVERIFY_THROWS_EXCEPTION(RecordError, in.FromOle(OleVariant::array(elements)));
        QCOMPARE(int(in.NeedQx), 9);
    }
}

// An array of four or six elements in Cmd is not an error. The record is still read, so the
// message in ReStr gets through, and Cmd becomes a default TCommandInfo. A Cmd that is no array at
// all, such as a text, is refused.
void TestSCCanSuLei::cmdOfOtherLengthIsNoCommand()
{
    const OleVariant e;
    for (const OleVariant &cmd :
         {OleVariant::array({1134, e, e, e}), OleVariant::array({1134, e, e, e, 7, e})}) {
        TsmExCmd_Out out;
        // A command left from before must be cleared, not kept, when the received one does not
        // count.
        out.Cmd.MessageID = 1135;
        out.FromOle(OleVariant::array({QStringLiteral("失败"), cmd}));
        QCOMPARE(out.ReStr, QStringLiteral("失败"));
        QCOMPARE(out.Cmd, TCommandInfo{});
    }
}

void TestSCCanSuLei::sqlBoundsWalkedInOrder()
{
    TsmExCmd_in client;
    client.ExeSql = StrArrToOle({QStringLiteral("delete from a"), QStringLiteral("delete from b"),
                                 QStringLiteral("insert into c values('丙')")},
                                3);
    TsmExCmd_in server;
    server.FromOle(platform::decodeCbor(platform::encodeCbor(client.ToOle())));
    // Three statements from lower bound 3 occupy indexes 3 to 5, and the bounds survive packing
    // and CBOR. StrArrFromOle then returns them as an ordinary list counted from 0, in the same
    // order.
    QCOMPARE(server.ExeSql.lowBound(), 3);
    QCOMPARE(server.ExeSql.highBound(), 5);
    QCOMPARE(StrArrFromOle(server.ExeSql),
             (QStringList{QStringLiteral("delete from a"), QStringLiteral("delete from b"),
                          QStringLiteral("insert into c values('丙')")}));

    QCOMPARE(StrArrFromOle(OleVariant::arrayOfBounds(0, -1)), QStringList());
    // A negative lower bound is allowed, and an empty element reads as an empty string. Only the
    // list as a whole may not be an empty variant.
    QCOMPARE(StrArrFromOle(OleVariant::array({OleVariant(), QStringLiteral("x")}, -2)),
             (QStringList{QString(), QStringLiteral("x")}));
    // A list ending at the top of the int range: the walk must stop there, not wrap around.
    const int top = std::numeric_limits<int>::max();
    // The bounds are 2147483646 and 2147483647. A loop that runs while i <= highBound would have
    // to step past the largest int to end.
    QCOMPARE(StrArrFromOle(OleVariant::array({QStringLiteral("a"), QStringLiteral("b")}, top - 1)),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// Unlike a bare record, a statement list gets no lenient reading: a single string is not taken as
// a list of one, and a valid first element does not save a list with a wrong second one.
void TestSCCanSuLei::sqlListRefused_data()
{
    QTest::addColumn<OleVariant>("value");
    QTest::newRow("bare string") << OleVariant(QStringLiteral("select 1 from rdb$database"));
    QTest::newRow("empty variant") << OleVariant();
    QTest::newRow("integer element") << OleVariant::array({QStringLiteral("select 1"), 2});
    QTest::newRow("nested array") << OleVariant::array(
        {OleVariant::array({QStringLiteral("select 1")})});
}

void TestSCCanSuLei::sqlListRefused()
{
    QFETCH(OleVariant, value);
    QVERIFY_THROWS_EXCEPTION(RecordError, StrArrFromOle(value));
}

void TestSCCanSuLei::resultsKeepTheBoundsOfTheQueries()
{
    // The server answers statement i of Sql in element i of JgData.
    TsmGetSj_in request;
    request.Sql = StrArrToOle({QStringLiteral("select * from ygzl"),
                               QStringLiteral("select * from xtsz"), QStringLiteral("select 1")});
    TsmGetSj_in atServer;
    atServer.FromOle(request.ToOle());
    const TStrArr_vm queries = StrArrFromOle(atServer.Sql);
    // The results take their bounds from the request, here 0 to 2, so the client can find each
    // answer under the index of its query.
    OleVariant results =
        OleVariant::arrayOfBounds(atServer.Sql.lowBound(), atServer.Sql.highBound());
    // i indexes the variant by its own bounds and the list from 0. The two agree because
    // StrArrToOle starts at 0 when no lower bound is given.
    for (int i = atServer.Sql.lowBound(); i <= atServer.Sql.highBound(); ++i)
        results.set(i, QStringLiteral("<DATAPACKET>%1</DATAPACKET>").arg(queries.at(i)));
    TsmGetSj_Out reply;
    reply.JgData = results;

    TsmGetSj_Out atClient;
    atClient.FromOle(reply.ToOle());
    QCOMPARE(atClient.JgData.lowBound(), 0);
    QCOMPARE(atClient.JgData.highBound(), 2);
    QCOMPARE(atClient.JgData.at(1).toString(),
             QStringLiteral("<DATAPACKET>select * from xtsz</DATAPACKET>"));
}

void TestSCCanSuLei::documentReplyKeepsClientCommand()
{
    // The client puts its own command into the initial reply; the server keeps it, fills
    // NeiRon and the serial, and sends it back.
    constexpr std::uint32_t handle = 0xC0000010u;
    TsmDjbcA_out initial;
    initial.Cmd.MessageID = 1134;
    initial.Cmd.Par1 = QStringLiteral("shdzbst");
    initial.Cmd.CtrlFormHandle = handle;

    TsmDjbcA_out atServer;
    atServer.FromOle(initial.ToOle());
    // Only Lsh and NeiRon change on the server; the checks below expect all other parts of the
    // command as the client sent them.
    atServer.Lsh = QStringLiteral("202612310001");
    atServer.Cmd.NeiRon = OleVariant::array({QStringLiteral("<DATAPACKET>送货单</DATAPACKET>")});

    TsmDjbcA_out atClient;
    atClient.FromOle(atServer.ToOle());
    QCOMPARE(atClient.Cmd.MessageID, 1134);
    QCOMPARE(atClient.Cmd.CtrlFormHandle, handle);
    QCOMPARE(atClient.Cmd.Par1, OleVariant(QStringLiteral("shdzbst")));
    QCOMPARE(atClient.Cmd.NeiRon.at(0).toString(),
             QStringLiteral("<DATAPACKET>送货单</DATAPACKET>"));
    QCOMPARE(atClient.Lsh, QStringLiteral("202612310001"));
    QCOMPARE(atClient.ReStr, QString());
}

// The reply record first carries the typed name and password to the server inside YhOle. The
// server unpacks that user, adds ID and QuanXian, and packs it again into the same record, so Id
// comes back untouched.
void TestSCCanSuLei::loginReplyKeepsClientSession()
{
    TUser typed;
    typed.Name = QStringLiteral("张三");
    typed.Pass = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
    TsmDlYz_Out initial;
    initial.Id = QStringLiteral("session-1");
    initial.YhOle = typed.ToOle();

    TsmDlYz_Out atServer;
    atServer.FromOle(initial.ToOle());
    TUser checking;
    checking.FromOle(atServer.YhOle);
    QCOMPARE(checking, typed);
    checking.ID = QStringLiteral("7");
    checking.QuanXian = QStringLiteral("0011");
    // checking is a separate object, so its changes reach the reply only when it is packed again.
    atServer.YhOle = checking.ToOle();

    TsmDlYz_Out atClient;
    atClient.FromOle(atServer.ToOle());
    QCOMPARE(atClient.Id, QStringLiteral("session-1"));
    TUser loggedIn;
    loggedIn.FromOle(atClient.YhOle);
    QCOMPARE(loggedIn.ID, QStringLiteral("7"));
    // Positions count from 1: in "0011" the fourth character is 1, so right 4 is granted. Position
    // 5 lies past the end and reads as not granted.
    QVERIFY(loggedIn.GetQuanXian(4));
    QVERIFY(!loggedIn.GetQuanXian(5));
}

// Needs no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSCCanSuLei)
#include "tst_sccansulei.moc"
