// The column and sort dialogs: their row operations and saves on a column list, and both
// dialogs driven through their buttons as a grid window opens them.

#include "client/shell/ColInfoSet.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/PaiXuSeZhi.h"
#include "shared/MyStringGrid2.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestUtil.h"
#include "tests/support/WidgetChild.h"

#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using testsupport::child;

namespace {

// Sets the fields the dialogs work on. Alignment is left at its default, which the expected values
// show as 0, left.
TColInfo_vm col(const QString &field, const QString &caption, int xh, TLieXianShiFangShi xs,
                TLieTianXieFangShi tx)
{
    TColInfo_vm c;
    c.DbZdm = field;
    c.CxXsm = caption;
    c.Xh = xh;
    c.XSFS = xs;
    c.TXfs = tx;
    return c;
}

// Stored out of order: the dialog lists by position.  c must show / must be filled,
// d is never shown, e never filled.
TCols_vm fiveColumns()
{
    TCols_vm cols;
    // Positions 3, 1, 5, 2, 4 in stored order, so a dialog that ignored them would list 丙 first
    // instead of 甲.
    cols.ColInfos = {
        col("c", "丙", 3, lxsBiXian, ltxBiTian), col("a", "甲", 1, lxsXianShi, ltxTianXie),
        col("e", "戊", 5, lxsYinCang, ltxBiBuTian), col("b", "乙", 2, lxsXianShi, ltxBuTian),
        col("d", "丁", 4, lxsBiYin, ltxTianXie)};
    cols.SetSuoDinLieSu(3);
    // Multi-column and single-column sort are stored side by side. SortType is not set here, and
    // the sort tests rely on its default being SingleFieldSort.
    cols.SortFields = {"b"};
    cols.SortValues = {"asc"};
    cols.SortField = "a";
    cols.SortValue = "desc";
    return cols;
}

// Field names in stored order; after a save this shows the order the dialog wrote.
QString fields(const TCols_vm &cols)
{
    QStringList out;
    for (const TColInfo_vm &c : cols.ColInfos)
        out << c.DbZdm;
    return out.join(u',');
}

// Show modes read 0 shown, 1 hidden, 2 must show, 3 never shown; fill modes read 0 filled, 1 not
// filled, 2 must fill, 3 never filled. The digits follow the same column order as fields().
QString modes(const TCols_vm &cols, TSetType type)
{
    QStringList out;
    for (const TColInfo_vm &c : cols.ColInfos)
        out << QString::number(type == Xs ? int(c.XSFS) : int(c.TXfs));
    return out.join(u',');
}

// Alignment per column in stored order: 0 left, 1 right, 2 centred.
QString aligns(const TCols_vm &cols)
{
    QStringList out;
    for (const TColInfo_vm &c : cols.ColInfos)
        out << QString::number(int(c.Dqfs));
    return out.join(u',');
}

// Snapshot of all five sort settings, so one comparison proves that an operation left each of them
// alone.
struct SortState
{
    TStrArr_vm fields, values;
    QString field, value;
    TSortType type;
    bool operator==(const SortState &) const = default;
};

SortState sortOf(const TCols_vm &c)
{
    // The values are matched to the members by position, so the order here has to follow the
    // struct.
    return {c.SortFields, c.SortValues, c.SortField, c.SortValue, c.SortType};
}

} // namespace

// Tests each dialog on two levels: first its row model alone, with operations given as text, then
// the real dialog with its buttons clicked from a scripted handler. All tests but the screenshot
// start from fiveColumns(), so the expected orders and digits can be traced back to that one list.
// Handlers have to be queued before the Show function is called, because the dialog runs and
// closes inside that call.
class TestColumnDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void columnRows_data();
    void columnRows();
    void columnDialogButtons();
    void columnDialogKeepsLockedCountInFillMode();
    void sortRows_data();
    void sortRows();
    void sortDialogButtons();
    void sortDialogRefusesUnknownType();
    void sortDialogOpensOverItsOwner();
    void screenshotOfProductColumns();
};

