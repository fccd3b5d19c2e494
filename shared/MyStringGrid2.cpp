/*
 * Holds a table of strings whose row 0 carries the captions and whose column 0 carries serial
 * numbers, and shows it in a Qt table view with in-cell editing. The content model stores the
 * text, widths and alignments and reports changes through two callbacks, one for a single cell and
 * one for a full reset. The grid routes these to an adapter that presents row 0 and column 0 as
 * headers, so content cell (col, row) is Qt index (row - 1, col - 1). Edits travel back from the
 * delegate's editor through the adapter's setData into SetCells. Cell moves, key presses, editor
 * styles and read-only checks are put to optional handlers, and a few flags keep these from being
 * asked or reported twice.
 */
#include "shared/MyStringGrid2.h"

#include "shared/StrUtils.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolButton>

using platform::Currency;

namespace {

// Currency in its plain decimal form: no trailing zeros, no grouping.
QString plainCurrency(Currency value)
{
    // Zeros are cut from the end up to the decimal point, which stops the loop before the whole
    // part: "100.0000" becomes "100." and then "100", and "1.5000" becomes "1.5". The text must
    // therefore contain a point, or zeros of the whole part would go too.
    QString text = value.toString(Currency::Decimals);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A negative zero such as "-0.0000" has shrunk to "-0" by now and is shown without its sign.
    return text == u"-0" ? QStringLiteral("0") : text;
}

} // namespace

// ---------------------------------------------------------------------------

TMyStringGrid2Model::TMyStringGrid2Model()
{
    // SetRowCount also gives the column widths their first values, so the content is consistent
    // before a grid attaches its callbacks.
    SetRowCount(5);
    syncAligns();
}

// Ends the methods that change the shape, or many cells at once; the listener must reread
// everything.
void TMyStringGrid2Model::reset()
{
    if (onReset)
        onReset();
}

void TMyStringGrid2Model::SetColCount(int count)
{
    // At least the serial column and one data column remain, so the adapter has at least one
    // column to show.
    count = qMax(count, 2);
    m_colCount = count;
    // Every row is kept exactly m_colCount long, because Cells checks the column against
    // m_colCount and not against the row itself. Shrinking discards the text of the columns cut
    // off.
    for (QStringList &row : m_cells)
        row.resize(count);
    m_colWidths.resize(count, DefaultColWidth);
    syncAligns();
    reset();
}

void TMyStringGrid2Model::SetRowCount(int count)
{
    count = qMax(count, 2);
    // Rows that stay keep their text; the new ones start as empty lists and need m_colCount
    // strings before a cell in them may be read.
    const int old = RowCount();
    m_cells.resize(count);
    for (int r = old; r < count; ++r)
        m_cells[r] = QStringList(m_colCount);
    if (m_colWidths.size() != m_colCount)
        m_colWidths.resize(m_colCount, DefaultColWidth);
    reset();
}

QString TMyStringGrid2Model::Cells(int col, int row) const
{
    // Reading outside the grid gives an empty string, and GetCanInputContentRow relies on this
    // when a caption was not found and its column is -1.
    if (col < 0 || col >= m_colCount || row < 0 || row >= RowCount())
        return QString();
    return m_cells.at(row).at(col);
}

void TMyStringGrid2Model::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= RowCount())
        return;
    m_cells[row][col] = text;
    // Reported even when the new text equals the old one.
    if (onCellChanged)
        onCellChanged(col, row);
}

int TMyStringGrid2Model::ColWidths(int col) const
{
    return col >= 0 && col < m_colWidths.size() ? m_colWidths.at(col) : 0;
}

void TMyStringGrid2Model::SetColWidths(int col, int width)
{
    if (col < 0 || col >= m_colWidths.size())
        return;
    // A negative width is stored as 0, which hides the column's content without removing it.
    m_colWidths[col] = qMax(width, 0);
    reset();
}

void TMyStringGrid2Model::SetXuHaoLieBiaoTi(const QString &caption)
{
    m_xuHaoLieBiaoTi = caption;
    // The caption is kept apart from the text of cell 0,0. Reporting that cell makes the grid
    // repaint its corner widget, while the adapter ignores it.
    if (onCellChanged)
        onCellChanged(0, 0);
}

