// The print windows and the template chooser without a server: previews with blank lines,
// report functions in a template, exports, printing without a printer and to a PDF file,
// and the chooser over the local template store.

#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/PrintTarget.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"
#include "shared/IniUtils.h"
#include "tests/client/printing/PrintingFixture.h"
#include "tests/support/WidgetChild.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace printingtest;
using platform::report::ReportPrinting;
using testsupport::child;

// Operates the print window and the template chooser through their child widgets, which are looked
// up by object name, while queued answers stand in for the user at every dialog. Qt Test runs init
// before and cleanup after each test and each table row, so program state, data module and stored
// templates are fresh every time. Tests with a print window get it from window(), which writes the
// template file first. Within one test the ini files carry settings from one window to the next.
// Answers must be queued before the action that opens the dialog.
class TestPrintingWindows final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blankLines_data();
    void blankLines();
    void minimumKeptPerTemplate();
    void storedMinimumBrought_data();
    void storedMinimumBrought();
    void functionsInTemplate();
    void noPrinter();
    void exportName_data();
    void exportName();
    void printToPdf();
    void badTemplateFile();
    void chooserList();
    void chooserCopies_data();
    void chooserCopies();
    void chooserPreview();
    void chooserRefusals();
    void chooserEmptyList();

private:
    std::unique_ptr<TFrmSonHuoDanDaYin> window(const QString &name, int lines);
    std::unique_ptr<clienttest::ProgramState> m_state;
    // Created after m_state and reset before it, so the module lives entirely within the life of
    // the program state.
    std::unique_ptr<TDm1> m_dm;
};

// The program state comes first, then the user's rights string is filled with ones, then the
// module is made and the store attached. Both templates have the same body, so tests that use them
// can differ only by template name.
void TestPrintingWindows::init()
{
    m_state = std::make_unique<clienttest::ProgramState>();
    CurUser.QuanXian = QString(QuanXianCount, u'1');
    m_dm = std::make_unique<TDm1>();
    // Stopped so that it cannot fire while a test lets events run.
    m_dm->tmr1().stop();
    QVERIFY(attachStore(*m_dm));
    QVERIFY(putTemplate(*m_dm, "ShdMb", "默认", defaultShd()));
    QVERIFY(putTemplate(*m_dm, "ShdMb", "另一个", defaultShd()));
    // The current printer is static and outlives a test; without this, the choice made by
    // printToPdf or chooserPreview would reach the next one.
    ReportPrinting::setCurrentPrinter(QString());
}

void TestPrintingWindows::cleanup()
{
    // Must run before m_state is reset, as the list of prompts belongs to it. A dialog that no
    // test foresaw fails the test here, with its text.
    QVERIFY2(m_state->prompts().unexpected.isEmpty(),
             qPrintable(m_state->prompts().unexpected.join('\n')));
    m_dm.reset();
    m_state.reset();
}

// A print window over the template `name` written as the chooser writes it.
std::unique_ptr<TFrmSonHuoDanDaYin> TestPrintingWindows::window(const QString &name, int lines)
{
    // Every window uses this same path, so a second call overwrites the file of the first. Tests
    // that need another template overwrite it again between window() and show().
    const QString file = ZtInfo.Path + "temp.fr3";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(defaultShd()) < 0)
        return nullptr;
    // Closing flushes the buffered bytes; the window would otherwise be able to read a short file.
    f.close();
    auto w = std::make_unique<TFrmSonHuoDanDaYin>(nullptr, 1);
    // The type and the name below together form the ini key of the minimum, for example
    // "ShdMb默认MinNum".
    w->MuBanLeiXin = "ShdMb";
    w->MuBanMin = name;
    w->MuBanFile = file;
    w->SetZb(noteMaster());
    w->SetCb(noteLines(lines));
    return w;
}

void TestPrintingWindows::blankLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("numbers");
    // Blank lines continue the numbering of the real ones: 3 lines and a minimum of 10 give seven
    // rows, numbered 4 to 10.
    QTest::newRow("3 of 10") << 3 << 10 << QStringList{"4", "5", "6", "7", "8", "9", "10"};
    QTest::newRow("0 of 10") << 0 << 10
                             << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QTest::newRow("10 of 10") << 10 << 10 << QStringList{};
    // More lines than the minimum: nothing is added, and the count must not go negative.
    QTest::newRow("12 of 10") << 12 << 10 << QStringList{};
}

