/*
 * Shows one DataGridModel through two table views: m_view with all the columns, and m_frozen laid
 * over its left edge with the columns that must not scroll. The main view decides order, width and
 * visibility; syncFrozen() copies these to the frozen view and updateFrozenGeometry() then places
 * it. Widths the user drags travel through the main header to the model, and m_syncing keeps
 * changes made by the code from being taken for such drags. The footer bar computes its cells from
 * the current column positions, so scrolling, moving or resizing has to repaint it.
 */
#include "platform/grid/DataGrid.h"

#include "platform/grid/GridExport.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace platform::grid {

// The footer rows under the grid, drawn at the columns' current positions.
class FooterBar final : public QWidget
{
public:
    explicit FooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("FooterBar"));
    }

    // Rectangle of a footer cell in the bar's coordinates.
    QRect cellRect(int footerRow, int column) const
    {
        const QTableView *view = m_grid->m_view;
        // An empty rectangle means "nothing to draw"; paintEvent() skips such cells.
        if (column < 0 || column >= m_grid->columnCount() || view->isColumnHidden(column))
            return {};
        // Both views report positions relative to their own left edge. The frozen view starts
        // where the main viewport does, so one offset serves both.
        const int vpLeft = m_grid->viewportLeft();
        const int vpRight = vpLeft + view->viewport()->width();
        int left = 0;
        if (m_grid->m_frozen->isVisible() && !m_grid->m_frozen->isColumnHidden(column)) {
            left = vpLeft + m_grid->m_frozen->columnViewportPosition(column);
        } else {
            left = vpLeft + view->columnViewportPosition(column);
        }
        // Taken from the unclipped left edge, so that clipping below shortens the cell and does
        // not shift it.
        int right = left + view->columnWidth(column);
        const bool frozen =
            m_grid->m_frozen->isVisible() && !m_grid->m_frozen->isColumnHidden(column);
        // A scrolling column may have slid under the frozen ones, so its cell starts no further
        // left than they end. With vpLeft 0 and 100 pixels frozen, a column at 60 that is 80 wide
        // becomes 100 to 140, a cell 40 pixels wide.
        const int clipLeft = frozen ? vpLeft : vpLeft + m_grid->frozenWidth();
        left = qMax(left, clipLeft);
        right = qMin(right, vpRight);
        if (right <= left)
            return {};
        return QRect(left, footerRow * DataGrid::RowHeight, right - left, DataGrid::RowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const DataGridModel *model = m_grid->m_model;
        p.setPen(palette().color(QPalette::Mid));
        for (int f = 0; f < model->footerRowCount(); ++f) {
            for (int c = 0; c < model->columnCountOfGrid(); ++c) {
                const QRect r = cellRect(f, c);
                if (r.isEmpty())
                    continue;
                // Set again for each cell, because drawing the text of the previous one changed
                // the pen.
                p.setPen(palette().color(QPalette::Mid));
                // drawRect() with a one-pixel pen reaches one pixel past the width and height, so
                // the rectangle is shrunk to keep the border inside its own cell.
                p.drawRect(r.adjusted(0, 0, -1, -1));
                const QString text = model->footerText(f, c);
                // An empty cell keeps its border and skips the text.
                if (text.isEmpty())
                    continue;
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(r.adjusted(3, 0, -3, 0),
                           int(model->footer(f, c).alignment | Qt::AlignVCenter), text);
            }
        }
    }

private:
    DataGrid *m_grid = nullptr;
};

