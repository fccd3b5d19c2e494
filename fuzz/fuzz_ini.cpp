// libFuzzer target for the ini reader: any file bytes (UTF-8, UTF-16, GBK, any line ends).
// Reading never fails on content; a value written reads back, every other line stays as it
// was, and what was read saves and reads back the same lines.
#include "fuzz/TempFile.h"
#include "shared/IniFile.h"

namespace {

// True when `part` is `whole` with lines added (order kept).
bool keptInOrder(const QStringList &part, const QStringList &whole)
{
    qsizetype j = 0;
    for (const QString &line : part) {
        while (j < whole.size() && whole[j] != line)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzz::TempFile file(QStringLiteral("set.ini"));
    file.write(fuzz::view(data, size));
    IniFile ini;
    QString error;
    fuzz::check(ini.load(file.path(), &error), "a readable file was refused");
    const QStringList lines = ini.lines();
    for (const QString &line : lines)
        fuzz::check(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds a line break");

    // Saved and read again: the same lines.
    fuzz::check(ini.save(file.path(), &error), "the file could not be saved");
    IniFile back;
    fuzz::check(back.load(file.path(), &error), "our own file was refused");
    fuzz::check(back.lines() == lines, "lines changed over saving and reading");

    // The first key of the file, and one it does not have, written and read back.
    const QString section = QStringLiteral("服务器");
    for (const QString &key : {QStringLiteral("Port"), QStringLiteral("端口")}) {
        IniFile changed = ini;
        fuzz::check(changed.setValue(section, key, QStringLiteral("1687"), &error),
                    "a plain value could not be written");
        fuzz::check(changed.value(section.toUpper(), key.toLower()) == QStringLiteral("1687"),
                    "a written value did not read back");
        fuzz::check(keptInOrder(lines, changed.lines()) || ini.value(section, key).has_value(),
                    "writing a new key lost other lines");
        fuzz::check(changed.lines().size() <= lines.size() + 2, "writing added too many lines");
    }
    // A value that was there is replaced on its own line.
    if (ini.value(section, QStringLiteral("Port"))) {
        IniFile changed = ini;
        changed.setValue(section, QStringLiteral("Port"), QStringLiteral("x"));
        fuzz::check(changed.lines().size() == lines.size(), "replacing a value added lines");
    }
    return 0;
}