void TestPrintingWindows::blankLines()
{
    QFETCH(int, lines);
    QFETCH(int, minimum);
    QFETCH(QStringList, numbers);
    auto w = window("默认", lines);
    // The minimum has to be set before buKonhang, which fills the blank-line dataset from it.
    w->SetZuiShaoTiaoMu(minimum);
    QVERIFY(w->buKonhang());
    QCOMPARE(w->KongHangCount(), numbers.size());
    const auto *ds = w->Report().dataset("空行");
    QStringList got;
    for (int r = 0; r < ds->rowCount(); ++r)
        got << ds->value(r, ds->fieldIndex("序号")).displayText();
    QCOMPARE(got, numbers);
    // The printout carries them in the blank-line band's first cell.
    QVERIFY(w->Report().loadFromFile(w->MuBanFile, nullptr));
    // The window is never shown in this test, so the report is laid out by hand. This comes after
    // both the loading of the template and buKonhang, since it needs the bands and the rows.
    QVERIFY(w->Report().prepare());
    const QStringList texts = printedTexts(w->Report().prepared());
    for (const QString &n : numbers)
        QVERIFY2(texts.contains(n), qPrintable(n));
    // The real lines must still be printed beside the blank ones.
    for (int i = 1; i <= lines; ++i)
        QVERIFY(texts.contains(QStringLiteral("商品%1").arg(i)));
}

// Each block destroys its window before the next one opens, so a value seen again can only have
// come through the ini file.
void TestPrintingWindows::minimumKeptPerTemplate()
{
    {
        auto w = window("默认", 3);
        w->show();
        QCOMPARE(w->ZuiShaoTiaoMu(), 10);
        QCOMPARE(w->KongHangCount(), 7);
        child<QSpinBox>(w.get(), "SEdtedt1")->setValue(15);
        // The button applies the new minimum: 15 less the 3 real lines leaves 12 blank ones, the
        // last of them numbered 15.
        child<QToolButton>(w.get(), "btnChongXian")->click();
        QCOMPARE(w->KongHangCount(), 12);
        QVERIFY(printedTexts(w->Preview()->report()).contains("15"));
        w->close();
    }
    {
        auto w = window("默认", 3);
        w->show();
        // A new window starts with the 15 of the previous one, because type and template name are
        // the same.
        QCOMPARE(w->ZuiShaoTiaoMu(), 15);
        QCOMPARE(w->KongHangCount(), 12);
        w->close();
    }
    {
        auto w = window("另一个", 3);
        w->show();
        // Another template name means another key, so the 15 does not show here.
        QCOMPARE(w->ZuiShaoTiaoMu(), 10);
        w->close();
    }
    // A direct print never shows the window and writes nothing.
    {
        auto w = window("另一个", 3);
        w->SetZhi();
        w->SetZuiShaoTiaoMu(20);
    }
    // The 10 was stored by the window closed in the third block. Had the unshown window written,
    // it would read 20; had closing stored nothing, the fallback "none" would appear.
    QCOMPARE(IniReadString("ShdMb另一个MinNum", "FrmSonHuoDanDaYin", ZtInfo.IniFile, "none"),
             QStringLiteral("10"));
}

void TestPrintingWindows::storedMinimumBrought_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("60") << 60 << 50;
}

void TestPrintingWindows::storedMinimumBrought()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    // Stored directly, past the limits of the spin box, as a hand-edited file might hold it.
    IniWriteInteger("ShdMb默认MinNum", "FrmSonHuoDanDaYin", stored, ZtInfo.IniFile);
    // With no real lines the number of blank lines equals the minimum, so 60 must show as 50 in
    // both checks.
    auto w = window("默认", 0);
    w->show();
    QCOMPARE(w->ZuiShaoTiaoMu(), shown);
    QCOMPARE(w->KongHangCount(), shown);
}

