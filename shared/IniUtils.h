#pragma once

#include "shared/VmClasses.h"

#include <QString>
#include <QStringList>

// One ini value per call: each helper opens the file, reads or writes one value and
// closes it, so every write reaches the file at once.  A missing or unreadable file reads
// as all defaults.  Integers are written in decimal and Booleans as 1 and 0.

QString IniReadString(const QString &ident, const QString &section, const QString &fileName,
                      const QString &defaultValue);
// A stored value that is no decimal integer reads as the default.
int IniReadInteger(const QString &ident, const QString &section, const QString &fileName,
                   int defaultValue);
// Any integer other than 0 is true; a value that is no integer reads as the default.
bool IniReadBool(const QString &ident, const QString &section, const QString &fileName,
                 bool defaultValue);
// A list stored as its items joined with ","; a trailing comma adds no item.  The default
// is kept when the stored text equals the default's own joined text or the key is missing.
TStrArr_vm IniReadStrArr(const QString &ident, const QString &section, const QString &fileName,
                         const TStrArr_vm &defaultValue);

// Writes create the file and the section on demand and keep every other line.
bool IniWriteString(const QString &ident, const QString &section, const QString &value,
                    const QString &fileName, QString *error = nullptr);
bool IniWriteInteger(const QString &ident, const QString &section, int value,
                     const QString &fileName, QString *error = nullptr);
bool IniWriteBool(const QString &ident, const QString &section, bool value,
                  const QString &fileName, QString *error = nullptr);
