#pragma once

#include <QList>
#include <QString>

namespace platform::grid {

class DataGridModel;

// Writes every row of the grid to an .xls file: a title row, then the rows with
// typed cells (numbers stay numbers with the column's decimals, dates stay
// dates), then the footer rows.  `columns` are the model columns to write, in
// order.  A sheet holds at most 65536 rows; longer grids continue on further
// sheets, each starting with the title row again.
bool exportGridToXls(const DataGridModel &model, const QList<int> &columns,
                     const QString &fileName, QString *error);

} // namespace platform::grid
