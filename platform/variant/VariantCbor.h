#pragma once

#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace platform {

// Wire form of an OleVariant (CBOR):
//   Empty     undefined                 Null      null
//   Bool      false / true              Int64     integer
//   Double    float (any width in)      Currency  tag 4 [-4, mantissa]
//   DateTime  tag 0 "yyyy-MM-ddTHH:mm:ss.zzzZ", a zone-less wall-clock reading
//   String    text string               Bytes     byte string
//   Array     plain array when the lower bound is 0, otherwise
//             tag kBoundedArrayTag [lowBound, [elements...]]
// The decoder takes nothing else: no maps, no other tags or simple values.
constexpr quint64 kBoundedArrayTag = 0x54564C42; // "TVLB", first-come-first-served range

class CborDecodeError : public VariantError
{
public:
    using VariantError::VariantError;
};

// Caps the decoder applies to what a peer sends.  Decoding itself never recurses, but
// destroying or encoding a value does, once per nesting level: keep maxDepth modest.
struct CborLimits
{
    int maxDepth = 64;                 // nested arrays
    qint64 maxElements = 10'000'000;   // all arrays together
    qint64 maxStringBytes = 256 << 20; // one text or byte string
    qint64 maxTotalBytes = 1LL << 30;  // the whole encoded value
};

QByteArray encodeCbor(const OleVariant &value);
void encodeCbor(QCborStreamWriter &writer, const OleVariant &value); // for embedding

// Decodes exactly one value filling the whole of `bytes`; throws CborDecodeError.
OleVariant decodeCbor(QByteArrayView bytes, const CborLimits &limits = {});
// Decodes the next value of `reader` and leaves it on the item after.
OleVariant decodeCbor(QCborStreamReader &reader, const CborLimits &limits = {});

// Joins the chunks of the text or byte string `reader` stands on and moves past it; false
// when the string is malformed, leaving `value` alone.  No caps: for input already bounded.
bool readCborText(QCborStreamReader &reader, QString *value);
bool readCborBytes(QCborStreamReader &reader, QByteArray *value);

// Writes CBOR straight into one growing buffer: the same bytes as QCborStreamWriter gives for
// the same items, without its device in between and without a UTF-8 copy of each text.
// `room` bytes at the front are left for the caller (a frame header, for one).  Half a
// surrogate pair in a text becomes U+FFFD, or '?' as QCborStreamWriter writes it.  Writing
// into a `buffer` kept from earlier uses its memory instead of new.
class CborBufferWriter final
{
public:
    enum class LoneSurrogate { Replacement, QuestionMark };
    explicit CborBufferWriter(qsizetype room = 0, LoneSurrogate lone = LoneSurrogate::Replacement,
                              QByteArray buffer = {});
    void array(quint64 count); // of known length only
    void map(quint64 count);
    void unsignedInt(quint64 v);
    void integer(qint64 v);
    void text(const QString &s);
    void bytes(const char *data, qsizetype n);
    void value(const OleVariant &v);
    QByteArray take();

private:
    uchar *reserve(qsizetype n);
    void head(int major, quint64 v);

    QByteArray m_out;
    qsizetype m_size = 0;
    LoneSurrogate m_lone;
};

// Reads the items of one CBOR buffer in place, in order; every read throws CborDecodeError
// when the next item is not of its kind or is malformed.  Values (readValue) are held to the
// limits, containers to maxElements; texts and byte strings read on their own only to the
// buffer's size.
class CborBufferReader final
{
public:
    CborBufferReader(QByteArrayView bytes, const CborLimits &limits);
    bool atEnd() const { return m_p == m_end; }
    quint64 readUInt();
    qint64 readInt();
    qsizetype readArray(); // the count of a definite-length array
    qsizetype readMap();   // the count of pairs of a definite-length map
    QString readText();
    QByteArray readBytes();
    OleVariant readValue();

private:
    qsizetype readContainer(int major, const char *what);

    const uchar *m_p;
    const uchar *m_end;
    const CborLimits &m_limits;
};

} // namespace platform
