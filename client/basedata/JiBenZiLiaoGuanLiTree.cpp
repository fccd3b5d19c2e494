// The classification tree, the class and record commands, and the change commands of the
// base-data lists.
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"

#include "client/basedata/JiBenZiLiaoCmd.h"
#include "client/basedata/JiBenZiLiaoGuanLiUi.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/ClockKeys.h"
#include "shared/ErrLog.h"
#include "shared/MsgBox.h"
#include "shared/TreeUtils.h"

#include <QHash>

using platform::OleVariant;
using platform::db::DataPacket;

namespace {

// The root and the search node are level 0; a first-level class is level 1.
int level(const QTreeWidgetItem *node)
{
    // A null node also gives 0, so callers that must tell "nothing selected" from the root test
    // for null first.
    int depth = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

// Null and a node without data both give an empty key, which is also the key of the root; an empty
// result therefore never names a class on its own.
QString keyOf(const QTreeWidgetItem *node)
{
    const auto data = node ? NodeData(node) : std::nullopt;
    return data ? data->ID : QString();
}

// The item has no owner until the caller adds it to the tree or to a parent. It carries data even
// when the key is empty, and that is what lets tv1Change load a list for the root.
QTreeWidgetItem *newNode(const QString &text, const QString &key)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    SetNodeData(node, TTvData_vm{key, {}, {}});
    return node;
}

// A missing column reads as an empty string, so callers cannot tell it from an empty value.
QString field(const DataPacket &p, int row, QStringView name)
{
    const int f = p.fieldIndex(name);
    return f < 0 ? QString() : p.value(row, f).displayText();
}

// Climbs from the node through its parents; a null node, as when nothing is selected, gives false.
bool isDescendantOrSelf(const QTreeWidgetItem *node, const QTreeWidgetItem *of)
{
    for (; node; node = node->parent()) {
        if (node == of)
            return true;
    }
    return false;
}

} // namespace

bool TFrmJiBenZiLiaoGuanLiBase::FillLeft2(const QString &DataXml)
{
    // The root goes in before the packet is read, so a packet that cannot be read still leaves a
    // tree with its root. A packet with no rows is a success and gives the root alone.
    QTreeWidget *tree = m_ui->tv1;
    tree->clear();
    auto *root = newNode(kRootText, QString());
    tree->addTopLevelItem(root);
    QString error;
    const std::optional<DataPacket> rows = DataPacket::fromXml(DataXml, &error);
    if (!rows) {
        root->setExpanded(true);
        ShowErrorAndLog(QStringLiteral("载入分类树时出错！"), error, AppInfo.LogFile, 201010052128);
        return false;
    }
    // Rows come parents first (ordered by level), so a parent is always found before its
    // children; a parent that is not among them puts the class under the root.
    QHash<QString, QTreeWidgetItem *> byKey;
    // For example, a row with lbbh "A" and flbh "" finds no parent and goes under the root; a
    // following row with lbbh "B" and flbh "A" finds the first node in byKey and goes under it. If
    // a key came twice, later children would go to the newer node.
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString key = field(*rows, r, u"lbbh");
        QTreeWidgetItem *parent = byKey.value(field(*rows, r, u"flbh"), root);
        QTreeWidgetItem *node = newNode(field(*rows, r, u"lbmc"), key);
        parent->addChild(node);
        byKey.insert(key, node);
    }
    root->setExpanded(true);
    return true;
}

void TFrmJiBenZiLiaoGuanLiBase::tv1Change()
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    // The search node shows the search result already; an empty tree has nothing to load.
    if (!node || !NodeData(node))
        return;
    // The query follows the current node, so it is set before the grid is filled from it.
    SetSql();
    DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::resetTree()
{
    QTreeWidget *tree = m_ui->tv1;
    // Blocked until the method returns, so neither the clearing nor the new current item signals a
    // change; the caller starts the load itself.
    const QSignalBlocker quiet(tree);
    tree->clear();
    auto *root = newNode(kRootText, QString());
    tree->addTopLevelItem(root);
    tree->setCurrentItem(root);
}

