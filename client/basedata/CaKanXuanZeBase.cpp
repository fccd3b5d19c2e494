/*
 * Lets the user choose between filtering by a name and filtering by a class, and leaves the choice
 * in the dialog's own controls. One picker takes a name from a modal list window; the other takes
 * a class from a tree and records its path, its key and the keys of its subtree. Neither picker
 * changes the radio buttons, so the checked one alone decides what confirming validates.
 * GuaLiClass, ZlFdName and FlTb have to be set before the picker that uses them runs.
 */
#include "client/basedata/CaKanXuanZeBase.h"

#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/shell/WindowCatalog.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"
#include "shared/TreeUtils.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// EdtLbbh and EdtFlQuan are hidden: they carry the class key and the subtree's quoted keys behind
// the readable path in EdtLbPath.
struct TFrmCaKanXuanZeBase::Ui
{
    QRadioButton *RBtnMinCen = nullptr, *RBtnFenLei = nullptr;
    QLineEdit *EdtMinCen = nullptr, *EdtLbPath = nullptr, *EdtLbbh = nullptr, *EdtFlQuan = nullptr;
    QCheckBox *ChkHzfl = nullptr;
};

namespace {
// Ui is private, so the object name is what lets other code find a control, for example with
// findChild; renaming one breaks such a lookup.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TFrmCaKanXuanZeBase::TFrmCaKanXuanZeBase(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_ui(std::make_unique<Ui>()), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmCaKanXuanZeBase"));
    setWindowTitle(QStringLiteral("查看方式选择"));
    SetBorderSizeable(false);
    setFixedSize(290, 198);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("查看方式选择"), this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    header->setFont(bold);
    layout->addWidget(header);

    auto *grid = new QGridLayout;
    Ui &ui = *m_ui;
    ui.RBtnMinCen = named(new QRadioButton(QStringLiteral("名称"), this), "RBtnMinCen");
    ui.RBtnMinCen->setChecked(true);
    ui.EdtMinCen = named(new QLineEdit(this), "EdtMinCen");
    auto *btn5 = named(new QPushButton(QStringLiteral(">>"), this), "btn5");
    ui.RBtnFenLei = named(new QRadioButton(QStringLiteral("分类"), this), "RBtnFenLei");
    ui.EdtLbPath = named(new QLineEdit(this), "EdtLbPath");
    ui.EdtLbPath->setReadOnly(true);
    auto *btn1 = named(new QPushButton(QStringLiteral(">>"), this), "btn1");
    ui.EdtLbbh = named(new QLineEdit(this), "EdtLbbh");
    ui.EdtLbbh->hide();
    ui.EdtFlQuan = named(new QLineEdit(this), "EdtFlQuan");
    ui.EdtFlQuan->hide();
    ui.ChkHzfl = named(new QCheckBox(QStringLiteral("含子分类"), this), "ChkHzfl");
    grid->addWidget(ui.RBtnMinCen, 0, 0);
    grid->addWidget(ui.EdtMinCen, 0, 1);
    grid->addWidget(btn5, 0, 2);
    grid->addWidget(ui.RBtnFenLei, 1, 0);
    grid->addWidget(ui.EdtLbPath, 1, 1);
    grid->addWidget(btn1, 1, 2);
    grid->addWidget(ui.ChkHzfl, 2, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    auto *btn3 = named(new QPushButton(QStringLiteral("确定"), this), "btn3");
    auto *btn2 = named(new QPushButton(QStringLiteral("取消"), this), "btn2");
    buttons->addStretch(1);
    buttons->addWidget(btn3);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    // Otherwise Enter in the name field could press one of these buttons, as QDialog does with
    // auto-default buttons.
    for (QPushButton *b : {btn5, btn1, btn3, btn2})
        b->setAutoDefault(false);
    btn5->setFixedWidth(32);
    btn1->setFixedWidth(32);

    // GuaLiClass and ZlFdName are read through this when the picker runs, so the opener may set
    // them after construction. A window that is not a TFrmJiBenZiLiaoGuanLiBase yields nullopt,
    // the same as closing the list without a choice.
    PickName = [this]() -> std::optional<QString> {
        std::optional<QString> picked;
        OpenOptions options;
        options.owner = this;
        options.openAs = OpenAs::Modal;
        options.configure = [](TFrmBase *w) {
            if (auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w))
                list->ShowSelectButton();
        };
        options.closed = [this, &picked](TFrmBase *w) {
            auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
            if (list && list->HadSelect && list->CurrentRow() >= 0)
                picked = list->CurrentValue(ZlFdName).displayText();
        };
        Windows().open(GuaLiClass, options);
        return picked;
    };

    connect(btn1, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::btn5Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::btn3Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmCaKanXuanZeBase::~TFrmCaKanXuanZeBase() = default;

void TFrmCaKanXuanZeBase::btn5Click()
{
    if (!PickName)
        return;
    if (const std::optional<QString> name = PickName())
        m_ui->EdtMinCen->setText(*name);
}

void TFrmCaKanXuanZeBase::btn1Click()
{
    TfrmFenLeiXuanZe chooser(m_dm, this);
    chooser.FlTb = FlTb;
    // The table and the key of the earlier choice must be handed over before the chooser is
    // executed.
    chooser.SelectedFenLei = m_ui->EdtLbbh->text();
    platform::prompts().execDialog(&chooser);
    QTreeWidgetItem *node = chooser.selectedNode();
    if (!chooser.HadSelected || !node)
        return;
    // A node without a parent is the "(所有)" root, which is no restriction at all. Returning here
    // keeps the previously chosen class in the controls.
    if (!node->parent()) {
        InfoBox(QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，"
                               "则无须选择按分类查看！"));
        return;
    }
    m_ui->EdtLbPath->setText(chooser.selectedPath());
    m_ui->EdtLbbh->setText(chooser.selectedKey());
    // Gathers the keys as a ready list for an SQL IN clause: IDs 7 and 9 become '7','9'. Nodes
    // without data are skipped. The list is filled whether or not ChkHzfl is ticked.
    QStringList keys;
    for (QTreeWidgetItem *n : CollectSubtreeNodes(node)) {
        if (const auto data = NodeData(n))
            keys << SqlQuoted(data->ID);
    }
    m_ui->EdtFlQuan->setText(keys.join(u','));
}

// Tests only the field that belongs to the checked radio button; text left in the other one does
// not matter. For a class the hidden key is tested, not the displayed path.
void TFrmCaKanXuanZeBase::btn3Click()
{
    if (m_ui->RBtnMinCen->isChecked() && m_ui->EdtMinCen->text().isEmpty()) {
        InfoBox(QStringLiteral("名称不能为空！"));
        return;
    }
    if (m_ui->RBtnFenLei->isChecked() && m_ui->EdtLbbh->text().isEmpty()) {
        InfoBox(QStringLiteral("要选择一个分类！不能为：(所有)"));
        return;
    }
    // Set before accept() so that it is already true when the modal call returns. The cancel
    // button goes straight to reject and leaves it untouched.
    HadSelect = true;
    accept();
}
