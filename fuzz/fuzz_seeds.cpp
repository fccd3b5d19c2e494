// Writes the seed corpora of the fuzz targets, one folder per target, each file made by
// the project's own encoders and writers.
//   fuzz_seeds DIR [TARGET...]
#include "platform/db/DataPacket.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMessage.h"
#include "platform/variant/VariantCbor.h"
#include "platform/xls/XlsWriter.h"
#include "shared/Cols_vm.h"
#include "shared/IniFile.h"
#include "shared/SCCanSuLei.h"
#include "shared/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <functional>

using platform::Currency;
using platform::OleVariant;

namespace {

// A fixed time in UTC, so the seeds depend neither on the clock nor on the local time zone. The
// 250 ms give the encoders a fraction of a second to carry.
const QDateTime kWhen(QDate(2016, 10, 1), QTime(8, 30, 15, 250), Qt::UTC);

// Comes back packed, because sampleRecord() stores it in variant fields and recordSeeds() uses it
// as a value of its own.
OleVariant sampleUser()
{
    TUser u;
    u.ID = QStringLiteral("1");
    u.Name = QStringLiteral("管理员");
    u.Pass = QStringLiteral("21232f297a57a5a743894a0e4a801fc3");
    u.QuanXian = QString(44, u'1');
    return u.ToOle();
}

// Comes back unpacked, unlike sampleUser(): sampleRecord() assigns it to command fields as it is,
// and recordSeeds() packs it itself.
TCommandInfo sampleCommand()
{
    TCommandInfo c;
    c.MessageID = 1134;
    c.Par1 = QStringLiteral("送货单视图");
    c.Par2 = QStringLiteral("lsh001");
    c.NeiRon = OleVariant::array({QStringLiteral("<DATAPACKET/>"), OleVariant()});
    // 2147483649, one that does not fit a signed 32-bit integer.
    c.CtrlFormHandle = 0x80000001u;
    return c;
}

// Every field of a record with a value of its kind.
template <class R> OleVariant sampleRecord()
{
    R r;
    // R::Fields() gives a tuple of descriptors, each with a name and a member pointer. std::apply
    // spreads them into f, and the fold below calls fill once per field, so a field added to
    // Fields() gets a value without a change here.
    std::apply(
        [&](const auto &...f) {
            auto fill = [&](const char *name, auto &member) {
                using M = std::remove_cvref_t<decltype(member)>;
                const QString n = QString::fromUtf8(name);
                // The field's name goes into its text, so two text fields swapped in packing would
                // not look alike. Variant fields whose name ends in "Sql" get a list of two SQL
                // texts with low bound 1, other variants a packed user. Any type not named here
                // falls to the last branch and must accept a TCommandInfo.
                if constexpr (std::is_same_v<M, QString>)
                    member = QStringLiteral("账套") + n;
                else if constexpr (std::is_same_v<M, OleVariant>)
                    member = n.endsWith(u"Sql")
                                 ? StrArrToOle({QStringLiteral("select * from spzl"),
                                                QStringLiteral("update xtsz set gsm='某'")},
                                               1)
                                 : sampleUser();
                else if constexpr (std::is_same_v<M, std::uint8_t>)
                    member = 12;
                else if constexpr (std::is_same_v<M, bool>)
                    member = true;
                else
                    member = sampleCommand();
            };
            (fill(f.name, r.*(f.member)), ...);
        },
        R::Fields());
    return r.ToOle();
}

// The encoders leave room for the frame header at the front; the message decoder and encodeFrame()
// both take the body without it.
QByteArray body(const QByteArray &encoded)
{
    return encoded.sliced(platform::rpc::kFrameHeaderBytes);
}

QList<QByteArray> messageSeeds()
{
    using namespace platform::rpc;
    // Mixes scalar kinds, a null and a nested array. The byte string needs its explicit length of
    // 3, since it starts with a NUL that would otherwise end it.
    const OleVariant params = OleVariant::array(
        {QStringLiteral("送货单"), Currency::fromRaw(123456), kWhen, OleVariant::null(),
         QByteArray("\0\1\xff", 3), OleVariant::array({1, 2.5, true}, 1)});
    // The message target decodes each seed by itself, so the parts of a stream need not add up:
    // stream 10 announces 200000 but its one chunk brings 300 bytes. Calls, welcomes and stream
    // starts each appear in two forms, with and without their optional or known parts.
    return {
        body(encodeHello(QByteArray(kNonceBytes, '\x5a'))),
        body(encodeConnect({{QStringLiteral("DSServerVersion"), QStringLiteral("16.10")},
                            {QStringLiteral("用户"), QString()},
                            {QString::fromLatin1(kCompressionProperty),
                             compressionOffer({RpcCompression::Mode::Always, 4096})}},
                           QByteArray(kMacBytes, '\x11'))),
        body(encodeWelcome(42)),
        body(encodeWelcome(43, 8192)),
        body(encodeRefused(QStringLiteral("连接密码不对"))),
        body(encodeCall(7, QStringLiteral("TServerMethods1.smGetSj1"),
                        {sampleRecord<TsmGetSj_in>(), OleVariant()})),
        body(encodeCall(8, QStringLiteral("TServerMethods1.smGetV"), {})),
        body(encodeResult(7, true, {{1, params}})),
        body(encodeError(9, QStringLiteral("查询失败"))),
        body(encodeStreamStart(10, 200000, {{0, OleVariant(3)}})),
        body(encodeStreamStart(11, -1, {})),
        body(encodeStreamChunk(10, QByteArray(300, '\x7f'))),
        body(encodeStreamEnd(10)),
    };
}

// Builds on messageSeeds(), so a message added there also gets a frame of its own here and a place
// in the joined run.
QList<QByteArray> frameSeeds()
{
    using namespace platform::rpc;
    QList<QByteArray> seeds;
    QByteArray all;
    for (const QByteArray &b : messageSeeds()) {
        // encodeFrame() takes a bare body. The long call below goes to finishFrame() instead,
        // straight from its encoder with the header room still in front.
        seeds << encodeFrame(b);
        all += encodeFrame(b);
    }
    // A body long enough to travel compressed, and several frames back to back.
    seeds << finishFrame(
        encodeCall(12, QStringLiteral("TServerMethods1.smExCmd"),
                   {sampleRecord<TsmExCmd_in>(), OleVariant(QString(3000, u'货'))}));
    // Thirteen frames in a row, one per message seed, which take the frame target's loop through
    // as many rounds.
    seeds << all;
    return seeds;
}

QList<QByteArray> recordSeeds()
{
    // The records target unpacks each value as every record type, so each seed is good input for
    // its own type and a wrong shape for others. The two lists at the end have a low bound of 5
    // and no elements at all.
    QList<OleVariant> values = {
        sampleRecord<TsmGetSj_in>(),
        sampleRecord<TsmExCmd_in>(),
        sampleRecord<TsmExCmd_Out>(),
        sampleRecord<TsmDjbcA_in>(),
        sampleRecord<TsmDjbcA_out>(),
        sampleRecord<TsmDjSh_in>(),
        sampleRecord<TsmDjZfHf_in>(),
        sampleRecord<TsmDjSc_in>(),
        sampleRecord<TsmMbXg_in>(),
        sampleRecord<TsmDlYz_Out>(),
        sampleRecord<TsmExit_in>(),
        sampleRecord<TsmGetCmd_In>(),
        sampleUser(),
        TCommandList::CmdInfoToOle(sampleCommand()),
        StrArrToOle({QStringLiteral("select 1 from rdb$database")}, 5),
        StrArrToOle({}),
    };
    QList<QByteArray> seeds;
    for (const OleVariant &v : values)
        seeds << platform::encodeCbor(v);
    return seeds;
}

// Shared by the XML and the binary seeds, so both readers start from the same content: a packet as
// constructed, one with a column of every type listed, and one with difficult names.
QList<platform::db::DataPacket> packets()
{
    using namespace platform::db;
    DataPacket every;
    int n = 0;
    for (const FieldType t :
         {FieldType::String, FieldType::SmallInt, FieldType::Integer, FieldType::BigInt,
          FieldType::Numeric, FieldType::Double, FieldType::Date, FieldType::Time,
          FieldType::Timestamp, FieldType::Boolean, FieldType::Text, FieldType::Blob})
        every.fields << FieldDef{fieldTypeName(t).toUpper(), t, t == FieldType::Numeric ? 18 : 0,
                                 t == FieldType::Numeric ? 4 : 0};
    // The String column comes first in the list above, where only Numeric was given a size.
    every.fields[0].size = 40;
    // One value per field, in the order of the type list above; a type added or moved there needs
    // the same here. The values sit at edges: markup characters and quotes, the lowest SmallInt
    // and BigInt, the highest Integer, a line break within text, and bytes that start with NUL.
    every.rows << QList<OleVariant>{QStringLiteral("送货单 <&>\"'"),
                                    OleVariant(-32768),
                                    OleVariant(2147483647),
                                    OleVariant(std::numeric_limits<qint64>::min()),
                                    Currency::fromRaw(-123456789),
                                    OleVariant(0.1),
                                    QDateTime(QDate(2016, 10, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(1899, 12, 30), QTime(8, 30, 1, 5), Qt::UTC),
                                    kWhen,
                                    OleVariant(true),
                                    QStringLiteral("多行\r\n文本"),
                                    QByteArray("\0\1\2\xff", 4)};
    // A second row with every field null, sized by the field count so that it follows the type
    // list.
    QList<OleVariant> nulls;
    for (n = 0; n < every.fieldCount(); ++n)
        nulls << OleVariant::null();
    every.rows << nulls;

    DataPacket awkward; // names that are no attribute names, duplicates
    awkward.fields << FieldDef{QStringLiteral("单价 含税"), FieldType::Double, 0, 0}
                   << FieldDef{QStringLiteral("id"), FieldType::Integer, 0, 0}
                   << FieldDef{QStringLiteral("ID"), FieldType::String, 10, 0}
                   << FieldDef{QStringLiteral("xmlns"), FieldType::Boolean, 0, 0};
    // Infinity has no decimal digits, so it tries how each form writes a double that is not
    // finite.
    awkward.rows << QList<OleVariant>{OleVariant(std::numeric_limits<double>::infinity()),
                                      OleVariant(1), QStringLiteral("a"), OleVariant(false)};
    return {DataPacket(), every, awkward};
}

// UTF-8, because the XML target decodes its input as that.
QList<QByteArray> packetXmlSeeds()
{
    QList<QByteArray> seeds;
    for (const auto &p : packets())
        seeds << p.toXml().toUtf8();
    return seeds;
}

QList<QByteArray> packetBinarySeeds()
{
    QList<QByteArray> seeds;
    for (const auto &p : packets())
        seeds << p.toBinary();
    return seeds;
}

// One seed per built-in template type; toXml() already gives bytes here, so no conversion is
// needed.
QList<QByteArray> templateSeeds()
{
    namespace defaults = platform::report::defaults;
    QList<QByteArray> seeds;
    for (const QString &type : defaults::templateTypes())
        seeds << defaults::templateFor(type).toXml();
    return seeds;
}

// Bytes of files written by our own code into a scratch folder.
QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty one; the callers come
    // here only after a save that succeeded.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three books: a small one, one with large integers and a second sheet holding a 300-character
// text, and one of 400 data rows. A book that fails to save is left out.
QList<QByteArray> xlsReaderSeeds()
{
    using platform::xls::XlsWriter;
    // The folder goes when this function returns, so each book is read back into memory before
    // then.
    QTemporaryDir dir;
    QList<QByteArray> seeds;
    for (int kind = 0; kind < 3; ++kind) {
        XlsWriter book;
        const int sheet = book.addSheet(QStringLiteral("商品资料"));
        book.setText(sheet, 0, 0, QStringLiteral("商品名称"));
        book.setText(sheet, 0, 1, QStringLiteral("单价"));
        book.setText(sheet, 0, 2, QStringLiteral("日期"));
        for (int r = 1; r <= (kind == 2 ? 400 : 3); ++r) {
            book.setText(sheet, r, 0, QStringLiteral("苹果%1").arg(r));
            book.setCurrency(sheet, r, 1, Currency::fromRaw(12345 * r), 2);
            // In book 1 the third row holds 3000000000, beyond a signed 32-bit integer; the LL
            // suffix keeps the product in 64 bits.
            book.setInteger(sheet, r, 3, r * (kind == 1 ? 1000000000LL : 7));
            // Gives both fractions without an exact binary form (1/3) and whole numbers (3/3).
            book.setNumber(sheet, r, 4, r / 3.0);
            book.setDate(sheet, r, 2, kWhen.addDays(r), r % 2 == 0);
        }
        if (kind == 1) {
            const int second = book.addSheet(QStringLiteral("第二页"));
            book.setText(second, 0, 0, QString(300, u'长'));
            book.setColumnWidth(second, 0, 120);
        }
        const QString path = dir.filePath(QStringLiteral("book%1.xls").arg(kind));
        QString error;
        if (book.save(path, &error))
            seeds << fileBytes(path);
    }
    return seeds;
}

// Cell lists in the round-trip target's own input form.
QList<QByteArray> xlsRoundTripSeeds()
{
    // Fixed byte order, so the seeds come out the same on any host.
    auto le64 = [](qint64 v) {
        QByteArray b(8, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // One length byte, then the UTF-8 bytes: "数据" becomes 6 and six bytes. A text must stay within
    // 255 bytes, as 300 would be written as 44.
    auto text = [](const QString &t) {
        const QByteArray u = t.toUtf8();
        return QByteArray(1, char(u.size())) + u;
    };
    QByteArray simple = text(QStringLiteral("数据"));
    simple += '\x00' + text(QStringLiteral("名称"));
    simple += '\x02' + le64(1234567) + '\x00';
    // The second byte is wrapped in a QByteArray because adding two chars is integer arithmetic
    // and would give one number, not two bytes.
    simple += '\x83' + QByteArray(1, '\0') + le64(0x400921fb54442d18) + '\x03';
    simple += '\x04' + le64(-123456789) + '\x00' + '\x02';
    // The length is given because the bytes end in NUL; without it the array would stop after
    // three.
    simple += '\x85' + QByteArray(1, '\x01') + QByteArray("\x10\x20\x30\x00", 4);
    simple += '\x06' + QByteArray("\x10\x20\x30\x00\x11\x22\x00\x00", 8);
    // The second seed repeats the first and goes on from there.
    QByteArray sheets = simple;
    sheets += '\x0f' + text(QStringLiteral("a:b/c?*[]"));
    sheets += '\x01' + QByteArray("\x2d\x4e\x00\x20", 4);
    sheets += '\x07' + QByteArray("\x64\x00", 2);
    return {simple, sheets};
}

// Uses the same six fields as the cols target's own columns, so the settings in the file find
// columns to apply to.
QList<QByteArray> colsSeeds()
{
    QTemporaryDir dir;
    TCols_vm cols;
    for (const char *f : {"spbh", "spmc", "dw", "dj", "sl", "je"}) {
        TColInfo_vm c;
        c.DbZdm = QString::fromLatin1(f);
        // Read before the column is appended, the size runs from 0 to 5 and Xh becomes 0, 3, 1, 4,
        // 2, 0: out of order, with the first and last column sharing a number.
        c.Xh = int(cols.ColInfos.size()) * 3 % 5;
        c.Lk = 60 + c.Xh * 10;
        c.Dqfs = taRightJustify;
        cols.ColInfos << c;
    }
    // "SPMC" differs in case from the column spmc, and the single SortField below names a column
    // that is not in this list.
    cols.SortFields = {QStringLiteral("dj"), QStringLiteral("SPMC")};
    cols.SortValues = {QStringLiteral("desc"), QStringLiteral("asc")};
    cols.SortField = QStringLiteral("sl");
    cols.SortValue = QStringLiteral("asc");
    cols.SortType = MuiltFieldSort;
    cols.SetSuoDinLieSu(2);
    const QString path = dir.filePath(QStringLiteral("cols.ini"));
    QList<QByteArray> seeds;
    if (cols.SaveToFile(path))
        seeds << fileBytes(path);
    // The same settings once more as GBK with bare line feeds, made from the first seed and so
    // only when that was saved.
    if (!seeds.isEmpty())
        seeds << EncodeGbk(
            QString::fromUtf8(seeds.first()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return seeds;
}

QList<QByteArray> iniSeeds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ini"));
    IniFile ini;
    // The section and key that the ini target writes and looks up, so this seed reaches its check
    // that a value is replaced on its own line.
    ini.setValue(QStringLiteral("服务器"), QStringLiteral("Port"), QStringLiteral("1687"));
    ini.setValue(QStringLiteral("服务器"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Sys"), QStringLiteral("Title"), QStringLiteral("送货单 \"甲\""));
    QList<QByteArray> seeds;
    if (ini.save(path))
        seeds << fileBytes(path);
    // Mixes line ends (LF, a lone CR, CRLF) with a comment, an empty line, spaces around a key and
    // its value, and a quoted value.
    const QString text = QStringLiteral("; 注释\n[服务器]\n port = 8080 \n\n[sys]\rtitle='x'\r\n");
    seeds << EncodeGbk(text);
    // UTF-16 with the low byte first, after its byte order mark. "服" (U+670D) becomes 0D 67, so a
    // reader that split lines by bytes would take half a character for a CR.
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : text)
        utf16 += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    // The last seed has a UTF-8 byte order mark and no line break at its end.
    seeds << utf16 << QByteArray("\xef\xbb\xbf[a]\nb=c");
    return seeds;
}

using SeedMaker = std::function<QList<QByteArray>()>;

// Each name is both the folder written and the word accepted on the command line. The list holds
// functions, so seeds are made only for the targets main() picks.
const QList<std::pair<QString, SeedMaker>> &makers()
{
    static const QList<std::pair<QString, SeedMaker>> list = {
        {QStringLiteral("rpc_message"), messageSeeds},
        {QStringLiteral("rpc_frame"), frameSeeds},
        {QStringLiteral("records"), recordSeeds},
        {QStringLiteral("datapacket_xml"), packetXmlSeeds},
        {QStringLiteral("datapacket_binary"), packetBinarySeeds},
        {QStringLiteral("report_template"), templateSeeds},
        {QStringLiteral("xls_reader"), xlsReaderSeeds},
        {QStringLiteral("xls_roundtrip"), xlsRoundTripSeeds},
        {QStringLiteral("cols"), colsSeeds},
        {QStringLiteral("ini"), iniSeeds},
    };
    return list;
}

} // namespace

// Returns 2 on missing arguments and 1 at the first folder or file that cannot be written, leaving
// what was written before it.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR [TARGET...]\n");
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const auto &[target, make] : makers()) {
        // With no targets named, all are written.
        if (!wanted.isEmpty() && !wanted.contains(target))
            continue;
        const QString dir = top + u'/' + target;
        // Succeeds too when the folder is already there, so a second run writes over files of the
        // same names and leaves others in place.
        if (!QDir().mkpath(dir))
            return 1;
        int n = 0;
        for (const QByteArray &seed : make()) {
            // Numbers are padded to two digits, seed-00, seed-01 and so on, which keeps up to a
            // hundred seeds in order by name.
            QFile f(QStringLiteral("%1/seed-%2").arg(dir).arg(n++, 2, 10, QChar(u'0')));
            if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size())
                return 1;
        }
    }
    return 0;
}