void TFrmJiBenZiLiaoGuanLiBase::pm1Popup()
{
    // The rights are read anew each time this runs. They are the same ones that addClass,
    // renameClass and deleteClass hand to dmExcSql.
    m_ui->N1->setEnabled(CurUser.GetQuanXian(m_config.FlTjQx));
    m_ui->N2->setEnabled(CurUser.GetQuanXian(m_config.FlTjQx));
    m_ui->N4->setEnabled(CurUser.GetQuanXian(m_config.FlXgQx));
    m_ui->N5->setEnabled(CurUser.GetQuanXian(m_config.ZlScQx));
}

// The tree is not touched here: the insert and an FlAdded command go to dmExcSql, and
// applyClassChange is what puts a node in for such a command. A cancelled or blank name ends
// without a message.
void TFrmJiBenZiLiaoGuanLiBase::addClass(bool child)
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    if (!node)
        return;
    const int lv = level(node);
    // A level 0 node has no parent to hold a sibling. Past this test a sibling request has a node
    // with a parent, which the parent key below relies on.
    if (!child && lv == 0) {
        InfoBox(QStringLiteral("此为系统分类，不可添加同级分类！"));
        return;
    }
    // The search node is known by its caption only, so the level is tested as well: a class may
    // bear the same text.
    if (child && lv == 0 && node->text(0) == kSearchText) {
        InfoBox(QStringLiteral("此为查找结果，不可添加下级分类！"));
        return;
    }
    const std::optional<QString> asked = AskClassName(QStringLiteral("请输入分类名："), {});
    const QString name = asked ? asked->trimmed() : QString();
    if (name.isEmpty())
        return;
    // The key is made here, before the insert, so that the insert and the read of the new row can
    // both name it.
    const QString key = ClockKeys::process().yyyymmddhhnnsszzz();
    // Stays empty for a first-level class. A child of a level 2 class "K" gets parent key "K" and
    // cc 3; a sibling of a level 1 class gets an empty parent key and cc 1, as does a child of the
    // root.
    QString parentKey;
    if (child && lv != 0)
        parentKey = keyOf(node);
    else if (!child && level(node->parent()) != 0)
        parentKey = keyOf(node->parent());
    const int cc = child ? lv + 1 : lv;
    TCommandInfo cmd;
    cmd.MessageID = cmd::FlAdded;
    // The parent's key, not the new class's own: applyClassChange looks up the node to add under
    // by Par1 and takes the new key and name from the carried row.
    cmd.Par1 = parentKey;
    cmd.Par2 = m_config.FlTb;
    cmd.CtrlFormHandle = Handle();
    QString reStr;
    if (m_dm.dmExcSql(
            OleVariant::array({jbzl::insertClassSql(m_config.FlTb, key, name, parentKey, cc)}),
            OleVariant::array({jbzl::readClassSql(m_config.FlTb, key)}), m_config.FlTjQx, cmd,
            reStr))
        InfoBox(QStringLiteral("分类添加成功！"));
    else
        InfoBox(jbzl::classFailureText(
            child ? jbzl::ClassAction::AddChild : jbzl::ClassAction::AddSibling, reStr));
}

