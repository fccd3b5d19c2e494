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

    // libfreexl still overruns its buffers on some damaged workbooks that pass our checks,
    // so by default a child process reads the whole workbook and hands the cells back: a
    // workbook that kills the reader is refused as damaged instead of ending the program.
    // InProcess is for the fuzz targets, which must see what libfreexl does.
    enum class Isolation { ChildProcess, InProcess };
    // How long the child may take before it is stopped and the workbook refused.
    static constexpr int ChildTimeoutMs = 120'000;

    explicit XlsReader(Isolation isolation = Isolation::ChildProcess) : m_isolation(isolation) {}
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    bool open(const QString &fileName, QString *error);
    void close();
    bool isOpen() const { return m_open; }

    QStringList sheetNames() const { return m_sheetNames; }
    // Every row of the sheet's used range (up to its last cell holding a value), each
    // row as wide as that range.  A sheet that claims more than MaxRows x MaxColumns
    // cells is refused.
    bool readSheet(int sheet, QList<QList<OleVariant>> *rows, QString *error);
    // The first row as texts: the column names of a sheet with a header row.
    bool headerRow(int sheet, QStringList *names, QString *error);

private:
    struct Sheet
    {
        bool ok = false;
        QString error;
        QList<QList<OleVariant>> rows;
    };

    bool openHere(const QString &fileName, QString *error);
    bool openInChild(const QString &fileName, QString *error);
    bool select(int sheet, unsigned *rows, unsigned short *columns, QString *error);
    bool cell(unsigned row, unsigned short column, OleVariant *value, QString *error);

    Isolation m_isolation;
    bool m_open = false;
    const void *m_handle = nullptr; // InProcess
    QList<Sheet> m_sheets;          // ChildProcess: every sheet as the child read it
    QStringList m_sheetNames;
};

} // namespace platform::xls