namespace {

// Draws check boxes centred in their cells.
class CheckBoxDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant state = index.data(Qt::CheckStateRole);
        // Columns without a check state are drawn in the standard way.
        if (!state.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // initStyleOption() turns this feature on for a cell with a check state. Left on, the
        // style would draw a second box beside the centred one; background, selection and text
        // still come from drawControl().
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = option;
        // Exactly one of the three state flags may remain, so all are cleared before the right one
        // is set.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        const auto check = Qt::CheckState(state.toInt());
        box.state |= check == Qt::Checked     ? QStyle::State_On
                     : check == Qt::Unchecked ? QStyle::State_Off
                                              : QStyle::State_NoChange;
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
        // A 100 by 22 cell at the origin has its centre at (49, 10); a 13 by 13 box then starts at
        // (43, 4).
        box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new DataGridModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("MainView"));
    // A child of m_view, so its geometry is given in that view's coordinates.
    m_frozen = new QTableView(m_view);
    m_frozen->setObjectName(QStringLiteral("FrozenView"));
    m_footer = new FooterBar(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->setFixedHeight(0);
    m_footer->hide();
    // The footer sits right under the rows, so the horizontal scroll bar goes below it.
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->setObjectName(QStringLiteral("HorizontalScrollBar"));
    layout->addWidget(m_hScroll);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own bar is hidden but still holds the scroll range and value, so m_hScroll
    // mirrors it.
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_hScroll->setRange(min, max);
        m_hScroll->setPageStep(inner->pageStep());
        m_hScroll->setSingleStep(inner->singleStep());
        // The outer bar takes up space only while there is something to scroll.
        m_hScroll->setVisible(max > min);
    });
    // The two bars drive each other. This does not loop, because setValue() emits nothing when the
    // value is unchanged.
    connect(inner, &QScrollBar::valueChanged, m_hScroll, &QScrollBar::setValue);
    connect(m_hScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_hScroll->hide();

    for (QTableView *v : {m_view, m_frozen}) {
        v->setModel(m_model);
        // A view does not own its delegate; the parent given here gets it deleted with the view.
        v->setItemDelegate(new CheckBoxDelegate(v));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(RowHeight);
        v->horizontalHeader()->setSectionsClickable(true);
        v->horizontalHeader()->setHighlightSections(false);
        v->horizontalHeader()->setMinimumSectionSize(0);
        v->setWordWrap(false);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Scrolling by item makes the vertical bar count rows, so the same value puts the same row
        // at the top of both views.
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // The section is a logical index, that is, the model column, so titleClicked stays right
        // after the user has dragged columns.
        connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (section >= 0 && section < columnCount() && column(section).titleButton)
                emit titleClicked(section);
        });
        connect(v, &QTableView::doubleClicked, this,
                [this](const QModelIndex &index) { emit rowDoubleClicked(index.row()); });
    }
    m_view->horizontalHeader()->setSectionsMovable(true);
    // Must follow setModel(), which gives each view a selection model of its own. Sharing one
    // makes a click in either view select the row in both.
    m_frozen->setSelectionModel(m_view->selectionModel());
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Reports -1 when no row is current any more.
                if (current.row() != previous.row())
                    emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Puts the main viewport below its sibling, so that the scrolling cells pass behind the frozen
    // columns.
    m_view->viewport()->stackUnder(m_frozen);
    m_frozen->hide();

    // Linked both ways, so a wheel turn over the frozen columns scrolls the main rows too.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
    // A width dragged in the main header is stored in the model first and then copied to the
    // frozen view. The flag around the copy keeps the frozen header's handler below from sending
    // it back.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                if (m_syncing)
                    return;
                m_model->setColumnWidth(logical, newSize);
                m_syncing = true;
                m_frozen->setColumnWidth(logical, newSize);
                m_syncing = false;
                updateFrozenGeometry();
                m_footer->update();
            });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                if (m_syncing)
                    return;
                m_view->setColumnWidth(logical, newSize); // reaches the model via the main view
            });
    // A move can change which columns are frozen. With two frozen and the order A, B, C, dragging
    // C to the front freezes C and A.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        syncFrozen();
        m_footer->update();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this,
            [this] { updateFrozenGeometry(); });
    connect(m_model, &DataGridModel::footersChanged, m_footer, repaintFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { syncFrozen(); });
    // Lets eventFilter() see the keys, resizes and show events that go to m_view and not to this
    // widget.
    m_view->installEventFilter(this);
}