void TFrmJiBenZiLiaoGuanLiBase::renameClass()
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    if (!node)
        return;
    if (level(node) == 0) {
        InfoBox(QStringLiteral("此为系统分类，不可修改！"));
        return;
    }
    const std::optional<QString> asked =
        AskClassName(QStringLiteral("请输入新分类名："), node->text(0));
    const QString name = asked ? asked->trimmed() : QString();
    // Cancelled, blank and unchanged names all end here, so no statement is sent for them.
    if (name.isEmpty() || name == node->text(0))
        return;
    const QString key = keyOf(node);
    TCommandInfo cmd;
    cmd.MessageID = cmd::FlRenamed;
    // Here Par1 is the key of the class itself, unlike in addClass, since applyClassChange looks
    // for the node to retitle.
    cmd.Par1 = key;
    cmd.Par2 = m_config.FlTb;
    cmd.CtrlFormHandle = Handle();
    QString reStr;
    if (m_dm.dmExcSql(OleVariant::array({jbzl::renameClassSql(m_config.FlTb, key, name)}),
                      OleVariant::array({jbzl::readClassSql(m_config.FlTb, key)}), m_config.FlXgQx,
                      cmd, reStr))
        InfoBox(QStringLiteral("分类修改成功！"));
    else
        InfoBox(jbzl::classFailureText(jbzl::ClassAction::Rename, reStr));
}

void TFrmJiBenZiLiaoGuanLiBase::deleteClass()
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    if (!node)
        return;
    TCommandInfo cmd;
    cmd.CtrlFormHandle = Handle();
    QList<OleVariant> statements;
    // A class is deleted by one statement and named by its key in Par1, with FlSt in Par2. The
    // other branch may need several statements, and as no class key applies there, Par1 carries
    // FlSt instead.
    if (level(node) != 0) {
        if (YesNoBox(QStringLiteral("执行此操作将删除所选中的分类、其子分类及对应分类下的所有资料，"
                                    "请谨慎操作！！！")) != IDYES)
            return;
        statements << jbzl::deleteClassSql(m_config.FlTb, keyOf(node));
        cmd.MessageID = cmd::FlDeleted;
        cmd.Par1 = keyOf(node);
        cmd.Par2 = m_config.FlSt;
    } else {
        if (YesNoBox(QStringLiteral("此为根分类，此操作将删除所有资料，请谨慎操作！")) != IDYES)
            return;
        for (const QString &sql : jbzl::deleteAllSql(m_config.FlTb, m_config.ZlTb))
            statements << sql;
        cmd.MessageID = cmd::FlRootCleared;
        cmd.Par1 = m_config.FlSt;
    }
    QString reStr;
    // All statements go in one call. No read statements are passed, as applyClassDeleted needs
    // only the key in Par1.
    if (m_dm.dmExcSql(OleVariant::array(statements), OleVariant(0), m_config.ZlScQx, cmd, reStr))
        InfoBox(QStringLiteral("分类删除成功！"));
    else
        InfoBox(jbzl::classFailureText(jbzl::ClassAction::Delete, reStr));
}

// --- records ---

void TFrmJiBenZiLiaoGuanLiBase::viewRecord()
{
    if (!hasRows()) {
        InfoBox(QStringLiteral("当前没有记录供操作！"));
        return;
    }
    // The first argument is the dialog's mode: 1 to view, 2 to add, 3 to copy and 4 to modify.
    // Viewing is the one record command here that checks no right.
    OpenRecordDialog(1, CurrentValue(QStringLiteral("ID")).displayText());
}

void TFrmJiBenZiLiaoGuanLiBase::addRecord(bool copy)
{
    // The right is tested before the rows, because adding a blank record also works on an empty
    // list; only copying needs a current row.
    if (!CurUser.GetQuanXian(m_config.ZlTjQx)) {
        InfoBox(QStringLiteral("当前用户没有“") + m_config.QuanXianQianZui +
                QStringLiteral("添加”权限！"));
        return;
    }
    if (copy && !hasRows()) {
        InfoBox(QStringLiteral("当前没有记录供复制！"));
        return;
    }
    // A new record has no source, so its ID is passed empty.
    OpenRecordDialog(copy ? 3 : 2,
                     copy ? CurrentValue(QStringLiteral("ID")).displayText() : QString());
}