void TestPrintingWindows::functionsInTemplate()
{
    auto w = window("默认", 3);
    platform::report::ReportTemplate t;
    platform::report::Band b;
    b.type = platform::report::BandType::ReportTitle;
    b.name = "Title";
    b.height = 10;
    platform::report::ReportObject o;
    o.name = "Calls";
    o.width = 190;
    // Mixes upper and lower case, and calls with empty parentheses and with none. The last two
    // take their values from the window: 3 lines, and the default minimum of 10.
    o.text = "[f数字转大写金额(0)]|[F单个整数转中文数(7)]|[f细项记录数]|[f最少打印行()]";
    b.objects.append(o);
    t.bands.append(b);
    // Replaces the file written by window(); it must happen before show(), which loads the
    // template.
    QVERIFY(t.saveToFile(w->MuBanFile, nullptr));
    w->show();
    const QStringList texts = printedTexts(w->Preview()->report());
    QVERIFY2(!texts.isEmpty(), "nothing printed");
    QCOMPARE(texts.first(), QStringLiteral("零元整|柒|3|10"));
}

void TestPrintingWindows::noPrinter()
{
    // The messages expected below appear just where no printer is installed, so the test cannot
    // hold on other machines.
    if (ReportPrinting::hasPrinters())
        QSKIP("this machine has a printer installed");
    auto w = window("默认", 3);
    w->show();
    QCOMPARE(w->Preview()->pageCount(), 1);
    child<QComboBox>(w.get(), "Cbb1")->setCurrentText("25%");
    QCOMPARE(w->Preview()->zoom(), 0.25);

    QTemporaryDir out;
    // Exporting needs no printer, so it must succeed here; the path is queued before DaoChu asks
    // for it.
    m_state->prompts().fileAnswers.push_back(out.filePath("note.html"));
    QVERIFY(w->DaoChu(platform::report::ExportFormat::Html));
    QVERIFY(QFileInfo(out.filePath("note.html")).size() > 0);

    w->DaYin();
    // A refused print leaves the preview open, unlike the successful one in printToPdf.
    QVERIFY(w->isVisible());
    QVERIFY(!w->ZhiJieDaYin());
    // One message from DaYin and one from ZhiJieDaYin, and none from the export.
    QCOMPARE(m_state->prompts().messages(),
             (QStringList{clienttest::infoText("您电脑中没有安装打印机！"),
                          clienttest::infoText("您电脑中没有安装打印机！")}));
}

void TestPrintingWindows::exportName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("offered");
    QTest::newRow("number") << "DJBH"
                            << "SHD001"
                            << "SHD001.xml";
    QTest::newRow("no key") << ""
                            << "SHD001"
                            << "";
    QTest::newRow("not a field") << "NOSUCH"
                                 << "SHD001"
                                 << "";
    // The number is cleaned before it is offered: "../../x" becomes "_._x", then the extension of
    // the format is added.
    QTest::newRow("number with a path") << "DJBH"
                                        << "../../x"
                                        << "_._x.xml";
}

void TestPrintingWindows::exportName()
{
    QFETCH(QString, field);
    QFETCH(QString, number);
    QFETCH(QString, offered);
    // The field name is read from the ini file of the program, not from the ZtInfo one that holds
    // the minimum, and section and key are the same word.
    IniWriteString("ShdExpfdName", "ShdExpfdName", field, AppInfo.IniFile);
    auto w = window("默认", 2);
    w->SetZb(noteMaster(number));
    w->show();
    m_state->prompts().fileAnswers.push_back(QString()); // cancelled
    // An empty answer means cancel, so DaoChu returns false; the prompt has still recorded the
    // path it proposed.
    QVERIFY(!w->DaoChu(platform::report::ExportFormat::SpreadsheetXml));
    const auto &asked = m_state->prompts().shown.last();
    QCOMPARE(asked.kind, QStringLiteral("save"));
    if (offered.isEmpty()) {
        // Without a name the dialog may still propose a path, so the test asks merely that it does
        // not end in a ready file name.
        QVERIFY2(!asked.text.endsWith(".xml"), qPrintable(asked.text));
    } else {
        QCOMPARE(QFileInfo(asked.text).fileName(), offered);
        // The proposal stays directly in the home directory, even for the number that contains
        // "../".
        QCOMPARE(QFileInfo(asked.text).absolutePath(), QDir::homePath());
    }
}

