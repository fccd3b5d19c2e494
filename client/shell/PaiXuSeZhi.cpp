/*
 * Lets the user choose between sorting by one clicked column and sorting by an ordered list of
 * columns. The edited list lives in m_rows: fillRows draws it into the table, and readDirections
 * brings the directions chosen in the combo boxes back. The button handlers therefore read first,
 * then change m_rows, then redraw. Saving hands the result to m_rows.SaveTo, which may refuse with
 * a message. ShowPaiXuSeZhi wraps the whole run and reports whether it ended in a save.
 */
#include "client/shell/PaiXuSeZhi.h"

#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Holds plain pointers; the widgets belong to their Qt parents and are deleted by them, not by
// this struct.
struct TFrmPaiXuSeZhi::Ui
{
    QRadioButton *rbDanLie = nullptr;
    QRadioButton *rbDuoLie = nullptr;
    QGroupBox *pnlMulti = nullptr;
    QListWidget *lst1 = nullptr;
    QTableWidget *ValLstEdt1 = nullptr;
};

namespace {

// Returns the new button so that it can be created, placed and connected in one statement.
QPushButton *button(QWidget *owner, const char *name, const QString &text, QBoxLayout *layout)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TFrmPaiXuSeZhi::TFrmPaiXuSeZhi(TCols_vm &lbzd, QWidget *parent)
    : TFrmBase(parent), Lbzd(lbzd), m_ui(std::make_unique<Ui>()), m_rows(lbzd)
{
    setObjectName(QStringLiteral("FrmPaiXuSeZhi"));
    setWindowTitle(QStringLiteral("排序设置"));
    SetBorderSizeable(false);
    auto *layout = new QVBoxLayout(this);
    m_ui->rbDanLie = new QRadioButton(QStringLiteral("单列排序"), this);
    m_ui->rbDanLie->setObjectName(QStringLiteral("rbDanLie"));
    m_ui->rbDanLie->setToolTip(QStringLiteral("选择此排序方式时，只需要在列标题上点击，"
                                              "就会根据所点击的列进行排序。"));
    m_ui->rbDuoLie = new QRadioButton(QStringLiteral("多列排序"), this);
    m_ui->rbDuoLie->setObjectName(QStringLiteral("rbDuoLie"));
    m_ui->rbDuoLie->setToolTip(QStringLiteral("此排序方式会根据排序列的先后顺序各自排序，"
                                              "点击标题栏仅对参与排序的列有效。"));
    // Both radios start clear so that "neither chosen" can be told apart.
    m_ui->rbDanLie->setAutoExclusive(false);
    m_ui->rbDuoLie->setAutoExclusive(false);
    layout->addWidget(m_ui->rbDanLie);
    layout->addWidget(m_ui->rbDuoLie);

    m_ui->pnlMulti = new QGroupBox(this);
    m_ui->pnlMulti->setObjectName(QStringLiteral("pnlMulti"));
    auto *multi = new QHBoxLayout(m_ui->pnlMulti);
    m_ui->lst1 = new QListWidget(m_ui->pnlMulti);
    m_ui->lst1->setObjectName(QStringLiteral("lst1"));
    m_ui->lst1->addItems(m_rows.captions());
    multi->addWidget(m_ui->lst1);
    auto *moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    connect(button(m_ui->pnlMulti, "btnAdd", QStringLiteral(">>"), moveButtons),
            &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btnAddClick);
    connect(button(m_ui->pnlMulti, "btnRemove", QStringLiteral("<<"), moveButtons),
            &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btnRemoveClick);
    moveButtons->addStretch();
    multi->addLayout(moveButtons);
    m_ui->ValLstEdt1 = new QTableWidget(0, 2, m_ui->pnlMulti);
    m_ui->ValLstEdt1->setObjectName(QStringLiteral("ValLstEdt1"));
    m_ui->ValLstEdt1->setHorizontalHeaderLabels(
        {QStringLiteral("列名"), QStringLiteral("排序方式")});
    m_ui->ValLstEdt1->setColumnWidth(0, 131);
    m_ui->ValLstEdt1->setColumnWidth(1, 91);
    m_ui->ValLstEdt1->verticalHeader()->hide();
    m_ui->ValLstEdt1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->ValLstEdt1->setSelectionMode(QAbstractItemView::SingleSelection);
    multi->addWidget(m_ui->ValLstEdt1);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    connect(button(m_ui->pnlMulti, "btnUp", QStringLiteral("↑"), arrows), &QPushButton::clicked,
            this, &TFrmPaiXuSeZhi::btnUpClick);
    connect(button(m_ui->pnlMulti, "btnDown", QStringLiteral("↓"), arrows), &QPushButton::clicked,
            this, &TFrmPaiXuSeZhi::btnDownClick);
    arrows->addStretch();
    multi->addLayout(arrows);
    layout->addWidget(m_ui->pnlMulti, 1);
    layout->addStretch(0); // takes the room of the hidden panel in the short dialog

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, "btnSave", QStringLiteral("保存"), buttons), &QPushButton::clicked, this,
            &TFrmPaiXuSeZhi::btnSaveClick);
    connect(button(this, "btnCancel", QStringLiteral("取消"), buttons), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addLayout(buttons);

    // Without auto-exclusion a click toggles a radio button, so a second click on the chosen one
    // would clear it. Each handler therefore sets both states itself. setChecked does not emit
    // clicked, so the two handlers cannot set each other off.
    connect(m_ui->rbDanLie, &QRadioButton::clicked, this, [this] {
        m_ui->rbDanLie->setChecked(true);
        m_ui->rbDuoLie->setChecked(false);
        applyState();
    });
    connect(m_ui->rbDuoLie, &QRadioButton::clicked, this, [this] {
        m_ui->rbDuoLie->setChecked(true);
        m_ui->rbDanLie->setChecked(false);
        applyState();
    });

    // Any other SortType leaves both buttons clear; CheckSortType reports that case. The buttons
    // must be set before applyState, which reads them.
    m_ui->rbDanLie->setChecked(Lbzd.SortType == SingleFieldSort);
    m_ui->rbDuoLie->setChecked(Lbzd.SortType == MuiltFieldSort);
    if (m_ui->lst1->count() > 0)
        m_ui->lst1->setCurrentRow(0);
    fillRows(0);
    applyState();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
TFrmPaiXuSeZhi::~TFrmPaiXuSeZhi() = default;

void TFrmPaiXuSeZhi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    CheckSortType();
}