void TMyStringGrid2Model::syncAligns()
{
    // Columns added since the last call become left-aligned and existing ones keep their setting.
    m_colAligns.resize(m_colCount, taLeftJustify);
}

TAlignment TMyStringGrid2Model::GetColAligns(int index)
{
    syncAligns();
    // An unknown column reads as column 0, whereas SetColAligns ignores it.
    if (index < 0 || index >= m_colAligns.size())
        index = 0;
    return m_colAligns.at(index);
}

void TMyStringGrid2Model::SetColAligns(int index, TAlignment value)
{
    syncAligns();
    if (index < 0 || index >= m_colAligns.size())
        return;
    m_colAligns[index] = value;
    reset();
}

// Text as shown, which differs from Cells in column 0: a blank serial cell shows its row number,
// so row 3 shows "3" unless it holds text of its own. The number is never stored and so follows
// the row when others are deleted above it.
QString TMyStringGrid2Model::DisplayText(int col, int row) const
{
    if (col == 0 && row == 0)
        return m_xuHaoLieBiaoTi;
    const QString own = Cells(col, row);
    if (col == 0 && TrimBlanks(own).isEmpty())
        return QString::number(row);
    return own;
}

// Offset of the text's top left corner within its cell. In an 80 by 20 cell, text of 30 by 14 gets
// y = 3 and x = 25 when centred, 48 on the right or 2 on the left. Text wider than the cell can
// give a negative x, so the painter has to clip.
QPoint TMyStringGrid2Model::TextOrigin(int col, int row, QSize cell, QSize text)
{
    const int y = (cell.height() - text.height()) / 2;
    const TAlignment align = GetColAligns(col);
    // Captions and serial numbers are centred whatever the column's alignment says.
    if (col == 0 || row == 0 || align == taCenter)
        return {(cell.width() - text.width()) / 2, y};
    if (align == taRightJustify)
        return {cell.width() - text.width() - 2, y};
    return {2, y};
}

