/*
 * Drives the report designer window through its canvas, toolbar actions, dataset tree, property
 * table and prompts, and checks the design, the file it saves and the live report it serves.
 * Before each run a built-in template is written to a temporary file and loaded into a shared
 * report with two small datasets; a test then opens a designer on that report and path, edits, and
 * compares. Prompts are answered from queues, so answers are set up before the action that asks.
 * Saved results are mostly judged by loading the file again, and printing by preparing the report
 * and looking through its first page.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/ReportDesigner.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestUtil.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

// Lets the QList<OleVariant> column of chartPresetsFromTheDataset_data() travel through
// QTest::addColumn and QFETCH. It stands at global scope because the macro specialises a template
// of Qt's own.
Q_DECLARE_METATYPE(platform::OleVariant)

using namespace platform;
using namespace platform::report;

namespace {

// Title, a table over "从表" (header, data, footer) and a page footer.
ReportTemplate tableTemplate()
{
    ReportTemplate t;
    // The names are UTF-8 bytes in this source, hence fromUtf8: a Latin-1 conversion would garble
    // "从表" and the data band would name no registered dataset.
    auto add = [&t](BandType type, const char *name, const char *dataset, const char *data) {
        Band b;
        b.type = type;
        b.name = QString::fromUtf8(name);
        b.dataset = QString::fromUtf8(dataset);
        b.dataBand = QString::fromUtf8(data);
        t.bands.append(b);
    };
    // The order of these calls is the order of the bands, and tests below rely on the resulting
    // numbers: title 0, header 1, data 2, footer 3, page footer 4. A band put in here shifts the
    // indexes they expect.
    add(BandType::ReportTitle, "ReportTitle1", "", "");
    add(BandType::Header, "Header1", "", "Lines");
    add(BandType::Data, "Lines", "从表", "");
    add(BandType::Footer, "Footer1", "", "Lines");
    add(BandType::PageFooter, "PageFooter1", "", "");
    return t;
}

// Keeps the order of the bands, so one comparison of the result checks names, count and places
// together.
QStringList bandNames(const ReportTemplate &t)
{
    QStringList names;
    for (const Band &b : t.bands)
        names.append(b.name);
    return names;
}

// Finds the action by its object name, so renaming an action in the designer breaks the tests
// here. QVERIFY2 returns from this helper alone: a missing action marks the test as failed, but
// the calling test carries on with its next line.
void trigger(QWidget *window, const char *action)
{
    auto *a = window->findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

// Tells whether the file's bytes changed; the hash is only compared with another one from the same
// run. A file that can't be opened gives an empty array, which differs from the digest of any
// readable file, even an empty one.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

} // namespace

// Qt Test calls the private slots: init() runs before each test and again before each data row,
// and a slot ending in _data supplies the rows for the slot of the same name. The directory lasts
// for the whole run, while the template file and the report start afresh each time.
class TestReportDesigner final : public QObject
{
    Q_OBJECT

private slots:
    // A QVERIFY that fails here keeps the test that follows from running, so the tests can take
    // the file and the report as given.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("temp.fr3"));
        QString error;
        // Written anew each time, because most tests save over this same path and the next one
        // must not start from their design.
        QVERIFY(defaults::templateFor(QStringLiteral("ShdMb")).saveToFile(m_path, &error));
        // Assigning a new Report drops the datasets, functions, function handler and template that
        // the last test left in it.
        m_report = Report();
        QVERIFY(m_report.loadFromFile(m_path, &error));
        auto master = std::make_shared<TableDataSource>(
            QStringList{QStringLiteral("WLDW"), QStringLiteral("DDH")},
            QList<QList<OleVariant>>{
                {QStringLiteral("杭州明远五金经营部"), QStringLiteral("DD-1")}});
        // The aliases pair a field name with its caption. Expressions use the caption: [主表.订单号]
        // reads column DDH, which is "DD-1" in the single row.
        m_report.setDataset(
            ReportDataset(QStringLiteral("主表"), master,
                          {QStringLiteral("WLDW=客户名称"), QStringLiteral("DDH=订单号")}));
        // One integer, one text and one money column, so that the chart presets have something to
        // choose between. The chart test expects these two rows back as labels 螺栓 and 垫片 with the
        // values 120 and 45.
        auto lines = std::make_shared<TableDataSource>(
            QStringList{QStringLiteral("XH"), QStringLiteral("SPMC"), QStringLiteral("JE")},
            QList<QList<OleVariant>>{
                {OleVariant(1), QStringLiteral("螺栓"), Currency::fromInt(120)},
                {OleVariant(2), QStringLiteral("垫片"), Currency::fromInt(45)}});
        // XH gets no caption on purpose of the data: it stays a plain field name. The brackets in
        // "金额(元)" make that caption no valid identifier, which is what the quoting check in the
        // chart test depends on.
        m_report.setDataset(
            ReportDataset(QStringLiteral("从表"), lines,
                          {QStringLiteral("SPMC=商品名称"), QStringLiteral("JE=金额(元)")}));
        // Registers name, group, signature and description, enough for the designer to list the
        // function. Nothing here computes it; a test that prepares a report calling it sets a
        // handler first.
        m_report.registerFunction(
            {QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
             QStringLiteral("function f数字转大写金额(xx: extended): string;"),
             QStringLiteral("数字到大写金额")});
    }

    void mouseMovesAFieldAndSaveWritesIt()
    {
        testsupport::ScriptedPrompts scripted;
        // Declared before the designer, so it is destroyed after it: prompts raised while the
        // designer closes still go to the script. The same order is kept in the other tests.
        ScopedPrompts guard(&scripted);
        const QByteArray before = digest(m_path);
        {
            // The inner block ends the designer's life before the file is examined, so the checks
            // after it see only what was saved.
            ReportDesigner designer(&m_report, m_path);
            designer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&designer));
            DesignCanvas *canvas = designer.canvas();
            int band = -1;
            // The band number comes from the report's template and is then used on the designer's
            // own copy. That works because the two are alike until the first edit.
            QVERIFY(m_report.reportTemplate().findObject(QStringLiteral("Customer"), &band));
            int index = -1;
            const Band &b = designer.designTemplate().bands[band];
            for (int i = 0; i < b.objects.size(); ++i)
                if (b.objects[i].name == u"Customer")
                    index = i;
            const QPoint start = canvas->objectRect(band, index).center().toPoint();
            const double k = canvas->pixelsPerMm();
            // Mouse events carry whole pixels, so the distance is rounded. At 3.5 pixels per mm, 3
            // mm would be 10.5 pixels, sent as 11, or about 3.14 mm; the exact 20.0 and 3.0
            // expected below then hold only if the canvas rounds the position.
            const QPoint delta(int(std::lround(20 * k)), int(std::lround(3 * k)));
            QTest::mousePress(canvas, Qt::LeftButton, {}, start);
            // The halfway point shows that the distance counts from the press. If the offsets of
            // the two moves were added up, the field would land at 10 + 20 = 30 mm instead of 20.
            QTest::mouseMove(canvas, start + delta / 2);
            QTest::mouseMove(canvas, start + delta);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + delta);
            QCOMPARE(designer.selectedBand(), band);
            QCOMPARE(designer.selectedObject(), index);
            const ReportObject *moved = designer.currentObject();
            QCOMPARE(moved->x, 20.0);
            QCOMPARE(moved->y, 0.0 + 3.0);
            QVERIFY(designer.isModified());
            // The property table shows the new place.
            auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
            QVERIFY(props);
            // Reads the value by position: row 1 must stay the x property and column 1 the value.
            // Other tests find their row by the key stored in column 0.
            QCOMPARE(props->item(1, 1)->text(), QStringLiteral("20"));
            QString error;
            QVERIFY2(designer.save(&error), qPrintable(error));
            QVERIFY(!designer.isModified());
            designer.reject(); // saved: no question
        }
        QVERIFY(scripted.unexpected.isEmpty());
        QVERIFY(digest(m_path) != before);
        ReportTemplate reloaded;
        QString error;
        QVERIFY(reloaded.loadFromFile(m_path, &error));
        // The expected file is the built-in template with just the two coordinates changed.
        // Comparing whole templates also catches a property that gets lost or altered on its way
        // through save and load.
        ReportTemplate expected = defaults::templateFor(QStringLiteral("ShdMb"));
        ReportObject *o = expected.findObject(QStringLiteral("Customer"));
        o->x = 20;
        o->y = 3;
        QVERIFY(reloaded == expected); // nothing else changed
        // m_report was loaded before the edit, so the new position can only have come from the
        // designer: save() updates the live report as well as the file.
        QCOMPARE(m_report.reportTemplate().findObject(QStringLiteral("Customer"))->x, 20.0);
    }

    void resizeHandleChangesTheSize()
    {
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(designer.selectObject(QStringLiteral("Number")));
        DesignCanvas *canvas = designer.canvas();
        const QRectF r = canvas->objectRect(designer.selectedBand(), designer.selectedObject());
        // Pressing on the bottom right corner takes hold of the size; a press at the centre, as in
        // the test above, moves the object.
        const QPoint corner = r.bottomRight().toPoint();
        const double k = canvas->pixelsPerMm();
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(canvas,
                         corner + QPoint(int(std::lround(-10 * k)), int(std::lround(2 * k))));
        // The button is released back at the corner, yet the size of the last move is expected to
        // stay. The release ends the drag without its position counting.
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner);
        // The drag went 10 mm to the left and 2 mm down, so 70 x 8 follows from a start of 80 x 6.
        // The left edge stays at 110, as only the far corner moves.
        QCOMPARE(designer.currentObject()->width, 70.0);
        QCOMPARE(designer.currentObject()->height, 8.0);
        QCOMPARE(designer.currentObject()->x, 110.0);
    }

    void keyboardNudges_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRectF>("expected");
        // The rows are changes to Contact at (0, 8) with size 190 x 5, one step being 0.5 mm.
        // Plain arrows change the position, Shift with an arrow the size. As y grows downwards, Up
        // takes y from 8 to 7.5, and Shift+Up takes the height from 5 to 4.5.
        QTest::newRow("right") << int(Qt::Key_Right) << false << QRectF(0.5, 8, 190, 5);
        QTest::newRow("up") << int(Qt::Key_Up) << false << QRectF(0, 7.5, 190, 5);
        QTest::newRow("wider") << int(Qt::Key_Right) << true << QRectF(0, 8, 190.5, 5);
        QTest::newRow("lower") << int(Qt::Key_Up) << true << QRectF(0, 8, 190, 4.5);
    }
    void keyboardNudges()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QRectF, expected);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(designer.selectObject(QStringLiteral("Contact")));
        QTest::keyClick(designer.canvas(), Qt::Key(key),
                        shift ? Qt::ShiftModifier : Qt::NoModifier);
        const ReportObject *o = designer.currentObject();
        QCOMPARE(QRectF(o->x, o->y, o->width, o->height), expected);
        // Pressed without selecting again, so this also shows that the nudge left Contact
        // selected.
        QTest::keyClick(designer.canvas(), Qt::Key_Delete);
        QVERIFY(!designer.designTemplate().findObject(QStringLiteral("Contact")));
    }

    void addFieldFromTheDatasetList()
    {
        testsupport::ScriptedPrompts scripted;
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        auto *data = designer.findChild<QTreeWidget *>(QStringLiteral("dataTree"));
        QVERIFY(data);
        QTreeWidgetItem *field = nullptr;
        QTreeWidgetItem *function = nullptr;
        // MatchRecursive is needed because fields and functions sit below their dataset or group
        // node. If several items match, the last is kept, and the parent checks below make sure it
        // is the intended one.
        for (QTreeWidgetItem *item :
             data->findItems(QStringLiteral("订单号"), Qt::MatchExactly | Qt::MatchRecursive))
            field = item;
        for (QTreeWidgetItem *item : data->findItems(QStringLiteral("f数字转大写金额"),
                                                     Qt::MatchExactly | Qt::MatchRecursive))
            function = item;
        QVERIFY(field && function);
        QCOMPARE(field->parent()->text(0), QStringLiteral("主表"));
        QVERIFY(function->parent()->text(0).contains(QStringLiteral("Velmora函数")));
        // Select the title band, then double-click the field: a new text object gets it.
        QVERIFY(designer.selectObject(QStringLiteral("ReportTitle1")));
        // The signal is emitted directly, which spares the test from expanding the tree and
        // working out where the item is drawn.
        emit data->itemDoubleClicked(field, 0);
        ReportObject *added = designer.currentObject();
        QVERIFY(added);
        QCOMPARE(added->text, QStringLiteral("[主表.订单号]"));
        // The text object made by the first double-click is now the selected one, so the function
        // is appended to its text rather than placed in an object of its own.
        emit data->itemDoubleClicked(function, 0);
        QCOMPARE(added->text, QStringLiteral("[主表.订单号][f数字转大写金额()]"));
        // Written straight into the object, not as an edit step. It cuts the function call off
        // again, so that the printed text is the bare order number.
        added->text = QStringLiteral("[主表.订单号]");
        const QString name = added->name;
        QString error;
        QVERIFY(designer.save(&error));
        // The report uses the saved design at once.
        m_report.setFunctionHandler([](const QString &, const QList<OleVariant> &) {
            // A fixed answer for whichever function the template calls, so that prepare() needs no
            // real conversion to words.
            return OleVariant(QStringLiteral("零"));
        });
        QVERIFY(m_report.prepare());
        bool found = false;
        // Name and text must both match: another object on the page could print "DD-1" too, and
        // the name ties the text to the object added here.
        for (const PreparedItem &i : m_report.prepared().pages[0].items)
            found = found || (i.name == name && i.text == u"DD-1");
        QVERIFY(found);
    }

    void addsPicturesLinesAndRectangles()
    {
        QImage png(40, 20, QImage::Format_RGB32);
        png.fill(Qt::blue);
        const QString picture = m_dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(png.save(picture));
        const QString notPicture = m_dir.filePath(QStringLiteral("fake.png"));
        // The name says png but the content is text, so the file can only be refused by looking at
        // what is in it.
        QVERIFY(testsupport::writeBytes(notPicture, "<TallyvanReport/>"));
        testsupport::ScriptedPrompts scripted;
        // One answer per file question, taken in order: the first addImageFromFile() gets the
        // fake, the second the real picture.
        scripted.fileAnswers = {notPicture, picture};
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        QVERIFY(designer.selectObject(QStringLiteral("ReportTitle1")));
        const int before = int(designer.designTemplate().bands[0].objects.size());
        // A refused file gives false, one message and an unchanged band; a half-made object would
        // show up in the count.
        QVERIFY(!designer.addImageFromFile());
        QCOMPARE(scripted.messages().size(), 1);
        QCOMPARE(designer.designTemplate().bands[0].objects.size(), before);
        QVERIFY(designer.addImageFromFile());
        const ReportObject *image = designer.currentObject();
        QCOMPARE(image->type, ObjectType::Image);
        // 40 x 20 pixels at a width of 30 mm gives 30 * 20 / 40 = 15 mm.
        QCOMPARE(image->height, 15.0); // keeps the picture's proportions at 30 mm wide
        const QString imageName = image->name;
        // Object -1 selects the band itself, so the next object goes into band 0 with nothing
        // selected in it.
        designer.select(0, -1);
        designer.addObject(ObjectType::Line);
        QCOMPARE(designer.currentObject()->type, ObjectType::Line);
        designer.select(0, -1);
        designer.addObject(ObjectType::Rect);
        QCOMPARE(designer.currentObject()->type, ObjectType::Rect);
        QString error;
        QVERIFY(designer.save(&error));
        ReportTemplate reloaded;
        QVERIFY(reloaded.loadFromFile(m_path, &error));
        const ReportObject *saved = reloaded.findObject(imageName);
        QVERIFY(saved);
        // The file carries the picture itself at its own 40 x 20 pixels; the 30 x 15 mm are only
        // the size it is shown at.
        QCOMPARE(QImage::fromData(saved->imageData).size(), QSize(40, 20));
        // Image, line and rectangle make three; the refused file adds nothing.
        QCOMPARE(reloaded.bands[0].objects.size(), before + 3);
        QVERIFY(scripted.unexpected.isEmpty());
    }

    // The operator adds a summary band and a chart with the toolbar, saves, and the file
    // holds both; the chart prints one bar per line of its dataset.
    void summaryBandAndChartThroughTheToolbar()
    {
        testsupport::ScriptedPrompts scripted;
        ScopedPrompts guard(&scripted);
        // The designer takes its design from the report, not from the path. The file still holds
        // the template from init() until actSave writes this one over it.
        m_report.setTemplate(tableTemplate());
        QString chartName;
        {
            ReportDesigner designer(&m_report, m_path);
            designer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&designer));
            trigger(&designer, "actAddBandSummary");
            QCOMPARE(designer.selectedBand(), 4); // before the page footer
            QCOMPARE(designer.selectedObject(), -1);
            // This reference is used up before the next action, since an edit may replace or
            // reallocate the band list. The height check further down indexes bands[4] afresh for
            // the same reason.
            const Band &summary = designer.designTemplate().bands[4];
            QCOMPARE(summary.type, BandType::Summary);
            QCOMPARE(summary.name, QStringLiteral("Summary1"));
            trigger(&designer, "actAddChart");
            const ReportObject *chart = designer.currentObject();
            QVERIFY(chart);
            QCOMPARE(designer.selectedBand(), 4);
            QCOMPARE(chart->type, ObjectType::Chart);
            // Over the table's dataset, labels and values from its text and number fields;
            // a name that is no identifier is quoted so that the expression parses.
            QCOMPARE(chart->dataset, QStringLiteral("从表"));
            QCOMPARE(chart->category, QStringLiteral("从表.商品名称"));
            QCOMPARE(chart->value, QStringLiteral("从表.\"金额(元)\""));
            // The band must reach at least to the lower edge of the chart, so adding a chart makes
            // a lower band taller.
            QVERIFY(designer.designTemplate().bands[4].height >= chart->y + chart->height);
            chartName = chart->name;
            QCOMPARE(chart->chartType, ChartType::Bar);
            auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
            // Setting the text of the value cell is how a user's entry reaches the designer. The
            // row is found by its key in the user role, which doesn't depend on the label shown or
            // on the row order.
            for (int r = 0; r < props->rowCount(); ++r)
                if (props->item(r, 0)->data(Qt::UserRole).toString() == u"chart")
                    props->item(r, 1)->setText(QStringLiteral("pie"));
            QCOMPARE(designer.currentObject()->chartType, ChartType::Pie);
            QVERIFY(designer.isModified());
            trigger(&designer, "actSave");
            QVERIFY(!designer.isModified());
            designer.reject();
        }
        // Stricter than looking at unexpected prompts: nothing at all may have been shown, not
        // even a message.
        QVERIFY2(scripted.shown.isEmpty(), qPrintable(scripted.messages().join(u'\n')));
        ReportTemplate reloaded;
        QString error;
        QVERIFY2(reloaded.loadFromFile(m_path, &error), qPrintable(error));
        QCOMPARE(bandNames(reloaded), (QStringList{"ReportTitle1", "Header1", "Lines", "Footer1",
                                                   "Summary1", "PageFooter1"}));
        int band = -1;
        const ReportObject *chart = reloaded.findObject(chartName, &band);
        QVERIFY(chart);
        QCOMPARE(band, 4);
        QCOMPARE(chart->type, ObjectType::Chart);
        QCOMPARE(chart->chartType, ChartType::Pie);
        // Loaded from the file again, so the check and the print below work on what was written
        // and not on the design the report got from save().
        QVERIFY(m_report.loadFromFile(m_path, &error));
        QVERIFY2(m_report.check().isEmpty(), qPrintable(m_report.check().join(u'\n')));
        QVERIFY(m_report.prepare());
        // Without this flag the loop would pass in silence if the chart were not on the page at
        // all.
        bool printed = false;
        for (const PreparedItem &i : m_report.prepared().pages[0].items)
            if (i.name == chartName) {
                QCOMPARE(i.labels, (QStringList{"螺栓", "垫片"}));
                QCOMPARE(i.values, (QList<double>{120, 45}));
                printed = true;
            }
        QVERIFY(printed);
    }

    // Labels from the first captioned text field, values from the last captioned money field
    // (else a real, else an integer).
    void chartPresetsFromTheDataset_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<OleVariant>>("row");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("value");
        const OleVariant money = Currency::fromInt(5);
        // lsh is text too, but has no caption, so the label falls to SPMC. DJ, SL and JE are all
        // captioned money, and the last of them, JE, gives the value.
        QTest::newRow("note lines")
            << QStringList{"lsh", "SPMC", "DJ", "SL", "JE"}
            << QList<OleVariant>{QStringLiteral("1"), QStringLiteral("螺栓"), money, money, money}
            << QStringList{"SPMC=商品名称", "DJ=单价", "SL=数量", "JE=金额"} << "从表.商品名称"
            << "从表.金额";
        // With no captions at all, plain fields are taken. The real b (1.5) wins over the integer
        // c (2), although c comes later.
        QTest::newRow("uncaptioned only")
            << QStringList{"a", "b", "c"}
            << QList<OleVariant>{QStringLiteral("x"), OleVariant(1.5), OleVariant(2)}
            << QStringList{} << "从表.a"
            << "从表.b";
        // XH is the only number, so an integer serves as the value. The label is found behind it:
        // the text field needn't come first.
        QTest::newRow("integers only")
            << QStringList{"XH", "MC"} << QList<OleVariant>{OleVariant(1), QStringLiteral("x")}
            << QStringList{"XH=序号", "MC=名称"} << "从表.名称"
            << "从表.序号";
        // The kinds of the fields are read from the data, so without a row there is nothing to
        // tell text from money. Both expressions stay empty, and the chart is still added.
        QTest::newRow("no rows") << QStringList{"MC", "JE"} << QList<OleVariant>{}
                                 << QStringList{"MC=名称", "JE=金额"} << ""
                                 << "";
    }
    void chartPresetsFromTheDataset()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<OleVariant>, row);
        QFETCH(QStringList, aliases);
        QFETCH(QString, category);
        QFETCH(QString, value);
        auto table = std::make_shared<TableDataSource>(fields);
        // An empty list means a table without rows, not one row of empty cells.
        if (!row.isEmpty())
            table->addRow(row);
        // Registered under the name init() used, so it takes the place of that dataset.
        m_report.setDataset(ReportDataset(QStringLiteral("从表"), table, aliases));
        m_report.setTemplate(tableTemplate());
        ReportDesigner designer(&m_report, m_path);
        // Footer1 has no dataset of its own, only the link to the data band Lines. The chart must
        // still get "从表" and stay in the footer, band 3.
        QVERIFY(designer.selectObject(QStringLiteral("Footer1")));
        QVERIFY(designer.addChart());
        const ReportObject *chart = designer.currentObject();
        QCOMPARE(designer.selectedBand(), 3);
        QCOMPARE(chart->dataset, QStringLiteral("从表"));
        QCOMPARE(chart->category, category);
        QCOMPARE(chart->value, value);
    }

    void addBandPutsItInItsPlace_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("bands");
        QTest::addColumn<QString>("link"); // dataBand of a header/footer, dataset of a data band
        // An empty selection leaves the designer as it opens. The new title goes behind the
        // existing one and takes the next free number, ReportTitle2.
        QTest::newRow("title") << int(BandType::ReportTitle) << ""
                               << QStringList{"ReportTitle1", "ReportTitle2", "Header1",
                                              "Lines",        "Footer1",      "PageFooter1"}
                               << "";
        // The place follows from the band type, not the selection: the page footer is selected,
        // yet the page header lands right after the title.
        QTest::newRow("page header") << int(BandType::PageHeader) << "PageFooter1"
                                     << QStringList{"ReportTitle1", "PageHeader1", "Header1",
                                                    "Lines",        "Footer1",     "PageFooter1"}
                                     << "";
        // The new header goes next to its data band, behind Header1, and is linked to Lines.
        QTest::newRow("header of the selected data")
            << int(BandType::Header) << "Lines"
            << QStringList{"ReportTitle1", "Header1", "Header2", "Lines", "Footer1", "PageFooter1"}
            << "Lines";
        // A selected header stands for its data band: the link of Header1 leads to Lines, and the
        // new footer goes behind Footer1, after that band.
        QTest::newRow("footer, header selected")
            << int(BandType::Footer) << "Header1"
            << QStringList{"ReportTitle1", "Header1", "Lines", "Footer1", "Footer2", "PageFooter1"}
            << "Lines";
        // Lines already runs over "从表", so the new data band takes "主表". It goes after the whole
        // group of Lines, so it doesn't part that band from its footer.
        QTest::newRow("data over an unused dataset")
            << int(BandType::Data) << "ReportTitle1"
            << QStringList{"ReportTitle1", "Header1", "Lines", "Footer1", "Data1", "PageFooter1"}
            << "主表";
        QTest::newRow("summary") << int(BandType::Summary) << "ReportTitle1"
                                 << QStringList{"ReportTitle1", "Header1",  "Lines",
                                                "Footer1",      "Summary1", "PageFooter1"}
                                 << "";
        QTest::newRow("page footer") << int(BandType::PageFooter) << ""
                                     << QStringList{"ReportTitle1", "Header1",     "Lines",
                                                    "Footer1",      "PageFooter1", "PageFooter2"}
                                     << "";
    }
    void addBandPutsItInItsPlace()
    {
        QFETCH(int, type);
        QFETCH(QString, selected);
        QFETCH(QStringList, bands);
        QFETCH(QString, link);
        m_report.setTemplate(tableTemplate());
        ReportDesigner designer(&m_report, m_path);
        if (!selected.isEmpty())
            QVERIFY(designer.selectObject(selected));
        // Called directly with the enum; the type travels as an int in the data table and is
        // turned back here.
        QVERIFY(designer.addBand(BandType(type)));
        QCOMPARE(bandNames(designer.designTemplate()), bands);
        const Band &added = designer.designTemplate().bands[designer.selectedBand()];
        QCOMPARE(added.type, BandType(type));
        // Bands that belong to no data band, such as titles and summaries, must have an empty
        // link, which is what their rows hold.
        QCOMPARE(added.type == BandType::Data ? added.dataset : added.dataBand, link);
        // What the designer adds, the engine accepts.
        m_report.setTemplate(designer.designTemplate());
        QVERIFY2(m_report.check().isEmpty(), qPrintable(m_report.check().join(u'\n')));
    }

    void deleteBandAsksAndTakesItsHeaderAndFooter()
    {
        testsupport::ScriptedPrompts scripted;
        // One answer per question: no to deleting Lines, yes on the second try, yes for the title.
        // The message in between takes none of them.
        scripted.questionAnswers = {false, true, true};
        ScopedPrompts guard(&scripted);
        m_report.setTemplate(tableTemplate());
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(designer.selectObject(QStringLiteral("Lines")));
        trigger(&designer, "actDeleteBand"); // answered no
        // Answering no must leave all five bands and no trace of an edit.
        QCOMPARE(designer.designTemplate().bands.size(), 5);
        QVERIFY(!designer.isModified());
        trigger(&designer, "actDeleteBand");
        QCOMPARE(bandNames(designer.designTemplate()),
                 (QStringList{"ReportTitle1", "PageFooter1"}));
        QCOMPARE(scripted.shown.size(), 2);
        // Entry 1 is the second question. It has to name each band that will go, since the header
        // and footer vanish along with the data band.
        for (const char *name : {"Lines", "Header1", "Footer1"})
            QVERIFY2(scripted.shown[1].text.contains(QString::fromLatin1(name)), name);
        // The selection moves to a band that still exists.
        QCOMPARE(designer.selectedBand(), 1);
        // No data band left: a header has nothing to belong to.
        QVERIFY(!designer.addBand(BandType::Header));
        // Questions and messages are logged in one list in the order shown, so the refusal is the
        // third entry.
        QCOMPARE(scripted.shown.size(), 3);
        QCOMPARE(scripted.shown[2].kind, QStringLiteral("message"));
        QVERIFY(designer.selectObject(QStringLiteral("ReportTitle1")));
        trigger(&designer, "actDeleteBand");
        trigger(&designer, "actSave");
        QVERIFY(scripted.unexpected.isEmpty());
        ReportTemplate reloaded;
        QString error;
        QVERIFY(reloaded.loadFromFile(m_path, &error));
        QCOMPARE(bandNames(reloaded), QStringList{"PageFooter1"});
    }

    void editingAPropertyInTheTable()
    {
        ReportDesigner designer(&m_report, m_path);
        QVERIFY(designer.selectObject(QStringLiteral("Title")));
        auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
        // -1 marks a row not found. Both are checked before use, as item() gives a null pointer
        // for a row that doesn't exist.
        int textRow = -1;
        int sizeRow = -1;
        for (int r = 0; r < props->rowCount(); ++r) {
            if (props->item(r, 0)->data(Qt::UserRole).toString() == u"text")
                textRow = r;
            if (props->item(r, 0)->data(Qt::UserRole).toString() == u"size")
                sizeRow = r;
        }
        QVERIFY(textRow >= 0 && sizeRow >= 0);
        props->item(textRow, 1)->setText(QStringLiteral("发货单"));
        props->item(sizeRow, 1)->setText(QStringLiteral("-3")); // refused: stays as it was
        QCOMPARE(designer.currentObject()->text, QStringLiteral("发货单"));
        QCOMPARE(designer.currentObject()->fontSize, 15.0);
        QVERIFY(designer.isModified());
    }

    // Each kind of edit is one step that Ctrl+Z takes back, with the selection it had, and
    // Ctrl+Y makes again; the toolbar's "撤销" and "重做" do the same.
    void undoAndRedo_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("keys"); // Ctrl+Z / Ctrl+Y, else the toolbar actions
        // Nine kinds of edit, each undone once by keys and once by toolbar, make 18 runs with
        // names such as "move, keys".
        for (const char *edit : {"move", "resize", "property", "add", "delete", "add band",
                                 "delete band", "page setup", "field"}) {
            QTest::addRow("%s, keys", edit) << edit << true;
            QTest::addRow("%s, toolbar", edit) << edit << false;
        }
    }
    void undoAndRedo()
    {
        QFETCH(QString, edit);
        QFETCH(bool, keys);
        testsupport::ScriptedPrompts scripted;
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QVERIFY(designer.selectObject(QStringLiteral("Number")));
        // With Number still selected, insertField() would have a text object to append to; from
        // the band alone it must create one.
        if (edit == u"field" || edit == u"delete band") // these start from the band
            designer.select(designer.selectedBand(), -1);
        // A copy, taken once the selection is settled. Selecting is no edit, so this is also the
        // state the undo stack starts from.
        const ReportTemplate before = designer.designTemplate();
        const int band = designer.selectedBand();
        const int object = designer.selectedObject();
        DesignCanvas *canvas = designer.canvas();
        const double k = canvas->pixelsPerMm();
        // Only the two drag edits use this rectangle, and they run with an object selected.
        const QRectF r = canvas->objectRect(band, object);
        if (edit == u"move" || edit == u"resize") {
            // A drag over several steps is one edit.
            const QPoint start = edit == u"move" ? r.center().toPoint() : r.bottomRight().toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, start);
            // Four moves, ending 10 mm to the left and 2 mm down. The stack must hold a single
            // step afterwards, not one per move.
            for (int i = 1; i <= 4; ++i)
                QTest::mouseMove(canvas, start + QPoint(int(std::lround(i * -2.5 * k)),
                                                        int(std::lround(i * 0.5 * k))));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, start);
        } else if (edit == u"property") {
            auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
            for (int row = 0; row < props->rowCount(); ++row)
                if (props->item(row, 0)->data(Qt::UserRole).toString() == u"text")
                    props->item(row, 1)->setText(QStringLiteral("编号：[主表.订单号]"));
        } else if (edit == u"add") {
            trigger(&designer, "actAddText");
        } else if (edit == u"delete") {
            QTest::keyClick(canvas, Qt::Key_Delete);
        } else if (edit == u"add band") {
            QVERIFY(designer.addBand(BandType::PageHeader));
        } else if (edit == u"delete band") {
            scripted.questionAnswers.push_back(true);
            QVERIFY(designer.deleteSelectedBand() ||
                    (designer.select(band, -1), designer.deleteSelectedBand()));
        } else if (edit == u"page setup") {
            // Runs in place of the user at the dialog and returns its result code. The 25 has to
            // differ from the template's margin, or the check for a real change below would fail.
            scripted.dialogHandlers.push_back([](QDialog *d) {
                d->findChild<QDoubleSpinBox *>(QStringLiteral("left"))->setValue(25);
                return int(QDialog::Accepted);
            });
            QVERIFY(designer.editPageSetup());
        } else if (edit == u"field") {
            // No object selected: the field comes as a new text object.
            designer.insertField(QStringLiteral("主表"), QStringLiteral("订单号"));
        }
        const ReportTemplate after = designer.designTemplate();
        // Keeps the test honest: an edit without effect would make the comparisons after undo and
        // redo pass for nothing.
        QVERIFY2(!(after == before), "the edit changed nothing");
        QVERIFY(designer.isModified());
        QCOMPARE(designer.undoStack()->count(), 1);
        const int bandAfter = designer.selectedBand();
        const int objectAfter = designer.selectedObject();

        // The keys go to the window, not the canvas, since Ctrl+Z and Ctrl+Y are shortcuts of the
        // whole designer.
        auto undo = [&] {
            if (keys)
                QTest::keyClick(&designer, Qt::Key_Z, Qt::ControlModifier);
            else
                trigger(&designer, "actUndo");
        };
        auto redo = [&] {
            if (keys)
                QTest::keyClick(&designer, Qt::Key_Y, Qt::ControlModifier);
            else
                trigger(&designer, "actRedo");
        };
        undo();
        QVERIFY(designer.designTemplate() == before);
        QVERIFY(!designer.isModified()); // back where it was opened: closing asks nothing
        // The step carries the selection too: undoing a deletion selects the object again, and
        // redo below brings back the selection left by the edit.
        QCOMPARE(designer.selectedBand(), band);
        QCOMPARE(designer.selectedObject(), object);
        redo();
        QVERIFY(designer.designTemplate() == after);
        QVERIFY(designer.isModified());
        QCOMPARE(designer.selectedBand(), bandAfter);
        QCOMPARE(designer.selectedObject(), objectAfter);
        QVERIFY(scripted.unexpected.isEmpty());
    }

    // Steps go back in order and forward again; a new edit after an undo drops what was
    // undone, and saving makes the saved state the unchanged one.
    void undoStepsInOrder()
    {
        testsupport::ScriptedPrompts scripted;
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer)); // shortcuts need the window shown
        const ReportTemplate opened = designer.designTemplate();
        QVERIFY(designer.selectObject(QStringLiteral("Contact")));
        QTest::keyClick(designer.canvas(), Qt::Key_Down);
        // Moving and resizing the same object with the arrow keys gives two steps, not one merged
        // step, hence the count of 3 with the deletion.
        const ReportTemplate one = designer.designTemplate();
        QTest::keyClick(designer.canvas(), Qt::Key_Right, Qt::ShiftModifier);
        const ReportTemplate two = designer.designTemplate();
        trigger(&designer, "actDelete");
        QCOMPARE(designer.undoStack()->count(), 3);
        QTest::keyClick(&designer, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(designer.designTemplate() == two);
        QTest::keyClick(&designer, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(designer.designTemplate() == one);
        QTest::keyClick(&designer, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(designer.designTemplate() == two);
        QString error;
        // Saved after two of the three steps, with the deletion still waiting to be redone. This
        // makes `two` the unchanged state.
        QVERIFY2(designer.save(&error), qPrintable(error));
        QVERIFY(!designer.isModified());
        QTest::keyClick(&designer, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(designer.designTemplate() == one);
        QVERIFY(designer.isModified()); // the saved file holds `two`
        QTest::keyClick(designer.canvas(), Qt::Key_Up);
        // One step was left after the undo and the nudge adds another. The dropped steps include
        // the one that led to `two`, so no undo or redo can reach the saved state any more.
        QCOMPARE(designer.undoStack()->count(), 2); // the deletion is gone for good
        QVERIFY(!designer.undoStack()->canRedo());
        // One press more than there are steps; the last finds nothing to undo and must do no harm.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&designer, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(designer.designTemplate() == opened);
        // Not what was saved: closing asks.
        scripted.questionAnswers.push_back(false);
        designer.reject();
        // The queued answer was used, which proves that the question came even though the design
        // is back where it was opened.
        QVERIFY(scripted.questionAnswers.empty());
        QVERIFY(scripted.unexpected.isEmpty());
    }

    void closingWithoutSavingSendsNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answerSave");
        QTest::addColumn<bool>("fileChanges");
        // answerSave means nothing in this row, as no question may come; the last column says
        // whether the bytes of the file must differ after closing.
        QTest::newRow("untouched") << false << false << false;
        QTest::newRow("edited, not saved") << true << false << false;
        QTest::newRow("edited, saved on close") << true << true << true;
    }
    void closingWithoutSavingSendsNothing()
    {
        QFETCH(bool, edit);
        QFETCH(bool, answerSave);
        QFETCH(bool, fileChanges);
        testsupport::ScriptedPrompts scripted;
        // Queued only when there is an edit, so a question on closing an untouched design finds no
        // answer and counts as unexpected.
        if (edit)
            scripted.questionAnswers.push_back(answerSave);
        ScopedPrompts guard(&scripted);
        const QByteArray before = digest(m_path);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        if (edit) {
            QVERIFY(designer.selectObject(QStringLiteral("Customer")));
            designer.moveSelected(1, 0);
        }
        designer.reject();
        QVERIFY(scripted.unexpected.isEmpty());
        QCOMPARE(scripted.shown.size(), edit ? 1 : 0);
        QCOMPARE(digest(m_path) != before, fileChanges);
    }

    void pageSetupThroughTheDialog()
    {
        testsupport::ScriptedPrompts scripted;
        // The handlers serve the two editPageSetup() calls in order. They find the fields by
        // object name, which the dialog therefore has to keep.
        scripted.dialogHandlers.push_back([](QDialog *d) {
            d->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(1);
            d->findChild<QDoubleSpinBox *>(QStringLiteral("left"))->setValue(15);
            return int(QDialog::Accepted);
        });
        scripted.dialogHandlers.push_back([](QDialog *d) {
            // Side margins of 150 + 150 = 300 mm. The dialog itself is accepted, so the refusal
            // comes from editPageSetup() checking the values afterwards.
            d->findChild<QDoubleSpinBox *>(QStringLiteral("left"))->setValue(150);
            d->findChild<QDoubleSpinBox *>(QStringLiteral("right"))->setValue(150);
            return int(QDialog::Accepted);
        });
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        QVERIFY(designer.editPageSetup());
        QVERIFY(designer.designTemplate().page.landscape);
        QCOMPARE(designer.designTemplate().page.leftMargin, 15.0);
        QVERIFY(!designer.editPageSetup()); // margins wider than the paper are refused
        // Still the 15 of the first call: a refused setup is dropped whole. The single message
        // below belongs to it as well, since the first call shows none.
        QCOMPARE(designer.designTemplate().page.leftMargin, 15.0);
        QCOMPARE(scripted.messages().size(), 1);
    }

private:
    // Removed with its contents when the test object goes. Files that tests add, such as logo.png,
    // stay until then.
    QTemporaryDir m_dir;
    QString m_path;
    // Designers keep a pointer to this member. init() may assign a new report to it because they
    // are locals of the tests and gone by then.
    Report m_report;
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
