#include "client/app/AppWindows.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "shared/EndOnSignals.h"
#include "shared/QtTranslations.h"
#include "tools/IconGen/Icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Shutdown, log-out, kill or Ctrl+C end the program as its exit does, without the
    // question; a dialog open at that moment is dismissed first.
    TFrmZuCuangKou *mainWindow = nullptr;
    EndOnSignals(&app, [&mainWindow] {
        AskOnClose = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        if (mainWindow)
            mainWindow->close();
        else
            QCoreApplication::quit();
    });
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
    mainWindow = &window;
    TDm1 dm;
    AskOnClose = true;
    window.showMaximized();
    return app.exec();
}
