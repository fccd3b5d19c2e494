// Listing, search, sorting, paging, settings and export of the base-data lists.
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

#include "client/basedata/JiBenZiLiaoGuanLiUi.h"
#include "client/basedata/JiBenZiLiaoPagingAsk.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/TreeUtils.h"

#include <QFileInfo>
#include <QTextCursor>

using platform::OleVariant;
using platform::db::DataPacket;

namespace {

// The order of the statements is a contract: the results are read back by the same positions
// through packetText.
OleVariant sqlArray(const QStringList &sql)
{
    QList<OleVariant> items;
    for (const QString &s : sql)
        items << OleVariant(s);
    return OleVariant::array(items);
}

// index counts from 0 and is shifted by the array's lower bound, so with a lower bound of 1 index
// 2 reads element 3. A missing or non-text result gives an empty string, which is left to the
// packet parsing to judge.
QString packetText(const OleVariant &results, int index)
{
    if (!results.isArray() || index >= results.elementCount())
        return {};
    const OleVariant &v = results.at(results.lowBound() + index);
    return v.isString() ? v.toString() : QString();
}

} // namespace

bool TFrmJiBenZiLiaoGuanLiBase::hasRows() const
{
    return m_ui->DbGrdEh1->dataPacket().rowCount() > 0;
}

// Fetches page, count and tree in one server call. The positions differ from DbGrd1Fill: here 0 is
// the page and 1 the count, with the tree at 2, whereas DbGrd1Fill puts the count at 0 and the
// page at 1.
bool TFrmJiBenZiLiaoGuanLiBase::FirstLoad()
{
    // Set before the call, so a failed load is not started again by a later show event.
    m_firstLoadDone = true;
    SetPnl3State();
    const QStringList sql =
        jbzl::firstLoadSql(Lbzd, m_config.ZlSt, m_config.FlSt, m_page.rowsPerPage);
    OleVariant results;
    if (!m_dm.dmGetSj2(sqlArray(sql), results, QxNoneNeeded))
        return false;
    {
        // The tree fills without its change handler: nothing loads until it is whole.
        const QSignalBlocker quiet(m_ui->tv1);
        if (!FillLeft2(packetText(results, 2)))
            return false;
        // If filling the tree left nothing selected, the root becomes current, which stands for
        // the whole table.
        if (!m_ui->tv1->currentItem() && m_ui->tv1->topLevelItemCount() > 0)
            m_ui->tv1->setCurrentItem(m_ui->tv1->topLevelItem(0));
    }
    // The page is already here, but paging, sorting and refresh need the stored queries. SetSql
    // reads the current node, so the tree has to be filled first.
    SetSql();
    return DbGrd1Fill2(packetText(results, 1), packetText(results, 0));
}

// Prepares the queries for the selected class and ends any search, but loads nothing; a caller
// that wants the new rows goes on to DbGrd1Fill.
void TFrmJiBenZiLiaoGuanLiBase::SetSql()
{
    QStringList keys;
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    if (fIsLoadFenLeiSu && node && node->parent() == nullptr) {
        node = nullptr; // the root (or the search node): the whole table
    }
    if (fIsLoadFenLeiSu && node) {
        // With the box checked the classes below the node count too; otherwise the node stands
        // alone. Nodes without data add no key.
        const TNodeArry_vm nodes =
            m_ui->ChkZiFenLei->isChecked() ? CollectSubtreeNodes(node) : TNodeArry_vm{node};
        for (QTreeWidgetItem *n : nodes) {
            if (const auto data = NodeData(n))
                keys << data->ID;
        }
    }
    const jbzl::ListQuery q =
        jbzl::classQuery(Lbzd, m_config.ZlSt, keys, m_ui->ChkZiFenLei->isChecked());
    fCdsDbgrd1Sql = q.dataSql;
    fCdsDbGrd1CountSql = q.countSql;
    QTreeWidget *tree = m_ui->tv1;
    const int last = tree->topLevelItemCount() - 1;
    // The search node is recognised as a last top-level item without node data. With the root at 0
    // and the search node at 1, last is 1 and the node goes; with the root alone last is 0 and
    // nothing is removed. Signals are blocked because removing the current item would otherwise
    // start a load.
    if (last > 0 && !NodeData(tree->topLevelItem(last))) {
        const QSignalBlocker quiet(tree);
        delete tree->takeTopLevelItem(last);
    }
    // Hidden before SetPnl3State, which derives the panel width from this button.
    m_ui->btn29->hide();
    SetPnl3State();
    m_page.currentPage = 1;
}

