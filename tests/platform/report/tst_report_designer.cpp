#include "platform/report/DefaultTemplates.h"
#include "platform/report/ReportDesigner.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestUtil.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

} // namespace

class TestReportDesigner final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("temp.fr3"));
        QString error;
        QVERIFY(defaults::templateFor(QStringLiteral("ShdMb")).saveToFile(m_path, &error));
        m_report = Report();
        QVERIFY(m_report.loadFromFile(m_path, &error));
        auto master = std::make_shared<TableDataSource>(
            QStringList{QStringLiteral("WLDW"), QStringLiteral("DDH")},
            QList<QList<OleVariant>>{
                {QStringLiteral("杭州明远五金经营部"), QStringLiteral("DD-1")}});
        m_report.setDataset(
            ReportDataset(QStringLiteral("主表"), master,
                          {QStringLiteral("WLDW=客户名称"), QStringLiteral("DDH=订单号")}));
        m_report.registerFunction(
            {QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
             QStringLiteral("function f数字转大写金额(xx: extended): string;"),
             QStringLiteral("数字到大写金额")});
    }

    void mouseMovesAFieldAndSaveWritesIt()
    {
        testsupport::ScriptedPrompts scripted;
        ScopedPrompts guard(&scripted);
        const QByteArray before = digest(m_path);
        {
            ReportDesigner designer(&m_report, m_path);
            designer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&designer));
            DesignCanvas *canvas = designer.canvas();
            int band = -1;
            QVERIFY(m_report.reportTemplate().findObject(QStringLiteral("Customer"), &band));
            int index = -1;
            const Band &b = designer.designTemplate().bands[band];
            for (int i = 0; i < b.objects.size(); ++i)
                if (b.objects[i].name == u"Customer")
                    index = i;
            const QPoint start = canvas->objectRect(band, index).center().toPoint();
            const double k = canvas->pixelsPerMm();
            const QPoint delta(int(std::lround(20 * k)), int(std::lround(3 * k)));
            QTest::mousePress(canvas, Qt::LeftButton, {}, start);
            QTest::mouseMove(canvas, start + delta / 2);
            QTest::mouseMove(canvas, start + delta);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + delta);
            QCOMPARE(designer.selectedBand(), band);
            QCOMPARE(designer.selectedObject(), index);
            const ReportObject *moved = designer.currentObject();
            QCOMPARE(moved->x, 20.0);
            QCOMPARE(moved->y, 23.0 + 3.0);
            QVERIFY(designer.isModified());
            // The property table shows the new place.
            auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
            QVERIFY(props);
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
        ReportTemplate expected = defaults::templateFor(QStringLiteral("ShdMb"));
        ReportObject *o = expected.findObject(QStringLiteral("Customer"));
        o->x = 20;
        o->y = 26;
        QVERIFY(reloaded == expected); // nothing else changed
        QCOMPARE(m_report.reportTemplate().findObject(QStringLiteral("Customer"))->x, 20.0);
    }

    void resizeHandleChangesTheSize()
    {
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(designer.selectObject(QStringLiteral("Number")));
        DesignCanvas *canvas = designer.canvas();
        const QRectF r = canvas->objectRect(designer.selectedBand(), designer.selectedObject());
        const QPoint corner = r.bottomRight().toPoint();
        const double k = canvas->pixelsPerMm();
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(canvas,
                         corner + QPoint(int(std::lround(-10 * k)), int(std::lround(2 * k))));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner);
        QCOMPARE(designer.currentObject()->width, 70.0);
        QCOMPARE(designer.currentObject()->height, 8.0);
        QCOMPARE(designer.currentObject()->x, 110.0);
    }

    void keyboardNudges_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("right") << int(Qt::Key_Right) << false << QRectF(110.5, 23, 80, 6);
        QTest::newRow("up") << int(Qt::Key_Up) << false << QRectF(110, 22.5, 80, 6);
        QTest::newRow("wider") << int(Qt::Key_Right) << true << QRectF(110, 23, 80.5, 6);
        QTest::newRow("lower") << int(Qt::Key_Up) << true << QRectF(110, 23, 80, 5.5);
    }
    void keyboardNudges()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QRectF, expected);
        ReportDesigner designer(&m_report, m_path);
        designer.show();
        QVERIFY(designer.selectObject(QStringLiteral("Number")));
        QTest::keyClick(designer.canvas(), Qt::Key(key),
                        shift ? Qt::ShiftModifier : Qt::NoModifier);
        const ReportObject *o = designer.currentObject();
        QCOMPARE(QRectF(o->x, o->y, o->width, o->height), expected);
        QTest::keyClick(designer.canvas(), Qt::Key_Delete);
        QVERIFY(!designer.designTemplate().findObject(QStringLiteral("Number")));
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
        emit data->itemDoubleClicked(field, 0);
        ReportObject *added = designer.currentObject();
        QVERIFY(added);
        QCOMPARE(added->text, QStringLiteral("[主表.订单号]"));
        emit data->itemDoubleClicked(function, 0);
        QCOMPARE(added->text, QStringLiteral("[主表.订单号][f数字转大写金额()]"));
        added->text = QStringLiteral("[主表.订单号]");
        const QString name = added->name;
        QString error;
        QVERIFY(designer.save(&error));
        // The report uses the saved design at once.
        m_report.setFunctionHandler([](const QString &, const QList<OleVariant> &) {
            return OleVariant(QStringLiteral("零"));
        });
        QVERIFY(m_report.prepare());
        bool found = false;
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
        QVERIFY(testsupport::writeBytes(notPicture, "<TallyvanReport/>"));
        testsupport::ScriptedPrompts scripted;
        scripted.fileAnswers = {notPicture, picture};
        ScopedPrompts guard(&scripted);
        ReportDesigner designer(&m_report, m_path);
        QVERIFY(designer.selectObject(QStringLiteral("ReportTitle1")));
        const int before = int(designer.designTemplate().bands[0].objects.size());
        QVERIFY(!designer.addImageFromFile());
        QCOMPARE(scripted.messages().size(), 1);
        QCOMPARE(designer.designTemplate().bands[0].objects.size(), before);
        QVERIFY(designer.addImageFromFile());
        const ReportObject *image = designer.currentObject();
        QCOMPARE(image->type, ObjectType::Image);
        QCOMPARE(image->height, 15.0); // keeps the picture's proportions at 30 mm wide
        const QString imageName = image->name;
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
        QCOMPARE(QImage::fromData(saved->imageData).size(), QSize(40, 20));
        QCOMPARE(reloaded.bands[0].objects.size(), before + 3);
        QVERIFY(scripted.unexpected.isEmpty());
    }

    void editingAPropertyInTheTable()
    {
        ReportDesigner designer(&m_report, m_path);
        QVERIFY(designer.selectObject(QStringLiteral("Title")));
        auto *props = designer.findChild<QTableWidget *>(QStringLiteral("properties"));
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

    void closingWithoutSavingSendsNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answerSave");
        QTest::addColumn<bool>("fileChanges");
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
        scripted.dialogHandlers.push_back([](QDialog *d) {
            d->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(1);
            d->findChild<QDoubleSpinBox *>(QStringLiteral("left"))->setValue(15);
            return int(QDialog::Accepted);
        });
        scripted.dialogHandlers.push_back([](QDialog *d) {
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
        QCOMPARE(designer.designTemplate().page.leftMargin, 15.0);
        QCOMPARE(scripted.messages().size(), 1);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    Report m_report;
};

QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
