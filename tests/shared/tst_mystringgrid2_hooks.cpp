// The entry grid's hooks for its window: cell selection with veto, typed keys, leaving the
// grid, read-only cells; and its item model under QAbstractItemModelTester.

#include "shared/MyStringGrid2.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <utility>

namespace {

// A window with the grid (captions 名称, 单价, 金额; rows 1..3) and an edit below it.
struct Window
{
    // Must be declared first: the two widgets below take it as their parent while the members are
    // initialised, and it deletes them as its children.
    QWidget window;
    TMyStringGrid2 *grid = new TMyStringGrid2(&window);
    QLineEdit *other = new QLineEdit(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        // One serial column plus the three captioned ones.
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->SetCells(1, 0, QStringLiteral("名称"));
        grid->SetCells(2, 0, QStringLiteral("单价"));
        grid->SetCells(3, 0, QStringLiteral("金额"));
        window.resize(500, 300);
        window.show();
    }
    // Key and focus tests need the window to be active, not just visible. Returns false if that
    // doesn't happen in time, so callers verify it before going on.
    bool shown()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // The centre of a cell, in the coordinates of the grid's viewport (where clicks go).
    QPoint centre(int col, int row) const
    {
        // CellRect is in the coordinates of the grid, and the viewport starts further in, past the
        // headers; without the mapping a click would land in another cell.
        return grid->viewport()->mapFrom(grid, grid->CellRect(col, row).center());
    }
    // The editor the grid has open, or null.
    QLineEdit *editor() const
    {
        // The search goes through nested children, so it also finds the line edit inside the
        // ellipsis editor. The edit below the grid is a child of the window and is never returned.
        for (QLineEdit *e : grid->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

} // namespace

class TestMyStringGrid2Hooks final : public QObject
{
    Q_OBJECT

private slots:
    void vetoKeepsTheCell_data();
    void vetoKeepsTheCell();
    void vetoWhileEditingKeepsTheText();
    void keyPress_data();
    void keyPress();
    void typedTextSurvivesLeaving_data();
    void typedTextSurvivesLeaving();
    void exitOnlyWhenTheFocusLeaves();
    void readOnlyCellsOpenNoEditor();
    void modelPassesTheTester();
};

void TestMyStringGrid2Hooks::vetoKeepsTheCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("arrow key") << "key";
    QTest::newRow("by code") << "code";
}

// A refused move must leave both the current cell and the selection alone, whichever way it was
// attempted.
void TestMyStringGrid2Hooks::vetoKeepsTheCell()
{
    QFETCH(QString, how);
    Window w;
    QVERIFY(w.shown());
    // Done before the handler is set, so this first move is not recorded in asked.
    w.grid->SetCurrentCell(2, 1);
    QStringList asked; // "to col,row from col,row"
    // Col() and Row() are read inside the handler on purpose: while the move is being decided they
    // must still give the old cell.
    w.grid->OnSelectCell = [&](int col, int row, bool &canSelect) {
        asked << QStringLiteral("%1,%2 from %3,%4")
                     .arg(col)
                     .arg(row)
                     .arg(w.grid->Col())
                     .arg(w.grid->Row());
        canSelect = col != 3; // the amount column is never entered
    };
    // The key is used only by the arrow variant, so it has to lead from the current cell to the
    // same col and row: from 2,1 Right reaches 3,1 and Down reaches 2,2.
    auto move = [&](int col, int row, Qt::Key key) {
        if (how == u"mouse")
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.centre(col, row));
        else if (how == u"key")
            QTest::keyClick(w.grid, key);
        else
            w.grid->SetCurrentCell(col, row);
    };
    move(3, 1, Qt::Key_Right);
    // The handler is asked exactly once per attempt, even for a mouse click.
    QCOMPARE(asked, QStringList{"3,1 from 2,1"});
    QCOMPARE(w.grid->Col(), 2);
    QCOMPARE(w.grid->Row(), 1);
    // Index 0,2 of the model is grid cell 3,1, the one that was refused.
    QVERIFY(!w.grid->selectionModel()->isSelected(w.grid->model()->index(0, 2)));

