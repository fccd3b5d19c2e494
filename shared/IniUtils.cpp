/*
 * Reads and writes single ini values as text, integers, Booleans and lists, loading the file
 * afresh on each call. Typed reads go through IniReadString or readValue and convert the text,
 * falling back to the caller's default; typed writes turn the value into text and go through
 * IniWriteString. One process-wide lock covers each load and each load-change-save sequence. It is
 * not recursive, so code that holds it must not call another of these helpers.
 */
#include "shared/IniUtils.h"

#include "shared/IniFile.h"
#include "shared/StrUtils.h"

#include <mutex>

namespace {

// Writers of one process must not interleave their read-modify-write of a file.
std::mutex g_iniLock;

std::optional<QString> readValue(const QString &ident, const QString &section,
                                 const QString &fileName)
{
    std::lock_guard lock(g_iniLock);
    IniFile ini;
    if (!ini.load(fileName))
        return std::nullopt;
    return ini.value(section, ident);
}

std::optional<int> toInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    // A sign alone or an empty text is refused. Only ASCII digits may follow the sign, so "12a"
    // gives nothing; "2147483648" passes this check but fails in toInt because it exceeds the int
    // range.
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

QString IniReadString(const QString &ident, const QString &section, const QString &fileName,
                      const QString &defaultValue)
{
    return readValue(ident, section, fileName).value_or(defaultValue);
}

int IniReadInteger(const QString &ident, const QString &section, const QString &fileName,
                   int defaultValue)
{
    return toInteger(readValue(ident, section, fileName)).value_or(defaultValue);
}

bool IniReadBool(const QString &ident, const QString &section, const QString &fileName,
                 bool defaultValue)
{
    // The default travels as 1 or 0, so a stored "2" is true, while a stored word such as "true"
    // is no integer and yields the default.
    return IniReadInteger(ident, section, fileName, defaultValue ? 1 : 0) != 0;
}

TStrArr_vm IniReadStrArr(const QString &ident, const QString &section, const QString &fileName,
                         const TStrArr_vm &defaultValue)
{
    const QString defaultText = defaultValue.join(u',');
    const QString stored = TrimBlanks(IniReadString(ident, section, fileName, defaultText));
    // Returning the default itself keeps its item borders: a default whose single item is "a,b"
    // stays one item instead of being split at the comma.
    if (stored == defaultText)
        return defaultValue;
    return SplitToStrArr(stored, QStringLiteral(","));
}

bool IniWriteString(const QString &ident, const QString &section, const QString &value,
                    const QString &fileName, QString *error)
{
    std::lock_guard lock(g_iniLock);
    IniFile ini;
    // The chain stops at the first failure. That matters after a failed load, which leaves ini
    // empty: saving then would replace the file with this one value.
    return ini.load(fileName, error) && ini.setValue(section, ident, value, error) &&
           ini.save(fileName, error);
}

bool IniWriteInteger(const QString &ident, const QString &section, int value,
                     const QString &fileName, QString *error)
{
    return IniWriteString(ident, section, QString::number(value), fileName, error);
}

bool IniWriteBool(const QString &ident, const QString &section, bool value,
                  const QString &fileName, QString *error)
{
    return IniWriteString(ident, section, value ? QStringLiteral("1") : QStringLiteral("0"),
                          fileName, error);
}
