#pragma once

#include "platform/grid/DataGridModel.h"

#include <QScrollBar>
#include <QTableView>
#include <QWidget>

namespace platform::grid {

class FooterBar;

// The read-only data grid of the list windows: clickable titles, columns locked
// at the left, alternating row colours, check-box columns, footer rows that stay
// aligned with their columns, and export of every row to an .xls file.
class DataGrid final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 22;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    DataGridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QTableView *frozenView() const { return m_frozen; }
    QWidget *footerBar() const;
    QScrollBar *horizontalScrollBar() const { return m_hScroll; }

    void setDataPacket(db::DataPacket packet) { m_model->setDataPacket(std::move(packet)); }
    const db::DataPacket &dataPacket() const { return m_model->dataPacket(); }

    void clearColumns();
    void addColumn(const GridColumn &column);
    int columnCount() const { return m_model->columnCountOfGrid(); }
    const GridColumn &column(int index) const { return m_model->column(index); }
    // The title as the header shows it, sort mark included; column(index).title is the
    // caption alone, as exports write it.
    QString columnTitle(int index) const { return m_model->shownTitle(index); }
    void setColumnTitle(int index, const QString &title) { m_model->setColumnTitle(index, title); }
    // Removes any "↑" and "↓" from the column's title, then shows the mark after it.
    void setSortMark(int index, SortMark mark);
    // Removes the marks from every title.
    void clearSortMarks();

    // The model column at a position on screen (the user may drag columns around).
    int columnAtVisual(int visualIndex) const;
    int currentWidth(int index) const { return m_model->column(index).width; }

    // Number of visible columns, counted from the left, that stay when scrolling.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozenCount; }

    void setFooterRowCount(int count);
    int footerRowCount() const { return m_model->footerRowCount(); }
    void setFooter(int footerRow, int column, const FooterCell &cell)
    {
        m_model->setFooter(footerRow, column, cell);
    }
    void setSumListActive(bool active) { m_model->setSumListActive(active); }
    QString footerText(int footerRow, int column) const
    {
        return m_model->footerText(footerRow, column);
    }
    // Where a footer cell is drawn, in this widget's coordinates; empty when hidden.
    QRect footerCellRect(int footerRow, int column) const;
    // Where a column's title is drawn, in this widget's coordinates.
    QRect titleRect(int column) const;

    // The current record counted from 0; -1 without rows.
    int currentRow() const;
    void setCurrentRow(int row);

    // Every row, in the columns shown and their order on screen.
    bool exportToXls(const QString &fileName, QString *error) const;

signals:
    void titleClicked(int column);
    void rowDoubleClicked(int row);
    // Enter or Return on the grid with a current row.
    void enterPressed(int row);
    // The current record moved (the dataset's after-scroll).
    void currentRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FooterBar;
    void syncFrozen();
    void updateFrozenGeometry();
    int frozenWidth() const;
    int viewportLeft() const;

    DataGridModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QTableView *m_frozen = nullptr;
    FooterBar *m_footer = nullptr;
    // Stands in for the view's own horizontal scroll bar, below the footer rows.
    QScrollBar *m_hScroll = nullptr;
    int m_frozenCount = 0;
    bool m_syncing = false;
};

} // namespace platform::grid
