// Qt's own texts in both programs are Chinese once the translations are installed.

#include "shared/QtTranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

// The widgets are built inside each test and never shown, so the checks read the texts straight
// from the child buttons and labels.
class TestQtTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void fileDialog();
};

void TestQtTranslations::initTestCase()
{
    QString why;
    // Runs before the other tests, and a failure here ends the run with the reason from why. The
    // translators must be in place before a widget is built, because the dialogs fetch their texts
    // as they are created.
    QVERIFY2(InstallQtTranslations(*QCoreApplication::instance(), &why), qPrintable(why));
}

void TestQtTranslations::messageBoxButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("english");

    // The English texts carry Qt's own accelerator marks, so an untranslated button compares equal
    // and fails.
    QTest::newRow("OK") << int(QMessageBox::Ok) << "OK";
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Yes";
    QTest::newRow("No") << int(QMessageBox::No) << "&No";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancel";
}

void TestQtTranslations::messageBoxButtons()
{
    QFETCH(int, button);
    QFETCH(QString, english);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButtons(button));
    const QString text = box.button(QMessageBox::StandardButton(button))->text();
    QVERIFY2(text != english, qPrintable(text));
    // Some Chinese character in the text.
    QVERIFY2(std::any_of(text.begin(), text.end(),
                         [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }),
             qPrintable(text));
}

void TestQtTranslations::fileDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("请选择备份文件"));
    // Qt's own dialog has the labels looked up below by object name; a native one would not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(!lookIn->text().contains(QStringLiteral("Look in")), qPrintable(lookIn->text()));
    auto *fileType = dialog.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
    QVERIFY(fileType);
    QVERIFY2(!fileType->text().contains(QStringLiteral("Files of type")),
             qPrintable(fileType->text()));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