// Finds a column by its caption in row 0, ignoring case but not blanks. The first of several equal
// captions wins, column 0 is searched too, and an empty name matches the first column without a
// caption.
int TMyStringGrid2Model::ColOfCaption(const QString &field) const
{
    if (m_cells.isEmpty())
        return -1;
    const QStringList &captions = m_cells.first();
    for (int c = 0; c < captions.size(); ++c) {
        if (captions.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString TMyStringGrid2Model::GetCellValue(const QString &field, int row) const
{
    const int col = ColOfCaption(field);
    // A missing column and an empty cell look the same to the caller.
    return col < 0 ? QString() : Cells(col, row);
}

Currency TMyStringGrid2Model::GetCellValue(const QString &field, int row,
                                           Currency defaultValue) const
{
    // Blanks around the number are tolerated; text that does not parse gives defaultValue, and a
    // missing column is treated like empty text.
    const std::optional<Currency> value = Currency::parse(TrimBlanks(GetCellValue(field, row)));
    return value ? *value : defaultValue;
}

void TMyStringGrid2Model::SetCellValue(const QString &field, int row, const QString &value)
{
    const int col = ColOfCaption(field);
    // An unknown caption leaves the grid unchanged, with no callback.
    if (col >= 0)
        SetCells(col, row, value);
}

void TMyStringGrid2Model::SetCellValue(const QString &field, int row, Currency value)
{
    SetCellValue(field, row, plainCurrency(value));
}

// Returns the first data row in which all the named columns are blank, adding a row when there is
// none. With 5 rows, all of 1 to 4 filled, the grid grows to 6 rows and the result is 5.
int TMyStringGrid2Model::GetCanInputContentRow(const QStringList &emptyField)
{
    QList<int> cols;
    // An unknown caption adds column -1, which reads as empty and so never marks a row as used. If
    // no name is known, or the list is empty, the result is row 1.
    for (const QString &field : emptyField)
        cols.append(ColOfCaption(field));
    for (int r = 1; r < RowCount(); ++r) {
        QString joined;
        for (int c : cols)
            joined += TrimBlanks(Cells(c, r));
        if (joined.isEmpty())
            return r;
    }
    AppendRows(1);
    return RowCount() - 1;
}

// Empties the data cells but keeps the captions, the serial column and the number of rows. The
// cells are written directly, so listeners get one reset instead of a callback per cell.
void TMyStringGrid2Model::DelContent()
{
    for (int r = 1; r < RowCount(); ++r) {
        for (int c = 1; c < m_colCount; ++c)
            m_cells[r][c].clear();
    }
    reset();
}

void TMyStringGrid2Model::DelRowContent(int vRow)
{
    // Row 0 holds the captions, which ColOfCaption needs, so it cannot be cleared here.
    if (vRow <= 0 || vRow >= RowCount())
        return;
    for (int c = 1; c < m_colCount; ++c)
        m_cells[vRow][c].clear();
    reset();
}

void TMyStringGrid2Model::DelRow(int vRow)
{
    if (vRow <= 0 || vRow >= RowCount())
        return;
    // A grid keeps one data row below its captions: deleting the only one empties it.
    if (RowCount() == 2) {
        // The whole row is replaced, so text in the serial column goes as well, unlike in
        // DelRowContent.
        m_cells[1] = QStringList(m_colCount);
        reset();
        return;
    }
    // The rows below move up by one, so row numbers a caller holds for them are out of date.
    m_cells.removeAt(vRow);
    reset();
}

void TMyStringGrid2Model::TrimContent()
{
    for (int r = 1; r < RowCount(); ++r) {
        for (int c = 1; c < m_colCount; ++c)
            m_cells[r][c] = TrimBlanks(m_cells[r][c]);
    }
    reset();
}

void TMyStringGrid2Model::AppendRows(int appendRowCount)
{
    // Zero and negative counts do nothing; this method cannot shrink the grid.
    if (appendRowCount > 0)
        SetRowCount(RowCount() + appendRowCount);
}

// ---------------------------------------------------------------------------

namespace {

// Shows rows 1.. and columns 1.. as cells; row 0 and column 0 as the headers.
class GridAdapter final : public QAbstractTableModel
{
public:
    explicit GridAdapter(TMyStringGrid2Model *content, QObject *parent)
        : QAbstractTableModel(parent), m_content(content)
    {}

    // Called after the content has changed, so nothing happens between begin and end. The reset
    // makes the view drop its current cell, its selection and any open editor, including text not
    // yet committed.
    void resetAll()
    {
        beginResetModel();
        endResetModel();
    }
    // Turns a content position into the matching Qt signal: cell (2, 3) becomes index row 2,
    // column 1, and a caption or serial cell becomes a header section. Cell 0,0 belongs to neither
    // and emits nothing.
    void cellChanged(int col, int row)
    {
        if (row == 0 && col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0 && row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else if (row > 0 && col > 0)
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no child items, so a valid parent has no rows. The caption row is not
        // counted: 5 content rows are 4 rows here.
        return parent.isValid() ? 0 : m_content->RowCount() - 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_content->ColCount() - 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_content->Cells(index.column() + 1, index.row() + 1);
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // No dataChanged is emitted here because SetCells reports the cell through onCellChanged,
        // which leads back to cellChanged.
        m_content->SetCells(index.column() + 1, index.row() + 1, value.toString());
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return QAbstractTableModel::flags(index);
        // Every cell is editable as far as Qt is concerned; read-only cells are held back in
        // TMyStringGrid2::edit.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return m_content->Cells(section + 1, 0);
        // Goes through DisplayText so that rows without a serial text show their number.
        return m_content->DisplayText(0, section + 1);
    }

private:
    TMyStringGrid2Model *m_content = nullptr;
};

// Line edit with an ellipsis button beside it.
class EllipsisEditor final : public QWidget
{
public:
    explicit EllipsisEditor(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_edit = new QLineEdit(this);
        m_edit->setFrame(false);
        m_button = new QToolButton(this);
        m_button->setText(QStringLiteral("..."));
        m_button->setObjectName(QStringLiteral("EditButton"));
        layout->addWidget(m_edit, 1);
        layout->addWidget(m_button);
        // Focus the view gives to the editor lands in the line edit, so typing works at once.
        setFocusProxy(m_edit);
    }
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
};

// Cell 0,0: the serial column's caption, drawn as a header section with centred text where
// the view's corner button sits (that button draws no text).  Clicks go through to it.
class SerialCaptionCorner final : public QWidget
{
public:
    explicit SerialCaptionCorner(TMyStringGrid2 *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("XuHaoLieBiaoTi"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QHeaderView *header = m_grid->horizontalHeader();
        QStyleOptionHeader opt;
        // initFrom also copies the header's rectangle, so rect is set after it to the size of this
        // widget.
        opt.initFrom(header);
        opt.rect = rect();
        opt.state |= QStyle::State_Raised;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.text = m_grid->XuHaoLieBiaoTi();
        opt.textAlignment = Qt::AlignCenter;
        QPainter painter(this);
        painter.setFont(header->font());
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }

private:
    TMyStringGrid2 *m_grid = nullptr;
};

} // namespace

// Asks the grid before the current cell moves.  A refused move also drops the selection
// the same mouse or key event would make next, so the refused cell never looks chosen.
class CellSelectionModel final : public QItemSelectionModel
{
public:
    CellSelectionModel(QAbstractItemModel *model, TMyStringGrid2 *grid)
        : QItemSelectionModel(model, grid), m_grid(grid)
    {}

    using QItemSelectionModel::select;
    // The grid is asked just for a real move to another cell; clearing the current index or naming
    // the same cell again passes without a question. The answer stays in m_refused for the select
    // calls that follow.
    void setCurrentIndex(const QModelIndex &index, SelectionFlags command) override
    {
        m_refused = index.isValid() && index != currentIndex() &&
                    !m_grid->mayMoveTo(index.column() + 1, index.row() + 1);
        if (!m_refused)
            QItemSelectionModel::setCurrentIndex(index, command);
    }
    // The overload taking a single index builds a selection and ends here too, so this one check
    // covers both.
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (!m_refused)
            QItemSelectionModel::select(selection, command);
    }
    // Called as each event starts.
    void forgetRefusal() { m_refused = false; }

private:
    TMyStringGrid2 *m_grid = nullptr;
    bool m_refused = false;
};

// Opens the editor that GetEditStyle names for a cell, moves text between editor and model, and
// paints cells at the position TextOrigin gives. It remembers the last editor and button through
// QPointer, which turn null once the view deletes them, so later calls may test them at any time.
class MyStringGrid2Delegate final : public QStyledItemDelegate
{
public:
    explicit MyStringGrid2Delegate(TMyStringGrid2 *grid) : QStyledItemDelegate(grid), m_grid(grid)
    {}

    void applyButtonWidth()
    {
        // Does nothing without an open ellipsis editor; a width of 0 or less leaves the button its
        // natural size.
        if (auto *e = qobject_cast<QToolButton *>(m_button.data()); e && m_grid->ButtonWidth() > 0)
            e->setFixedWidth(m_grid->ButtonWidth());
    }
    // The editor last opened; the view says whether it is still open.
    QWidget *editor() const { return m_editor; }
    void applyDropDownRows()
    {
        if (auto *c = qobject_cast<QComboBox *>(m_editor.data()); c && m_grid->DropDownRows() > 0)
            c->setMaxVisibleItems(m_grid->DropDownRows());
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        // Qt declares createEditor const, but the new editor must be remembered for the later
        // width, row count and commit calls.
        auto *self = const_cast<MyStringGrid2Delegate *>(this);
        switch (m_grid->GetEditStyle(col, row)) {
        case esEllipsis: {
            auto *editor = new EllipsisEditor(parent);
            editor->setFont(m_grid->font());
            // The keys reach the line edit inside, not the editor the view knows.
            editor->m_edit->setProperty(KeysOfEditor, true);
            editor->m_edit->installEventFilter(self);
            self->m_editor = editor;
            self->m_button = editor->m_button;
            self->applyButtonWidth();
            TMyStringGrid2 *grid = m_grid;
            // The cell is captured when the editor opens, so the handler gets the edited cell even
            // if the current one has moved since.
            QObject::connect(editor->m_button, &QToolButton::clicked, grid, [grid, col, row] {
                if (grid->OnEditButtonClick)
                    grid->OnEditButtonClick(grid, col, row);
            });
            return editor;
        }
        case esPickList: {
            auto *combo = new QComboBox(parent);
            // Editable, so the list offers suggestions and other text can still be typed.
            combo->setEditable(true);
            combo->setFont(m_grid->font());
            // The list is fetched anew for each editor, so it can differ by cell and over time.
            QStringList items;
            if (m_grid->OnGetPickListitems)
                m_grid->OnGetPickListitems(col, row, items);
            combo->addItems(items);
            self->m_editor = combo;
            self->m_button = nullptr;
            self->applyDropDownRows();
            return combo;
        }
        case esSimple:
            break;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setFont(m_grid->font());
        self->m_editor = edit;
        self->m_button = nullptr;
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // EllipsisEditor has no Q_OBJECT and is recognised by dynamic_cast instead of
        // qobject_cast. The combo box gets its edit text set directly, which shows a cell text
        // missing from the list and replaces the first item that filling the list had selected.
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor))
            e->m_edit->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(editor))
            c->setEditText(text);
        else if (auto *l = qobject_cast<QLineEdit *>(editor))
            l->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        QString text;
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor))
            text = e->m_edit->text();
        else if (auto *c = qobject_cast<QComboBox *>(editor))
            text = c->currentText();
        else if (auto *l = qobject_cast<QLineEdit *>(editor))
            text = l->text();
        // Reaches SetCells through the adapter, so an edit raises the same callback as a change
        // made in code.
        model->setData(index, text, Qt::EditRole);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        // Background, selection and focus from the style; the text is placed below.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // initStyleOption filled in the cell's text; without clearing it the style would draw it
        // as well, under the text painted below.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QString text = m_grid->Content().DisplayText(col, row);
        if (text.isEmpty())
            return;
        const QFontMetrics fm(option.font);
        const QSize textSize(fm.horizontalAdvance(text), fm.height());
        // The offset is relative to the cell, while drawText expects the baseline, hence the added
        // ascent: with y = 3 and an ascent of 11 the baseline lies 14 below the cell's top.
        const QPoint at = m_grid->Content().TextOrigin(col, row, option.rect.size(), textSize);
        // Clip and pen are undone afterwards, since the view uses the same painter for the next
        // cells.
        painter->save();
        painter->setClipRect(option.rect);
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.color(QPalette::HighlightedText)
                            : option.palette.color(QPalette::Text));
        painter->drawText(option.rect.topLeft() + at + QPoint(0, fm.ascent()), text);
        painter->restore();
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Keys of the ellipsis editor are reported from its inner line edit. A key the line edit
        // ignores then travels on to the EllipsisEditor, which is left out of reporting so that
        // the handler does not see it twice, but still gets the base handling that closes or
        // commits.
        const bool inner = object->property(KeysOfEditor).toBool();
        if (event->type() == QEvent::KeyPress && !dynamic_cast<EllipsisEditor *>(object) &&
            m_grid->reportKey(static_cast<QKeyEvent *>(event)))
            return true;
        // The inner line edit is no editor of the view's: the base must not close it.
        return inner ? false : QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static constexpr const char *KeysOfEditor = "tallyvanKeysOfEditor";
    TMyStringGrid2 *m_grid = nullptr;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_button;
};

