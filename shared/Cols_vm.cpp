/*
 * Keeps the column settings of one grid and carries them between the model, the grid on screen and
 * a settings file. SetFromFile lays saved values over the columns and sorts them, a fill method
 * builds the grid in the order of ColInfos, a take-back method reads widths and positions from the
 * screen, and SaveToFile writes them out. Taking back changes only Lk and Xh; the list keeps its
 * order until SetSortByXh runs. Data grids and the file are matched by field name, entry grids by
 * caption.
 */
#include "shared/Cols_vm.h"

#include "shared/IniUtils.h"
#include "shared/StrUtils.h"

#include "platform/grid/DataGrid.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

const QString kSortSection = QStringLiteral("ColSortConfig");

// Takes either word in upper or lower case but no spaces around it: " asc" fails, and SetFromFile
// then puts desc in its place.
bool isDirection(const QString &value)
{
    return value.compare(u"asc", Qt::CaseInsensitive) == 0 ||
           value.compare(u"desc", Qt::CaseInsensitive) == 0;
}

} // namespace

// Gives only the select list, in the present order of ColInfos; the caller adds the rest of the
// statement. With no columns it is just "select ".
QString TCols_vm::GetSql() const
{
    QStringList names;
    for (const TColInfo_vm &c : ColInfos)
        names << c.DbZdm;
    return QStringLiteral("select ") + names.join(u',');
}

QString TCols_vm::GetSqlHadA() const
{
    QStringList names;
    for (const TColInfo_vm &c : ColInfos)
        names << QStringLiteral("a.") + c.DbZdm;
    return QStringLiteral("select ") + names.join(u',');
}