QString TFrmJiBenZiLiaoGuanLiBase::CurentLbbh() const
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    // Level 0 covers no selection, the root and the search node, so a non-empty result is the key
    // of a real class.
    return level(node) != 0 ? keyOf(node) : QString();
}

QString TFrmJiBenZiLiaoGuanLiBase::CurentLbPath() const
{
    QTreeWidgetItem *node = m_ui->tv1->currentItem();
    return node ? GetNodePath(node) : QString();
}

void TFrmJiBenZiLiaoGuanLiBase::modifyRecord()
{
    if (!hasRows()) {
        InfoBox(QStringLiteral("当前没有记录供操作！"));
        return;
    }
    if (!CurUser.GetQuanXian(m_config.ZlXgQx)) {
        InfoBox(QStringLiteral("当前用户没有“") + m_config.QuanXianQianZui +
                QStringLiteral("修改”权限！"));
        return;
    }
    OpenRecordDialog(4, CurrentValue(QStringLiteral("id")).displayText());
}

void TFrmJiBenZiLiaoGuanLiBase::deleteRecord()
{
    if (!hasRows()) {
        InfoBox(QStringLiteral("当前没有记录供操作！"));
        return;
    }
    if (!CurUser.GetQuanXian(m_config.ZlScQx)) {
        InfoBox(QStringLiteral("当前用户没有“") + m_config.QuanXianQianZui +
                QStringLiteral("删除”权限！"));
        return;
    }
    if (YesNoBox(QStringLiteral("此操作将彻底删除本记录！")) != IDYES)
        return;
    const QString id = CurrentValue(QStringLiteral("id")).displayText();
    TCommandInfo cmd;
    cmd.MessageID = cmd::RecordDeleted;
    cmd.Par1 = m_config.ZlSt;
    // applyRecordDeleted finds the row by this ID. The grid is not changed here, only when a
    // RecordDeleted effect is applied.
    cmd.Par2 = id;
    cmd.CtrlFormHandle = Handle();
    QString reStr;
    if (m_dm.dmExcSql(OleVariant::array({jbzl::deleteRecordSql(m_config.ZlTb, id)}), OleVariant(0),
                      m_config.ZlScQx, cmd, reStr))
        InfoBox(QStringLiteral("删除成功！"));
    else
        InfoBox(jbzl::recordDeleteFailureText(reStr));
}

// --- change commands ---

void TFrmJiBenZiLiaoGuanLiBase::ExecuteCmd(const TCommandInfo &Cmd)
{
    // decideCmd is given plain values and no widgets; all changes to the tree and the grid are
    // made by the apply methods. Its own flag decides there whether the selection follows the
    // change or stays with the user.
    const jbzl::CmdDecision d =
        jbzl::decideCmd(Cmd, {m_config.FlSt, m_config.ZlSt, Handle(), searchShown(), hasRows()});
    switch (d.effect) {
    case jbzl::CmdEffect::Ignore:
        return;
    case jbzl::CmdEffect::ClassAdded:
    case jbzl::CmdEffect::ClassRenamed:
        applyClassChange(Cmd, d.own, d.effect == jbzl::CmdEffect::ClassAdded);
        return;
    case jbzl::CmdEffect::ClassDeleted:
        applyClassDeleted(Cmd);
        return;
    case jbzl::CmdEffect::AllClassesGone:
        applyAllClassesGone();
        return;
    case jbzl::CmdEffect::RecordAdded:
    case jbzl::CmdEffect::RecordModified:
        applyRecord(Cmd, d.own, d.effect == jbzl::CmdEffect::RecordAdded);
        return;
    case jbzl::CmdEffect::RecordDeleted:
        applyRecordDeleted(Cmd, d.own);
        return;
    case jbzl::CmdEffect::SettingsChanged:
        applySettingsChanged();
        return;
    }
}

