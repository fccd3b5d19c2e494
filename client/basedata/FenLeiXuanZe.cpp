/*
 * Shows a classification table as a tree, lets the user pick a class and adds new ones. The opener
 * sets the public fields before showing the dialog, because setVisible reads them to show or hide
 * the add buttons and to fill the tree through Tv1Fill. Each tree node carries its class key as
 * node data, which selectedKey and addClass read back. Additions go to the server first and enter
 * the tree only when it accepts them.
 */
#include "client/basedata/FenLeiXuanZe.h"

#include "client/basedata/FenLeiSql.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "shared/ClockKeys.h"
#include "shared/CommandNumbers.h"
#include "shared/MsgBox.h"
#include "shared/TreeUtils.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::OleVariant;

// These pointers own nothing; the widgets are children of the dialog, which deletes them.
struct TfrmFenLeiXuanZe::Ui
{
    QLabel *lbl1 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QLabel *Panel1 = nullptr;
    QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr;
};

// The random handle is never 0 and marks the additions sent from this dialog.
TfrmFenLeiXuanZe::TfrmFenLeiXuanZe(TDm1 &dm, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>()), m_dm(dm),
      m_handle(QRandomGenerator::global()->bounded(1u, 0xFFFFFFFFu))
{
    setObjectName(QStringLiteral("frmFenLeiXuanZe"));
    setWindowTitle(QStringLiteral("分类选择"));
    setFixedSize(402, 470);
    auto *grid = new QGridLayout(this);
    m_ui->lbl1 = new QLabel(this);
    m_ui->lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont bold = m_ui->lbl1->font();
    bold.setBold(true);
    m_ui->lbl1->setFont(bold);
    grid->addWidget(m_ui->lbl1, 0, 0, 1, 2);
    m_ui->tv1 = new QTreeWidget(this);
    m_ui->tv1->setObjectName(QStringLiteral("tv1"));
    m_ui->tv1->setHeaderHidden(true);
    grid->addWidget(m_ui->tv1, 1, 0, 6, 1);
    m_ui->Panel1 = new QLabel(this);
    m_ui->Panel1->setObjectName(QStringLiteral("Panel1"));
    m_ui->Panel1->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 17px;"));
    m_ui->Panel1->hide();
    // Shares the tree's top cell, so the progress text lies over the tree while it is being
    // filled.
    grid->addWidget(m_ui->Panel1, 1, 0);
    const std::pair<QPushButton **, const char *> buttons[] = {{&m_ui->btn1, "选择当前分类"},
                                                               {&m_ui->btn2, "取消并关闭"},
                                                               {&m_ui->btn3, "新增同级分类"},
                                                               {&m_ui->btn4, "新增下级分类"}};
    int row = 1;
    // `row` gives both the object name and the grid row, so btn1 to btn4 land in rows 1 to 4 and
    // the order of the array matters. Auto-default is off, so Enter in the tree does not press a
    // button.
    for (const auto &[button, caption] : buttons) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QStringLiteral("btn%1").arg(row));
        (*button)->setAutoDefault(false);
        grid->addWidget(*button, row++, 1);
    }
    // The tree spans rows 1 to 6; the empty row 6 takes the spare height and keeps the buttons
    // together at the top.
    grid->setRowStretch(6, 1);
    connect(m_ui->btn1, &QPushButton::clicked, this, &TfrmFenLeiXuanZe::btn1Click);
    // HadSelected is reset because an earlier run of the same dialog may have left it true.
    connect(m_ui->btn2, &QPushButton::clicked, this, [this] {
        HadSelected = false;
        reject();
    });
    connect(m_ui->btn3, &QPushButton::clicked, this, &TfrmFenLeiXuanZe::btn3Click);
    connect(m_ui->btn4, &QPushButton::clicked, this, &TfrmFenLeiXuanZe::btn4Click);
}

TfrmFenLeiXuanZe::~TfrmFenLeiXuanZe() = default;

QTreeWidget *TfrmFenLeiXuanZe::tv1() const
{
    return m_ui->tv1;
}

QTreeWidgetItem *TfrmFenLeiXuanZe::selectedNode() const
{
    return m_ui->tv1->currentItem();
}

QString TfrmFenLeiXuanZe::selectedPath() const
{
    const QTreeWidgetItem *node = selectedNode();
    return node ? GetNodePath(node) : QString();
}

QString TfrmFenLeiXuanZe::selectedKey() const
{
    const QTreeWidgetItem *node = selectedNode();
    const auto data = node ? NodeData(node) : std::nullopt;
    return data ? data->ID : QString();
}

void TfrmFenLeiXuanZe::setVisible(bool visible)
{
    // Taken before the base call, which changes isVisible(); a repeated show of a visible dialog
    // does no work.
    const bool showing = visible && !isVisible();
    QDialog::setVisible(visible);
    if (!showing)
        return;
    m_ui->btn3->setVisible(FlTjQx != 0);
    m_ui->btn4->setVisible(FlTjQx != 0);
    // A tree that is already filled is kept when the dialog is shown again, so a changed FlTb
    // needs its own call of Tv1Fill.
    if (m_ui->tv1->topLevelItemCount() == 0)
        Tv1Fill();
    // Falls back to the root when SelectedFenLei is empty or was not found.
    if (!selectedNode() && m_ui->tv1->topLevelItemCount() > 0)
        m_ui->tv1->setCurrentItem(m_ui->tv1->topLevelItem(0));
    m_ui->lbl1->setText(windowTitle());
}

