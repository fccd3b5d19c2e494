#pragma once

#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::xls {

// Reads .xls workbooks (BIFF5/BIFF8) through libfreexl.  Cells come back typed:
// Null (empty), Int64, Double, String, or DateTime for cells with a date or
// time format (a time alone falls on 1899-12-30).
class XlsReader final
{
public:
    // What one sheet of an Excel 97-2003 workbook can hold.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    bool open(const QString &fileName, QString *error);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    QStringList sheetNames() const { return m_sheetNames; }
    // Every row of the sheet's used range (up to its last cell holding a value), each
    // row as wide as that range.  A sheet that claims more than MaxRows x MaxColumns
    // cells is refused.
    bool readSheet(int sheet, QList<QList<OleVariant>> *rows, QString *error);
    // The first row as texts: the column names of a sheet with a header row.
    bool headerRow(int sheet, QStringList *names, QString *error);

private:
    bool select(int sheet, unsigned *rows, unsigned short *columns, QString *error);
    bool cell(unsigned row, unsigned short column, OleVariant *value, QString *error);

    const void *m_handle = nullptr;
    QStringList m_sheetNames;
};

} // namespace platform::xls