void TestPrintingWindows::printToPdf()
{
    // PdfFilePrinter is an entry of its own among the printers, so this test also runs on machines
    // without a real one.
    ReportPrinting::setCurrentPrinter(QString::fromUtf16(PdfFilePrinter));
    IniWriteString("ShdExpfdName", "ShdExpfdName", "DJBH", AppInfo.IniFile);
    auto w = window("默认", 3);
    w->SetZb(noteMaster("SHD001"));
    w->show();
    QTemporaryDir out;
    // Answered without an extension; the check on "note.pdf" below shows that printing adds it.
    m_state->prompts().fileAnswers.push_back(out.filePath("note"));
    w->DaYin();
    // The file dialog proposes the export name of the note.
    const auto &asked = m_state->prompts().shown.last();
    QCOMPARE(asked.kind, QStringLiteral("save"));
    QCOMPARE(asked.text, QDir::home().filePath("SHD001.pdf"));
    QVERIFY(!w->isVisible()); // printing went ahead, the preview closed
    QVERIFY(QFileInfo(out.filePath("note.pdf")).size() > 0);
}

void TestPrintingWindows::badTemplateFile()
{
    auto w = window("默认", 1);
    // Spoils the file after window() has written it and before show() reads it.
    QFile f(w->MuBanFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a template");
    f.close();
    w->show();
    QCOMPARE(w->Preview()->pageCount(), 0);
    QVERIFY(!w->ZhiJieDaYin());
    // value(0) gives an empty string when there is no message, so a silent failure shows as a
    // mismatch and not as a crash.
    QCOMPARE(m_state->prompts().messages().value(0),
             clienttest::infoText("载入模板文件失败！请重试。错误号：200909051434"));
}

void TestPrintingWindows::chooserList()
{
    // Stored under another type, so the count of 2 below proves that the list is filtered.
    QVERIFY(putTemplate(*m_dm, "ShMxTjMb", "别的类型", "x"));
    IniWriteString("ShdMbLastTemp", "frmDanJuMuBanXuanZe", "默认", ZtInfo.IniFile);
    {
        TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
        d.MuBanLeiXin = "ShdMb";
        d.LoadAll();
        auto *list = child<QListWidget>(&d, "lst1");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("另一个"));
        // The template remembered in the ini file is selected, though it is not the first in the
        // list.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("默认"));
        QVERIFY(child<QComboBox>(&d, "Cbb1")->findText(QString::fromUtf16(PdfFilePrinter)) >= 0);
        // With no printer to choose the PDF file is chosen, not an empty box.
        if (!ReportPrinting::hasPrinters())
            QCOMPARE(child<QComboBox>(&d, "Cbb1")->currentText(),
                     QString::fromUtf16(PdfFilePrinter));
    }
    // A remembered name that the store no longer has: the chooser falls back to the first row.
    IniWriteString("ShdMbLastTemp", "frmDanJuMuBanXuanZe", "已改名", ZtInfo.IniFile);
    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    d.MuBanLeiXin = "ShdMb";
    d.LoadAll();
    QCOMPARE(child<QListWidget>(&d, "lst1")->currentRow(), 0);
}

void TestPrintingWindows::chooserCopies_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("11") << 11 << 10;
    QTest::newRow("3") << 3 << 3;
}

void TestPrintingWindows::chooserCopies()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    // The number of copies is remembered per template type, the type being the first part of the
    // key. A stored 0 is raised to 1, and 11 is lowered to 10.
    IniWriteInteger("ShdMbSEdt1", "frmDanJuMuBanXuanZe", stored, ZtInfo.IniFile);
    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    d.MuBanLeiXin = "ShdMb";
    d.LoadAll();
    QCOMPARE(d.Copies(), shown);
}

