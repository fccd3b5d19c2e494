/*
 * Keeps an ini file as a plain list of its lines and interprets them anew on each lookup, so there
 * is no parsed model to hold in step with the text. load fills the list, value and setValue search
 * it through findSection, sectionEnd and findKey, and save writes it out. A change made by
 * setValue stays in memory until save is called.
 */
#include "shared/IniFile.h"

#include "shared/TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line, or nullopt when the line is no header.
std::optional<QStringView> headerName(QStringView line)
{
    // A missing "]" is tolerated and text after it is ignored: "[ Main ] x" and "[Main" both give
    // "Main".
    line = line.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    line = line.mid(1);
    const qsizetype close = line.indexOf(u']');
    if (close >= 0)
        line = line.left(close);
    return line.trimmed();
}

// Splits a key line; false for a line without "=".
bool splitKeyLine(QStringView line, QStringView *key, QStringView *value)
{
    // The first "=" splits the line, so "url=a=b" gives the key "url" and the value "a=b". A
    // commented line ";port=1" has the key ";port" and does not match "port".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool hasBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

bool IniFile::load(const QString &fileName, QString *error)
{
    // Cleared before opening, so after a failed load the object is empty rather than holding the
    // previous file.
    m_lines.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    m_lines = SplitTextLines(DecodeTextFile(file.readAll()));
    return true;
}

bool IniFile::save(const QString &fileName, QString *error) const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(fileName);
    // Without a successful commit the temporary file is discarded and the existing file keeps its
    // old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = headerName(m_lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !headerName(m_lines[i]))
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, qsizetype end, const QString &key) const
{
    for (qsizetype i = header + 1; i < end; ++i) {
        QStringView k, v;
        if (splitKeyLine(m_lines[i], &k, &v) && sameName(k, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    // Only the first section of that name is searched; a key found only in a later section of the
    // same name counts as missing.
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = findKey(header, sectionEnd(header), key);
    if (line < 0)
        return std::nullopt;
    QStringView k, v;
    splitKeyLine(m_lines[line], &k, &v);
    // The length check keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value,
                       QString *error)
{
    if (section.contains(u']') || hasBreak(section)) {
        setError(error, QStringLiteral("invalid ini section name: ") + section);
        return false;
    }
    const QString trimmedKey = key.trimmed();
    // A key starting with "[" would be read back as a section header, so it is refused as well.
    if (trimmedKey.isEmpty() || key.contains(u'=') || hasBreak(key) ||
        trimmedKey.startsWith(u'[')) {
        setError(error, QStringLiteral("invalid ini key: ") + key);
        return false;
    }
    QString flat = value;
    // The pair goes first so that one Windows line end becomes one blank, not two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');

    qsizetype header = findSection(section);
    if (header < 0) {
        m_lines << u'[' + section.trimmed() + u']';
        m_lines << trimmedKey + u'=' + flat;
        return true;
    }
    const qsizetype end = sectionEnd(header);
    const qsizetype line = findKey(header, end, key);
    if (line >= 0) {
        QStringView k, v;
        splitKeyLine(m_lines[line], &k, &v);
        // The key keeps its stored spelling: setting "port" to 90 on the line "Port = 80" gives
        // "Port=90". The view k points into the line being replaced, so its text is copied before
        // the assignment.
        m_lines[line] = k.toString() + u'=' + flat;
        return true;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    qsizetype at = end;
    // With the header at 2, "a=1" at 3, a blank line at 4 and end at 5, the new line goes in at 4.
    // The bound keeps it below the header when the section holds nothing but blanks.
    while (at > header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, trimmedKey + u'=' + flat);
    return true;
}
