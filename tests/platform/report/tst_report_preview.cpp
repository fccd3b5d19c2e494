/*
 * Shows hand-built prepared reports in the preview widget and checks zoom limits, page and canvas
 * sizes, the parsing of typed zoom values and the pixels that are painted. No template or data is
 * involved: each report goes straight to setReport(), and sizes are then read from the preview or
 * from a grabbed image.
 */
#include "platform/report/ReportPreview.h"

#include <QtTest>

using namespace platform::report;

class TestReportPreview final : public QObject
{
    Q_OBJECT

private slots:
    void zoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("expected");
        QTest::newRow("25%") << 0.25 << 0.25;
        QTest::newRow("10% is the least") << 0.10 << 0.10;
        QTest::newRow("below the least") << 0.01 << 0.10;
        QTest::newRow("500% is the most") << 5.0 << 5.0;
        QTest::newRow("above the most") << 9.0 << 5.0;
        // NaN compares false with both limits, so clamping alone would let it through. It has to
        // be caught separately and falls back to 100%.
        QTest::newRow("not a number") << qQNaN() << 1.0;
    }
    void zoom()
    {
        QFETCH(double, zoom);
        QFETCH(double, expected);
        PreparedReport report;
        report.pages.append(PreparedPage{});
        report.pages.append(PreparedPage{});
        ReportPreview preview;
        preview.resize(800, 600);
        preview.setReport(report);
        preview.show();
        // Taken before setZoom, so it is the size at 100% that the zoomed sizes are measured
        // against.
        const QSize full = preview.pageSizeInPixels(0);
        QCOMPARE(full, QSize(794, 1123)); // A4 at 96 dpi
        const QSize fullCanvas = preview.widget()->size();
        preview.setZoom(zoom);
        QCOMPARE(preview.zoom(), expected);
        const QSize s = preview.pageSizeInPixels(0);
        // Both sizes are rounded to whole pixels, and the error in the full size grows with the
        // zoom. A4 is about 793.7 pixels wide: five times that is 3968.5, while five times the
        // rounded 794 is 3970, well inside the 6 pixels allowed.
        QVERIFY(std::abs(s.width() - full.width() * expected) <= 1 + expected);
        QVERIFY(std::abs(s.height() - full.height() * expected) <= 1 + expected);
        // The scrolled canvas follows: two pages under each other.
        QVERIFY(preview.widget()->height() >= 2 * s.height());
        if (expected < 1.0)
            QVERIFY(preview.widget()->height() < fullCanvas.height());
        const QImage shot = preview.grab().toImage();
        QVERIFY(!shot.isNull());
    }

    void zoomBoxEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("zoom");
        QTest::newRow("25%") << "25%" << 0.25;
        QTest::newRow("with blanks") << " 150 % " << 1.5;
        QTest::newRow("no percent sign") << "500" << 5.0;
        // -1 stands for no result, as the column holds a plain double and no real zoom is
        // negative.
        QTest::newRow("not a number") << "abc" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }
    void zoomBoxEntries()
    {
        QFETCH(QString, text);
        QFETCH(double, zoom);
        const auto parsed = ReportPreview::zoomFromText(text);
        if (zoom < 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(*parsed, zoom);
    }

    void paintsTheText()
    {
        PreparedReport report;
        PreparedPage page;
        PreparedItem item;
        // Nothing lays this item out, so the lines, line height and font size that breakTextLines
        // would otherwise fill in are set by hand.
        item.rect = QRectF(10, 10, 60, 20);
        item.text = QStringLiteral("送货单");
        item.lines = {item.text};
        item.lineHeight = 6;
        item.fontFamily = QStringLiteral("Noto Sans CJK SC");
        item.fontSize = 20;
        item.fillColor = Qt::yellow;
        page.items.append(item);
        report.pages.append(page);
        ReportPreview preview;
        preview.resize(900, 1200);
        preview.setReport(report);
        preview.show();
        const QImage shot = preview.widget()->grab().toImage();
        // Somewhere in the cell there are dark (text) pixels on the yellow fill.
        const double k = 96 / 25.4;
        const int y0 = 12 + int(10 * k);
        int dark = 0;
        int yellow = 0;
        for (int y = y0; y < y0 + int(20 * k); ++y)
            for (int x = std::max(0, (shot.width() - 794) / 2) + int(10 * k);
                 x < std::max(0, (shot.width() - 794) / 2) + int(70 * k); ++x) {
                const QColor c = shot.pixelColor(x, y);
                dark += c.lightness() < 80;
                yellow += c == QColor(Qt::yellow);
            }
        // Low limits out of about 17000 pixels, so that a different font or smoothing does not
        // fail the test, while a missing fill or missing text does.
        QVERIFY(yellow > 100);
        QVERIFY(dark > 20);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
