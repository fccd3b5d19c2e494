// TallyvanServer: the account-set server with its window in the notification area.
//   --root DIR            data/ and set/ live under DIR (default: the program's folder)
//   --create-demo NAME    make sure an account set NAME exists (folder from --demo-folder)
//   --demo-folder FOLDER  folder of that account set (default "demo")
//   --screenshot FILE     save the window as PNG shortly after start, then end

#include "server/ZuCuangKou.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// A fresh root gets the shipped list and template databases.
void seedDataFolder(const QString &dataPath)
{
    const QStringList sources = {QCoreApplication::applicationDirPath() + QStringLiteral("/data"),
                                 QStringLiteral(TALLYVAN_SHIPPED_DATA_DIR)};
    QDir().mkpath(dataPath);
    for (const QString &name : {QStringLiteral("main.mdb"), QStringLiteral("data.mdb")}) {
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
    QApplication::setApplicationName(QStringLiteral("TallyvanServer"));
    QApplication::setApplicationVersion(QString::fromLatin1(AppVersion));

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
    parser.addOptions({root, demo, demoFolder, shot});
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
    QObject::connect(&instance, &TSingleInstance::ShowRequested, &window,
                     &TFrmZCK_QmrvxS_201109211012::ShiXianShi);
    window.show();

    if (parser.isSet(demo)) {
        QString why;
        if (!window.CreateWithoutPrompt(parser.value(demo), parser.value(demoFolder),
                                        QStringLiteral("演示账套"), &why))
            std::fprintf(stderr, "demo account set not created: %s\n", qPrintable(why));
    }
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(1500, &window, [&window, file] {
            if (!window.grab().save(file, "PNG"))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            window.AskBeforeExit = false;
            window.close();
        });
    }
    return app.exec();
}