// The model, views, bars and layout have Qt parents that lead to this object, so nothing needs
// deleting here.
DataGrid::~DataGrid() = default;

QWidget *DataGrid::footerBar() const
{
    // Defined here because the conversion to QWidget needs the full FooterBar class, which the
    // header only declares.
    return m_footer;
}

void DataGrid::clearColumns()
{
    m_model->clearColumns();
    syncFrozen();
}

void DataGrid::addColumn(const GridColumn &c)
{
    m_model->addColumn(c);
    const int index = m_model->columnCountOfGrid() - 1;
    // The model already has the width from the column itself. Hiding a section also reports a
    // resize to 0, and without the flag that 0 would be stored as the column's width.
    m_syncing = true;
    for (QTableView *v : {m_view, m_frozen}) {
        v->setColumnWidth(index, c.width);
        v->setColumnHidden(index, !c.visible);
    }
    m_syncing = false;
    syncFrozen();
}

void DataGrid::setSortMark(int index, SortMark mark)
{
    if (index < 0 || index >= columnCount())
        return;
    QString title = column(index).title;
    // Arrows are removed from the caption because the mark is kept apart from it in the model: a
    // title "Name↑" is stored as "Name".
    title.remove(u'↑');
    title.remove(u'↓');
    setColumnTitle(index, title);
    m_model->setSortMark(index, mark);
}

void DataGrid::clearSortMarks()
{
    for (int i = 0; i < columnCount(); ++i)
        setSortMark(i, SortMark::None);
}

int DataGrid::columnAtVisual(int visualIndex) const
{
    // Gives -1 for a position outside the header, which exportToXls() checks for.
    return m_view->horizontalHeader()->logicalIndex(visualIndex);
}

void DataGrid::setFrozenColumnCount(int count)
{
    // A negative count means no frozen columns.
    m_frozenCount = qMax(count, 0);
    syncFrozen();
}

void DataGrid::setFooterRowCount(int count)
{
    m_model->setFooterRowCount(count);
    // Height and visibility follow the count the model reports back, not the argument. Two rows
    // take 44 pixels.
    m_footer->setFixedHeight(m_model->footerRowCount() * RowHeight);
    m_footer->setVisible(m_model->footerRowCount() > 0);
}

void DataGrid::syncFrozen()
{
    // The frozen view shows the first visible columns in the main view's order.
    QHeaderView *main = m_view->horizontalHeader();
    QHeaderView *frozen = m_frozen->horizontalHeader();
    // Hiding a frozen section reports a resize to 0. Unguarded, the frozen header's handler would
    // pass that on and collapse the same column in the main view.
    m_syncing = true;
    int shown = 0;
    for (int visual = 0; visual < main->count(); ++visual) {
        const int logical = main->logicalIndex(visual);
        const int at = frozen->visualIndex(logical);
        // After each step the positions up to this one match the main view. If main shows 2, 0, 1
        // and frozen 0, 1, 2, the first step moves column 2 to the front and the others already
        // fit.
        if (at != visual)
            frozen->moveSection(at, visual);
        const bool hiddenInMain = m_view->isColumnHidden(logical);
        // Columns hidden in the main view use up no place: with a count of 2 and the first column
        // hidden, the second and third are frozen.
        const bool keep = !hiddenInMain && shown < m_frozenCount;
        if (keep)
            ++shown;
        m_frozen->setColumnHidden(logical, !keep);
        m_frozen->setColumnWidth(logical, m_view->columnWidth(logical));
    }
    m_syncing = false;
    // Comes before the geometry update, which does nothing for an invisible view.
    m_frozen->setVisible(shown > 0);
    updateFrozenGeometry();
    m_footer->update();
}