TMyStringGrid2::TMyStringGrid2(QWidget *parent) : QTableView(parent)
{
    auto *adapter = new GridAdapter(&m_content, this);
    m_adapter = adapter;
    setModel(adapter);
    // setModel has already created a selection model, and setSelectionModel does not delete the
    // one it replaces, so it is deleted here once the new one is in place.
    QItemSelectionModel *previous = selectionModel();
    m_selection = new CellSelectionModel(adapter, this);
    setSelectionModel(m_selection);
    delete previous;
    setItemDelegate(new MyStringGrid2Delegate(this));
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(DefaultRowHeight);
    SetEditing(true);
    // The adapter goes first: the header must know the new number of columns before applyShape can
    // set their widths.
    m_content.onReset = [this, adapter] {
        adapter->resetAll();
        applyShape();
    };
    m_corner = new SerialCaptionCorner(this);
    m_content.onCellChanged = [this, adapter](int col, int row) {
        adapter->cellChanged(col, row);
        if (col == 0 && row == 0)
            m_corner->update();
    };
    // Stores a width the user dragged. While applyShape sets widths itself m_applying is on;
    // otherwise each one would be written back and start another reset from within the first.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) {
                if (!m_applying)
                    m_content.SetColWidths(section + 1, newSize);
            });
    // Leaving means the focus goes from the grid or a child of it, such as an open editor, to
    // another widget of the same window. When the application as a whole loses the focus, now is
    // null and nothing is reported.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        auto inside = [this](const QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        // Another window taking the focus (a picker, a message) is no exit.
        if (OnExit && inside(old) && now && !inside(now) && now->window() == window())
            OnExit();
    });
    // The content was filled before its callbacks were set, so the first widths are applied by
    // hand.
    applyShape();
}

