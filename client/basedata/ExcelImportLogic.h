#pragma once

#include "platform/variant/OleVariant.h"
#include "shared/Cols_vm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// What the opening list window hands to the import.
struct ExcelImportConfig
{
    QString TbName;                // record table written ("spzl")
    QString StName;                // the window's view, Par1 of command 1146
    TCols_vm Lbzd;                 // the window's column list; CanInport columns are offered
    std::uint32_t CmdFormHwnd = 0; // the window's id
    int TjQx = 2;                  // add permission, the rights index of every row
};

// One field mapping.
struct YinSe
{
    QString TbFd;  // table field
    QString XlsFd; // sheet column
    TSuJuLeiXin_vm Sjlx = sjlxWb;
    int XsWs = 0;
};

namespace excelimport {

// Captions of the importable columns, in the list's order.
QStringList ImportableCaptions(const TCols_vm &lbzd);
// Grid row i (from 0) gets sheet column i, as far as both go; the rest stay empty.
QStringList PreMap(int fieldCount, const QStringList &sheetColumns);
// The mappings of the grid rows; false with the refusal text at the first row whose sheet
// column is not in the sheet.
bool BuildYinSe(const TCols_vm &lbzd, const QStringList &captions, const QStringList &xlsFields,
                const QStringList &sheetColumns, QList<YinSe> *mappings, QString *message);
// The SQL value of one cell for its field; nullopt when it cannot be converted.  An empty
// cell gives the field's empty value: '' for text, 0 for numbers and Booleans, null for
// dates.
std::optional<QString> CellValue(const platform::OleVariant &cell, const YinSe &mapping);
// "insert into <table>(id,<fields>) values (".
QString StatementHead(const QString &tbName, const QList<YinSe> &mappings);
// Whether the server's refusal names the primary key of the table (a key that exists).
bool IsKeyCollision(const QString &reason, const QString &tbName);

// One sheet's import: every data row becomes one insert.  Rows are sent in batches (one
// transaction each); a batch the server refuses is sent again one row at a time, so each
// row is counted exactly once.  A row refused only because its key exists goes once more
// with a fresh key.
class Importer final
{
public:
    // Runs the statements in one transaction; false with the server's reason.
    using Sender = std::function<bool(const QStringList &statements, QString *reason)>;
    using Keys = std::function<QStringList(int count)>;
    using Progress = std::function<void(int done)>;
    using Log = std::function<void(const QString &text)>;

    static constexpr int DefaultBatch = 500;

    struct Result
    {
        int rows = 0;   // data rows of the sheet
        int failed = 0; // rows refused, by conversion or by the server
        int sent = 0;   // rows the server stored
    };

    Importer(Sender sender, Keys keys, Log log, Progress progress = {});
    void SetBatchSize(int size) { m_batch = size < 1 ? 1 : size; }

    // rows: the sheet's data rows (no header); columns: the header names.
    Result Run(const QString &tbName, const QList<YinSe> &mappings, const QStringList &columns,
               const QList<QList<platform::OleVariant>> &rows);

private:
    struct Pending
    {
        int sheetRow;
        QString values; // after the key
    };
    void flush(const QString &head, const QString &tbName, QList<Pending> &batch, QStringList &keys,
               Result &result);
    bool sendOne(const QString &head, const QString &tbName, const Pending &row,
                 const QString &key);

    Sender m_sender;
    Keys m_keys;
    Log m_log;
    Progress m_progress;
    int m_batch = DefaultBatch;
};

} // namespace excelimport
