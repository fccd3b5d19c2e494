// Listing, left-panel filters, the date tree, quick find, paging, sorting, column settings
// and the detail pane of the document management window.
#include "client/documents/DanJuGuanLiBase.h"

#include "client/basedata/CaKanXuanZeBase.h"
#include "client/basedata/JiBenZiLiaoPagingAsk.h"
#include "client/documents/DanJuGuanLiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/ColInfoSet.h"
#include "client/shell/PaiXuSeZhi.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"

#include <QTextCursor>

using platform::OleVariant;
using platform::db::DataPacket;

namespace {

OleVariant sqlArray(const QStringList &sql)
{
    QList<OleVariant> items;
    for (const QString &s : sql)
        items << OleVariant(s);
    return OleVariant::array(items);
}

std::optional<DataPacket> packetAt(const OleVariant &results, int index)
{
    if (!results.isArray() || index >= results.elementCount())
        return std::nullopt;
    const OleVariant &v = results.at(results.lowBound() + index);
    QString error;
    return v.isString() ? DataPacket::fromXml(v.toString(), &error) : std::nullopt;
}

std::optional<QDate> dateOf(const DataPacket &p, int row, QStringView field)
{
    const int f = p.fieldIndex(field);
    if (row < 0 || row >= p.rowCount() || f < 0)
        return std::nullopt;
    const OleVariant &v = p.value(row, f);
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return v.toDateTime().date();
}

QTreeWidgetItem *yearItem(int year)
{
    auto *node = new QTreeWidgetItem(QStringList{QString::number(year) + u'年'});
    for (int m = 1; m <= 12; ++m)
        node->addChild(new QTreeWidgetItem(QStringList{QString::number(m) + u'月'}));
    return node;
}

} // namespace

bool TFrmDanJuGuanLiBase::hasRows() const
{
    return m_ui->DbGrdEhZb->dataPacket().rowCount() > 0;
}

bool TFrmDanJuGuanLiBase::FirstLoad()
{
    {
        const QSignalBlocker quiet(m_ui->tvYeWuRiQi);
        if (!FillLeft())
            return false;
        if (!m_ui->tvYeWuRiQi->currentItem())
            m_ui->tvYeWuRiQi->setCurrentItem(m_ui->tvYeWuRiQi->topLevelItem(0));
    }
    SetSqlTiaoJian();
    m_page.currentPage = 1;
    return DbGrd1Fill();
}

// --- left panel ---

djgl::ListFilter TFrmDanJuGuanLiBase::filter() const
{
    const Ui &u = *m_ui;
    djgl::ListFilter f;
    if (u.chkShenHe->isChecked())
        f.approved = u.rbYsh->isChecked();
    if (u.chkZhangKuan->isChecked())
        f.settled = u.rbYjq->isChecked();
    auto person = [](const PersonGroup &g) {
        djgl::PersonFilter p;
        p.active = g.box->isChecked();
        p.byClass = g.byClass->isChecked();
        p.name = g.name->text();
        p.classCode = g.code->text();
        p.codeList = g.codeList->text();
        p.withSub = g.withSub->isChecked();
        return p;
    };
    f.customer = person(u.keHu);
    f.handler = person(u.jinSouRen);
    const QTreeWidgetItem *node = u.tvYeWuRiQi->currentItem();
    if (node && node->parent() && !node->parent()->parent()) {
        f.year = djgl::nodeNumber(node->text(0), u'年');
    } else if (node && node->parent() && node->parent()->parent()) {
        f.year = djgl::nodeNumber(node->parent()->text(0), u'年');
        f.month = djgl::nodeNumber(node->text(0), u'月');
    }
    return f;
}

bool TFrmDanJuGuanLiBase::SetSqlTiaoJian()
{
    removeFindNode();
    fSqlTiaoJian = djgl::whereClause(filter());
    m_page.currentPage = 1;
    return true;
}

