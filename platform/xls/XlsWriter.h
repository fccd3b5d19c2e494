#pragma once

#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::xls {

// Builds an Excel 97-2003 workbook (BIFF8 in a compound file).  Text is kept
// as Unicode, numbers stay numeric, dates are serial numbers with a date format.
// Cells are recorded as they are set; set them row by row, left to right.
class XlsWriter final
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    // Appends a sheet and returns its index.  The name is made valid for Excel
    // (at most 31 characters, none of : \ / ? * [ ]) and unique in the book.
    int addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;

    // Width in screen pixels at the default font.
    void setColumnWidth(int sheet, int column, int pixels);

    // Every setter returns false, and records nothing, for a cell outside the sheet.
    // An empty text leaves the cell blank.
    bool setText(int sheet, int row, int column, const QString &text);
    bool setNumber(int sheet, int row, int column, double value, int decimals = -1);
    // Kept exactly as an integer on reading when it fits 30 bits, else as a number.
    bool setInteger(int sheet, int row, int column, std::int64_t value);
    bool setCurrency(int sheet, int row, int column, Currency value, int decimals = -1);
    bool setDate(int sheet, int row, int column, const QDateTime &value, bool withTime);
    // Dispatches on the variant's kind; Empty and Null leave the cell blank.
    bool setValue(int sheet, int row, int column, const OleVariant &value, int decimals = -1);

    // The BIFF8 "Workbook" stream.
    QByteArray workbookStream() const;
    // Writes the file through a temporary file and a rename.
    bool save(const QString &fileName, QString *error) const;

private:
    struct Sheet
    {
        QString name;
        QByteArray cells;
        QHash<int, int> widths; // column -> width in 1/256 of a character
        int rowCount = 0;
        int columnCount = 0;
    };

    bool place(int sheet, int row, int column);
    void putCell(int sheet, std::uint16_t type, int row, int column, std::uint16_t xf,
                 const void *payload, int size);
    void putDouble(int sheet, int row, int column, std::uint16_t xf, double value);
    std::uint16_t xfForDecimals(int decimals);
    std::uint16_t xfForFormat(const QString &format);
    static QString numberFormat(int decimals);

    std::vector<Sheet> m_sheets;
    QHash<QString, std::uint32_t> m_sstIndex;
    QList<QString> m_sst;
    std::uint32_t m_sstTotal = 0;
    QList<QString> m_formats; // custom formats, index 164 and up
    QHash<QString, std::uint16_t> m_xfOfFormat;
    QList<std::uint16_t> m_xfOfDecimals; // 0 until the format is first used
};

} // namespace platform::xls
