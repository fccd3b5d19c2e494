/*
 * Builds the column dialog in code and turns its buttons into edits of m_rows, a set of display
 * rows made from the caller's column list. A click handler takes the selected row, lets m_rows
 * change it and then has fillGrid write the whole grid again, so the grid itself holds nothing but
 * the selection. Order, alignment and state reach Lbzd when btnSaveClick calls SaveTo; cancelling
 * drops them. ShowType decides whether show or fill states are edited and whether the
 * locked-column count takes part.
 */
#include "client/shell/ColInfoSet.h"

#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Plain pointers: the widgets are children of the dialog, and Qt deletes them with it.
struct TFrmColInfoSet::Ui
{
    TMyStringGrid2 *StrGrd1 = nullptr;
    QSpinBox *se1 = nullptr;
    QLabel *lblLocked = nullptr;
};

namespace {

QPushButton *button(QWidget *owner, const char *name, const QString &text, QBoxLayout *layout)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

} // namespace

// m_rows is built before the body runs, so fillGrid can use it at the end; building it already
// sorts the caller's list by position.
TFrmColInfoSet::TFrmColInfoSet(TCols_vm &lbzd, TSetType showType, QWidget *parent)
    : QDialog(parent), Lbzd(lbzd), ShowType(showType), m_ui(std::make_unique<Ui>()),
      m_rows(lbzd, showType)
{
    setObjectName(QStringLiteral("FrmColInfoSet"));
    setWindowTitle(QStringLiteral("列显示设置"));
    auto *layout = new QHBoxLayout(this);
    m_ui->StrGrd1 = new TMyStringGrid2(this);
    m_ui->StrGrd1->setObjectName(QStringLiteral("StrGrd1"));
    m_ui->StrGrd1->SetEditing(false);
    m_ui->StrGrd1->setMinimumSize(290, 330);
    layout->addWidget(m_ui->StrGrd1, 1);

    auto *side = new QVBoxLayout;
    const bool xs = ShowType == Xs;
    connect(button(this, "btnUp", QStringLiteral("向上移动"), side), &QPushButton::clicked, this,
            &TFrmColInfoSet::btnUpClick);
    connect(button(this, "btnDown", QStringLiteral("向下移动"), side), &QPushButton::clicked, this,
            &TFrmColInfoSet::btnDownClick);
    connect(button(this, "btnAlign", QStringLiteral("切换对齐方式"), side), &QPushButton::clicked,
            this, &TFrmColInfoSet::btnAlignClick);
    connect(button(this, "btnState",
                   xs ? QStringLiteral("切换是否显示") : QStringLiteral("切换是否填写"), side),
            &QPushButton::clicked, this, &TFrmColInfoSet::btnStateClick);
    m_ui->lblLocked = new QLabel(QStringLiteral("左侧锁定列"), this);
    m_ui->lblLocked->setObjectName(QStringLiteral("lblLocked"));
    m_ui->se1 = new QSpinBox(this);
    m_ui->se1->setObjectName(QStringLiteral("se1"));
    m_ui->se1->setRange(0, 4);
    // A stored count outside 0 to 4 is shown at the nearer limit, and saving then writes that
    // limit: 6 appears as 4 and is saved as 4.
    m_ui->se1->setValue(qBound(0, Lbzd.SuoDinLieSu(), 4));
    auto *locked = new QHBoxLayout;
    locked->addWidget(m_ui->lblLocked);
    locked->addWidget(m_ui->se1);
    side->addLayout(locked);
    // For fill states the spin edit still exists but is hidden, and btnSaveClick passes no count
    // for it.
    m_ui->lblLocked->setVisible(xs);
    m_ui->se1->setVisible(xs);
    side->addStretch();
    connect(button(this, "btnSave", QStringLiteral("保存当前设置"), side), &QPushButton::clicked,
            this, &TFrmColInfoSet::btnSaveClick);
    connect(button(this, "btnCancel", QStringLiteral("取消不作保存"), side), &QPushButton::clicked,
            this, &QDialog::reject);
    layout->addLayout(side);
    fillGrid(0);
}

// Stays in the .cpp because unique_ptr needs the complete Ui to delete it.
TFrmColInfoSet::~TFrmColInfoSet() = default;

void TFrmColInfoSet::fillGrid(int selectRow)
{
    TMyStringGrid2 &g = *m_ui->StrGrd1;
    g.SetColCount(4);
    // One row more for the headings: data row r sits in grid row r + 1.
    g.SetRowCount(m_rows.count() + 1);
    const int widths[] = {25, 105, 70, 70};
    for (int c = 0; c < 4; ++c)
        g.SetColWidths(c, widths[c]);
    g.SetCells(0, 0, QStringLiteral("序号"));
    g.SetCells(1, 0, QStringLiteral("列名"));
    g.SetCells(2, 0, QStringLiteral("对齐方式"));
    g.SetCells(3, 0, ShowType == Xs ? QStringLiteral("是否显示") : QStringLiteral("是否填写"));
    for (int r = 0; r < m_rows.count(); ++r) {
        const TColInfoSetRows::Row &row = m_rows.rows().at(r);
        g.SetCells(0, r + 1, QString::number(r + 1));
        g.SetCells(1, r + 1, row.caption);
        g.SetCells(2, r + 1, row.align);
        g.SetCells(3, r + 1, row.state);
    }
    // A selectRow of -1 lands on the first data row. With no rows the upper bound would be -1,
    // below the lower one, so nothing is selected.
    if (m_rows.count() > 0)
        g.SetCurrentCell(1, qBound(0, selectRow, m_rows.count() - 1) + 1);
}

int TFrmColInfoSet::currentRow() const
{
    // Undoes the heading offset: grid row 3 is data row 2, and the heading itself gives -1.
    const int row = m_ui->StrGrd1->Row() - 1;
    return row >= 0 && row < m_rows.count() ? row : -1;
}

void TFrmColInfoSet::btnUpClick()
{
    // Not const, because MoveUp changes it to the row's new place. fillGrid then selects that
    // place, so repeated clicks carry the same column further up.
    int row = currentRow();
    m_rows.MoveUp(row);
    fillGrid(row);
}

void TFrmColInfoSet::btnDownClick()
{
    int row = currentRow();
    m_rows.MoveDown(row);
    fillGrid(row);
}

void TFrmColInfoSet::btnAlignClick()
{
    const int row = currentRow();
    const QString refused = m_rows.ToggleAlign(row);
    // A refusal means m_rows is unchanged, so the grid needs no refill and the selection stays.
    if (!refused.isEmpty()) {
        InfoBox(refused);
        return;
    }
    fillGrid(row);
}

void TFrmColInfoSet::btnStateClick()
{
    const int row = currentRow();
    const QString refused = m_rows.ToggleState(row);
    if (!refused.isEmpty()) {
        InfoBox(refused);
        return;
    }
    fillGrid(row);
}

void TFrmColInfoSet::btnSaveClick()
{
    // Without a count SaveTo leaves the list's locked columns as they were.
    m_rows.SaveTo(Lbzd, ShowType == Xs ? std::optional<int>(m_ui->se1->value()) : std::nullopt);
    HasSave = true;
    accept();
}

bool ShowColInfoSet(TCols_vm &cols, TSetType showType, QWidget *parent)
{
    TFrmColInfoSet dlg(cols, showType, parent);
    platform::prompts().execDialog(&dlg);
    // The answer comes from HasSave and not from the dialog's result, so closing it in any way
    // other than saving gives false.
    return dlg.HasSave;
}
