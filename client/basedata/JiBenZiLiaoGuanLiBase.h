#pragma once

#include "client/basedata/JiBenZiLiaoConfig.h"
#include "client/basedata/JiBenZiLiaoPaging.h"
#include "client/shell/BaseForm.h"
#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"

#include <QTimer>

#include <memory>
#include <optional>

class TDm1;

// "基本资料管理基础窗口": the list of one kind of base data (products, customers, employees)
// in a classification tree, page by page, with search, sorting, settings, export and the
// record and class commands.  Opened as a tab or as a modal picker ("选择", HadSelect and
// the chosen row in ClientDataSetZb).  A descendant only gives its configuration row.
class TFrmJiBenZiLiaoGuanLiBase : public TFrmBase
{
    Q_OBJECT

public:
    TFrmJiBenZiLiaoGuanLiBase(TDm1 &dm, const GuanLiConfig &config, QWidget *parent = nullptr);
    ~TFrmJiBenZiLiaoGuanLiBase() override;

    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &Cmd) override;

    // Picker protocol: show "选择" before ChuShiZhi; after the dialog, HadSelect and the row.
    void ShowSelectButton(bool visible = true);
    bool HadSelect = false;
    const platform::db::DataPacket &ClientDataSetZb() const;
    int CurrentRow() const; // -1 without rows
    platform::OleVariant CurrentValue(const QString &field) const;

    // What a record dialog opened from here is told: the selected class (empty at the root)
    // and its path.
    QString CurentLbbh() const;
    QString CurentLbPath() const;

    TCols_vm Lbzd;
    const GuanLiConfig &Config() const { return m_config; }
    const jbzl::PageState &Paging() const { return m_page; }

    // The steps of the window, callable on their own (the handlers use them).
    bool FillLeft2(const QString &DataXml);
    void SetSql();
    bool DbGrd1Fill();
    bool DbGrd1Fill2(const QString &CountXml, const QString &DataXml);
    void SetDbGrd1Caption();
    void SetREdt1Text();
    void Cbb1Fill();
    bool DuRuIniZhi();
    void SetPnl3State();
    void ChuShiUi();
    bool FirstLoad(); // the deferred first load: page, count and tree in one call

protected:
    // Hand-offs to dialogs built elsewhere; each is the one place that opens its dialog.
    // mode: 1 view, 2 add, 3 copy-add, 4 modify.
    virtual void OpenRecordDialog(int mode, const QString &id);
    virtual bool OpenColumnSettings(); // true when the settings were saved
    virtual bool OpenSortSettings();   // true when the sort was saved
    virtual void OpenExcelImport();
    // The name of a new or renamed class; nullopt when cancelled.
    virtual std::optional<QString> AskClassName(const QString &prompt, const QString &current);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Ui;
    // Layout and opening (JiBenZiLiaoGuanLiBase.cpp).
    void bindHandlers();
    void choose();
    void writeSettings();
    QString layoutFile() const;
    // Listing, search, sort, paging, export (JiBenZiLiaoGuanLiList.cpp).
    void cbb1Change();
    void search();
    void closeSearch();
    void chkZiFenLeiClick();
    void titleClick(int column);
    void page(jbzl::PageButton button);
    void goToPage();
    void changePageSize();
    void columnSettings();
    void sortSettings();
    void exportExcel();
    bool hasRows() const;
    // Tree, class and record commands, change commands (JiBenZiLiaoGuanLiTree.cpp).
    void tv1Change();
    void pm1Popup();
    void addClass(bool child);
    void renameClass();
    void deleteClass();
    void viewRecord();
    void addRecord(bool copy);
    void modifyRecord();
    void deleteRecord();
    bool searchShown() const;
    void applyClassChange(const TCommandInfo &cmd, bool own, bool added);
    void applyClassDeleted(const TCommandInfo &cmd);
    void applyAllClassesGone();
    void applyRecord(const TCommandInfo &cmd, bool own, bool added);
    void applyRecordDeleted(const TCommandInfo &cmd, bool own);
    void applySettingsChanged();
    void resetTree();

    TDm1 &m_dm;
    const GuanLiConfig &m_config;
    std::unique_ptr<Ui> m_ui;
    QString fCdsDbgrd1Sql;
    QString fCdsDbGrd1CountSql;
    jbzl::PageState m_page;
    bool fIsLoadFenLeiSu = false;
    bool m_firstLoadDone = false;
    QTimer Timer1;
};