// ops: "up N", "down N", "align N", "state N" on 0-based rows, then a save.
void TestColumnDialogs::columnRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("savedModes");
    QTest::addColumn<QString>("savedAligns");

    // Listed rows in Xs mode: 甲 乙 丙 戊 (丁 is never shown); in Tx mode 甲 乙 丙 丁.
    QTest::newRow("xs: nothing changed keeps position order, unlisted last")
        << int(Xs) << QStringList{} << QStringList{} << "a,b,c,e,d"
        << "0,0,2,1,3"
        << "0,0,0,0,0";
    QTest::newRow("xs: first row up and last row down change nothing")
        << int(Xs) << QStringList{"up 0", "down 3"} << QStringList{} << "a,b,c,e,d"
        << "0,0,2,1,3"
        << "0,0,0,0,0";
    // Traced: 甲乙丙戊, then 乙甲丙戊, 乙丙甲戊 and, with 戊 moved up, 乙丙戊甲. The unlisted d is appended at the
    // end.
    QTest::newRow("xs: moves follow the row")
        << int(Xs) << QStringList{"down 0", "down 1", "up 3"} << QStringList{} << "b,c,e,a,d"
        << "0,2,1,0,3"
        << "0,0,0,0,0";
    // 甲 goes from 0 to 1, 乙 goes to 1 and back to 0, and 戊 goes from 1 to 0, which gives 1,0,2,0,3
    // with the fixed modes of c and d unchanged.
    QTest::newRow("xs: hide then show again, show a hidden one")
        << int(Xs) << QStringList{"state 0", "state 1", "state 1", "state 3"} << QStringList{}
        << "a,b,c,e,d"
        << "1,0,2,0,3"
        << "0,0,0,0,0";
    QTest::newRow("xs: a must-show column refuses and keeps mode 2")
        << int(Xs) << QStringList{"state 2"}
        << QStringList{"该列为“必显”或者“必隐”列不能更改显示方式！"} << "a,b,c,e,d"
        << "0,0,2,1,3"
        << "0,0,0,0,0";
    // One step gives 1 for 甲, two give 2 for 乙, and three bring 丙 back to 0.
    QTest::newRow("xs: alignment cycles left, right, centre, left")
        << int(Xs) << QStringList{"align 0", "align 1", "align 1", "align 2", "align 2", "align 2"}
        << QStringList{} << "a,b,c,e,d"
        << "0,0,2,1,3"
        << "1,2,0,0,0";
    // Four rows are listed, so -1 and 4 lie just outside on either side; both are refused with a
    // text and change nothing.
    QTest::newRow("xs: no current row")
        << int(Xs) << QStringList{"align -1", "state 4"}
        << QStringList{"没有选择的列！", "没有选择的列！"} << "a,b,c,e,d"
        << "0,0,2,1,3"
        << "0,0,0,0,0";
    // 甲 goes from 0 to 1 and 乙 from 1 to 0, then 甲 moves below 乙, giving b,a with 0,1. In this
    // mode e is the unlisted column and goes last.
    QTest::newRow("tx: fill states, never-filled column last")
        << int(Tx) << QStringList{"state 0", "state 1", "down 0"} << QStringList{} << "b,a,c,d,e"
        << "0,1,2,0,3"
        << "0,0,0,0,0";
    QTest::newRow("tx: a must-fill column refuses")
        << int(Tx) << QStringList{"state 2"}
        << QStringList{"该列为“必填”或者“必不填”列不能更改显示方式！"} << "a,b,c,d,e"
        << "0,1,2,0,3"
        << "0,0,0,0,0";
}