void TestPrintingWindows::chooserPreview()
{
    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    d.MuBanLeiXin = "ShdMb";
    d.LoadAll();
    // Row 1 is "默认", as "另一个" sorts before it.
    child<QListWidget>(&d, "lst1")->setCurrentRow(1);
    child<QComboBox>(&d, "Cbb1")->setCurrentText(QString::fromUtf16(PdfFilePrinter));
    child<QSpinBox>(&d, "SEdt1")->setValue(4);
    // This one click sets the result, writes the template body to the temporary file, selects the
    // printer and stores the choices; the checks below go through them in turn.
    child<QPushButton>(&d, "btnYuLan")->click();
    QCOMPARE(d.XuanZeJieGuo, MbXzYl);
    QCOMPARE(d.MuBanMin, QStringLiteral("默认"));
    QCOMPARE(d.MubanFileName, ZtInfo.Path + "temp.fr3");
    QFile f(d.MubanFileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), defaultShd());
    QCOMPARE(ReportPrinting::currentPrinter(), QString::fromUtf16(PdfFilePrinter));
    const QString s = "frmDanJuMuBanXuanZe";
    QCOMPARE(IniReadString("ShdMbLastTemp", s, ZtInfo.IniFile, ""), QStringLiteral("默认"));
    QCOMPARE(IniReadInteger("ShdMbSEdt1", s, ZtInfo.IniFile, 0), 4);
    // Unlike the two keys above, this one has no type in front, so the printer is remembered for
    // all types together.
    QCOMPARE(IniReadString("Cbb1Text", s, ZtInfo.IniFile, ""), QString::fromUtf16(PdfFilePrinter));
}

void TestPrintingWindows::chooserRefusals()
{
    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    d.MuBanLeiXin = "ShdMb";
    d.LoadAll();
    auto &p = m_state->prompts();
    auto *list = child<QListWidget>(&d, "lst1");

    // Clears the selection that LoadAll made, which is the only way here to click with nothing
    // chosen.
    list->setCurrentRow(-1);
    child<QPushButton>(&d, "btnYuLan")->click();
    QCOMPARE(p.messages().last(), QStringLiteral("提示|请选择一个模板"));

    list->setCurrentRow(0);
    if (!ReportPrinting::hasPrinters()) {
        // Without printers LoadAll has chosen the PDF entry, so the box must be emptied to reach
        // the refusal.
        child<QComboBox>(&d, "Cbb1")->setCurrentIndex(-1);
        child<QPushButton>(&d, "btnDaYin")->click();
        QCOMPARE(p.messages().last(), clienttest::infoText("本电脑没有安装打印机！"));
        QCOMPARE(d.XuanZeJieGuo, MbXzQx);
    }

    // A file the engine cannot load is refused before anything is stored or sent (an
    // unconnected module would say so in a different message).
    QTemporaryDir dir;
    QFile bad(dir.filePath("Note.fr3"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<html>no template</html>");
    bad.close();
    p.fileAnswers.push_back(bad.fileName());
    child<QPushButton>(&d, "btnJiaRuMuBan")->click();
    QCOMPARE(p.messages().last(), clienttest::infoText("此文件不是合法的打印模板文件！"));
    // The store is read back to prove that the refused file left no entry.
    QCOMPARE(localNames(*m_dm, "ShdMb"), (QStringList{"另一个", "默认"}));

    // Renames the store cannot take are refused before the server is asked.
    const auto rename = [&](const QString &typed) {
        // The click below opens a modal dialog and returns only when it is closed, so the handler
        // that types the name and accepts must be queued beforehand.
        p.dialogHandlers.push_back([typed](QDialog *dlg) {
            dlg->findChild<QLineEdit *>("edtValue")->setText(typed);
            return int(QDialog::Accepted);
        });
        child<QPushButton>(&d, "btnXiuGaiMinCen")->click();
    };
    // A name of blanks alone counts as empty.
    rename("  ");
    QCOMPARE(p.messages().last(), clienttest::infoText("模板名不能为空！"));
    // Row 0 is "另一个", so this name belongs to a different template and clashes with it.
    rename("默认");
    QCOMPARE(p.messages().last(), clienttest::infoText("已有同名的模板！"));
    QCOMPARE(list->item(0)->text(), QStringLiteral("另一个"));
    QCOMPARE(localNames(*m_dm, "ShdMb"), (QStringList{"另一个", "默认"}));
}

void TestPrintingWindows::chooserEmptyList()
{
    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    // init stores templates under ShdMb alone, so this type has none.
    d.MuBanLeiXin = "XstjAnRMb";
    d.LoadAll();
    QCOMPARE(m_state->prompts().messages(),
             QStringList{clienttest::infoText("没有可用打印模板！")});
    child<QPushButton>(&d, "btnQuXiao")->click();
    QCOMPARE(d.XuanZeJieGuo, MbXzQx);
    // Cancelling leaves no file name behind, so a caller has no template to load.
    QVERIFY(d.MubanFileName.isEmpty());
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestPrintingWindows)
#include "tst_printing_windows.moc"
