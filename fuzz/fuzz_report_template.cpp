// libFuzzer target for the print-template loader (operators import template files) and
// what a print does with what it loaded: check, lay out pages over small datasets, paint.
#include "fuzz/FuzzSupport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace platform::report;
using platform::OleVariant;

namespace {

// Three rows for every dataset the template names, fields a, b, c of mixed kinds.
void addDatasets(Report &report)
{
    QStringList names;
    for (const Band &b : report.reportTemplate().bands) {
        names << b.dataset;
        for (const ReportObject &o : b.objects)
            names << o.dataset;
    }
    names.removeAll(QString());
    names.removeDuplicates();
    for (const QString &name : names.mid(0, 8)) {
        auto table = std::make_shared<TableDataSource>(
            QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        table->addRow({OleVariant(QStringLiteral("苹果")), OleVariant(3), OleVariant(2.5)});
        table->addRow({OleVariant::null(), OleVariant(-7), OleVariant(QStringLiteral("x"))});
        table->addRow({OleVariant(QString(200, u'长')), OleVariant(0), OleVariant(1e300)});
        report.setDataset(ReportDataset(name, table));
    }
}

} // namespace

// Never destroyed: libFuzzer ends with exit(), after which Qt cannot tear down cleanly.
QGuiApplication *g_app = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(*argc, *argv);
    return 0;
}

// The font cache fontconfig builds for the application that is never destroyed.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ReportTemplate t;
    QString error;
    if (!t.fromXml(fuzz::view(data, size), &error)) {
        fuzz::check(!error.isEmpty(), "a refused template gave no reason");
        fuzz::check(t == ReportTemplate(), "a refused template changed the one loaded into");
        return 0;
    }
    // Saving rounds lengths; after that one step the saved form is a fixed point.
    const QByteArray saved = t.toXml();
    ReportTemplate back;
    fuzz::check(back.fromXml(saved, &error), "the saved form of a template was refused");
    const QByteArray savedAgain = back.toXml();
    fuzz::check(savedAgain == saved, "template changed over saving and loading");

    Report report;
    report.setTemplate(t);
    report.setReportDate(QDateTime(QDate(2016, 10, 1), QTime(8, 30)));
    addDatasets(report);
    report.check();
    if (!report.prepare(&error))
        return 0;
    const PreparedReport &prepared = report.prepared();
    if (!prepared.pages.isEmpty()) {
        QImage image(105, 149, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ReportPainter::paintPage(painter, prepared.pages.first(), 0.5);
    }
    return 0;
}