// Applies the operations to the row model and saves. The column list is compared only after
// SaveTo, and the refusals have to come in the order the operations caused them.
void TestColumnDialogs::columnRows()
{
    QFETCH(int, type);
    QFETCH(QStringList, ops);
    QFETCH(QStringList, refusals);
    QFETCH(QString, order);
    QFETCH(QString, savedModes);
    QFETCH(QString, savedAligns);

    TCols_vm cols = fiveColumns();
    TColInfoSetRows rows(cols, TSetType(type));
    // Each mode leaves out exactly one of the five columns, d when showing and e when filling.
    QCOMPARE(rows.count(), 4);
    QStringList refused;
    for (const QString &op : ops) {
        const QStringList parts = op.split(u' ');
        // Not const, because a move changes it to the row's new place, just as the dialog's
        // selection has to follow.
        int row = parts.at(1).toInt();
        const int before = row;
        const QString name = parts.at(0);
        QString text;
        if (name == u"up" || name == u"down") {
            const QString moved = rows.rows().value(row).caption;
            name == u"up" ? rows.MoveUp(row) : rows.MoveDown(row);
            QCOMPARE(rows.rows().at(row).caption, moved); // the selection moves with the row
            QVERIFY(qAbs(row - before) <= 1);
        } else {
            // An empty text means the change was made; otherwise it is the refusal shown to the
            // user.
            text = name == u"align" ? rows.ToggleAlign(row) : rows.ToggleState(row);
        }
        if (!text.isEmpty())
            refused << text;
    }
    QCOMPARE(refused, refusals);
    // No locked count is passed, so the stored 3 has to survive, as checked below.
    rows.SaveTo(cols, std::nullopt);
    QCOMPARE(fields(cols), order);
    QCOMPARE(modes(cols, TSetType(type)), savedModes);
    QCOMPARE(aligns(cols), savedAligns);
    QCOMPARE(cols.SuoDinLieSu(), 3);
    // The column that was not listed must still be there after the save.
    QCOMPARE(cols.ColCount(), 5);
}

