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

} // namespace platform
