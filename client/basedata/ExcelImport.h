#pragma once

#include "client/basedata/ExcelImportLogic.h"
#include "client/shell/BaseForm.h"

#include <memory>

class TDm1;

// "Excel导入": maps the importable fields of a list window's table to the columns of a
// sheet and inserts one record per sheet row.
class TFrmExcelImport final : public TFrmBase
{
    Q_OBJECT

public:
    TFrmExcelImport(TDm1 &dm, ExcelImportConfig config, QWidget *parent = nullptr);
    ~TFrmExcelImport() override;

    void btnSelectClick(); // "选择Excel文件"
    void SheetChanged();   // also on every change of "当前工作表"
    void btnImportClick(); // "开始导入"

    // Rows per transaction (tests and benchmarks set it).
    int BatchSize = excelimport::Importer::DefaultBatch;
    excelimport::Importer::Result LastResult;

private:
    bool openWorkbook(const QString &fileName);
    // Opens the main link again after it broke; false with the reason when it cannot.
    bool linkOpen(QString *reason);
    // Which of `keys` the record table holds; nullopt when the server cannot be asked.
    std::optional<QSet<QString>> storedKeys(const QStringList &keys);

    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
    ExcelImportConfig m_config;
};

// Opens the import modally for a list window; its table, view, column list, id and add
// permission come from `config`.
void ShowExcelImport(TDm1 &dm, const ExcelImportConfig &config, QWidget *parent);