int DataGrid::frozenWidth() const
{
    // isVisible() is also false while the window itself is not shown, so the width is 0 until
    // then.
    if (!m_frozen->isVisible())
        return 0;
    int width = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_frozen->isColumnHidden(c))
            width += m_frozen->columnWidth(c);
    }
    return width;
}

int DataGrid::viewportLeft() const
{
    return m_view->geometry().left() + m_view->viewport()->geometry().left();
}

void DataGrid::updateFrozenGeometry()
{
    if (!m_frozen->isVisible())
        return;
    const QRect vp = m_view->viewport()->geometry();
    const int header = m_view->horizontalHeader()->height();
    m_frozen->horizontalHeader()->setFixedHeight(header);
    // Starts one header height above the viewport, so the frozen titles cover the main ones and
    // the rows line up. With the viewport at 24, 300 high, and a 24 pixel header, the view runs
    // from 0 with height 324. The width stops at the viewport's, even if the frozen columns need
    // more.
    m_frozen->setGeometry(vp.left(), vp.top() - header, qMin(frozenWidth(), vp.width()),
                          vp.height() + header);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFrozenGeometry();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With no rows the key goes on to the view. With rows, currentRow() falls back to 0 when
        // nothing is current, so the signal carries a real row.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_model->rowCount() > 0) {
            emit enterPressed(currentRow());
            return true;
        }
    }
    // Show matters because geometry updates are skipped while the frozen view is invisible. These
    // events are not consumed; the view still handles them.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                              event->type() == QEvent::LayoutRequest)) {
        updateFrozenGeometry();
        m_footer->update();
    }
    return QWidget::eventFilter(watched, event);
}

QRect DataGrid::footerCellRect(int footerRow, int column) const
{
    if (footerRow < 0 || footerRow >= footerRowCount() || !m_footer->isVisible())
        return {};
    const QRect r = m_footer->cellRect(footerRow, column);
    // Moves the rectangle from the bar's coordinates to this widget's.
    return r.isEmpty() ? r : r.translated(m_footer->pos());
}

QRect DataGrid::titleRect(int column) const
{
    if (column < 0 || column >= columnCount() || m_view->isColumnHidden(column))
        return {};
    // A frozen column exists in both headers, and the one in the frozen view is the one seen.
    const bool frozen = m_frozen->isVisible() && !m_frozen->isColumnHidden(column);
    const QTableView *v = frozen ? m_frozen : m_view;
    const QHeaderView *h = v->horizontalHeader();
    const int x = h->sectionViewportPosition(column);
    QRect r(x, 0, h->sectionSize(column), h->height());
    r.translate(h->mapTo(this, QPoint(0, 0)));
    if (!frozen) {
        const int clipLeft = viewportLeft() + frozenWidth();
        const int clipRight = viewportLeft() + m_view->viewport()->width();
        const int left = qMax(r.left(), clipLeft);
        // left() + width() is used because QRect::right() is one less: a rectangle at 100 that is
        // 50 wide ends at 150 here, while right() gives 149.
        const int right = qMin(r.left() + r.width(), clipRight);
        if (right <= left)
            return {};
        r = QRect(left, r.top(), right - left, r.height());
    }
    return r;
}

int DataGrid::currentRow() const
{
    const QModelIndex index = m_view->currentIndex();
    if (index.isValid())
        return index.row();
    // Rows without a current index count as being on the first one.
    return m_model->rowCount() > 0 ? 0 : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // Keeps the current column, so the call changes the row alone.
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    m_view->setCurrentIndex(m_model->index(row, col));
}

bool DataGrid::exportToXls(const QString &fileName, QString *error) const
{
    QList<int> columns;
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int logical = columnAtVisual(visual);
        // Visibility is asked of the main view, so frozen columns are exported as well. With the
        // screen order 2, 0, 1 and column 0 hidden, the list is 2, 1.
        if (logical >= 0 && !m_view->isColumnHidden(logical))
            columns.append(logical);
    }
    return exportGridToXls(*m_model, columns, fileName, error);
}

} // namespace platform::grid
