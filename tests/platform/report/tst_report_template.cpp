/*
 * Saves report templates as XML, loads them back and checks that nothing changes on the way, both
 * in memory and through files. One template rich in attributes serves most tests. The others feed
 * the loader foreign or damaged files, which it must refuse with a telling message and without
 * touching the template, and check that the templates shipped in the source tree are byte for byte
 * what toXml() writes.
 */
#include "platform/report/ReportTemplate.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestUtil.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::report;

namespace {

// A template that uses every kind of object and most attributes.
ReportTemplate sample()
{
    ReportTemplate t;
    t.page.landscape = true;
    t.page.leftMargin = 12.5;
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("标题");
    title.height = 15.25;
    ReportObject text;
    text.name = QStringLiteral("Memo1");
    // Has a third decimal on purpose: lengths are saved with two, so this one comes back as 1.01.
    text.x = 1.006;
    text.width = 80;
    // Blanks at both ends, quotes, markup characters and a line break are all things that careless
    // XML handling would trim, join or misread.
    text.text = QStringLiteral("  送货单 <&> \"引号\"\n第二行 [主表.客户名称]  ");
    text.bold = true;
    text.hAlign = HAlign::Center;
    text.borders = BorderLeft | BorderBottom;
    text.fillColor = QColor(0xffeecc);
    text.format = QStringLiteral("number:#,##0.00");
    text.visible = QStringLiteral("Page = 1");
    title.objects.append(text);
    ReportObject line;
    line.type = ObjectType::Line;
    line.name = QStringLiteral("Line1");
    line.y = 14;
    line.width = 190;
    line.height = 0;
    title.objects.append(line);
    ReportObject image;
    image.type = ObjectType::Image;
    image.name = QStringLiteral("Logo");
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The buffer writes the PNG straight into the image data of this object. The object may be
    // appended only afterwards, or the band would get a copy without the picture.
    QBuffer buffer(&image.imageData);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    title.objects.append(image);
    t.bands.append(title);

    Band data;
    data.type = BandType::Data;
    data.name = QStringLiteral("MasterData1");
    data.dataset = QStringLiteral("从表");
    ReportObject chart;
    chart.type = ObjectType::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.chartType = ChartType::Pie;
    chart.dataset = QStringLiteral("从表");
    chart.category = QStringLiteral("从表.商品名称");
    chart.value = QStringLiteral("从表.金额");
    chart.text = QStringLiteral("金额");
    data.objects.append(chart);
    t.bands.append(data);
    Band header;
    header.type = BandType::Header;
    header.name = QStringLiteral("Header1");
    // Refers to the data band by name although it follows that band in the list; loading has to
    // keep both the reference and the order.
    header.dataBand = data.name;
    header.repeatOnNewPage = true;
    t.bands.append(header);
    return t;
}

} // namespace

class TestReportTemplate final : public QObject
{
    Q_OBJECT

private slots:
    void saveLoadSaveIsByteExact()
    {
        const QByteArray first = sample().toXml();
        ReportTemplate loaded;
        QString error;
        QVERIFY2(loaded.fromXml(first, &error), qPrintable(error));
        // Equal bytes alone do not prove that nothing is lost: an attribute that toXml() never
        // wrote would be missing from both texts. Comparing the objects below covers that.
        QCOMPARE(loaded.toXml(), first);
        // Nothing is lost that the file can hold (lengths keep two decimals).
        ReportTemplate expected = sample();
        expected.bands[0].objects[0].x = 1.01;
        // Compared on its own first, because a failure here prints both texts, while the
        // comparison of whole templates only says that they differ.
        QCOMPARE(loaded.bands[0].objects[0].text, expected.bands[0].objects[0].text);
        QVERIFY(loaded == expected);
    }

