#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Conversions between our UTF-16 strings and the byte forms found in files and digests.
// GBK (code page 936) is done through glibc's iconv: Qt 6.4's own converters lack it.

// GBK bytes of `text`; a character GBK cannot hold becomes '?', as the system's ANSI
// conversion does.
QByteArray EncodeGbk(const QString &text);

// Text of GBK bytes; a byte sequence that is no GBK becomes U+FFFD.
QString DecodeGbk(const QByteArray &bytes);

// The longest start of `text` whose GBK bytes (EncodeGbk) take at most `maxBytes`; a
// character is never split, so the cut may leave one byte unused.  Empty for 0 or less.
QString CutToGbkBytes(const QString &text, int maxBytes);

// Text of a file written by any version of the programs or by hand: a UTF-8 or UTF-16
// byte-order mark decides; otherwise valid UTF-8 is UTF-8 and anything else is GBK.
QString DecodeTextFile(const QByteArray &bytes);

// Splits text at CR LF, LF or a lone CR; a break at the very end adds no empty line.
QStringList SplitTextLines(const QString &text);