    move(2, 2, Qt::Key_Down);
    QCOMPARE(asked.last(), QString("2,2 from 2,1")); // the handler sees the row left
    QCOMPARE(w.grid->Col(), 2);
    QCOMPARE(w.grid->Row(), 2);
}

void TestMyStringGrid2Hooks::vetoWhileEditingKeepsTheText()
{
    Window w;
    QVERIFY(w.shown());
    w.grid->SetCurrentCell(2, 1);
    w.grid->OnSelectCell = [](int col, int, bool &canSelect) { canSelect = col != 3; };
    w.grid->setFocus();
    QTest::keyClick(w.grid, '1'); // opens the editor, which takes the rest
    QVERIFY(w.editor());
    // Together with the key that opened the editor this makes "12.5", so the check below also
    // catches a lost first character.
    QTest::keyClicks(w.editor(), QStringLiteral("2.5"));
    // The refused click comes while the editor is open; the typed text has to survive it and be
    // committed by the allowed move that follows.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.centre(3, 1));
    QCOMPARE(w.grid->Col(), 2);
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.centre(1, 2));
    QCOMPARE(w.grid->Col(), 1);
    QCOMPARE(w.grid->Cells(2, 1), QString("12.5"));
    QCOMPARE(w.grid->Cells(3, 1), QString());
}

// reported lists each key the handler saw, cell what is left after the swallowed ones: "axb" is
// reported in full but stored as "ab".
void TestMyStringGrid2Hooks::keyPress_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("cell");
    // 'x' is swallowed by the handler wherever it is typed.
    QTest::newRow("plain editor") << int(esSimple) << "axb"
                                  << "axb"
                                  << "ab";
    QTest::newRow("ellipsis editor") << int(esEllipsis) << "axb"
                                     << "axb"
                                     << "ab";
    // Here the swallowed key comes while no editor is open yet, so it must not open one; the "a"
    // after it does.
    QTest::newRow("swallowed first key opens no editor") << int(esSimple) << "xa"
                                                         << "xa"
                                                         << "a";
}

void TestMyStringGrid2Hooks::keyPress()
{
    QFETCH(int, style);
    QFETCH(QString, typed);
    QFETCH(QString, reported);
    QFETCH(QString, cell);
    Window w;
    QVERIFY(w.shown());
    w.grid->OnGetEditStyle = [style](int, int, TEditStyle &s) { s = TEditStyle(style); };
    QString keys;
    // The key is recorded first and then cleared: a null QChar tells the grid to drop it.
    w.grid->OnKeyPress = [&](QChar &key) {
        keys += key;
        if (key == u'x')
            key = QChar();
    };
    w.grid->SetCurrentCell(1, 1);
    w.grid->setFocus();
    for (QChar c : typed) {
        // Looked up again for each key, since the first accepted one moves the focus from the grid
        // into the editor.
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target, c.toLatin1());
        // Holds only if x was the very first key; in "axb" the editor is already open by then.
        if (c == u'x' && keys.size() == 1)
            QVERIFY(!w.editor()); // nothing opened for a swallowed key
    }
    QCOMPARE(keys, reported); // each key once, also when it opened the editor
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return passes through the handler too, as a carriage return.
    QCOMPARE(keys, reported + u'\r');
    w.grid->SetCurrentCell(2, 2);
    QCOMPARE(w.grid->Cells(1, 1), cell);
}

void TestMyStringGrid2Hooks::typedTextSurvivesLeaving_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("how");
    // Two editor styles times three ways of leaving give six rows, named like "plain, tab".
    for (const auto &[style, name] : {std::pair{esSimple, "plain"}, {esEllipsis, "ellipsis"}})
        for (const char *how : {"tab", "return", "mouse"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, how)))
                << int(style) << QString::fromLatin1(how);
}