void TFrmDanJuGuanLiBase::removeFindNode()
{
    QTreeWidget *tree = m_ui->tvYeWuRiQi;
    const int last = tree->topLevelItemCount() - 1;
    if (last < 1 || tree->topLevelItem(last)->text(0) != kFindNode)
        return;
    const QSignalBlocker quiet(tree);
    if (tree->currentItem() == tree->topLevelItem(last))
        tree->setCurrentItem(tree->topLevelItem(0));
    delete tree->takeTopLevelItem(last);
}

bool TFrmDanJuGuanLiBase::findShown() const
{
    const QTreeWidgetItem *node = m_ui->tvYeWuRiQi->currentItem();
    return node && !node->parent() && node->text(0) == kFindNode;
}

void TFrmDanJuGuanLiBase::filterChanged()
{
    SetSqlTiaoJian();
    DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::personBoxClicked(bool customer)
{
    PersonGroup &g = customer ? m_ui->keHu : m_ui->jinSouRen;
    const QSignalBlocker quiet(g.box);
    if (g.box->isChecked()) {
        if (!personPick(customer))
            g.box->setChecked(false);
    } else {
        filterChanged();
    }
    if (customer)
        SetKeHuMianBan();
    else
        SetJinSouRenMianBan();
}

bool TFrmDanJuGuanLiBase::KeHuXuanZe()
{
    return personPick(true);
}

bool TFrmDanJuGuanLiBase::JinSouRenXuanZe()
{
    return personPick(false);
}

bool TFrmDanJuGuanLiBase::personPick(bool customer)
{
    PersonGroup &g = customer ? m_ui->keHu : m_ui->jinSouRen;
    TFrmCaKanXuanZeBase pick(m_dm, this);
    pick.GuaLiClass = customer ? QStringLiteral("TFrmWangLaiDanWeiGuanLi")
                               : QStringLiteral("TFrmYuanGonZiLiaoGuanLi");
    pick.ZlFdName = customer ? QStringLiteral("dwmc") : QStringLiteral("ygxm");
    pick.FlTb = customer ? QStringLiteral("wldwfl") : QStringLiteral("ygfl");
    pick.fIsShowModal = true;
    pick.ChuShiZhi();
    auto edit = [&pick](const char *name) {
        return pick.findChild<QLineEdit *>(QString::fromLatin1(name));
    };
    auto radio = [&pick](const char *name) {
        return pick.findChild<QRadioButton *>(QString::fromLatin1(name));
    };
    auto *byClass = radio("RBtnFenLei");
    auto *byName = radio("RBtnMinCen");
    auto *withSub = pick.findChild<QCheckBox *>(QStringLiteral("ChkHzfl"));
    const std::pair<QLineEdit *, QLineEdit *> edits[] = {{g.name, edit("EdtMinCen")},
                                                         {g.path, edit("EdtLbPath")},
                                                         {g.code, edit("EdtLbbh")},
                                                         {g.codeList, edit("EdtFlQuan")}};
    for (const auto &[mine, theirs] : edits) {
        if (theirs)
            theirs->setText(mine->text());
    }
    if (byClass && byName)
        (g.byClass->isChecked() ? byClass : byName)->setChecked(true);
    if (withSub)
        withSub->setChecked(g.withSub->isChecked());
    platform::prompts().execDialog(&pick);
    if (!pick.HadSelect)
        return false;
    for (const auto &[mine, theirs] : edits) {
        if (theirs)
            mine->setText(theirs->text());
    }
    if (byClass)
        (byClass->isChecked() ? g.byClass : g.byName)->setChecked(true);
    if (withSub)
        g.withSub->setChecked(withSub->isChecked());
    filterChanged();
    return true;
}

void TFrmDanJuGuanLiBase::SetKeHuMianBan()
{
    m_ui->keHu.change->setEnabled(m_ui->keHu.box->isChecked());
}

void TFrmDanJuGuanLiBase::SetJinSouRenMianBan()
{
    PersonGroup &g = m_ui->jinSouRen;
    const bool on = g.box->isChecked();
    g.change->setEnabled(on);
    g.byName->setEnabled(on);
    g.byClass->setEnabled(on);
    g.name->setEnabled(on && g.byName->isChecked());
    g.path->setEnabled(on && g.byClass->isChecked());
    g.withSub->setEnabled(on && g.byClass->isChecked());
}

// --- date tree ---

bool TFrmDanJuGuanLiBase::FillLeft()
{
    OleVariant results;
    if (!m_dm.dmGetSj2(sqlArray({djgl::dateRangeSql(ZSt)}), results, QxNoneNeeded))
        return false;
    const std::optional<DataPacket> range = packetAt(results, 0);
    std::optional<QDate> minDate, maxDate;
    if (range && range->rowCount() > 0) {
        minDate = dateOf(*range, 0, u"MinVar");
        maxDate = dateOf(*range, 0, u"maxVar");
    }
    QTreeWidget *tree = m_ui->tvYeWuRiQi;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, QStringList{kAllDates});
    for (int year : djgl::treeYears(minDate, maxDate, QDate::currentDate().year()))
        root->addChild(yearItem(year));
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return true;
}