void TfrmFenLeiXuanZe::Tv1Fill()
{
    m_ui->Panel1->show();
    m_ui->tv1->clear();
    OleVariant data;
    const OleVariant sql = OleVariant::array({OleVariant(fenlei::treeSql(FlTb))});
    // When the query fails the tree stays empty, without even the root, and the next showing tries
    // again.
    if (m_dm.dmGetSj2(sql, data, QxNoneNeeded)) {
        QString error;
        const auto packet =
            platform::db::DataPacket::fromXml(data.at(data.lowBound()).toString(), &error);
        auto *root = new QTreeWidgetItem(m_ui->tv1, {fenlei::RootText});
        SetNodeData(root, TTvData_vm{});
        QHash<QString, QTreeWidgetItem *> nodes;
        const int count = packet ? packet->rowCount() : 0;
        for (int i = 0; i < count; ++i) {
            const fenlei::ClassRow row = fenlei::classRow(*packet, i);
            // Works in one pass because treeSql returns parents first. A class with no parent key,
            // or one whose parent has no node, hangs under the root.
            QTreeWidgetItem *parentNode = nodes.value(row.flbh, root);
            auto *node = new QTreeWidgetItem(parentNode, {row.lbmc});
            SetNodeData(node, TTvData_vm{row.lbbh, {}, {}});
            nodes.insert(row.lbbh, node);
            // The parent is expanded so that the preselected class can be seen.
            if (!SelectedFenLei.isEmpty() && row.lbbh == SelectedFenLei) {
                parentNode->setExpanded(true);
                m_ui->tv1->setCurrentItem(node);
            }
            m_ui->Panel1->setText(
                QStringLiteral("正在取得分类树，已到到（%1）个分类。").arg(i + 1));
            // The fill holds the event loop: let the count paint.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    m_ui->Panel1->hide();
    if (m_ui->tv1->topLevelItemCount() > 0)
        m_ui->tv1->topLevelItem(0)->setExpanded(true);
}

void TfrmFenLeiXuanZe::btn1Click()
{
    if (!selectedNode()) {
        InfoBox(QStringLiteral("请选择一个类别"));
        return;
    }
    // The root counts as a selection too; its key is empty.
    HadSelected = true;
    accept();
}

void TfrmFenLeiXuanZe::btn3Click()
{
    addClass(true);
}

void TfrmFenLeiXuanZe::btn4Click()
{
    addClass(false);
}

void TfrmFenLeiXuanZe::addClass(bool sibling)
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    // Only the root has no parent item, so this marks the node that stands for no class.
    const bool levelZero = node->parent() == nullptr;
    if (sibling && levelZero) {
        InfoBox(QStringLiteral("此为系统分类，不可添加同级分类！"));
        return;
    }
    if (!sibling && levelZero && node->text(0) == fenlei::SearchText) {
        InfoBox(QStringLiteral("此为查找结果，不可添加下级分类！"));
        return;
    }
    QString name;
    if (!InputDlg(QStringLiteral("请输入分类名："), &name, QChar(), fenlei::NameLength))
        return;
    name = name.trimmed();
    // A name of blanks only ends the addition without a message.
    if (name.isEmpty())
        return;
    // The new node's parent in the tree; its key is the class's parent key (none at level 0).
    QTreeWidgetItem *parentNode = sibling ? node->parent() : node;
    const auto parentData = parentNode->parent() ? NodeData(parentNode) : std::nullopt;
    const QString parentKey = parentData ? parentData->ID : QString();
    // Counts the steps up to the root, which is 0. For a class at level 2, a sibling is stored
    // with cc 2 and a child with 3; a child of the root gets 1.
    int level = 0;
    for (const QTreeWidgetItem *n = node; n->parent(); n = n->parent())
        ++level;
    // Made on the client so that the insert, the read-back and the new tree node share one key.
    const QString key = ClockKeys::process().yyyymmddhhnnsszzz();
    // Passed along with the insert; it names the parent key and the table of the new class.
    TCommandInfo cmd;
    cmd.MessageID = cmd::FlAdded;
    cmd.Par1 = OleVariant(parentKey);
    cmd.Par2 = OleVariant(FlTb);
    cmd.CtrlFormHandle = m_handle;
    QString reStr;
    const OleVariant exe = OleVariant::array(
        {OleVariant(fenlei::insertSql(FlTb, key, name, parentKey, sibling ? level : level + 1))});
    const OleVariant open = OleVariant::array({OleVariant(fenlei::readSql(FlTb, key))});
    // On a refusal the tree has not been touched, so it still matches the table.
    if (!m_dm.dmExcSql(exe, open, FlTjQx, cmd, reStr)) {
        InfoBox(fenlei::addFailureText(sibling, reStr));
        return;
    }
    // Added as the last child of its parent and then selected, so btn1Click can take the new class
    // at once.
    auto *added = new QTreeWidgetItem(parentNode, {name});
    SetNodeData(added, TTvData_vm{key, {}, {}});
    parentNode->setExpanded(true);
    m_ui->tv1->setCurrentItem(added);
    InfoBox(QStringLiteral("分类添加成功！"));
}