// Drives the column dialog twice, once saving and once cancelling, and checks the list after each.
// The expected values follow from the clicks: 甲 is hidden, moved down and aligned right, 丙
// refuses, and one column is locked.
void TestColumnDialogs::columnDialogButtons()
{
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TCols_vm cols = fiveColumns();
    const SortState sortBefore = sortOf(cols);
    prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *grid = child<TMyStringGrid2>(d, "StrGrd1");
        // The checks sit in a lambda of their own because QCOMPARE leaves the enclosing function
        // with a plain return, which does not fit a handler that returns a value. After a failed
        // check the handler goes on and still closes the dialog.
        [&] {
            // Cells takes the column first and the row second; row 0 holds the headings, so the
            // four listed columns are in rows 1 to 4.
            QCOMPARE(grid->Cells(3, 0), QStringLiteral("是否显示"));
            QCOMPARE(grid->Cells(1, 1), QStringLiteral("甲"));
            QCOMPARE(grid->Cells(2, 1), QStringLiteral("左对齐"));
            QCOMPARE(grid->Cells(3, 4), QStringLiteral("隐藏"));
            QCOMPARE(grid->RowCount(), 5);
            // Asks relative to the dialog, so the answer does not depend on whether the dialog
            // itself is on screen.
            QVERIFY(child<QSpinBox>(d, "se1")->isVisibleTo(d));
        }();
        grid->SetCurrentCell(1, 1);
        child<QPushButton>(d, "btnState")->click(); // 甲 hidden
        child<QPushButton>(d, "btnDown")->click();  // 甲 to row 2, selection with it
        child<QPushButton>(d, "btnAlign")->click(); // 甲 right
        [&] {
            QCOMPARE(grid->Row(), 2);
            // The number in the first cell belongs to the place, not to the column: 甲 shows 2
            // after moving down.
            QCOMPARE(grid->Cells(0, 2), QStringLiteral("2"));
            QCOMPARE(grid->Cells(1, 2), QStringLiteral("甲"));
            QCOMPARE(grid->Cells(3, 2), QStringLiteral("隐藏"));
        }();
        grid->SetCurrentCell(1, 3);
        child<QPushButton>(d, "btnState")->click(); // 丙 must show: refused
        child<QSpinBox>(d, "se1")->setValue(1);
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    QVERIFY(ShowColInfoSet(cols, Xs, nullptr));
    QCOMPARE(fields(cols), QStringLiteral("b,a,c,e,d"));
    QCOMPARE(modes(cols, Xs), QStringLiteral("0,1,2,1,3"));
    QCOMPARE(aligns(cols), QStringLiteral("0,1,0,0,0"));
    QCOMPARE(cols.SuoDinLieSu(), 1);
    // The column dialog edits the same object that holds the sort settings and has to leave them
    // alone.
    QVERIFY(sortOf(cols) == sortBefore);
    QCOMPARE(prompts.messages(),
             QStringList{QStringLiteral("友情提示：|该列为“必显”或者“必隐”列不能更改显示方式！")});

    // Cancel leaves the list untouched.  (The caller takes its rebuilt grid's order into the
    // positions before it opens the dialog again.)
    for (int i = 0; i < cols.ColCount(); ++i)
        cols.ColInfos[i].Xh = i + 1;
    const TCols_vm before = cols;
    prompts.dialogHandlers.push_back([](QDialog *d) {
        child<TMyStringGrid2>(d, "StrGrd1")->SetCurrentCell(1, 1);
        child<QPushButton>(d, "btnDown")->click();
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    QVERIFY(!ShowColInfoSet(cols, Xs, nullptr));
    QVERIFY(cols.ColInfos == before.ColInfos);
    QVERIFY(prompts.unexpected.isEmpty());
}

// In fill mode the spin box for locked columns is hidden, so a save must not write its value back:
// 5 has to stay 5.
void TestColumnDialogs::columnDialogKeepsLockedCountInFillMode()
{
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TCols_vm cols = fiveColumns();
    cols.SetSuoDinLieSu(5); // beyond what the spin edit could hold
    prompts.dialogHandlers.push_back([](QDialog *d) {
        [&] {
            QVERIFY(!child<QSpinBox>(d, "se1")->isVisibleTo(d));
            QCOMPARE(child<QPushButton>(d, "btnState")->text(), QStringLiteral("切换是否填写"));
            QCOMPARE(child<TMyStringGrid2>(d, "StrGrd1")->Cells(3, 2), QStringLiteral("不填"));
        }();
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    QVERIFY(ShowColInfoSet(cols, Tx, nullptr));
    QCOMPARE(cols.SuoDinLieSu(), 5);
    QCOMPARE(fields(cols), QStringLiteral("a,b,c,d,e"));
}

// ops: "add CAPTION", "remove N", "up N", "down N", "asc N"; choice 0 none, 1 single, 2 multi.
void TestColumnDialogs::sortRows_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QString>("saveRefusal");
    QTest::addColumn<QStringList>("sortFields");
    QTest::addColumn<QStringList>("sortValues");
    QTest::addColumn<int>("sortType");

    const QString dup = QStringLiteral("此列已在排序列中，不可重复添加！");
    // The rows begin with 乙 ascending. 甲 is added below it, set ascending and moved up, so the
    // save gives a,b with asc,asc.
    QTest::newRow("multi: two columns, moved and one ascending")
        << QStringList{"add 甲", "asc 1", "up 1"} << 2 << QStringList{} << QString()
        << QStringList{"a", "b"} << QStringList{"asc", "asc"} << int(MuiltFieldSort);
    // Both an original row and one just added are refused a second time. 甲 keeps desc, the
    // direction a new row starts with.
    QTest::newRow("multi: a caption added twice is refused")
        << QStringList{"add 甲", "add 乙", "add 甲"} << 2 << QStringList{dup, dup} << QString()
        << QStringList{"b", "a"} << QStringList{"asc", "desc"} << int(MuiltFieldSort);
    QTest::newRow("multi: first up and last down change nothing")
        << QStringList{"add 丙", "up 0", "down 1"} << 2 << QStringList{} << QString()
        << QStringList{"b", "c"} << QStringList{"asc", "desc"} << int(MuiltFieldSort);
    // The second remove meets an empty list and has to do nothing. The save is then refused and
    // the stored b/asc stays.
    QTest::newRow("multi with no rows is refused, sort unchanged")
        << QStringList{"remove 0", "remove 0"} << 2 << QStringList{}
        << QStringLiteral("多列排序时，至少有一个列参与排序！") << QStringList{"b"}
        << QStringList{"asc"} << int(SingleFieldSort);
    QTest::newRow("no choice is refused, sort unchanged")
        << QStringList{"add 甲"} << 0 << QStringList{} << QStringLiteral("请指定排序方式！")
        << QStringList{"b"} << QStringList{"asc"} << int(SingleFieldSort);
    // Needing at least one row applies to the multi-column choice only. Here the emptied rows are
    // saved as they are.
    QTest::newRow("single keeps the rows it was given")
        << QStringList{"remove 0"} << 1 << QStringList{} << QString() << QStringList{}
        << QStringList{} << int(SingleFieldSort);
}

// Applies the operations to the sort row model, then saves with the given choice. A refused save
// must leave the whole sort state as it was, not just the fields the row lists.
void TestColumnDialogs::sortRows()
{
    QFETCH(QStringList, ops);
    QFETCH(int, choice);
    QFETCH(QStringList, refusals);
    QFETCH(QString, saveRefusal);
    QFETCH(QStringList, sortFields);
    QFETCH(QStringList, sortValues);
    QFETCH(int, sortType);

    TCols_vm cols = fiveColumns();
    const SortState before = sortOf(cols);
    TPaiXuRows rows(cols);
    // Captions come in stored order, not by position as in the column dialog; the row numbers used
    // in sortDialogButtons depend on this.
    QCOMPARE(rows.captions(), (QStringList{"丙", "甲", "戊", "乙"})); // 丁 is never shown
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.rows().at(0).direction, QStringLiteral("升"));
    QStringList refused;
    for (const QString &op : ops) {
        const QString name = op.section(u' ', 0, 0);
        // Takes everything after the first space. For "add" this is a caption, so the number read
        // from it below is 0 and is not used.
        const QString arg = op.section(u' ', 1);
        int row = arg.toInt();
        if (name == u"add") {
            const QString text = rows.Add(arg);
            if (!text.isEmpty())
                refused << text;
        } else if (name == u"remove") {
            rows.Remove(row);
        } else if (name == u"up") {
            rows.MoveUp(row);
        } else if (name == u"down") {
            rows.MoveDown(row);
        } else {
            rows.SetDirection(row, QStringLiteral("升"));
        }
    }
    QCOMPARE(refused, refusals);
    const SortChoice choices[] = {SortChoice::None, SortChoice::Single, SortChoice::Multi};
    // SaveTo returns the refusal, or an empty text once it has stored the rows.
    QCOMPARE(rows.SaveTo(cols, choices[choice]), saveRefusal);
    QCOMPARE(cols.SortFields, sortFields);
    QCOMPARE(cols.SortValues, sortValues);
    QCOMPARE(int(cols.SortType), sortType);
    if (!saveRefusal.isEmpty())
        QVERIFY(sortOf(cols) == before);
}

// The sort dialog is as wide as its lists need and opens centred over the window that opened
// it; its height follows the choice both ways, and the short form shows no part of the panel.
void TestColumnDialogs::sortDialogOpensOverItsOwner()
{
    QWidget owner;
    owner.setGeometry(200, 100, 1000, 700);
    owner.show();
    TCols_vm cols = fiveColumns();
    // Set explicitly so that the dialog opens in its short form; the heights below depend on it.
    cols.SortType = SingleFieldSort;
    TFrmPaiXuSeZhi d(cols, &owner);
    d.show();
    QVERIFY(d.width() >= d.layout()->totalSizeHint().width());
    QVERIFY(d.width() > 300);
    // Two pixels are allowed for rounding when the widths are halved.
    QVERIFY(std::abs(d.frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2);
    QCOMPARE(d.height(), TFrmPaiXuSeZhi::SingleHeight);
    QVERIFY(!child<QWidget>(&d, "pnlMulti")->isVisible());
    child<QRadioButton>(&d, "rbDuoLie")->click();
    QCOMPARE(d.height(), TFrmPaiXuSeZhi::MultiHeight);
    QVERIFY(child<QWidget>(&d, "pnlMulti")->isVisible());
    child<QRadioButton>(&d, "rbDanLie")->click();
    QCOMPARE(d.height(), TFrmPaiXuSeZhi::SingleHeight);
    QVERIFY(std::abs(d.frameGeometry().center().y() - owner.frameGeometry().center().y()) <= 2);
}

// Runs the sort dialog once into a refused save and once into a good one. The second run starts
// from the same list, because the first must have stored nothing.
void TestColumnDialogs::sortDialogButtons()
{
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TCols_vm cols = fiveColumns();
    const SortState before = sortOf(cols);

    // Multi-column chosen with every row removed: refused, nothing stored, then cancelled.
    prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *multi = child<QRadioButton>(d, "rbDuoLie");
        multi->click();
        [&] {
            QVERIFY(!child<QRadioButton>(d, "rbDanLie")->isChecked());
            QVERIFY(child<QWidget>(d, "pnlMulti")->isEnabled());
            QCOMPARE(d->height(), TFrmPaiXuSeZhi::MultiHeight);
        }();
        child<QTableWidget>(d, "ValLstEdt1")->selectRow(0);
        child<QPushButton>(d, "btnRemove")->click();
        child<QPushButton>(d, "btnSave")->click();
        // Save was refused, so the dialog must not have been accepted. It still needs the Cancel
        // click below to end.
        [&] { QCOMPARE(d->result(), int(QDialog::Rejected)); }();
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    QVERIFY(!ShowPaiXuSeZhi(cols, nullptr));
    QVERIFY(sortOf(cols) == before);
    QCOMPARE(prompts.messages(),
             QStringList{QStringLiteral("友情提示：|多列排序时，至少有一个列参与排序！")});

    // Two columns, the second refused when added again, directions from the pick lists.
    prompts.shown.clear();
    prompts.dialogHandlers.push_back([](QDialog *d) {
        child<QRadioButton>(d, "rbDuoLie")->click();
        auto *list = child<QListWidget>(d, "lst1");
        // Rows of this list follow the stored order 丙, 甲, 戊, 乙, hence 3 here and 1 for 甲.
        list->setCurrentRow(3); // 乙, already a row
        child<QPushButton>(d, "btnAdd")->click();
        list->setCurrentRow(1); // 甲
        child<QPushButton>(d, "btnAdd")->click();
        auto *rows = child<QTableWidget>(d, "ValLstEdt1");
        [&] {
            QCOMPARE(rows->rowCount(), 2);
            QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("甲"));
        }();
        // The handler selects no row first, so the row just added has to be the current one for
        // this to move 甲.
        child<QPushButton>(d, "btnUp")->click(); // 甲 first
        // After the move row 1 is 乙, which started ascending. Choosing 降 here and the default of
        // the new 甲 give the desc,desc expected below; without a combo box in the cell 乙 would
        // stay asc and that check would fail.
        if (auto *box = qobject_cast<QComboBox *>(rows->cellWidget(1, 1)))
            box->setCurrentText(QStringLiteral("降"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    QVERIFY(ShowPaiXuSeZhi(cols, nullptr));
    QCOMPARE(cols.SortFields, (QStringList{"a", "b"}));
    QCOMPARE(cols.SortValues, (QStringList{"desc", "desc"}));
    QCOMPARE(cols.SortType, MuiltFieldSort);
    QCOMPARE(prompts.messages(),
             QStringList{QStringLiteral("友情提示：|此列已在排序列中，不可重复添加！")});
    QVERIFY(prompts.unexpected.isEmpty());
}

// No handler is queued, because the dialog must be refused before it runs. The value 7 is outside
// the known sort types and has to stay stored as it is.
void TestColumnDialogs::sortDialogRefusesUnknownType()
{
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TCols_vm cols = fiveColumns();
    cols.SortType = TSortType(7);
    QVERIFY(!ShowPaiXuSeZhi(cols, nullptr));
    QCOMPARE(prompts.messages(), QStringList{QStringLiteral("友情提示：|传入类型错误！")});
    QCOMPARE(int(cols.SortType), 7);
}

// The dialog over the product list's default columns, one column hidden, for the docs.
void TestColumnDialogs::screenshotOfProductColumns()
{
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    TCols_vm cols;
    SpzlLbzdSetPro(cols);
    // The steps below use the third column, so the default list needs more than three.
    QVERIFY(cols.ColCount() > 3);
    prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *grid = child<TMyStringGrid2>(d, "StrGrd1");
        // Grid row 3 is the third column because of the heading row, which is why the check after
        // the save looks at index 2.
        grid->SetCurrentCell(1, 3);
        child<QPushButton>(d, "btnState")->click();
        [&] { QCOMPARE(grid->Cells(3, 3), QStringLiteral("隐藏")); }();
        testsupport::screenshotIfAsked(d, QStringLiteral("column_settings.png"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    QVERIFY(ShowColInfoSet(cols, Xs, nullptr));
    QCOMPARE(cols.ColInfos.at(2).XSFS, lxsYinCang);
}

// The test class is declared in this source file, so its moc output has to be included after it
// for the slots to be found.
QTEST_MAIN(TestColumnDialogs)
#include "tst_columndialogs.moc"