QTreeWidgetItem *TFrmDanJuGuanLiBase::yearNode(int index) const
{
    QTreeWidgetItem *root = m_ui->tvYeWuRiQi->topLevelItem(0);
    return root && index >= 0 && index < root->childCount() ? root->child(index) : nullptr;
}

void TFrmDanJuGuanLiBase::AddYearNodes(const DataPacket &rows, int row)
{
    const std::optional<QDate> date = dateOf(rows, row, u"ywrq");
    QTreeWidgetItem *root = m_ui->tvYeWuRiQi->topLevelItem(0);
    if (!date || !root || root->childCount() == 0)
        return;
    const int newest = djgl::nodeNumber(yearNode(0)->text(0), u'年');
    const int oldest = djgl::nodeNumber(yearNode(root->childCount() - 1)->text(0), u'年');
    const djgl::YearsToAdd add = djgl::yearsToAdd(newest, oldest, date->year());
    const QSignalBlocker quiet(m_ui->tvYeWuRiQi);
    for (int i = 0; i < add.top.size(); ++i)
        root->insertChild(i, yearItem(add.top.at(i)));
    for (int year : add.bottom)
        root->addChild(yearItem(year));
}

void TFrmDanJuGuanLiBase::tvYeWuRiQiChange()
{
    SetSqlTiaoJian();
    DbGrd1Fill();
}

// --- page ---

bool TFrmDanJuGuanLiBase::DbGrd1Fill()
{
    const QStringList sql =
        djgl::pageStatements(Zbzd, ZSt, fSqlTiaoJian, m_page.currentPage, m_page.rowsPerPage);
    OleVariant results;
    if (!m_dm.dmGetSj2(sqlArray(sql), results, QxNoneNeeded))
        return false;
    std::optional<DataPacket> counted = packetAt(results, 0);
    std::optional<DataPacket> rows = packetAt(results, 1);
    if (!counted || !rows || counted->rowCount() < 1 || counted->fieldIndex(u"jls") < 0) {
        ShowErrorAndLog(QStringLiteral("载入列表时出错！"), sql.join(u'\n'), AppInfo.LogFile,
                        201010052128);
        return false;
    }
    m_page.recordCount = counted->value(0, counted->fieldIndex(u"jls")).toInt64();
    m_page.pagesCount = jbzl::pagesFor(m_page.recordCount, m_page.rowsPerPage);
    platform::grid::DataGrid *grid = m_ui->DbGrdEhZb;
    m_scrollQuiet = true;
    grid->setDataPacket(std::move(*rows));
    grid->model()->clearDisplayFormats();
    Zbzd.FormatCds(grid->model());
    if (hasRows())
        grid->setCurrentRow(0);
    m_scrollQuiet = false;
    loadDetail();
    SetREdt1Text();
    SetDbGrd1Caption();
    return true;
}

void TFrmDanJuGuanLiBase::SetREdt1Text()
{
    jbzl::showStatusLine(m_ui->REdt1, jbzl::statusLine(m_page, ClientDataSetZb().rowCount()));
}