int TCols_vm::IndexOfDbZdm(const QString &dbZdm) const
{
    for (int i = 0; i < ColInfos.size(); ++i) {
        if (ColInfos.at(i).DbZdm.compare(dbZdm, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TCols_vm::IndexOfCxXsm(const QString &cxXsm) const
{
    for (int i = 0; i < ColInfos.size(); ++i) {
        if (ColInfos.at(i).CxXsm.compare(cxXsm, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TCols_vm::SetSortByXh()
{
    // The sort is stable because Xh can repeat: a column absent from a grid keeps its old number
    // while the others are renumbered. Equal numbers leave the columns in their earlier order.
    std::stable_sort(ColInfos.begin(), ColInfos.end(),
                     [](const TColInfo_vm &a, const TColInfo_vm &b) { return a.Xh < b.Xh; });
}

// Depends on the order of ColInfos, so the answer can change after SetSortByXh. Empty when there
// are no columns.
QString TCols_vm::firstField() const
{
    return ColInfos.isEmpty() ? QString() : ColInfos.first().DbZdm;
}

void TCols_vm::FillDbgrdCol(platform::grid::DataGrid *dbGrd)
{
    dbGrd->clearColumns();
    for (TColInfo_vm &c : ColInfos) {
        if (c.Lk > MaxDataGridWidth)
            c.Lk = MaxDataGridWidth;
        platform::grid::GridColumn column;
        column.fieldName = c.DbZdm;
        column.title = c.CxXsm;
        column.width = c.Lk;
        // Columns of the other show modes are still added, only not shown, so the grid is given
        // the whole list in order.
        column.visible = c.XSFS == lxsXianShi || c.XSFS == lxsBiXian;
        column.alignment = c.Dqfs == taRightJustify ? Qt::AlignRight
                           : c.Dqfs == taCenter     ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
        column.checkBox = c.Sjlx == sjlxLj;
        column.titleButton = true;
        dbGrd->addColumn(column);
    }
    dbGrd->setFrozenColumnCount(FSuoDinLieSu);
}

void TCols_vm::SetColSortandWidthFromDbGrd(const platform::grid::DataGrid *aDbGrd)
{
    for (int i = 0; i < aDbGrd->columnCount(); ++i) {
        // i is the place on screen and column the grid's own index; they differ once a column has
        // been dragged. If column 2 was moved to the front, columnAtVisual(0) is 2 and that field
        // gets Xh 0.
        const int column = aDbGrd->columnAtVisual(i);
        const int index = IndexOfDbZdm(aDbGrd->column(column).fieldName);
        // A grid column unknown to the model is passed over but still uses up its place. The gap
        // this leaves in Xh does no harm, since only the order of the numbers counts.
        if (index < 0)
            continue;
        ColInfos[index].Lk = aDbGrd->currentWidth(column);
        ColInfos[index].Xh = i;
    }
}

void TCols_vm::FormatCds(platform::grid::DataGridModel *aCds) const
{
    using platform::db::FieldType;
    for (const platform::db::FieldDef &field : aCds->dataPacket().fields) {
        const int index = IndexOfDbZdm(field.name);
        if (index < 0)
            continue;
        const TColInfo_vm &c = ColInfos.at(index);
        const bool numeric = field.type == FieldType::Numeric || field.type == FieldType::Double ||
                             field.type == FieldType::SmallInt ||
                             field.type == FieldType::Integer || field.type == FieldType::BigInt;
        const bool dateTime = field.type == FieldType::Date || field.type == FieldType::Time ||
                              field.type == FieldType::Timestamp;
        // A format is set only when the field's type and the column's type agree; other fields are
        // left as they are. With XSWS 2 a decimal column gets "0.00".
        if (numeric && c.Sjlx == sjlxXs)
            aCds->setDisplayFormat(field.name, QStringLiteral("0.") + RepeatStr(u"0"_qs, c.XSWS));
        else if (dateTime && c.Sjlx == sjlxRq)
            aCds->setDisplayFormat(field.name, QStringLiteral("yyyy-mm-dd"));
        else if (dateTime && c.Sjlx == sjlxRqsj)
            aCds->setDisplayFormat(field.name, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
}

void TCols_vm::FillStrGrdCol(TMyStringGrid2 *strGrd1)
{
    const bool visible = strGrd1->isVisible();
    strGrd1->setVisible(false);
    TMyStringGrid2Model &grid = strGrd1->Content();
    // Goes back to the serial column and one data column, then grows as needed, so columns of a
    // longer earlier fill do not remain. Column 1 exists even when no column is filled in, which
    // is why its caption is emptied first.
    grid.SetColCount(2);
    grid.SetColWidths(0, 51);
    grid.SetCells(1, 0, QString());
    // Counts only the columns taken into the grid, so it is no index into ColInfos: when the
    // second of three columns is not filled in, the third lands in grid column 2.
    int col = 1;
    for (TColInfo_vm &c : ColInfos) {
        if (c.TXfs != ltxTianXie && c.TXfs != ltxBiTian)
            continue;
        if (col >= grid.ColCount())
            grid.SetColCount(col + 1);
        grid.SetCells(col, 0, c.CxXsm);
        // The limit here is the higher one: a width of 430 stays, but becomes 400 in the model
        // once the same columns fill a data grid.
        if (c.Lk > MaxEntryGridWidth)
            c.Lk = MaxEntryGridWidth;
        grid.SetColWidths(col, c.Lk);
        grid.SetColAligns(col, c.Dqfs);
        ++col;
    }
    strGrd1->setVisible(visible);
}

// The caption is the only link from the grid back to the model, so captions must differ for each
// column to get its own width and place back. The first data column gets Xh 1, and columns not in
// the grid keep their old values.
void TCols_vm::SetColSortAndWidthFromStrGrd(const TMyStringGrid2 *strGrd)
{
    const TMyStringGrid2Model &grid = strGrd->Content();
    for (int i = 0; i < grid.ColCount(); ++i) {
        const int index = IndexOfCxXsm(grid.Cells(i, 0));
        if (index < 0)
            continue;
        ColInfos[index].Lk = grid.ColWidths(i);
        ColInfos[index].Xh = i;
    }
}

void TCols_vm::FillStrGrdCol(QTableWidget *strGrd1)
{
    strGrd1->setColumnCount(2);
    // Row 0 holds the captions, so one row below it is guaranteed; a table that already has more
    // rows keeps them.
    if (strGrd1->rowCount() < 2)
        strGrd1->setRowCount(2);
    // The table owns the items it is given and deletes the one that was in the cell before, so
    // filling again leaks nothing.
    strGrd1->setItem(0, 0, new QTableWidgetItem(QStringLiteral("序号")));
    strGrd1->setItem(0, 1, new QTableWidgetItem(QString()));
    strGrd1->setColumnWidth(0, 30);
    int col = 1;
    for (TColInfo_vm &c : ColInfos) {
        if (c.TXfs != ltxTianXie && c.TXfs != ltxBiTian)
            continue;
        if (col >= strGrd1->columnCount())
            strGrd1->setColumnCount(col + 1);
        strGrd1->setItem(0, col, new QTableWidgetItem(c.CxXsm));
        if (c.Lk > MaxDataGridWidth)
            c.Lk = MaxDataGridWidth;
        strGrd1->setColumnWidth(col, c.Lk);
        ++col;
    }
}

void TCols_vm::FillDbGrdCol(QTreeWidget *lv)
{
    // There is no serial column here, so i is both the index in ColInfos and the position in the
    // header.
    lv->setColumnCount(int(ColInfos.size()));
    QTreeWidgetItem *header = lv->headerItem();
    for (int i = 0; i < ColInfos.size(); ++i) {
        TColInfo_vm &c = ColInfos[i];
        if (c.Lk > MaxDataGridWidth)
            c.Lk = MaxDataGridWidth;
        header->setText(i, c.CxXsm);
        header->setTextAlignment(i, c.Dqfs == taRightJustify ? Qt::AlignRight
                                    : c.Dqfs == taCenter     ? Qt::AlignHCenter
                                                             : Qt::AlignLeft);
        lv->setColumnWidth(i, c.Lk);
    }
}

void TCols_vm::SetColSortAndWidthFromStrGrd(const QTableWidget *strGrd)
{
    if (strGrd->rowCount() == 0)
        return;
    for (int i = 0; i < strGrd->columnCount(); ++i) {
        // A cell that was never set has no item; it counts as an empty caption.
        const QTableWidgetItem *item = strGrd->item(0, i);
        const int index = IndexOfCxXsm(item ? item->text() : QString());
        if (index < 0)
            continue;
        ColInfos[index].Lk = strGrd->columnWidth(i);
        ColInfos[index].Xh = i;
    }
}

bool TCols_vm::SaveToFile(const QString &fileName, QString *error)
{
    // Pairs each sort field with one value before writing: missing values become empty and surplus
    // ones are dropped. This changes the model, so the method is not const.
    SortValues.resize(SortFields.size());
    QStringList lines;
    for (const TColInfo_vm &c : ColInfos) {
        lines << QStringLiteral("[") + c.DbZdm + QStringLiteral("]")
              << QStringLiteral("fLk=%1").arg(c.Lk) << QStringLiteral("xh=%1").arg(c.Xh)
              << QStringLiteral("fDqfs=%1").arg(int(c.Dqfs))
              << QStringLiteral("fXianShiFangShi=%1").arg(int(c.XSFS))
              << QStringLiteral("fTianXieFangShi=%1").arg(int(c.TXfs));
    }
    // The section name must stay equal to kSortSection, under which SetFromFile looks these values
    // up.
    lines << QStringLiteral("[ColSortConfig]")
          << QStringLiteral("LockedColCount=%1").arg(FSuoDinLieSu)
          << QStringLiteral("LastSortField=") + SortField
          << QStringLiteral("LastSortValue=") + SortValue
          << QStringLiteral("LastSortType=%1").arg(int(SortType));
    // Each name is followed by a comma, the last one too: id and spmc give "id,spmc,".
    QString fields;
    for (const QString &f : SortFields)
        fields += f + u',';
    QString values;
    for (const QString &v : SortValues)
        values += v + u',';
    lines << QStringLiteral("SortFields=") + fields << QStringLiteral("SortValues=") + values;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // The old file stays in place until the commit succeeds. An earlier write error makes the
    // commit fail as well, so this check covers both.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void TCols_vm::SetFromFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    // Each column has a section named after its field, and its present value is the default, so a
    // column or entry absent from the file keeps what it had.
    for (TColInfo_vm &c : ColInfos) {
        const QString &section = c.DbZdm;
        c.Lk = IniReadInteger(QStringLiteral("fLk"), section, fileName, c.Lk);
        c.Dqfs = TAlignment(IniReadInteger(QStringLiteral("fDqfs"), section, fileName, c.Dqfs));
        c.Xh = IniReadInteger(QStringLiteral("xh"), section, fileName, c.Xh);
        // Only the two modes named here can be changed by the file; a column with another mode,
        // such as lxsBiXian, keeps it whatever the file says.
        if (c.XSFS == lxsXianShi || c.XSFS == lxsYinCang) {
            const int mode =
                IniReadInteger(QStringLiteral("fXianShiFangShi"), section, fileName, c.XSFS) &
                0xFF;
            // Only the low byte counts, and a value above 1 means hidden: 258 becomes 2 and so
            // lxsYinCang.
            c.XSFS = mode > 1 ? lxsYinCang : TLieXianShiFangShi(mode);
        }
        if (c.TXfs == ltxTianXie || c.TXfs == ltxBuTian) {
            const int mode =
                IniReadInteger(QStringLiteral("fTianXieFangShi"), section, fileName, c.TXfs) &
                0xFF;
            // The same reading as above, except that a value above 1 falls back to ltxTianXie.
            c.TXfs = mode > 1 ? ltxTianXie : TLieTianXieFangShi(mode);
        }
    }
    // Must come before the sort settings are read, because firstField() supplies their default and
    // has to mean the first column in the saved order.
    SetSortByXh();

    FSuoDinLieSu = IniReadInteger(QStringLiteral("LockedColCount"), kSortSection, fileName, 0);
    // A count below zero or above the number of columns locks nothing.
    if (FSuoDinLieSu > ColCount() || FSuoDinLieSu < 0)
        FSuoDinLieSu = 0;

    SortFields = IniReadStrArr(QStringLiteral("SortFields"), kSortSection, fileName, SortFields);
    SortValues = IniReadStrArr(QStringLiteral("SortValues"), kSortSection, fileName, SortValues);
    SortField =
        IniReadString(QStringLiteral("LastSortField"), kSortSection, fileName, firstField())
            .trimmed();
    SortValue = IniReadString(QStringLiteral("LastSortValue"), kSortSection, fileName,
                              QStringLiteral("desc"))
                    .trimmed();
    SortType =
        TSortType(IniReadInteger(QStringLiteral("LastSortType"), kSortSection, fileName, 0));

    // What reaches SQL is checked here: only field names of the columns and asc/desc.
    if (!isColumnField(SortField))
        SortField = firstField();
    if (!isDirection(SortValue))
        SortValue = QStringLiteral("desc");

    // Fields and values are filtered together so that each value stays with its field. From
    // "id,foo,spmc" with "asc,desc,x", where foo is no column, id keeps asc and spmc keeps x,
    // which the last loop turns into desc.
    TStrArr_vm keptFields;
    TStrArr_vm keptValues;
    for (int i = 0; i < SortFields.size(); ++i) {
        const QString &f = SortFields.at(i);
        if (!isColumnField(f) || keptFields.contains(f, Qt::CaseSensitive))
            continue;
        keptFields << f;
        keptValues << (i < SortValues.size() ? SortValues.at(i) : QString());
    }
    // While there are columns, at least one sort field remains; its empty value becomes desc
    // below.
    if (keptFields.isEmpty() && !ColInfos.isEmpty()) {
        keptFields << firstField();
        keptValues << QString();
    }
    for (QString &v : keptValues) {
        if (!isDirection(v))
            v = QStringLiteral("desc");
    }
    SortFields = keptFields;
    SortValues = keptValues;
}
