// Writes a seed corpus for fuzz_variant_cbor: one file per encoded sample.
//   fuzz_variant_seeds DIR
#include "platform/variant/VariantCbor.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <limits>

using platform::Currency;
using platform::OleVariant;

// Writes the encoded samples first and then the raw byte forms, and returns 2 for a wrong call and
// 1 as soon as the directory or a file cannot be written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_variant_seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir))
        return 1;

    // A leap day at its last millisecond, so the sample has both an unusual date and a fraction of
    // a second.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    const OleVariant line =
        OleVariant::array({OleVariant(QString::fromUtf16(u"送货单")),
                           OleVariant(Currency::fromRaw(123456)), OleVariant(7)},
                          3);
    // Holds line as a cell, so one record is already an array within an array; the sample that
    // wraps it twice is four levels deep.
    const OleVariant record =
        OleVariant::array({OleVariant(QStringLiteral("TServerMethods1.smGetSj")), line,
                           OleVariant(when), OleVariant::null(), OleVariant(), OleVariant(true)},
                          1);
    // Mostly edge values: both ends of the 64-bit range, negative zero, NaN, empty arrays, and
    // second arguments of INT_MAX and -5 for array().
    const QList<OleVariant> samples = {
        OleVariant(),
        OleVariant::null(),
        OleVariant(false),
        OleVariant(std::numeric_limits<qint64>::min()),
        OleVariant(std::numeric_limits<qint64>::max()),
        OleVariant(-0.0),
        OleVariant(std::nan("")),
        OleVariant(Currency::fromRaw(std::numeric_limits<qint64>::min())),
        OleVariant(when),
        OleVariant(QString::fromUtf16(u"北京市朝阳区 \U0001F600")),
        OleVariant(QByteArray("\0\1\2\xff", 4)),
        OleVariant::array({}),
        OleVariant::arrayOfBounds(3, 2),
        OleVariant::array({OleVariant(1)}, std::numeric_limits<int>::max()),
        OleVariant::array({record, OleVariant::array({record}, -5)}),
        record,
    };
    // Runs on through both loops, so no file overwrites another: the 16 samples become seed-00 to
    // seed-15, the forms below seed-16 to seed-21.
    int n = 0;
    for (const OleVariant &v : samples) {
        QFile f(QStringLiteral("%1/seed-%2.cbor").arg(dir).arg(n++, 2, 10, QChar(u'0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(platform::encodeCbor(v)) < 0)
            return 1;
    }
    // Hand-made forms other writers may use: chunked strings, indefinite arrays, half floats.
    const char *const extra[] = {"7f63e98081ff",         "5f4101ff", "9f0102ff", "f93e00",
                                 "da54564c4282039f01ff", "c482210a"};
    // Written as they stand, without encodeCbor, so the seeds hold exactly these bytes.
    for (const char *hex : extra) {
        QFile f(QStringLiteral("%1/seed-%2.cbor").arg(dir).arg(n++, 2, 10, QChar(u'0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromHex(hex)) < 0)
            return 1;
    }
    return 0;
}