TMyStringGrid2::~TMyStringGrid2()
{
    // Both callbacks hold plain pointers to the grid and its adapter and are removed before either
    // is torn down.
    m_content.onReset = nullptr;
    m_content.onCellChanged = nullptr;
}

// Copies the stored widths to the view: column 0 is the width of the vertical header and column c
// is section c - 1.
void TMyStringGrid2::applyShape()
{
    m_applying = true;
    verticalHeader()->setFixedWidth(m_content.ColWidths(0));
    for (int c = 1; c < m_content.ColCount(); ++c)
        setColumnWidth(c - 1, m_content.ColWidths(c));
    m_applying = false;
    viewport()->update();
}

void TMyStringGrid2::updateGeometries()
{
    // The base places the headers, and the corner widget takes its position from them, so it has
    // to run first.
    QTableView::updateGeometries();
    if (!m_corner)
        return; // during construction
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *cols = horizontalHeader();
    m_corner->setGeometry(rows->geometry().left(), cols->geometry().top(), rows->width(),
                          cols->height());
    m_corner->setVisible(!rows->isHidden() && !cols->isHidden());
    // Keeps the caption above the view's own corner button, which occupies the same place.
    m_corner->raise();
}

void TMyStringGrid2::SetButtonWidth(int width)
{
    m_buttonWidth = width;
    // The cast relies on the delegate set in the constructor; installing one of another type would
    // break it, here and in SetDropDownRows and mayMoveTo.
    static_cast<MyStringGrid2Delegate *>(itemDelegate())->applyButtonWidth();
}