void TFrmDanJuGuanLiBase::SetDbGrd1Caption()
{
    jbzl::showSortMarks(m_ui->DbGrdEhZb, Zbzd);
}

void TFrmDanJuGuanLiBase::titleClick(int column)
{
    if (column < 0 || column >= m_ui->DbGrdEhZb->columnCount())
        return;
    if (jbzl::titleClick(Zbzd, m_ui->DbGrdEhZb->column(column).fieldName))
        DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::page(jbzl::PageButton button)
{
    if (jbzl::askPageMove(m_page, button))
        DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::goToPage()
{
    if (jbzl::askGoToPage(m_page))
        DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::changePageSize()
{
    if (jbzl::askPageSize(m_page))
        DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::sortSettings()
{
    if (ShowPaiXuSeZhi(Zbzd, this))
        DbGrd1Fill();
    m_ui->btn22->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序")
                                                         : QStringLiteral("单列排序"));
}

void TFrmDanJuGuanLiBase::columnSettings(bool master)
{
    TCols_vm &cols = master ? Zbzd : Cbzd;
    platform::grid::DataGrid *grid = master ? m_ui->DbGrdEhZb : m_ui->DbGrdEhCb;
    if (!master && CSt.isEmpty())
        return;
    cols.SetColSortandWidthFromDbGrd(grid);
    if (!ShowColInfoSet(cols, Xs, this))
        return;
    cols.FillDbgrdCol(grid);
    if (master)
        SetDbGrd1Caption();
    else
        SetHeJiRow();
}

// --- quick find ---

void TFrmDanJuGuanLiBase::Cbb1Fill()
{
    jbzl::fillFindFields(m_ui->cbb1, Zbzd);
}

void TFrmDanJuGuanLiBase::cbb1Change()
{
    jbzl::showFindRelations(Zbzd, m_ui->cbb1, m_ui->cbb2, m_ui->Edt1, m_ui->dtp1);
}

void TFrmDanJuGuanLiBase::find()
{
    const int index = Zbzd.IndexOfDbZdm(m_ui->cbb1->currentData().toString());
    if (index < 0)
        return;
    const TColInfo_vm &c = Zbzd.ColInfos.at(index);
    if (c.Sjlx == sjlxZs || c.Sjlx == sjlxXs)
        m_ui->Edt1->setText(m_ui->Edt1->text().trimmed());
    const std::optional<QString> clause = djgl::findClause(
        {c.DbZdm, c.Sjlx, m_ui->cbb2->currentText(), m_ui->Edt1->text(), m_ui->dtp1->dateTime()});
    if (!clause) {
        InfoBox(QStringLiteral("请输入正确的“数字”"));
        return;
    }
    fSqlTiaoJian = *clause;
    QTreeWidget *tree = m_ui->tvYeWuRiQi;
    {
        const QSignalBlocker quiet(tree);
        QTreeWidgetItem *last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        if (!last || last->text(0) != kFindNode)
            last = new QTreeWidgetItem(tree, QStringList{kFindNode});
        tree->setCurrentItem(last);
    }
    DbGrd1Fill();
}

// --- detail pane ---

void TFrmDanJuGuanLiBase::loadDetail()
{
    if (CSt.isEmpty() || !m_ui->DbGrdEhCb->isVisibleTo(this))
        return;
    platform::grid::DataGrid *grid = m_ui->DbGrdEhCb;
    if (!hasRows()) {
        grid->setDataPacket({}); // the master closed: so do the lines
        SetHeJiRow();
        return;
    }
    OleVariant results;
    const QString sql =
        djgl::rowsOfSerialSql(Cbzd, CSt, CurrentValue(QStringLiteral("lsh")).displayText());
    std::optional<DataPacket> lines;
    if (m_dm.dmGetSj2(sqlArray({sql}), results, QxNoneNeeded))
        lines = packetAt(results, 0);
    if (!lines) {
        InfoBox(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    grid->setDataPacket(std::move(*lines));
    grid->model()->clearDisplayFormats();
    Cbzd.FormatCds(grid->model());
    SetHeJiRow();
}
