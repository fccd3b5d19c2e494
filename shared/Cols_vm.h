#pragma once

#include "shared/MyStringGrid2.h"
#include "shared/VmClasses.h"

#include <QList>
#include <QString>

class QTableWidget;
class QTreeWidget;

// One column of a grid.
struct TColInfo_vm
{
    QString DbZdm; // database field name, the key of the column
    QString CxXsm; // caption shown in the grid title
    int Xh = 0;    // position of the column
    int Lk = 80;   // width in pixels
    TAlignment Dqfs = taLeftJustify;
    TSuJuLeiXin_vm Sjlx = sjlxWb;
    TLieXianShiFangShi XSFS = lxsXianShi;
    TLieTianXieFangShi TXfs = ltxTianXie;
    int XSWS = -1; // decimals of a decimal column
    bool SFZD = false;
    bool CanInport = false;

    friend bool operator==(const TColInfo_vm &, const TColInfo_vm &) = default;
};

using TColinfos_vm = QList<TColInfo_vm>;

namespace platform::grid {
class DataGrid;
class DataGridModel;
} // namespace platform::grid

// The column model of one grid: its columns with their settings, the number of
// columns locked at the left, and how the grid is sorted.  Saved per grid into a
// column-settings file and read back over the default column set.
class TCols_vm final
{
public:
    // Widths a grid shows at most; a wider column is narrowed in the model too.
    static constexpr int MaxDataGridWidth = 400;
    static constexpr int MaxEntryGridWidth = 450;

    TColinfos_vm ColInfos;
    TStrArr_vm SortFields;
    TStrArr_vm SortValues;
    QString SortField;
    QString SortValue;
    TSortType SortType = SingleFieldSort;

    int SuoDinLieSu() const { return FSuoDinLieSu; }
    void SetSuoDinLieSu(int value) { FSuoDinLieSu = value; }
    int ColCount() const { return int(ColInfos.size()); }
    int GetColsCount() const { return ColCount(); }

    // "select id,spmc,dw" / "select a.id,a.spmc,a.dw".
    QString GetSql() const;
    QString GetSqlHadA() const;
    // First column whose field name / caption equals the text without regard to case.
    int IndexOfDbZdm(const QString &dbZdm) const;
    int IndexOfCxXsm(const QString &cxXsm) const;

    // Sorts the columns by Xh, smallest first.
    void SetSortByXh();

    // Rebuilds the data grid's columns: title, field, width (at most 400), shown
    // for the show modes XianShi and BiXian, alignment, check boxes for logical
    // columns, clickable titles; then the locked column count.
    void FillDbgrdCol(platform::grid::DataGrid *dbGrd);
    // Takes widths and order back from the data grid, in the order on screen.
    void SetColSortandWidthFromDbGrd(const platform::grid::DataGrid *aDbGrd);
    // Display formats of the grid's fields by column type: decimals of decimal
    // columns, dates and date-times.
    void FormatCds(platform::grid::DataGridModel *aCds) const;

    // Fills the entry grid with the columns that are filled in.
    void FillStrGrdCol(TMyStringGrid2 *strGrd1);
    // A plain string grid: "序号" in cell 0,0, serial column 30 wide, captions in
    // row 0, widths at most 400; no alignment.
    void FillStrGrdCol(QTableWidget *strGrd1);
    // A list view: every column whatever its show mode, widths at most 400.
    void FillDbGrdCol(QTreeWidget *lv);
    // Takes widths and order back from the entry grid (the serial column counts as 0).
    void SetColSortAndWidthFromStrGrd(const TMyStringGrid2 *strGrd);
    void SetColSortAndWidthFromStrGrd(const QTableWidget *strGrd);

    // Writes the whole column-settings file (through a temporary file).
    bool SaveToFile(const QString &fileName, QString *error = nullptr);
    // Applies a column-settings file over the current model; no file changes nothing.
    void SetFromFile(const QString &fileName);

private:
    bool isColumnField(const QString &name) const { return IndexOfDbZdm(name) >= 0; }
    QString firstField() const;

    int FSuoDinLieSu = 0;
};
