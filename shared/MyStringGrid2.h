#pragma once

#include "platform/variant/Currency.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

// Column alignment as the column model stores it: 0 left, 1 right, 2 centre.
enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Editing style of one cell of the entry grid.
enum TEditStyle : int { esSimple = 0, esEllipsis = 1, esPickList = 2 };

// The content of the entry grid without any widget: row 0 holds the column
// captions, column 0 the serial numbers, the rest is what the user types.
// Operations that address cells by caption find the column whose row-0 text
// equals the caption without regard to case; an unknown caption reads empty and
// writes nothing.
class TMyStringGrid2Model final
{
public:
    static constexpr int DefaultColWidth = 64;

    TMyStringGrid2Model();

    int ColCount() const { return m_colCount; }
    int RowCount() const { return int(m_cells.size()); }
    // The grid always keeps its caption row and serial column plus one of each.
    void SetColCount(int count);
    void SetRowCount(int count);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    QString XuHaoLieBiaoTi() const { return m_xuHaoLieBiaoTi; }
    void SetXuHaoLieBiaoTi(const QString &caption);

    // Outside 0..ColCount-1 a reading gives column 0's alignment, a writing is ignored.
    TAlignment GetColAligns(int index);
    void SetColAligns(int index, TAlignment value);
    int ColAlignsCount() const { return int(m_colAligns.size()); }

    // Text drawn in a cell: the serial caption in cell 0,0; in column 0 of a data
    // row the cell's own text when it is not blank, else the row number.
    QString DisplayText(int col, int row) const;
    // Where the text of that size starts inside a cell of that size.
    QPoint TextOrigin(int col, int row, QSize cell, QSize text);

    // The column whose row-0 caption is `field` (case ignored); -1 when none.
    int ColOfCaption(const QString &field) const;
    QString GetCellValue(const QString &field, int row) const;
    platform::Currency GetCellValue(const QString &field, int row,
                                    platform::Currency defaultValue) const;
    void SetCellValue(const QString &field, int row, const QString &value);
    void SetCellValue(const QString &field, int row, platform::Currency value);

    // The first data row whose cells under `emptyField` are all blank; with none,
    // a new row is appended and its index given.
    int GetCanInputContentRow(const QStringList &emptyField);

    void DelContent();
    void DelRowContent(int vRow);
    void DelRow(int vRow);
    void TrimContent();
    void AppendRows(int appendRowCount);

    // Called after every change of shape (rows, columns, widths) and after
    // changes of many cells; `onCellChanged` after a change of one cell.
    std::function<void()> onReset;
    std::function<void(int col, int row)> onCellChanged;

private:
    void syncAligns();
    void reset();

    QList<QStringList> m_cells; // [row][col]
    int m_colCount = 5;
    QList<int> m_colWidths;
    QList<TAlignment> m_colAligns;
    QString m_xuHaoLieBiaoTi;
};

class QAbstractItemModel;
class QKeyEvent;

// The entry grid in which document lines are typed: a fixed caption row and
// serial column, per-column alignment, and an in-place editor that offers an
// ellipsis button or a drop-down pick list per cell.
class TMyStringGrid2 : public QTableView
{
    Q_OBJECT

public:
    static constexpr int DefaultRowHeight = 24;

    explicit TMyStringGrid2(QWidget *parent = nullptr);
    ~TMyStringGrid2() override;

