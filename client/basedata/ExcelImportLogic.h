#pragma once

#include "platform/variant/OleVariant.h"
#include "shared/Cols_vm.h"

#include <QList>
#include <QSet>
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
    std::function<void()> Refresh; // reloads the opener's list after rows were stored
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

// Whether the server's refusal names a unique constraint on one of the mapped fields; the
// sheet column of that field, or "" when none is named.
QString RefusedColumn(const QString &reason, const QString &tbName, const QList<YinSe> &mappings);

// One sheet's import: every data row becomes one insert.  Rows are sent in batches (one
// transaction each); a batch the server refuses is sent again one row at a time, so each
// row is counted exactly once.  A row refused only because its key exists goes once more
// with a fresh key.  When a link breaks the answer is lost, not the work: the server may have
// committed.  Before anything is sent again the import asks which of the keys it sent are
// stored; those count as imported and only the others go again.  When the server cannot be
// asked, the import stops there and the rows it could not account for count as failed.
class Importer final
{
public:
    enum class Sent { Stored, Refused, LinkLost };
    // Runs the statements in one transaction; the reason with Refused and LinkLost.
    using Sender = std::function<Sent(const QStringList &statements, QString *reason)>;
    using Keys = std::function<QStringList(int count)>;
    // Which of `keys` the record table holds; nullopt when the server cannot be asked.
    using StoredKeys = std::function<std::optional<QSet<QString>>(const QStringList &keys)>;
    using Progress = std::function<void(int done)>;
    using Log = std::function<void(const QString &text)>;

    static constexpr int DefaultBatch = 500;
    // Times the import asks again after a link broke before it gives up.
    static constexpr int LinkRetries = 2;

    struct Failure
    {
        int sheetRow = 0; // the header is row 1
        QString column;   // the sheet column, "" when the whole row was refused
        QString reason;
    };

    struct Result
    {
        int rows = 0;            // data rows of the sheet
        int failed = 0;          // rows refused, by conversion or by the server
        int sent = 0;            // rows the server stored
        bool linkBroken = false; // stopped because the server could not be reached
        QList<Failure> failures; // in sheet order
    };

    Importer(Sender sender, Keys keys, Log log, Progress progress = {}, StoredKeys storedKeys = {});
    void SetBatchSize(int size) { m_batch = size < 1 ? 1 : size; }

    // rows: the sheet's data rows (no header); columns: the header names.
    Result Run(const QString &tbName, const QList<YinSe> &mappings, const QStringList &columns,
               const QList<QList<platform::OleVariant>> &rows);

private:
    struct Pending
    {
        int sheetRow;
        QString key;
        QString values; // after the key
    };
    QString statement(const Pending &row) const;
    void flush(QList<Pending> &batch, Result &result);
    // Sends `rows` as one batch, asking after a broken link; false when the link stays
    // broken.  Rows stored are counted; the rest are left in `refused` with the reason.
    bool sendBatch(QList<Pending> rows, Result &result, QList<Pending> *refused, QString *reason);
    bool sendOne(Pending row, Result &result);
    // The link stays broken: the import stops, and the rows it sent count as failed.
    void linkBroke(Result &result, const QList<Pending> &unconfirmed, const QString &reason);
    void fail(Result &result, int sheetRow, const QString &column, const QString &reason);

    Sender m_sender;
    Keys m_keys;
    Log m_log;
    Progress m_progress;
    StoredKeys m_storedKeys;
    int m_batch = DefaultBatch;
    QString m_head;
    QString m_tbName;
    QList<YinSe> m_mappings;
};

// The closing message: the counts, then the first `shown` failed rows with their sheet row,
// column and reason (all of them are in the log).
QString ClosingMessage(const Importer::Result &result, int shown = 10);

} // namespace excelimport