// The entry window rewrites the cell it leaves from the model while the move is decided;
// whatever the editor, what was typed is in the model by then.
void TestMyStringGrid2Hooks::typedTextSurvivesLeaving()
{
    QFETCH(int, style);
    QFETCH(QString, how);
    Window w;
    QVERIFY(w.shown());
    w.grid->OnGetEditStyle = [style](int, int, TEditStyle &s) { s = TEditStyle(style); };
    // Runs while the old cell is still current. It reads "abc " from the model and writes back
    // "abc"; if the editor had not committed yet, it would read an empty cell and the trimmed text
    // would never be stored.
    w.grid->OnSelectCell = [&w](int, int, bool &) {
        const int col = w.grid->Col(), row = w.grid->Row();
        w.grid->SetCells(col, row, w.grid->Cells(col, row).trimmed());
    };
    w.grid->SetCurrentCell(1, 1);
    w.grid->setFocus();
    QTest::keyClick(w.grid, 'a'); // opens the editor, which takes the rest
    QVERIFY(w.editor());
    // The trailing blank makes the rewrite visible: without it the result would be the same with
    // or without the handler.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc "));
    if (how == u"tab")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    else if (how == u"return")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.centre(2, 2));
    // Ensures that the cell is left in every variant, also if the key itself caused no move.
    w.grid->SetCurrentCell(3, 3);
    QTRY_COMPARE(w.grid->Cells(1, 1), QString("abc"));
}

// Focus going from the grid into its own editor is not an exit; only focus going to a widget
// outside the grid counts.
void TestMyStringGrid2Hooks::exitOnlyWhenTheFocusLeaves()
{
    Window w;
    QVERIFY(w.shown());
    int exits = 0;
    w.grid->OnExit = [&exits] { ++exits; };
    w.grid->SetCurrentCell(1, 1);
    w.grid->setFocus();
    QTest::keyClicks(w.grid, QStringLiteral("a")); // focus moves into the editor
    QVERIFY(w.editor());
    QTRY_VERIFY(w.editor()->hasFocus());
    QCOMPARE(exits, 0);
    // The focus leaves from the editor and not from the grid itself, and must still be reported
    // once.
    w.other->setFocus();
    QTRY_COMPARE(exits, 1);
    // Coming back must not count as another exit.
    w.grid->setFocus();
    QCOMPARE(exits, 1);
}

void TestMyStringGrid2Hooks::readOnlyCellsOpenNoEditor()
{
    Window w;
    QVERIFY(w.shown());
    // The caption row is left out, so only the data cells of column 3 are read-only.
    w.grid->OnGetCellReadOnly = [](int col, int row) { return col == 3 && row > 0; };
    QVERIFY(w.grid->CellReadOnly(3, 2));
    QVERIFY(!w.grid->CellReadOnly(1, 2));
    // Read-only concerns the user alone; the program can still write the cell.
    w.grid->SetCells(3, 1, QStringLiteral("18.75"));
    w.grid->SetCurrentCell(3, 1);
    w.grid->setFocus();
    QTest::keyClicks(w.grid, QStringLiteral("9"));
    QVERIFY(!w.editor());
    // A double click is a second way to open an editor, apart from typing, and has to respect the
    // rule as well.
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, w.centre(3, 1));
    QVERIFY(!w.editor());
    QCOMPARE(w.grid->Cells(3, 1), QString("18.75"));
    QCOMPARE(w.grid->Col(), 3); // typing did not jump to another cell either
    // The same key opens an editor in a writable column, so the refusals above are not due to lost
    // key events.
    w.grid->SetCurrentCell(2, 1);
    QTest::keyClicks(w.grid, QStringLiteral("9"));
    QVERIFY(w.editor());
}

void TestMyStringGrid2Hooks::modelPassesTheTester()
{
    TMyStringGrid2 grid;
    // Attached before the first change, so it watches the model through each resize, insertion and
    // removal below. In QtTest mode an inconsistency it finds fails this test.
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.SetColCount(5);
    grid.SetRowCount(6);
    grid.SetCells(1, 0, QStringLiteral("名称"));
    grid.SetCells(1, 2, QStringLiteral("螺丝"));
    grid.SetCellValue(QStringLiteral("名称"), 3, QStringLiteral("垫片"));
    grid.AppendRows(2);
    grid.DelRow(2);
    grid.DelRowContent(1);
    grid.TrimContent();
    grid.DelContent();
    grid.SetColCount(3);
    grid.SetRowCount(2);
    // The model leaves out the caption row and the serial column: 2 - 1 = 1 row and 3 - 1 = 2
    // columns.
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->columnCount(), 2);
}

QTEST_MAIN(TestMyStringGrid2Hooks)
#include "tst_mystringgrid2_hooks.moc"
