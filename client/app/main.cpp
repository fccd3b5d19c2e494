#include "client/app/AppWindows.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "shared/QtTranslations.h"
#include "tools/IconGen/Icons.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraTallyvan"));
    QApplication::setWindowIcon(TallyvanIcon(QStringLiteral("client")));
    if (QString why; !InstallQtTranslations(app, &why))
        qWarning("%s", qPrintable(why)); // Qt's English texts then
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("Folder holding data/ and set/."),
                                  QStringLiteral("DIR"));
    parser.addOption(root);
    parser.process(app);

    // Every window library registers its windows before the menus are built.
    RegisterAllWindows(Windows());

    TFrmZuCuangKou window(QCoreApplication::applicationFilePath(), parser.value(root));
    TDm1 dm;
    AskOnClose = true;
    window.showMaximized();
    return app.exec();
}
