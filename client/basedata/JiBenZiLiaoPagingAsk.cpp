/*
 * Connects the paging rules and the find and sort settings to the widgets of a list window. A
 * paging request asks the user where needed, has the outcome computed, and then either shows the
 * refusal or writes the new page or size into the caller's PageState. Nothing is loaded here: true
 * tells the caller to load. The remaining functions fill the find bar, the sort marks and the
 * status line from values they are given.
 */
#include "client/basedata/JiBenZiLiaoPagingAsk.h"

#include "client/basedata/JiBenZiLiaoSql.h"
#include "platform/grid/DataGrid.h"
#include "shared/Cols_vm.h"
#include "shared/MsgBox.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace jbzl {

namespace {

bool moveTo(PageState &state, const PageMove &move)
{
    // On a refusal the state stays as it was, so the caller can go on showing the current page.
    if (!move.load) {
        InfoBox(move.message);
        return false;
    }
    state.currentPage = move.page;
    return true;
}

} // namespace

bool askPageMove(PageState &state, PageButton button)
{
    // With no pages at all "下一页" and "到尾页" say it is the last page and send nothing.
    return moveTo(state, pageMove(state, button));
}

bool askGoToPage(PageState &state)
{
    // One variable serves both steps: a refusal from goToPageAsk skips the question and is shown
    // by moveTo below, just like a refused answer. Cancelling returns without a message.
    PageMove move = goToPageAsk(state);
    if (move.load) {
        QString typed;
        if (!InputDlg(QStringLiteral("请输入欲跳转的页"), &typed))
            return false;
        move = goToPage(state, typed);
    }
    return moveTo(state, move);
}

bool askPageSize(PageState &state)
{
    QString typed = QString::number(state.rowsPerPage);
    if (!InputDlg(QStringLiteral("请输入每页欲显示记录数。视网络状况，建议取值：局域网时300以下；"
                                 "互联网时50以下。此值不宜过大，以免造成载入缓慢。"),
                  &typed))
        return false;
    const PageSizeChange change = pageSizeChange(typed);
    if (!change.ok) {
        InfoBox(change.message);
        return false;
    }
    state.rowsPerPage = change.rowsPerPage;
    // The old page may not exist at the new size: page 80 of 1000 records at 10 a page is gone at
    // 50 a page, which gives 20. pagesCount is not recomputed here.
    state.currentPage = 1;
    return true;
}

void fillFindFields(QComboBox *fields, const TCols_vm &cols)
{
    fields->clear();
    for (const TColInfo_vm &c : cols.ColInfos) {
        // The caption is what the user sees; the field name goes along as item data, which
        // showFindRelations reads to find the column again.
        if (c.XSFS != lxsBiYin)
            fields->addItem(c.CxXsm, c.DbZdm);
    }
}

void showFindRelations(const TCols_vm &cols, QComboBox *fields, QComboBox *relations,
                       QLineEdit *text, QDateTimeEdit *date)
{
    const int index = cols.IndexOfDbZdm(fields->currentData().toString());
    // A field that is not in the column set is handled as type sjlxWb, so the bar still gets a set
    // of relations.
    const TSuJuLeiXin_vm type = index >= 0 ? cols.ColInfos.at(index).Sjlx : sjlxWb;
    const Relations r = relationsFor(type);
    relations->clear();
    relations->addItems(r.items);
    relations->setCurrentIndex(r.first);
    // Exactly one of the two inputs is shown, as both depend on the same flag.
    text->setVisible(!r.usesDate);
    date->setVisible(r.usesDate);
    text->setEnabled(r.textEnabled);
    date->setDisplayFormat(r.withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                      : QStringLiteral("yyyy-MM-dd"));
}

void showSortMarks(platform::grid::DataGrid *grid, const TCols_vm &cols)
{
    using platform::grid::SortMark;
    grid->clearSortMarks();
    for (int i = 0; i < grid->columnCount(); ++i) {
        // Looked up by field name, so the grid's columns may stand in another order than the
        // column set. 1 is ascending, 2 descending, and other values show no mark.
        const int mark = sortMark(cols, grid->column(i).fieldName);
        grid->setSortMark(i, mark == 1   ? SortMark::Ascending
                             : mark == 2 ? SortMark::Descending
                                         : SortMark::None);
    }
}

QTextEdit *createStatusLine(QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    edit->setObjectName(QStringLiteral("REdt1"));
    edit->setReadOnly(true);
    edit->setFixedHeight(24);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->viewport()->setAutoFillBackground(false);
    // Grows the box when its text wraps and shrinks it again, never below 24. Passing edit as the
    // context ends the connection with the widget, so the lambda cannot outlive the pointer it
    // holds.
    QObject::connect(
        edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, edit,
        [edit](QSizeF size) { edit->setFixedHeight(std::max(24, int(std::ceil(size.height())))); });
    return edit;
}

void showStatusLine(QTextEdit *edit, const StatusLine &line)
{
    edit->setPlainText(line.text);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Bold changes no characters, so the positions worked out by statusLine hold for every number.
    // Merging sets the weight alone and keeps the rest of the format.
    for (const auto &[start, length] : line.numbers) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
    }
}

} // namespace jbzl
