// report_demo: the preview of the default delivery-note template with a sample note.
//   report_demo                       show the preview window
//   report_demo --screenshot FILE     render the window to a PNG and quit
//   report_demo --write-templates DIR write the default templates as DIR/<type>.fr3
//   --statistics                      a monthly sales statistics report instead
//   --designer                        open the designer on the template (with --screenshot:
//                                     the designer is what is rendered)
//   --add-chart                       with --designer: add a summary band and a chart in it
//                                     through the designer's toolbar
#include "SampleData.h"

#include "platform/report/DefaultTemplates.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <memory>

using namespace platform::report;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);

    const qsizetype write = args.indexOf(QStringLiteral("--write-templates"));
    if (write > 0 && write + 1 < args.size()) {
        const QDir dir(args[write + 1]);
        for (const QString &type : defaults::templateTypes()) {
            QString error;
            if (!defaults::templateFor(type).saveToFile(dir.filePath(type + QStringLiteral(".fr3")),
                                                        &error)) {
                err << error << Qt::endl;
                return 1;
            }
        }
        return 0;
    }

    Report report;
    if (args.contains(QStringLiteral("--statistics"))) {
        report.setTemplate(defaults::templateFor(QStringLiteral("XsMxtjAnYMb")));
        reportdemo::fillMonthlyStatistics(report, 12);
    } else {
        report.setTemplate(defaults::templateFor(QStringLiteral("ShdMb")));
        reportdemo::fillDeliveryNote(report, 4, 10);
    }
    for (const QString &problem : report.check())
        err << problem << Qt::endl;
    QString error;
    if (!report.prepare(&error)) {
        err << error << Qt::endl;
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("送货单打印"));
    auto *preview = new ReportPreview(&window);
    preview->setReport(report.prepared());
    window.setCentralWidget(preview);
    QToolBar *bar = window.addToolBar(QStringLiteral("tools"));
    auto *zoom = new QComboBox(bar);
    for (const char *z : {"10%", "25%", "50%", "75%", "100%", "150%", "200%", "250%", "500%"})
        zoom->addItem(QString::fromLatin1(z));
    zoom->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(zoom);
    QObject::connect(zoom, &QComboBox::currentTextChanged, preview, [preview](const QString &t) {
        if (const auto zoom = ReportPreview::zoomFromText(t))
            preview->setZoom(*zoom);
    });
    bar->addAction(QStringLiteral("设计模板"), &window, [&] {
        ReportDesigner designer(&report, QString(), &window);
        designer.exec();
        report.prepare();
        preview->setReport(report.prepared());
    });
    window.resize(1000, 1150);
    window.show();

    std::unique_ptr<ReportDesigner> designer;
    if (args.contains(QStringLiteral("--designer"))) {
        designer = std::make_unique<ReportDesigner>(&report, QString());
        designer->selectObject(QStringLiteral("Customer"));
        designer->show();
        if (args.contains(QStringLiteral("--add-chart"))) {
            for (const char *action : {"actAddBandSummary", "actAddChart"})
                if (auto *a = designer->findChild<QAction *>(QString::fromLatin1(action)))
                    a->trigger();
        }
    }
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        const QString file = args[shot + 1];
        int result = 0;
        QTimer::singleShot(300, &app, [&] {
            QWidget *shown = designer ? static_cast<QWidget *>(designer.get()) : &window;
            if (!shown->grab().save(file)) {
                err << "cannot write " << file << Qt::endl;
                result = 1;
            }
            app.exit(result); // quit() would close the windows, and a changed design asks
        });
        app.exec();
        return result;
    }
    return app.exec();
}