namespace {

// The packet a command carries at NeiRon[0]; nullopt (logged) when it cannot be read.
std::optional<DataPacket> carriedPacket(const TCommandInfo &cmd)
{
    // No text from a NeiRon that is not an array means there is no packet, and that returns
    // without a log entry. Empty text out of an array still goes to fromXml, whose failure is
    // logged.
    const QString xml = jbzl::firstPacket(cmd.NeiRon);
    if (xml.isEmpty() && !cmd.NeiRon.isArray())
        return std::nullopt;
    QString error;
    std::optional<DataPacket> p = DataPacket::fromXml(xml, &error);
    if (!p)
        WriteErrLog(QStringLiteral("读取命令所带数据时出错！") + error, AppInfo.LogFile,
                    201010052128);
    return p;
}

} // namespace

void TFrmJiBenZiLiaoGuanLiBase::applyClassChange(const TCommandInfo &cmd, bool own, bool added)
{
    if (m_ui->tv1->topLevelItemCount() == 0)
        return; // not loaded yet: the first load reads the class
    const std::optional<DataPacket> p = carriedPacket(cmd);
    if (!p)
        return; // logged
    const QString par1 = cmd.Par1.displayText();
    // A tree that cannot take the change is out of step with the server: say so.
    const auto failed = [&](const QString &why) {
        ShowErrorAndLog(added ? QStringLiteral("有新分类加入，但在更新分类树时出错！")
                              : QStringLiteral("有分类被修改，但在更新分类树时出错！"),
                        why, AppInfo.LogFile, 201010060932);
    };
    // A packet can be read and still hold no rows, and the code below reads row 0.
    if (p->rowCount() < 1) {
        failed(QStringLiteral("命令未带分类记录（%1）").arg(par1));
        return;
    }
    QTreeWidget *tree = m_ui->tv1;
    // Keeps the tree from signalling while a node is added or retitled, as the list shown does not
    // depend on it.
    const QSignalBlocker quiet(tree);
    if (added) {
        // An empty Par1 stands for the root, as addClass sends it for first-level classes, so the
        // first top-level item is taken without a search by key.
        QTreeWidgetItem *parent =
            par1.isEmpty() ? tree->topLevelItem(0) : FindNodeByKey(tree, par1);
        if (!parent) {
            failed(QStringLiteral("分类树中没有上级分类“%1”").arg(par1));
            return;
        }
        parent->addChild(newNode(field(*p, 0, u"lbmc"), field(*p, 0, u"lbbh")));
        // Only the window the change came from opens the parent to show the new class; other
        // users' trees keep their shape.
        if (own)
            parent->setExpanded(true);
    } else if (!par1.isEmpty()) {
        // Only the caption changes. The node keeps its key, children and selection, so no list is
        // reloaded.
        QTreeWidgetItem *node = FindNodeByKey(tree, par1);
        if (!node) {
            failed(QStringLiteral("分类树中没有分类“%1”").arg(par1));
            return;
        }
        node->setText(0, field(*p, 0, u"lbmc"));
    }
}

void TFrmJiBenZiLiaoGuanLiBase::applyClassDeleted(const TCommandInfo &cmd)
{
    QTreeWidget *tree = m_ui->tv1;
    const QString key = cmd.Par1.displayText();
    // The root's key is empty, so an empty key is never searched for: a match on the root would
    // delete the whole tree.
    QTreeWidgetItem *node = key.isEmpty() ? nullptr : FindNodeByKey(tree, key);
    if (!node)
        return;
    // Both this test and the parent must be taken before the delete, which frees the node with its
    // whole subtree. If "A" holds "B" and "B" is selected, deleting "A" counts as selected and the
    // selection goes to the parent of "A".
    const bool selected = isDescendantOrSelf(tree->currentItem(), node);
    QTreeWidgetItem *parent = node->parent();
    {
        // The inner block ends the blocking before tv1Change is called, so the list is loaded
        // once, for the parent, and not for a node the tree might pick while the item is being
        // deleted.
        const QSignalBlocker quiet(tree);
        delete node;
        if (selected)
            tree->setCurrentItem(parent);
    }
    // The selection moved to the parent: show that class's list.
    if (selected)
        tv1Change();
}

