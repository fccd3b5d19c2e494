#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace platform::xls {

// Writes a compound file (version 3, 512-byte sectors) that holds exactly one
// stream under the root storage.  Streams below the 4096-byte mini-stream cutoff
// are padded with zero bytes to the cutoff, so every stream lives in ordinary
// sectors and no mini FAT is needed.  Large streams get DIFAT sectors as needed.
bool writeCompoundFile(QIODevice *out, const QString &streamName, const QByteArray &stream,
                       QString *error);

// Checks what a reader of a compound file (libfreexl) takes on trust before it reads one:
// header counts and sector numbers within the file, the mini-stream cutoff, FAT, DIFAT,
// directory and workbook chains that end without a loop, directory names of at most 64
// bytes, workbook records of at most 8224 bytes that end inside their stream.  False with `problem` set when
// the file breaks one of these.  Bytes that are no compound file at all pass: the reader
// reports those itself.
bool checkCompoundFile(QByteArrayView file, QString *problem);

} // namespace platform::xls