void TMyStringGrid2::SetDropDownRows(int rows)
{
    m_dropDownRows = rows;
    static_cast<MyStringGrid2Delegate *>(itemDelegate())->applyDropDownRows();
}

// Decides which user actions open an editor; one that is already open stays open.
void TMyStringGrid2::SetEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

// Without a current cell the result is 1, the same as for a current cell in the first data column;
// Row does likewise.
int TMyStringGrid2::Col() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() + 1 : 1;
}

int TMyStringGrid2::Row() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : 1;
}

void TMyStringGrid2::SetCurrentCell(int aCol, int aRow)
{
    if (aCol < 1 || aCol >= ColCount() || aRow < 1 || aRow >= RowCount())
        return;
    // Clears a refusal left by an earlier event. The move itself is still put to OnSelectCell by
    // the selection model and may be refused.
    m_selection->forgetRefusal();
    setCurrentIndex(model()->index(aRow - 1, aCol - 1));
}

bool TMyStringGrid2::mayMoveTo(int aCol, int aRow)
{
    // m_asking is set while the handler runs, so a handler that moves the current cell itself is
    // not asked again about that move.
    if (!OnSelectCell || m_asking)
        return true;
    const QScopedValueRollback<bool> asking(m_asking, true);
    // What is typed belongs to the cell before the handler looks at it: a handler that writes
    // the cell it leaves would otherwise put the old text back into the open editor.  The
    // view's own commit on Tab or focus loss comes too late for a Return, a click or the
    // editor with a button, whose line edit the view does not watch.
    if (state() == EditingState)
        if (QWidget *open = static_cast<MyStringGrid2Delegate *>(itemDelegate())->editor())
            commitData(open);
    // A handler that leaves the flag alone allows the move.
    bool canSelect = true;
    OnSelectCell(aCol, aRow, canSelect);
    return canSelect;
}

bool TMyStringGrid2::CellReadOnly(int aCol, int aRow) const
{
    return OnGetCellReadOnly && OnGetCellReadOnly(aCol, aRow);
}

