/*
 * Brings print settings into range as they are read and turns a field of the master row into a
 * file name for exports. ReadMinLines and WriteMinLines share one key builder, so both meet at the
 * same ini entry.
 */
#include "client/printing/PrintSettings.h"

#include "shared/IniUtils.h"

#include <algorithm>

int ClampMinLines(int value)
{
    return std::clamp(value, MinLinesLow, MinLinesHigh);
}

int ClampCopies(int value)
{
    return std::clamp(value, CopiesLow, CopiesHigh);
}

QString MinLinesKey(const QString &type, const QString &name)
{
    return type + name + QStringLiteral("MinNum");
}

int ReadMinLines(const QString &iniFile, const QString &section, const QString &type,
                 const QString &name)
{
    return ClampMinLines(
        IniReadInteger(MinLinesKey(type, name), section, iniFile, MinLinesDefault));
}

// Stores the value as given. The range is applied on reading, so a stored 80 comes back as 50.
void WriteMinLines(const QString &iniFile, const QString &section, const QString &type,
                   const QString &name, int value)
{
    IniWriteInteger(MinLinesKey(type, name), section, value, iniFile);
}

QString SafeFileBaseName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\')
            out += u'_';
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            out += c;
    }
    // Runs after control characters are dropped, since dropping one between two dots makes a new
    // pair. It repeats because one pass turns "...." into "..".
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    // For example "../a/b" became ".._a_b", then "._a_b", and leaves here as "_a_b".
    qsizetype start = 0;
    while (start < out.size() && (out[start] == u'.' || out[start].isSpace()))
        ++start;
    return out.mid(start).trimmed();
}

QString ExportNameFromField(const platform::db::DataPacket &master, const QString &field)
{
    if (field.trimmed().isEmpty() || master.rowCount() == 0)
        return QString();
    const int index = master.fieldIndex(field.trimmed());
    if (index < 0)
        return QString();
    const auto &value = master.value(0, index);
    return value.isNull() || value.isEmpty() ? QString() : SafeFileBaseName(value.displayText());
}
