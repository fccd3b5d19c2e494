// Encode and decode speed of the variant codec: a big data-packet request and a small
// command record.  Run by hand: build/bench/variant/bench_variant
#include "platform/variant/VariantCbor.h"

#include <benchmark/benchmark.h>

using platform::Currency;
using platform::OleVariant;

namespace {

// Together 100,000 cells; the cell kind repeats every five columns, so each of the five kinds
// fills four columns.
constexpr int kRows = 5000;
constexpr int kColumns = 20;

// Joins two words and the number: 10 gives words[2], words[1] and "10", that is "广州市上海10". The
// index must not be negative. Different numbers give different strings, but cells with the same r
// + c share one, such as row 5 column 0 and row 0 column 5.
QString name(int i)
{
    static const char16_t *const words[] = {u"北京",   u"上海",   u"广州市",   u"天河区",
                                            u"送货单", u"螺丝钉", u"办公用品", u"有限公司"};
    return QString::fromUtf16(words[i % 8]) + QString::fromUtf16(words[(i / 8) % 8]) +
           QString::number(i);
}

// A query reply as it travels: method name, status text, then the packet of field
// descriptions and 5,000 rows of mixed columns.
OleVariant bigRequest()
{
    QList<OleVariant> fields;
    // The second element is c % 5, the same value that selects the kind of cell in the rows below.
    for (int c = 0; c < kColumns; ++c)
        fields.append(OleVariant::array({OleVariant(QStringLiteral("field%1").arg(c)),
                                         OleVariant(c % 5), OleVariant(50), OleVariant(4)}));
    // A fixed start in UTC keeps the packet the same from run to run, whatever the machine's clock
    // or time zone.
    const QDateTime day(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    QList<OleVariant> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QList<OleVariant> cells;
        cells.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            // Cells depend on row and column only. In row 3, column 7 is case 2 and holds 3 * 31 +
            // 7 = 100; column 4 is the default case and holds "SP00000025" from 3 * 7 + 4 = 25.
            switch (c % 5) {
            case 0:
                cells.append(OleVariant(name(r + c)));
                break;
            case 1:
                cells.append(OleVariant(Currency::fromRaw(qint64(r) * 12345 + c)));
                break;
            case 2:
                cells.append(OleVariant(r * 31 + c));
                break;
            case 3:
                cells.append(OleVariant(day.addSecs(qint64(r) * 61 + c)));
                break;
            default: {
                const QChar zero(u'0');
                cells.append(OleVariant(QStringLiteral("SP%1").arg(r * 7 + c, 8, 10, zero)));
            }
            }
        }
        rows.append(OleVariant::array(std::move(cells)));
    }
    return OleVariant::array({OleVariant(QStringLiteral("TServerMethods1.smGetSj")),
                              OleVariant(QStringLiteral("OK")), OleVariant::array(fields),
                              OleVariant::array(std::move(rows))});
}

// About 100 bytes: a broadcast command as the polling client receives it.
OleVariant smallRecord()
{
    return OleVariant::array(
        {OleVariant(12), OleVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}")),
         OleVariant(QString::fromUtf16(u"张三")), OleVariant(QStringLiteral("SHD20240301-0007")),
         OleVariant(Currency::fromRaw(1234500)),
         OleVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15, 120), Qt::UTC)),
         OleVariant(true)},
        1);
}

void countCalls(benchmark::State &state)
{
    // kIsRate makes the library divide the iteration count by the measured time.
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// `bytes` is what one call encodes or decodes.
void countBytesAndCalls(benchmark::State &state, qint64 bytes)
{
    // The library wants the total over the whole run, hence the product; the "bytes" counter keeps
    // the size of one call.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes"] = double(bytes);
    countCalls(state);
}

// Built on the first call and then shared, so the big benchmarks all work on the same value. They
// fetch it before their loops, which keeps the building out of the timing.
const OleVariant &bigValue()
{
    static const OleVariant v = bigRequest();
    return v;
}

void BM_EncodeBigRequest(benchmark::State &state)
{
    const OleVariant &v = bigValue();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out = platform::encodeCbor(v);
        // The value does not change between passes, so the size left by the last pass holds for
        // each of them.
        bytes = out.size();
        // Without a use of the result the compiler could drop the work being measured.
        benchmark::DoNotOptimize(out.constData());
    }
    countBytesAndCalls(state, bytes);
}

// Decoding alone: freeing the decoded value is left out of the timing.
void BM_DecodeBigRequest(benchmark::State &state)
{
    const QByteArray in = platform::encodeCbor(bigValue());
    for (auto _ : state) {
        OleVariant v = platform::decodeCbor(in);
        benchmark::DoNotOptimize(&v);
        state.PauseTiming();
        // Assigning an empty value releases the decoded tree while the clock is stopped; what is
        // destroyed at the end of the pass is then only the empty value.
        v = OleVariant();
        state.ResumeTiming();
    }
    countBytesAndCalls(state, in.size());
}

// Decoding and freeing the value, as a request handler does.
void BM_DecodeAndFreeBigRequest(benchmark::State &state)
{
    const QByteArray in = platform::encodeCbor(bigValue());
    for (auto _ : state) {
        // Goes out of scope at the end of each pass with the clock running, so compared with
        // BM_DecodeBigRequest this figure adds the cost of freeing.
        OleVariant v = platform::decodeCbor(in);
        benchmark::DoNotOptimize(&v);
    }
    countBytesAndCalls(state, in.size());
}

void BM_SmallRecordRoundTrip(benchmark::State &state)
{
    const OleVariant v = smallRecord();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray wire = platform::encodeCbor(v);
        OleVariant back = platform::decodeCbor(wire);
        // One wire length is counted per pass, although the record is both encoded and decoded in
        // it.
        bytes = wire.size();
        benchmark::DoNotOptimize(&back);
    }
    countBytesAndCalls(state, bytes);
}

// Only calls per second are reported here and in the decode benchmark below; the record's size
// comes from the round trip.
void BM_SmallRecordEncode(benchmark::State &state)
{
    const OleVariant v = smallRecord();
    for (auto _ : state) {
        QByteArray wire = platform::encodeCbor(v);
        benchmark::DoNotOptimize(wire.constData());
    }
    countCalls(state);
}

void BM_SmallRecordDecode(benchmark::State &state)
{
    // Encoded once before the loop, so only decoding and freeing the result are timed.
    const QByteArray wire = platform::encodeCbor(smallRecord());
    for (auto _ : state) {
        OleVariant back = platform::decodeCbor(wire);
        benchmark::DoNotOptimize(&back);
    }
    countCalls(state);
}

} // namespace

// The big packet is shown in milliseconds; the small-record benchmarks keep the library's default
// of nanoseconds.
BENCHMARK(BM_EncodeBigRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBigRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndFreeBigRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallRecordRoundTrip);
BENCHMARK(BM_SmallRecordEncode);
BENCHMARK(BM_SmallRecordDecode);

BENCHMARK_MAIN();
