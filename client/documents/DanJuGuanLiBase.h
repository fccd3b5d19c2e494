#pragma once

#include "client/basedata/JiBenZiLiaoPaging.h"
#include "client/documents/DanJuGuanLiSql.h"
#include "client/printing/DanJuDaYin.h"
#include "client/shell/BaseForm.h"
#include "client/shell/DefaultColInfos.h"
#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"

#include <QTimer>

#include <cstdint>
#include <memory>

class TDm1;
class QTreeWidgetItem;

// "单据管理基础窗口": the documents of one kind page by page, filtered in the left panel
// (approval, settlement, customer, handler, business year and month), found quickly, sorted
// by title, with the lines of the current document below; the document commands and the
// reaction to change commands.  A descendant names its tables, columns, rights, template
// type and companion windows in ChuShiZhi.
class TFrmDanJuGuanLiBase : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmDanJuGuanLiBase(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmDanJuGuanLiBase() override;

    void ExecuteCmd(const TCommandInfo &Cmd) override;
    virtual void SetHeJiRow() = 0;

    TCols_vm Zbzd, Cbzd;
    QString ZTb, CTb, ZSt, CSt;
    TLbzdSetProcedure ZbzdSetPro = nullptr, CbzdSetPro = nullptr;
    std::uint8_t DjTjQx = 0, DjXgQx = 0, DjScQx = 0, DjShQx = 0, DjFsQx = 0, DjDyQx = 0, DjSkQx = 0,
                 DjYhQx = 0, DjPljzQx = 0;
    QString QuanXianQianZui, DanJuXinXiSname, DanJuMuBanName;
    QString DanJuXinXiClass; // catalog name of the entry window
    DanJuDaYinFactory DanJuDaYinClass;

    // The steps of the window, callable on their own (the handlers use them).
    bool DuRuIniZhi();
    bool FillLeft();
    void Cbb1Fill();
    bool SetSqlTiaoJian();
    bool DbGrd1Fill();
    void SetDbGrd1Caption();
    void SetREdt1Text();
    bool KeHuXuanZe();
    bool JinSouRenXuanZe();
    bool FirstLoad(); // what the first timer tick runs: tree, clause, page 1

    const jbzl::PageState &Paging() const { return m_page; }
    const QString &SqlTiaoJian() const { return fSqlTiaoJian; }
    const platform::db::DataPacket &ClientDataSetZb() const;
    const platform::db::DataPacket &ClientDataSetCb() const;
    platform::OleVariant CurrentValue(const QString &field) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Where the entry window opens (1 view, 2 add, 4 modify); through the catalog.
    virtual void OpenEntryWindow(int mode, const QString &lsh);

private:
    struct Ui;
    // Layout, opening, settings (DanJuGuanLiBase.cpp).
    void bindHandlers();
    void writeSettings();
    // Listing, filters, tree, find, paging, sort, detail pane (DanJuGuanLiList.cpp).
    djgl::ListFilter filter() const;
    bool personPick(bool customer);
    void personBoxClicked(bool customer);
    void SetKeHuMianBan();
    void SetJinSouRenMianBan();
    void filterChanged();
    void tvYeWuRiQiChange();
    void cbb1Change();
    void find();
    bool findShown() const;
    void removeFindNode();
    void titleClick(int column);
    void page(jbzl::PageButton button);
    void goToPage();
    void changePageSize();
    void sortSettings();
    void columnSettings(bool master);
    void loadDetail();
    void AddYearNodes(const platform::db::DataPacket &rows, int row);
    QTreeWidgetItem *yearNode(int year) const;
    bool hasRows() const;
    // Actions and change commands (DanJuGuanLiActions.cpp).
    bool refused(std::uint8_t right, const QString &word);
    bool needRow();
    void viewDoc();
    void addDoc();
    void modifyDoc();
    void deleteDoc();
    void approve(bool yes);
    void printDoc();
    void amount(djgl::AmountKind kind);
    void batchSettle();
    TCommandInfo command(int message) const;
    void appendCmdRow(const TCommandInfo &cmd, bool own);
    void refreshCmdRow(const TCommandInfo &cmd, bool own);
    void removeCmdRow(const TCommandInfo &cmd, bool own);
    void reloadPage();
    void reformatCols();

    TDm1 &m_dm;
    std::unique_ptr<Ui> m_ui;
    QString fSqlTiaoJian;
    jbzl::PageState m_page;
    bool m_started = false;
    bool m_scrollQuiet = false; // the after-scroll handler detached
    QTimer Timer1;
};