    void awkwardTextSurvives_data()
    {
        QTest::addColumn<QString>("text");
        // XML readers turn a raw CR LF or a lone CR into LF, so these survive only if the writer
        // escapes the CR.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb");
        QTest::newRow("tab and blanks") << QStringLiteral("\t a  ");
        QTest::newRow("markup") << QStringLiteral("<Band type=\"Data\"/> & ]]>");
        // Text made of blanks alone is easily taken for indentation between elements and dropped.
        QTest::newRow("only blanks") << QStringLiteral("   ");
    }
    void awkwardTextSurvives()
    {
        QFETCH(QString, text);
        ReportTemplate t = sample();
        t.bands[0].objects[0].text = text;
        // The same text goes into two fields, in case they are stored differently. As a condition
        // it makes no sense, but loading does not judge that.
        t.bands[0].objects[0].visible = text;
        ReportTemplate loaded;
        QString error;
        QVERIFY2(loaded.fromXml(t.toXml(), &error), qPrintable(error));
        QCOMPARE(loaded.bands[0].objects[0].text, text);
        QCOMPARE(loaded.bands[0].objects[0].visible, text);
        QCOMPARE(loaded.toXml(), t.toXml());
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("temp.fr3"));
        QString error;
        QVERIFY2(sample().saveToFile(path, &error), qPrintable(error));
        ReportTemplate loaded;
        QVERIFY2(loaded.loadFromFile(path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), sample().toXml());
        // Guards the comparison above, which would also hold if both sides were empty.
        QVERIFY(f.size() > 0);
    }

    void refusesForeignFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("other report product")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4\">"
                          "<TfrxReportPage/></TfrxReport>")
            << "根元素为“TfrxReport”";
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first of them.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << "不是 XML";
        QTest::newRow("empty") << QByteArray() << "不是 XML";
        QTest::newRow("future version")
            << QByteArray("<TallyvanReport version=\"99\"><Page/></TallyvanReport>") << "99";
        QTest::newRow("no version")
            << QByteArray("<TallyvanReport><Page/></TallyvanReport>") << "版本";
        // The page before the band is valid, so this fails only after part of the file has been
        // read. The template must still stay as it was.
        QTest::newRow("unknown band")
            << QByteArray("<TallyvanReport version=\"1\"><Page/><Band type=\"Child\"/>"
                          "</TallyvanReport>")
            << "Child";
        // The message has to quote the value that could not be read, so that it can be found in
        // the file.
        QTest::newRow("bad number")
            << QByteArray("<TallyvanReport version=\"1\"><Page width=\"abc\"/></TallyvanReport>")
            << "abc";
        QTest::newRow("broken xml")
            << QByteArray("<TallyvanReport version=\"1\"><Page/><Band type=\"Data\">") << "第";
        QTest::newRow("no page") << QByteArray("<TallyvanReport version=\"1\"/>") << "页面";
    }
    void refusesForeignFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foreign.fr3"));
        QVERIFY(testsupport::writeBytes(path, content));
        // Starts from a filled template, as a partly applied or cleared one could not be told from
        // an empty template.
        ReportTemplate t = sample();
        const QByteArray before = t.toXml();
        QString error;
        QVERIFY(!t.loadFromFile(path, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(t.toXml(), before); // a refused file leaves the template as it was
    }

    void missingFileIsReported()
    {
        ReportTemplate t;
        QString error;
        QVERIFY(!t.loadFromFile(QStringLiteral("/nonexistent/temp.fr3"), &error));
        // The message must name the path, since the user may not know which template was being
        // opened.
        QVERIFY(error.contains(QStringLiteral("/nonexistent/temp.fr3")));
    }

    // The files in templates/ are in their saved form: loading and saving changes nothing.
    void defaultTemplatesAreCanonical()
    {
        const QDir dir(testsupport::sourceDir() + QStringLiteral("/templates"));
        const QStringList files = dir.entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // An empty folder or a wrong path would otherwise let the test pass without checking a
        // single file.
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            ReportTemplate t;
            QString error;
            QVERIFY2(t.fromXml(bytes, &error), qPrintable(name + QStringLiteral(": ") + error));
            // Any change to what toXml() writes, even in spacing or attribute order, fails here
            // until the templates are saved again in the new form.
            QVERIFY2(t.toXml() == bytes, qPrintable(name));
        }
    }
};

// QImage and QColor work without a GUI application and no text is measured here, so the test also
// runs where there is no display.
QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_report_template.moc"
