#pragma once

#include "client/reports/TonJiSql.h"
#include "client/shell/BaseForm.h"
#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDm1;
class TFraTonJiTiaoJian;
class QPushButton;
class QTabWidget;
namespace platform::grid {
class DataGrid;
}

// What the reconciliation base and the sales statistics base share: the filter pane with
// "生成报表", the result grid with its footer, the layout file, printing through the template
// chooser with the condition record, and the Excel export.  Everything a window differs in
// is its row of TonJiChuangKouBiao(); the two family bases add their own toolbar parts.
class TFrmTonJiChuangKouBase : public TFrmBase
{
    Q_OBJECT

public:
    TFrmTonJiChuangKouBase(TDm1 &dm, const TonJiChuangKou &row, QWidget *parent = nullptr);
    ~TFrmTonJiChuangKouBase() override;

    void ChuShiZhi() override;

    const TonJiChuangKou &Row() const { return m_row; }
    TFraTonJiTiaoJian *MianBan() const;
    platform::grid::DataGrid *DbGrdEh1() const;
    const platform::db::DataPacket &ClientDataSetZb() const;

    TCols_vm Zbzd;
    std::uint8_t TonJiQx = 0;
    QString DanJuMuBanName;
    QString fSqlTiaoJian;   // " where ..." of the last list; empty before the first
    QString fCaXunTiaoJian; // readable conditions of the last statistic
    platform::db::DataPacket CdsTonJiTiaoJian;

    void btn5Click(); // "生成报表"
    bool BeforetonJiCheck();
    bool SetSqlTiaoJian();
    bool SetJieGuoCap();
    void btn3Click();  // "打印报表"
    void btn4Click();  // "保存Excel"
    void btn12Click(); // hides and shows the filter pane

protected:
    // Runs the window's statement over fSqlTiaoJian and loads the grid (DbGrd1Fill of the
    // reconciliation, OpenDb of the statistics); false leaves the previous rows.
    virtual bool LoadList() = 0;
    // Sends one statement and shows its rows; false after the data module told the user.
    bool FillFrom(const QString &sql);
    bool hasRows() const;
    QPushButton *toolButton(const char *name) const;
    // The page "报表" that holds the grid in the statistics windows.
    QTabWidget *ReportPage() const;
    QString layoutFile() const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    TDm1 &m_dm;

private:
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    const TonJiChuangKou &m_row;
    bool m_shown = false;
};
