// libFuzzer target for the .xls reader: a whole file as an operator imports it (compound
// file, workbook stream) read through libfreexl and handed back as typed cells.
#include "fuzz/TempFile.h"
#include "platform/xls/XlsReader.h"

using platform::xls::XlsReader;

// libfreexl loses a small allocation on some of the files it refuses; not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfreexl.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzz::TempFile file(QStringLiteral("import.xls"));
    file.write(fuzz::view(data, size));
    XlsReader reader(XlsReader::Isolation::InProcess);
    QString error;
    if (!reader.open(file.path(), &error)) {
        fuzz::check(!error.isEmpty() && !reader.isOpen(), "a refused workbook gave no reason");
        return 0;
    }
    const QStringList names = reader.sheetNames();
    for (int s = 0; s < names.size() && s < 8; ++s) {
        QList<QList<platform::OleVariant>> rows;
        if (!reader.readSheet(s, &rows, &error))
            continue;
        fuzz::check(rows.size() <= XlsReader::MaxRows, "more rows than a sheet holds");
        const qsizetype width = rows.isEmpty() ? 0 : rows.first().size();
        fuzz::check(width <= XlsReader::MaxColumns, "more columns than a sheet holds");
        for (const auto &row : rows)
            fuzz::check(row.size() == width, "rows of one sheet differ in width");
        QStringList header;
        fuzz::check(reader.headerRow(s, &header, &error), "header of a readable sheet failed");
        fuzz::check(header.size() == (rows.isEmpty() ? 0 : width), "header is not as wide as "
                                                                   "the rows");
    }
    fuzz::check(!reader.readSheet(int(names.size()), nullptr, &error), "a sheet past the end");
    return 0;
}
