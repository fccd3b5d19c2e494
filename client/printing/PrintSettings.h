#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

// Settings of the print windows and the chooser, kept in the account set's ini file, and the
// file name an export offers.

inline constexpr int MinLinesLow = 1;
inline constexpr int MinLinesHigh = 50;
inline constexpr int MinLinesDefault = 10;
inline constexpr int CopiesLow = 1;
inline constexpr int CopiesHigh = 10;

// A stored minimum line count brought into 1..50, copies into 1..10.
int ClampMinLines(int value);
int ClampCopies(int value);

// The minimum line count of one template: key type + name + "MinNum" in `section`.
QString MinLinesKey(const QString &type, const QString &name);
int ReadMinLines(const QString &iniFile, const QString &section, const QString &type,
                 const QString &name);
void WriteMinLines(const QString &iniFile, const QString &section, const QString &type,
                   const QString &name, int value);

// A text from document data as a bare file name: no folder separators, no "..", no control
// characters, no leading dots or spaces.  Empty when nothing usable is left.
QString SafeFileBaseName(const QString &text);
// The preset export name of a delivery note: the value of `field` in the master row, made
// safe; empty when the field is empty, unknown or the packet has no row.
QString ExportNameFromField(const platform::db::DataPacket &master, const QString &field);