    TMyStringGrid2Model &Content() { return m_content; }
    const TMyStringGrid2Model &Content() const { return m_content; }

    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows);

    // Events of the in-place editor, as the owner wires them.
    std::function<void(QObject *sender, int aCol, int aRow)> OnEditButtonClick;
    std::function<void(int aCol, int aRow, QStringList &items)> OnGetPickListitems;
    std::function<void(int aCol, int aRow, TEditStyle &editStyle)> OnGetEditStyle;

    virtual TEditStyle GetEditStyle(int aCol, int aRow);

    // Before the current cell moves to aCol, aRow (by mouse, key or SetCurrentCell); Col()
    // and Row() still give the cell being left.  Clearing canSelect keeps the current cell.
    std::function<void(int aCol, int aRow, bool &canSelect)> OnSelectCell;
    // A typed character, in the grid or in its editor (Enter is '\r', Esc 0x1b); setting
    // it to QChar() swallows the key.
    std::function<void(QChar &key)> OnKeyPress;
    // The focus went from the grid or its editor to another control of the same window.
    std::function<void()> OnExit;
    // Cells the user may not type into even while editing is on.
    std::function<bool(int aCol, int aRow)> OnGetCellReadOnly;
    bool CellReadOnly(int aCol, int aRow) const;
    using QTableView::edit;

    // Whether the user may type into the cells (the owner switches it per cell).
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);
    // The current cell in grid coordinates (captions row 0, serial column 0).
    int Col() const;
    int Row() const;
    void SetCurrentCell(int aCol, int aRow);

    // Shortcuts to the content.
    int ColCount() const { return m_content.ColCount(); }
    int RowCount() const { return m_content.RowCount(); }
    void SetColCount(int count) { m_content.SetColCount(count); }
    void SetRowCount(int count) { m_content.SetRowCount(count); }
    QString Cells(int col, int row) const { return m_content.Cells(col, row); }
    void SetCells(int col, int row, const QString &text) { m_content.SetCells(col, row, text); }
    int ColWidths(int col) const { return m_content.ColWidths(col); }
    void SetColWidths(int col, int width) { m_content.SetColWidths(col, width); }
    TAlignment GetColAligns(int index) { return m_content.GetColAligns(index); }
    void SetColAligns(int index, TAlignment value) { m_content.SetColAligns(index, value); }
    QString XuHaoLieBiaoTi() const { return m_content.XuHaoLieBiaoTi(); }
    void SetXuHaoLieBiaoTi(const QString &c) { m_content.SetXuHaoLieBiaoTi(c); }
    QString GetCellValue(const QString &field, int row) const
    {
        return m_content.GetCellValue(field, row);
    }
    platform::Currency GetCellValue(const QString &field, int row, platform::Currency def) const
    {
        return m_content.GetCellValue(field, row, def);
    }
    void SetCellValue(const QString &field, int row, const QString &value)
    {
        m_content.SetCellValue(field, row, value);
    }
    void SetCellValue(const QString &field, int row, platform::Currency value)
    {
        m_content.SetCellValue(field, row, value);
    }
    int GetCanInputContentRow(const QStringList &f) { return m_content.GetCanInputContentRow(f); }
    void DelContent() { m_content.DelContent(); }
    void DelRowContent(int vRow) { m_content.DelRowContent(vRow); }
    void DelRow(int vRow) { m_content.DelRow(vRow); }
    void TrimContent() { m_content.TrimContent(); }
    void AppendRows(int count) { m_content.AppendRows(count); }

    // The on-screen rectangle of a cell in this widget's coordinates; empty when
    // the cell is scrolled out of sight.
    QRect CellRect(int aCol, int aRow) const;
    int GetColByCX(int aX) const;
    int GetRowByCY(int aY) const;
    void GetCellByCoordinate(int aX, int aY, int &aCol, int &aRow) const;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // A string grid never jumps to a cell by the text typed.
    void keyboardSearch(const QString &) override {}
    void updateGeometries() override;

private:
    friend class MyStringGrid2Delegate;
    friend class CellSelectionModel;
    void applyShape();
    bool mayMoveTo(int aCol, int aRow);
    // Gives a key to OnKeyPress; true when the handler swallowed it.
    bool reportKey(QKeyEvent *event);

    TMyStringGrid2Model m_content;
    QAbstractItemModel *m_adapter = nullptr;
    QWidget *m_corner = nullptr; // shows XuHaoLieBiaoTi over the view's blank corner button
    int m_buttonWidth = 0;
    int m_dropDownRows = 8;
    class CellSelectionModel *m_selection = nullptr;
    bool m_applying = false;
    bool m_editing = true;
    bool m_asking = false;      // inside OnSelectCell: its own moves are not asked again
    bool m_keyReported = false; // the grid's key went on to a new editor
};