bool TFrmPaiXuSeZhi::CheckSortType()
{
    if (Lbzd.SortType == SingleFieldSort || Lbzd.SortType == MuiltFieldSort)
        return true;
    InfoBox(QStringLiteral("传入类型错误！"));
    // Called from showEvent, a direct reject would come while the dialog is still being shown. The
    // zero timer puts it off until the event loop runs. The timer is bound to this dialog, so it
    // does nothing once the dialog has been destroyed.
    QTimer::singleShot(0, this, &QDialog::reject);
    return false;
}

void TFrmPaiXuSeZhi::applyState()
{
    // With neither button chosen the dialog takes the short, single-column form.
    const bool multi = m_ui->rbDuoLie->isChecked();
    m_ui->pnlMulti->setEnabled(multi);
    // The short dialog of a single-column sort shows no part of the multi-column panel; the
    // width stays the panel's, so that the dialog does not jump sideways.
    const int width = layout()->contentsMargins().left() + m_ui->pnlMulti->sizeHint().width() +
                      layout()->contentsMargins().right();
    m_ui->pnlMulti->setVisible(multi);
    FitFixedSize(QSize(width, multi ? MultiHeight : SingleHeight));
    // Over the owner's window, centred.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
        // Centring comes after the resize because it uses the dialog's new frame size. With the
        // owner at x = 100 and 1000 wide, a dialog 400 wide goes to 100 + (1000 - 400) / 2 = 400.
        const QRect over = main->frameGeometry();
        move(over.x() + (over.width() - frameGeometry().width()) / 2,
             over.y() + (over.height() - frameGeometry().height()) / 2);
    }
}