// Needs queries stored by SetSql or search. If the call fails, the grid keeps the rows it had.
bool TFrmJiBenZiLiaoGuanLiBase::DbGrd1Fill()
{
    const QString pageQuery =
        jbzl::pageSql(fCdsDbgrd1Sql, jbzl::orderBy(Lbzd), m_page.currentPage, m_page.rowsPerPage);
    OleVariant results;
    if (!m_dm.dmGetSj2(sqlArray({fCdsDbGrd1CountSql, pageQuery}), results, QxNoneNeeded))
        return false;
    return DbGrd1Fill2(packetText(results, 0), packetText(results, 1));
}

bool TFrmJiBenZiLiaoGuanLiBase::DbGrd1Fill2(const QString &CountXml, const QString &DataXml)
{
    QString error;
    // Both packets are parsed and checked before anything changes, so a bad answer leaves the old
    // rows and the old count in place. The count is read from the field jls of the first row.
    const std::optional<DataPacket> counted = DataPacket::fromXml(CountXml, &error);
    std::optional<DataPacket> rows = DataPacket::fromXml(DataXml, &error);
    if (!counted || !rows || counted->rowCount() < 1 || counted->fieldIndex(u"jls") < 0) {
        ShowErrorAndLog(QStringLiteral("载入列表时出错！"), error, AppInfo.LogFile, 201010052128);
        return false;
    }
    m_page.recordCount = counted->value(0, counted->fieldIndex(u"jls")).toInt64();
    platform::grid::DataGrid *grid = m_ui->DbGrdEh1;
    grid->setDataPacket(std::move(*rows));
    // The formats of the previous packet are cleared before those of the column set are applied to
    // the new one.
    grid->model()->clearDisplayFormats();
    Lbzd.FormatCds(grid->model());
    // Has to follow the new record count and precede the status line, which is made from m_page.
    m_page.pagesCount = jbzl::pagesFor(m_page.recordCount, m_page.rowsPerPage);
    SetREdt1Text();
    SetDbGrd1Caption();
    if (hasRows()) {
        grid->setCurrentRow(0);
        grid->view()->setFocus();
    }
    return true;
}

void TFrmJiBenZiLiaoGuanLiBase::SetREdt1Text()
{
    jbzl::showStatusLine(m_ui->REdt1,
                         jbzl::statusLine(m_page, m_ui->DbGrdEh1->dataPacket().rowCount()));
}

void TFrmJiBenZiLiaoGuanLiBase::SetDbGrd1Caption()
{
    jbzl::showSortMarks(m_ui->DbGrdEh1, Lbzd);
}

void TFrmJiBenZiLiaoGuanLiBase::SetPnl3State()
{
    // The panel is wider while the close-search button is shown. isVisibleTo gives the right
    // answer even when the window itself is not on screen.
    m_ui->pnl3->setFixedWidth(m_ui->btn29->isVisibleTo(this) ? 281 : 231);
}

void TFrmJiBenZiLiaoGuanLiBase::Cbb1Fill()
{
    jbzl::fillFindFields(m_ui->cbb1, Lbzd);
}

void TFrmJiBenZiLiaoGuanLiBase::cbb1Change()
{
    jbzl::showFindRelations(Lbzd, m_ui->cbb1, m_ui->cbb2, m_ui->Edt1, m_ui->dtp1);
}

void TFrmJiBenZiLiaoGuanLiBase::search()
{
    // The combo entry's data holds the database field name; without a matching column the search
    // ends silently.
    const int index = Lbzd.IndexOfDbZdm(m_ui->cbb1->currentData().toString());
    if (index < 0)
        return;
    const TColInfo_vm &c = Lbzd.ColInfos.at(index);
    const std::optional<QString> condition = jbzl::searchCondition(
        {c.DbZdm, c.Sjlx, m_ui->cbb2->currentText(), m_ui->Edt1->text(), m_ui->dtp1->dateTime()});
    // No condition means the input does not fit the field. The stored queries are still untouched,
    // so the present list goes on working.
    if (!condition) {
        InfoBox(QStringLiteral("请输入正确的“数字”"));
        return;
    }
    const jbzl::ListQuery q = jbzl::searchQuery(Lbzd, m_config.ZlSt, *condition);
    fCdsDbgrd1Sql = q.dataSql;
    fCdsDbGrd1CountSql = q.countSql;
    // A search starts at its own first page; the page number of the former list may lie beyond its
    // end.
    m_page.currentPage = 1;
    if (fIsLoadFenLeiSu) {
        QTreeWidget *tree = m_ui->tv1;
        const QSignalBlocker quiet(tree);
        QTreeWidgetItem *last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        // An existing search node is reused, so repeated searches do not pile up nodes. An empty
        // tree gives a null item here and gets a new node as well.
        if (!last || NodeData(last)) {
            last = new QTreeWidgetItem(tree, QStringList{kSearchText});
        }
        // Selected with signals blocked; otherwise tv1Change would run in the middle of the
        // search.
        tree->setCurrentItem(last);
    }
    if (DbGrd1Fill())
        m_ui->btn29->show();
    SetPnl3State();
}