void TFrmJiBenZiLiaoGuanLiBase::applyAllClassesGone()
{
    // The list's query follows the node shown: the new root, the whole table.
    resetTree();
    // resetTree makes its changes with signals blocked, so the load is started by hand, after the
    // new root is current.
    SetSql();
    DbGrd1Fill();
}

void TFrmJiBenZiLiaoGuanLiBase::applyRecord(const TCommandInfo &cmd, bool own, bool added)
{
    const std::optional<DataPacket> p = carriedPacket(cmd);
    if (!p || p->rowCount() < 1)
        return;
    platform::grid::DataGridModel *model = m_ui->DbGrdEh1->model();
    // Read before the model changes, while the current row is still the one the user was on.
    const OleVariant remembered = CurrentValue(QStringLiteral("ID"));
    int row = -1;
    if (added) {
        // Row -1 asks for a new row. The counts go up only when the model took it, so the status
        // line stays in step with the grid.
        row = model->setRowFromPacket(-1, *p, 0);
        if (row >= 0)
            jbzl::countChanged(m_page, 1);
    } else {
        // A packet without an ID column is treated like a record that is not on this page.
        const int f = p->fieldIndex(u"ID");
        row = f < 0 ? -1 : model->findRow(u"ID", p->value(0, f));
        if (row < 0)
            return; // not on this page
        model->setRowFromPacket(row, *p, 0);
    }
    // For a change from elsewhere the user is put back on the remembered record; an own change
    // selects the record concerned. In a list that was empty nothing was remembered, so the new
    // row is selected. If the remembered record is not found, the selection is left alone.
    if (!own && !remembered.isEmpty())
        row = model->findRow(u"ID", remembered);
    if (row >= 0)
        m_ui->DbGrdEh1->setCurrentRow(row);
    SetREdt1Text();
}

void TFrmJiBenZiLiaoGuanLiBase::applyRecordDeleted(const TCommandInfo &cmd, bool own)
{
    platform::grid::DataGrid *grid = m_ui->DbGrdEh1;
    platform::grid::DataGridModel *model = grid->model();
    // Position and ID are both taken before the removal, which can shift either.
    const int current = grid->currentRow();
    const OleVariant remembered = CurrentValue(QStringLiteral("ID"));
    const int row = model->findRow(u"ID", cmd.Par2);
    if (row < 0)
        return;
    model->removeRowAt(row);
    jbzl::countChanged(m_page, -1);
    const int count = model->rowCount();
    if (count > 0) {
        // With five rows and the last one (4) removed, count is 4 and the target becomes 3; no
        // current row (-1) gives 0. The count test above is needed because std::clamp requires an
        // upper bound not below the lower one.
        int target = std::clamp(current, 0, count - 1); // where the dataset moves to
        // If row 1 goes while the user is on row 3, the user's record is now at 2 and is found by
        // its ID; the clamped 3 would be its neighbour. When the current row itself was removed
        // there is nothing to find, and the clamped position stands.
        if (!own && row != current) {
            const int back = model->findRow(u"ID", remembered);
            if (back >= 0)
                target = back;
        }
        grid->setCurrentRow(target);
    }
    // Runs for an emptied list too, after countChanged, so the line shows the new counts.
    SetREdt1Text();
}

void TFrmJiBenZiLiaoGuanLiBase::applySettingsChanged()
{
    Lbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrdEh1);
    m_config.LbzdSetPro(Lbzd);
    // The old formats are cleared before FormatCds sets the new ones; the other way round would
    // wipe those just set. The rows are not loaded again.
    m_ui->DbGrdEh1->model()->clearDisplayFormats();
    Lbzd.FormatCds(m_ui->DbGrdEh1->model());
}
