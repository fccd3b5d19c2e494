#pragma once

#include "client/basedata/JiBenZiLiaoPaging.h"

// The paging buttons of a list window with their questions and refusals: each updates `state`
// and answers whether the page must be loaded.
namespace jbzl {

bool askPageMove(PageState &state, PageButton button);
// "到指定页": asks for the page.
bool askGoToPage(PageState &state);
// "修改每页记录数": asks for the size; page 1 follows.
bool askPageSize(PageState &state);

} // namespace jbzl

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QTextEdit;
class QWidget;
class TCols_vm;
namespace platform::grid {
class DataGrid;
}

namespace jbzl {

// The find bar of a list window: the columns a user can search by (every column but the
// hidden ones), and the relations, text box or date picker of the chosen column.
void fillFindFields(QComboBox *fields, const TCols_vm &cols);
void showFindRelations(const TCols_vm &cols, QComboBox *fields, QComboBox *relations,
                       QLineEdit *text, QDateTimeEdit *date);

// The title marks of the grid's columns by the column set's sort.
void showSortMarks(platform::grid::DataGrid *grid, const TCols_vm &cols);
// The status line ("REdt1") of the paging row: read-only, no frame, one line high, and a
// second line when a narrow window wraps its text rather than cutting it off.
QTextEdit *createStatusLine(QWidget *parent);
// The status line with its numbers in bold.
void showStatusLine(QTextEdit *edit, const StatusLine &line);

} // namespace jbzl