bool TFrmJiBenZiLiaoGuanLiBase::searchShown() const
{
    // Asks whether the button is shown within the window, so the answer also holds while the
    // window's tab is in the background.
    return m_ui->btn29->isVisibleTo(const_cast<TFrmJiBenZiLiaoGuanLiBase *>(this));
}

void TFrmJiBenZiLiaoGuanLiBase::closeSearch()
{
    QTreeWidget *tree = m_ui->tv1;
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0)); // tv1Change loads the whole list
    m_ui->btn29->hide();
    SetPnl3State();
}

void TFrmJiBenZiLiaoGuanLiBase::chkZiFenLeiClick()
{
    QTreeWidget *tree = m_ui->tv1;
    const int last = tree->topLevelItemCount() - 1;
    if (last > 0 && !NodeData(tree->topLevelItem(last)))
        return; // a search is shown
    // The queries carry the class keys, so they have to be built again before the load.
    SetSql();
    DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::titleClick(int column)
{
    if (column < 0 || column >= m_ui->DbGrdEh1->columnCount())
        return;
    // The sort order is part of the page query, so a changed sort needs a new load and not just
    // new marks.
    if (jbzl::titleClick(Lbzd, m_ui->DbGrdEh1->column(column).fieldName))
        DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::page(jbzl::PageButton button)
{
    // DbGrd1Fill takes page number and size from m_page, so the three paging handlers load only
    // after their question has been answered with true.
    if (jbzl::askPageMove(m_page, button))
        DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::goToPage()
{
    if (jbzl::askGoToPage(m_page))
        DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::changePageSize()
{
    if (jbzl::askPageSize(m_page))
        DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::columnSettings()
{
    // Widths and order changed by hand are taken over first; otherwise refilling the columns below
    // would undo them.
    Lbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEh1);
    if (!OpenColumnSettings())
        return;
    Lbzd.FillDbgrdCol(m_ui->DbGrdEh1);
    // The sort marks sit in the column titles, so they are set again after the columns are
    // refilled.
    SetDbGrd1Caption();
}

void TFrmJiBenZiLiaoGuanLiBase::sortSettings()
{
    if (OpenSortSettings())
        DbGrd1Fill();
    m_ui->btn22->setText(Lbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序")
                                                         : QStringLiteral("单列排序"));
}

void TFrmJiBenZiLiaoGuanLiBase::exportExcel()
{
    // The permission comes before the row check, so a user without it gets the refusal even on an
    // empty list.
    if (!CurUser.GetQuanXian(m_config.ZlDCQx)) {
        InfoBox(QxMeiYouText(m_config.ZlDCQx));
        return;
    }
    if (!hasRows()) {
        InfoBox(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    QString file = platform::prompts().saveFileName(this, QStringLiteral("保存Excel"), QString(),
                                                    QStringLiteral("Excel文件(*.xls)"));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Another suffix is replaced, a missing one added: "list.txt" and "list" both become
    // "list.xls", "list.v2.txt" becomes "list.v2.xls", and "LIST.XLS" stays as it is.
    if (info.suffix().compare(u"xls", Qt::CaseInsensitive) != 0)
        file = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xls");
    // Asked after the suffix is settled, so the question concerns the file that will really be
    // written.
    if (QFileInfo::exists(file) &&
        YesNoBox(QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")) != IDYES)
        return;
    QString error;
    // The grid holds one page of records, so the export covers that page and not the whole query.
    if (!m_ui->DbGrdEh1->exportToXls(file, &error))
        InfoBox(QStringLiteral("保存Excel文件失败！") + error);
}
