/*
 * Edits one operator's rights string as a set of check boxes. The constructor builds the boxes
 * from QxBoxes and files them by position; after the dialog is shown, a timer fetches the stored
 * string and ticks them. Saving collects the ticked positions, encodes them into a new string and
 * sends it with a command that carries the name and the rights. CtrlMemberName must be set before
 * showing, since both loading and saving use it.
 */
#include "client/shell/CaoZuoYuanQuanXianGuanLi.h"

#include "client/shell/CaoZuoYuanLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/CommandNumbers.h"
#include "shared/MsgBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using platform::OleVariant;

struct TFrmCaoZuoYuanQuanXianGuanLi::Ui
{
    QLabel *header = nullptr;
    // Boxes by position in the rights string. Those with position 0 are left out, so they are
    // neither loaded nor saved.
    QHash<int, QCheckBox *> byPosition;
};

TFrmCaoZuoYuanQuanXianGuanLi::TFrmCaoZuoYuanQuanXianGuanLi(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_ui(std::make_unique<Ui>()), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmCaoZuoYuanQuanXianGuanLi"));
    setWindowTitle(QStringLiteral("操作员权限设置"));
    SetBorderSizeable(false);
    auto *layout = new QVBoxLayout(this);
    m_ui->header = new QLabel(this);
    m_ui->header->setObjectName(QStringLiteral("pnlHeader"));
    m_ui->header->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));
    layout->addWidget(m_ui->header);

    auto *groups = new QGridLayout;
    QHash<QString, QGroupBox *> groupOf;
    QHash<QString, QGridLayout *> gridOf;
    QHash<QString, int> countOf;
    for (const QxBox &box : QxBoxes()) {
        const QString caption = QString::fromUtf8(box.group);
        QGroupBox *group = groupOf.value(caption);
        if (!group) {
            group = new QGroupBox(caption, this);
            // The size is read before the new group is inserted, so it is the group's index: the
            // third group has index 2 and lands in row 1, column 0.
            const int index = int(groupOf.size());
            groups->addWidget(group, index / 2, index % 2);
            groupOf.insert(caption, group);
            gridOf.insert(caption, new QGridLayout(group));
        }
        auto *check = new QCheckBox(QString::fromUtf8(box.caption), group);
        check->setObjectName(QString::fromLatin1(box.name));
        // Hidden boxes take no place; the group with the long captions gets two columns.
        const int columns = caption == u"其它项目" ? 2 : 3;
        const int n = countOf.value(caption);
        // A hidden box with a position does not advance the counter, so the next box takes its
        // cell. In "其它项目" positions 6 and 7 both get n = 3, and so does position 39, which is the
        // one seen at row 1, column 1.
        if (!box.hidden || box.position == 0)
            countOf.insert(caption, n + 1);
        gridOf.value(caption)->addWidget(check, n / columns, n % columns);
        if (box.position > 0)
            m_ui->byPosition.insert(box.position, check);
        if (box.position == 40)
            check->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
    // The forum group belongs to no permission; the backup boxes only to a stand-alone client.
    groupOf.value(QStringLiteral("公司论坛"))->setVisible(false);
    layout->addLayout(groups);

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(save);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(save, &QPushButton::clicked, this, &TFrmCaoZuoYuanQuanXianGuanLi::btnSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmCaoZuoYuanQuanXianGuanLi::~TFrmCaoZuoYuanQuanXianGuanLi() = default;

// Gives null for a position without a box, so test the result unless the position is known to be
// in the table.
QCheckBox *TFrmCaoZuoYuanQuanXianGuanLi::Box(int position) const
{
    return m_ui->byPosition.value(position);
}

void TFrmCaoZuoYuanQuanXianGuanLi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (!m_loaded)
        QTimer::singleShot(2, this, &TFrmCaoZuoYuanQuanXianGuanLi::tmr1Timer);
}

void TFrmCaoZuoYuanQuanXianGuanLi::tmr1Timer()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString caption = QStringLiteral("操作员权限设置  操作员：") + CtrlMemberName;
    setWindowTitle(caption);
    m_ui->header->setText(QStringLiteral("     ") + caption);
    // Hidden, yet still in byPosition: their stored values are loaded and saved along with the
    // rest, so saving keeps these two rights as they were.
    Box(6)->setVisible(false);
    Box(7)->setVisible(false);
    OleVariant data;
    if (!m_dm.dmGetSj2(czy::Texts({czy::RightsReadSql(CtrlMemberName)}), data, QxCzygl)) {
        reject();
        return;
    }
    QStringList rows;
    // The query asks for kdl = 1, so no row means that the name is not, or no longer, an operator.
    // Anything but exactly one row ends the dialog.
    if (!czy::FirstColumn(data, &rows) || rows.size() != 1) {
        InfoBox(QStringLiteral("操作员不存在！"));
        reject();
        return;
    }
    const QString rights = QxPadded(rows.first());
    for (auto it = m_ui->byPosition.cbegin(); it != m_ui->byPosition.cend(); ++it)
        it.value()->setChecked(QxHeld(rights, it.key()));
}

void TFrmCaoZuoYuanQuanXianGuanLi::btnSaveClick()
{
    // The logged-in operator may not give up QxCzygl, which would shut them out of this
    // management; it can still be taken from others. Tested before anything is sent.
    if (!Box(QxCzygl)->isChecked() &&
        CtrlMemberName.compare(CurUser.Name, Qt::CaseInsensitive) == 0) {
        InfoBox(QStringLiteral("修改当前操作员的权限时，“操作员管理权限”必须选择！"));
        return;
    }
    QList<int> checked;
    for (auto it = m_ui->byPosition.cbegin(); it != m_ui->byPosition.cend(); ++it) {
        if (it.value()->isChecked())
            checked << it.key();
    }
    // The string is made anew from the boxes and is not a patch of the loaded one.
    const QString rights = QxEncode(checked);
    TCommandInfo cmd;
    cmd.MessageID = cmd::OperatorRights;
    cmd.Par1 = OleVariant(CtrlMemberName);
    cmd.Par2 = OleVariant(rights);
    QString reStr;
    // On failure the dialog stays open with the ticks as they are, so the user can try again;
    // accept is reached only after a stored change.
    if (!m_dm.dmExcSql(czy::Texts({czy::RightsSql(CtrlMemberName, rights)}), OleVariant(QString()),
                       QxCzygl, cmd, reStr)) {
        InfoBox(QStringLiteral("修改权限出错！") + reStr);
        return;
    }
    InfoBox(QStringLiteral("修改权限成功！"));
    accept();
}
