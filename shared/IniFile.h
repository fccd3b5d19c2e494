#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A private-profile (ini) file with the lookup rules of Windows profiles: sections and
// keys match without regard to case, the first matching section and key win, blanks
// around keys and values and one pair of matching quotes around a value are dropped.
// Lines the program does not change (comments, other sections, unknown keys) are kept
// as they stand.  Files are read as UTF-8, UTF-16 with a byte-order mark, or GBK, with
// any line ends, and written as UTF-8 with CR LF.
class IniFile final
{
public:
    // Reads the file; a missing file is an empty one.  False when it cannot be read.
    bool load(const QString &fileName, QString *error = nullptr);
    // Replaces the file through a temporary file in the same folder.
    bool save(const QString &fileName, QString *error = nullptr) const;

    // The value of `key` in `section`, nullopt when either is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Sets the value, adding the key at the end of its section and the section at the end
    // of the file when missing.  A section name holding "]" or a line break, an empty key
    // or one holding "=" or a line break, cannot be written: false and nothing changes.
    // Line breaks in the value become blanks so it cannot add lines of its own.
    bool setValue(const QString &section, const QString &key, const QString &value,
                  QString *error = nullptr);

    const QStringList &lines() const { return m_lines; }

private:
    // Index of the header line of the first section named `section`, or -1.
    qsizetype findSection(const QString &section) const;
    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the first line in (header, end) holding `key`, or -1.
    qsizetype findKey(qsizetype header, qsizetype end, const QString &key) const;

    QStringList m_lines;
};
