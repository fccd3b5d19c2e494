// TallyvanServer: the account-set server with its window in the notification area.
//   --root DIR            data/ and set/ live under DIR (default: the program's folder)
//   --create-demo NAME    make sure an account set NAME exists (folder from --demo-folder)
//   --demo-folder FOLDER  folder of that account set (default "demo")
//   --exit-on-start-failure
//                         start the service before the window shows; when it cannot start
//                         (port taken, database server refused) or the account set of
//                         --create-demo cannot be made, say why on standard error and end
//                         with status 3
//   --screenshot FILE     save the window as PNG shortly after start (the account-set page to
//                         FILE with "-zangtao" before its extension), then end

#include "server/ZuCuangKou.h"
#include "shared/EndOnSignals.h"
#include "shared/QtTranslations.h"
#include "tools/IconGen/Icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

// A fresh root gets the shipped list and template databases and the template's backup.
void seedDataFolder(const QString &dataPath)
{
    const QStringList sources = {QCoreApplication::applicationDirPath() + QStringLiteral("/data"),
                                 QStringLiteral(TALLYVAN_SHIPPED_DATA_DIR)};
    QDir().mkpath(dataPath);
    for (const QString &name :
         {QStringLiteral("main.mdb"), QStringLiteral("data.mdb"), QStringLiteral("data.VmBak")}) {
        const QString target = QDir(dataPath).filePath(name);
        if (QFile::exists(target))
            continue;
        for (const QString &folder : sources) {
            const QString source = QDir(folder).filePath(name);
            if (QDir(folder).canonicalPath() != QDir(dataPath).canonicalPath() &&
                QFile::copy(source, target)) {
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
                break;
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Shutdown, log-out, kill or Ctrl+C stop the service and end the program as the window's
    // exit does, without the question; one that comes before the window is there ends it too.
    TFrmZCK_QmrvxS_201109211012 *serverWindow = nullptr;
    EndOnSignals(&app, [&serverWindow] {
        if (!serverWindow) {
            QCoreApplication::quit();
            return;
        }
        serverWindow->AskBeforeExit = false;
        serverWindow->close();
    });
    QApplication::setApplicationName(QStringLiteral("TallyvanServer"));
    QApplication::setWindowIcon(TallyvanIcon(QStringLiteral("server")));
    QApplication::setApplicationVersion(QString::fromLatin1(AppVersion));
    if (QString why; !InstallQtTranslations(app, &why))
        qWarning("%s", qPrintable(why)); // Qt's English texts then

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Root folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption demo(QStringLiteral("create-demo"),
                                  QStringLiteral("Create this account set unless it exists."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption demoFolder(QStringLiteral("demo-folder"),
                                        QStringLiteral("Folder of the demo account set."),
                                        QStringLiteral("FOLDER"), QStringLiteral("demo"));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window as PNG, then end."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption mustServe(
        QStringLiteral("exit-on-start-failure"),
        QStringLiteral("End with status 3 when the service cannot start, instead of a box."));
    parser.addOptions({root, demo, demoFolder, shot, mustServe});
    parser.process(app);

    const QString rootFolder =
        parser.isSet(root) ? parser.value(root) : QCoreApplication::applicationDirPath();
    QDir().mkpath(rootFolder);

    TSingleInstance instance(TSingleInstance::DefaultName(rootFolder));
    if (!instance.Claim())
        return 0;

    const TAppInfo_vm info = MakeAppInfo(rootFolder);
    seedDataFolder(info.DataPath);

    TFrmZCK_QmrvxS_201109211012 window(rootFolder);
    serverWindow = &window;
    QObject::connect(&instance, &TSingleInstance::ShowRequested, &window,
                     &TFrmZCK_QmrvxS_201109211012::ShiXianShi);
    // Before the window shows: its first showing may open boxes that nobody sees on a
    // virtual screen.
    if (parser.isSet(demo)) {
        QString why;
        if (!window.CreateWithoutPrompt(parser.value(demo), parser.value(demoFolder),
                                        QStringLiteral("演示账套"), &why)) {
            std::fprintf(stderr,
                         "TallyvanServer: 演示账套没有建立 (demo account set not created): %s\n",
                         qPrintable(why));
            // A script that asked for it would otherwise wait on a server without its set.
            if (parser.isSet(mustServe)) {
                window.AskBeforeExit = false;
                return 3;
            }
        }
    }
    if (parser.isSet(mustServe)) {
        QString why;
        if (!window.StartServerQuietly(&why)) {
            std::fprintf(stderr, "TallyvanServer: %s\n", qPrintable(why));
            for (const QString &restore : window.ServiceControl().FinishedRestores())
                std::fprintf(stderr, "TallyvanServer: %s\n", qPrintable(restore));
            window.AskBeforeExit = false;
            return 3;
        }
        const QString report = window.ServiceControl().StartReport();
        if (!report.isEmpty())
            std::fprintf(stderr, "TallyvanServer: %s\n", qPrintable(report));
    }
    window.show();

    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(1500, &window, [&window, file] {
            auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgc1"));
            const QFileInfo fi(file);
            const QString second =
                QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral("-zangtao.png"));
            bool saved = window.grab().save(file, "PNG");
            if (pages) {
                pages->setCurrentIndex(1);
                saved = window.grab().save(second, "PNG") && saved;
                pages->setCurrentIndex(0);
            }
            if (!saved)
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            window.AskBeforeExit = false;
            window.close();
        });
    }
    return app.exec();
}