// Rebuilds every row from m_rows and replaces the combo boxes. A direction the user has changed is
// lost here unless readDirections ran before.
void TFrmPaiXuSeZhi::fillRows(int selectRow)
{
    QTableWidget &t = *m_ui->ValLstEdt1;
    t.setRowCount(m_rows.count());
    for (int r = 0; r < m_rows.count(); ++r) {
        auto *caption = new QTableWidgetItem(m_rows.rows().at(r).caption);
        // Captions are never read back from the table, so an edit made here would not reach
        // m_rows.
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        t.setItem(r, 0, caption);
        auto *direction = new QComboBox(&t);
        direction->addItems({QStringLiteral("升"), QStringLiteral("降")});
        direction->setCurrentText(m_rows.rows().at(r).direction);
        t.setCellWidget(r, 1, direction);
    }
    // The wanted row is clamped to the rows that exist: after the last of three rows is removed, 2
    // becomes 1. An empty list is left out because the upper bound would be -1.
    if (m_rows.count() > 0)
        t.selectRow(qBound(0, selectRow, m_rows.count() - 1));
}

// Gives -1 when no row is current or the index lies outside m_rows, so callers can test for a
// negative value.
int TFrmPaiXuSeZhi::currentRow() const
{
    const int row = m_ui->ValLstEdt1->currentRow();
    return row >= 0 && row < m_rows.count() ? row : -1;
}

void TFrmPaiXuSeZhi::readDirections()
{
    // Nothing listens to the combo boxes when they change, so their values have to be collected
    // here before m_rows is changed, redrawn or saved.
    for (int r = 0; r < m_rows.count(); ++r) {
        if (auto *box = qobject_cast<QComboBox *>(m_ui->ValLstEdt1->cellWidget(r, 1)))
            m_rows.SetDirection(r, box->currentText());
    }
}

void TFrmPaiXuSeZhi::btnAddClick()
{
    const QListWidgetItem *item = m_ui->lst1->currentItem();
    if (!item)
        return;
    readDirections();
    // An empty answer means the column was accepted. On a refusal the table is not rebuilt and
    // stays as the user left it.
    const QString refused = m_rows.Add(item->text());
    if (!refused.isEmpty()) {
        InfoBox(refused);
        return;
    }
    // Selects the last row, so that the arrow buttons act on it next.
    fillRows(m_rows.count() - 1);
}

void TFrmPaiXuSeZhi::btnRemoveClick()
{
    readDirections();
    const int row = currentRow();
    if (row < 0)
        return;
    m_rows.Remove(row);
    // The same index now belongs to the row that followed the removed one: with row 1 of three
    // gone, the former row 2 is selected.
    fillRows(row);
}

void TFrmPaiXuSeZhi::btnUpClick()
{
    readDirections();
    int row = currentRow();
    m_rows.MoveUp(row);
    // Uses row after MoveUp has had it, not a value saved before, so that the selection can follow
    // the moved row. btnDownClick keeps the same order.
    fillRows(row);
}

void TFrmPaiXuSeZhi::btnDownClick()
{
    readDirections();
    int row = currentRow();
    m_rows.MoveDown(row);
    fillRows(row);
}

void TFrmPaiXuSeZhi::btnSaveClick()
{
    // Picks up directions changed since the last button press, which so far exist only in the
    // combo boxes.
    readDirections();
    // None is passed on when both buttons are clear, so SaveTo can tell a missing choice from a
    // single-column sort.
    const SortChoice choice = m_ui->rbDuoLie->isChecked()   ? SortChoice::Multi
                              : m_ui->rbDanLie->isChecked() ? SortChoice::Single
                                                            : SortChoice::None;
    const QString refused = m_rows.SaveTo(Lbzd, choice);
    // A refusal keeps the dialog open with its rows intact and HadSave unchanged, so the user can
    // correct the list and save again.
    if (!refused.isEmpty()) {
        InfoBox(refused);
        return;
    }
    HadSave = true;
    accept();
}

bool ShowPaiXuSeZhi(TCols_vm &cols, QWidget *parent)
{
    TFrmPaiXuSeZhi dlg(cols, parent);
    // A wrong sort type ends here before the dialog appears. The check in showEvent covers a
    // dialog that is opened without this function.
    if (!dlg.CheckSortType())
        return false;
    platform::prompts().execDialog(&dlg);
    // The answer comes from HadSave, which btnSaveClick sets only after SaveTo has accepted, so
    // cancelling gives false.
    return dlg.HadSave;
}