// Every trigger passes here, so this one check keeps read-only cells from getting an editor; they
// can still be made current.
bool TMyStringGrid2::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && CellReadOnly(index.column() + 1, index.row() + 1))
        return false;
    return QTableView::edit(index, trigger, event);
}

// Offers the first character of a key press to OnKeyPress and returns true when the handler has
// set it to null, which tells the caller to swallow the key. Any other change to the character has
// no effect, and keys without text, such as the arrows, are not offered.
bool TMyStringGrid2::reportKey(QKeyEvent *event)
{
    if (!OnKeyPress || m_keyReported || event->text().isEmpty())
        return false;
    QChar key = event->text().at(0);
    OnKeyPress(key);
    return key.isNull();
}

void TMyStringGrid2::keyPressEvent(QKeyEvent *event)
{
    m_selection->forgetRefusal();
    // While an editor is open its keys were reported by the editor already.
    if (state() != EditingState && reportKey(event)) {
        event->accept();
        return;
    }
    // Typing on a closed cell opens an editor and Qt passes it the same event, which then meets
    // the delegate's filter. The flag stops that second report: an "a" that opens an editor is
    // offered once, above.
    const QScopedValueRollback<bool> reported(m_keyReported, state() != EditingState);
    QTableView::keyPressEvent(event);
}

bool TMyStringGrid2::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // A press, double click or move starts a new attempt. A release is left out on purpose of
        // the flag's lifetime, so a selection made on release after a refused press is dropped
        // too.
        m_selection->forgetRefusal();
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

TEditStyle TMyStringGrid2::GetEditStyle(int aCol, int aRow)
{
    TEditStyle style = esSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(aCol, aRow, style);
    return style;
}

// Visible part of a cell in the grid widget's own coordinates, headers included; empty when the
// cell is out of range or scrolled away.
QRect TMyStringGrid2::CellRect(int aCol, int aRow) const
{
    if (aCol < 0 || aCol >= ColCount() || aRow < 0 || aRow >= RowCount())
        return {};
    const QRect vp = viewport()->geometry();
    int left = 0;
    int right = 0;
    if (aCol == 0) {
        const QRect h = verticalHeader()->geometry();
        left = h.left();
        right = h.left() + h.width();
    } else {
        // Cut to the viewport so that a scrolled column does not reach under the header. With the
        // viewport at 40, a column 80 wide at position -30 spans 10 to 90 and is cut to 40 to 90.
        left = vp.left() + columnViewportPosition(aCol - 1);
        right = left + columnWidth(aCol - 1);
        left = qMax(left, vp.left());
        right = qMin(right, vp.left() + vp.width());
    }
    int top = 0;
    int bottom = 0;
    if (aRow == 0) {
        const QRect h = horizontalHeader()->geometry();
        top = h.top();
        bottom = h.top() + h.height();
    } else {
        top = vp.top() + rowViewportPosition(aRow - 1);
        bottom = top + rowHeight(aRow - 1);
        top = qMax(top, vp.top());
        bottom = qMin(bottom, vp.top() + vp.height());
    }
    if (right <= left || bottom <= top)
        return {};
    // QRect takes inclusive corners, while right and bottom lie one past the cell.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int TMyStringGrid2::GetColByCX(int aX) const
{
    for (int c = 0; c < ColCount() - 1; ++c) {
        const QRect r = CellRect(c, 0);
        // The left edge belongs to the column and the right edge to the next one, so no x matches
        // two columns.
        if (!r.isEmpty() && r.left() <= aX && aX < r.left() + r.width())
            return c;
    }
    // The last column is not tested but is the answer for every x that no other column claims,
    // even one outside the grid.
    return ColCount() - 1;
}

int TMyStringGrid2::GetRowByCY(int aY) const
{
    for (int r = 0; r < RowCount() - 1; ++r) {
        const QRect rect = CellRect(0, r);
        if (!rect.isEmpty() && rect.top() < aY && aY < rect.top() + rect.height())
            return r;
    }
    return RowCount() - 1;
}

// Takes positions in the grid widget's coordinates, as CellRect gives them, so the result can be
// the caption row or the serial column.
void TMyStringGrid2::GetCellByCoordinate(int aX, int aY, int &aCol, int &aRow) const
{
    aCol = GetColByCX(aX);
    aRow = GetRowByCY(aY);
}
