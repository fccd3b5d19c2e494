#pragma once

#include <QByteArray>
#include <QString>

// Unpacking of the packed program files of the self-update: an 8-byte little-endian
// unpacked length (only its low 32 bits count) followed by a zlib stream whose inflated
// data is at least that long.  Bytes inflated beyond the length are ignored.

// Largest unpacked length accepted; a header above it is refused before anything is
// allocated, and inflation never produces more than the declared length.
inline constexpr quint32 UnpackMaxSize = 512u * 1024u * 1024u;

// Unpacks `source` into *dest.  False with a reason when the source is shorter than the
// header, declares more than maxSize, holds damaged zlib data, or inflates to fewer bytes
// than declared; *dest is left untouched then.
bool UnpackStream(const QByteArray &source, QByteArray *dest, QString *error = nullptr,
                  quint32 maxSize = UnpackMaxSize);

// Unpacks packedFile into targetFile, replacing it only once the whole result is written
// (through a temporary file and a rename); an existing target keeps its permissions.
bool UnpackFile(const QString &packedFile, const QString &targetFile, QString *error = nullptr,
                quint32 maxSize = UnpackMaxSize);
