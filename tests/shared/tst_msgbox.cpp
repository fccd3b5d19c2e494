#include "platform/prompts/Prompts.h"
#include "shared/ErrLog.h"
#include "shared/FormUtils.h"
#include "shared/MsgBox.h"
#include "shared/TextCodec.h"
#include "tests/support/ScriptedPrompts.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestMsgBox final : public QObject
{
    Q_OBJECT

private slots:
    void infoBox();
    void yesNoBox_data();
    void yesNoBox();
    void errorBoxShowsTheLoggedNumber();
    void boxShowsItsWholeTitle_data();
    void boxShowsItsWholeTitle();
    void inputConfirmed_data();
    void inputConfirmed();
    void inputCancelled_data();
    void inputCancelled();
    void inputLayout_data();
    void inputLayout();
    void inputEditOptions();
    void formTexts();
    void formReadOnly();
};

void TestMsgBox::boxShowsItsWholeTitle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("saved, application title") << "VelmoraTallyvan"
                                              << "保存成功！" << false;
    QTest::newRow("information box") << "友情提示："
                                     << "OK" << false;
    QTest::newRow("question") << "友情提示："
                              << "删除？" << true;
}

// However short the text, the box leaves a window manager room for its whole title (drawn in
// a larger bold face) beside an icon and three frame buttons of about 24 pixels each.
void TestMsgBox::boxShowsItsWholeTitle()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, question);
    auto box = platform::MessageBoxFor(nullptr, platform::MessageKind::Information, caption, text,
                                       question);
    box->show();
    QFont title = box->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    QVERIFY2(box->width() >= QFontMetrics(title).horizontalAdvance(caption) + 4 * 24,
             qPrintable(QString::number(box->width())));
    QCOMPARE(box->windowTitle(), caption);
    box->close();
}

void TestMsgBox::infoBox()
{
    testsupport::ScriptedPrompts script;
    platform::ScopedPrompts guard(&script);
    InfoBox(QStringLiteral("保存成功！"));
    QCOMPARE(script.messages(), QStringList{QStringLiteral("友情提示：|保存成功！")});
}

void TestMsgBox::yesNoBox_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("button");
    QTest::newRow("yes") << true << 6;
    QTest::newRow("no") << false << 7;
}

void TestMsgBox::yesNoBox()
{
    QFETCH(bool, answer);
    QFETCH(int, button);
    testsupport::ScriptedPrompts script;
    platform::ScopedPrompts guard(&script);
    script.questionAnswers.push_back(answer);
    QCOMPARE(YesNoBox(QStringLiteral("确认要关闭软件吗？")), button);
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(script.shown[0].caption, QStringLiteral("友情提示："));
    QCOMPARE(script.shown[0].text, QStringLiteral("确认要关闭软件吗？"));
    QVERIFY(script.unexpected.isEmpty());
}

void TestMsgBox::errorBoxShowsTheLoggedNumber()
{
    testsupport::ScriptedPrompts script;
    platform::ScopedPrompts guard(&script);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    QVERIFY(ShowErrorAndLog(QStringLiteral("打开数据失败！"), QStringLiteral("table unknown"), log,
                            2011012516181));
    QCOMPARE(script.messages(),
             QStringList{QStringLiteral("软件出错：|打开数据失败！错误号为：2011012516181")});
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = SplitTextLines(QString::fromUtf8(f.readAll()));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral(" 错误号：2011012516181")));
    QCOMPARE(lines[1], QStringLiteral("    错误内容：table unknown"));
}

void TestMsgBox::inputConfirmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("text") << "新密码";
    QTest::newRow("empty") << "";
}

void TestMsgBox::inputConfirmed()
{
    QFETCH(QString, typed);
    testsupport::ScriptedPrompts script;
    platform::ScopedPrompts guard(&script);
    QString seen;
    script.dialogHandlers.push_back([&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("edtValue"));
        seen = edit->text();
        edit->setText(typed);
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return d->result();
    });
    QString value = QStringLiteral("旧值");
    QVERIFY(InputDlg(QStringLiteral("请输入新密码!"), &value, u'*', 0));
    QCOMPARE(seen, QStringLiteral("旧值"));
    QCOMPARE(value, typed);
    QCOMPARE(script.shown.value(0).caption, QStringLiteral("友情提示"));
}

void TestMsgBox::inputCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("escape") << "escape";
}

void TestMsgBox::inputCancelled()
{
    QFETCH(QString, how);
    testsupport::ScriptedPrompts script;
    platform::ScopedPrompts guard(&script);
    script.dialogHandlers.push_back([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("typed"));
        d->setResult(QDialog::Accepted);
        if (how == u"cancel")
            d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        else if (how == u"close") {
            d->show(); // the title bar's close button acts on a shown window
            d->close();
        } else
            QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    QString value = QStringLiteral("unchanged");
    QVERIFY(!InputDlg(QStringLiteral("先输入旧密码!"), &value, u'*', 0));
    QCOMPARE(value, QStringLiteral("unchanged"));
}

void TestMsgBox::inputLayout_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("short") << "请确认您的新密码!";
    QTest::newRow("long") << QStringLiteral("很长的提示").repeated(40);
}

void TestMsgBox::inputLayout()
{
    QFETCH(QString, prompt);
    std::unique_ptr<QDialog> d(CreateInputDlg(prompt, QString(), QChar(), 0));
    auto *label = d->findChild<QLabel *>(QStringLiteral("lblPrompt"));
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("edtValue"));
    auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk"));
    auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(label && edit && ok && cancel);
    QCOMPARE(d->windowTitle(), QStringLiteral("友情提示"));
    QCOMPARE(label->text(), prompt);
    QCOMPARE(label->pos(), QPoint(20, 20));
    QVERIFY(label->width() <= 260);
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QCOMPARE(edit->geometry().top(), label->geometry().bottom() + 1 + 10);
    QCOMPARE(edit->x(), 20);
    QCOMPARE(edit->width(), 260);
    QCOMPARE(ok->geometry(), QRect(60, edit->geometry().bottom() + 1 + 15, 80, 30));
    QCOMPARE(cancel->geometry(), QRect(160, ok->y(), 80, 30));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QVERIFY(ok->isDefault());
    QCOMPARE(d->size(), QSize(300, ok->geometry().bottom() + 1 + 20));
    if (prompt.size() > 100) {
        std::unique_ptr<QDialog> shortOne(CreateInputDlg(QStringLiteral("短"), {}, QChar(), 0));
        QVERIFY(d->height() > shortOne->height() + 20);
    }
}

void TestMsgBox::inputEditOptions()
{
    std::unique_ptr<QDialog> plain(
        CreateInputDlg(QStringLiteral("p"), QStringLiteral("abc"), QChar(), 0));
    auto *edit = plain->findChild<QLineEdit *>(QStringLiteral("edtValue"));
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(edit->maxLength(), 32767);
    QCOMPARE(edit->selectedText(), QStringLiteral("abc"));

    std::unique_ptr<QDialog> masked(CreateInputDlg(QStringLiteral("p"), QString(), u'*', 6));
    edit = masked->findChild<QLineEdit *>(QStringLiteral("edtValue"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->maxLength(), 6);
    QTest::keyClicks(edit, QStringLiteral("12345678"));
    QCOMPARE(edit->text(), QStringLiteral("123456"));
}

void TestMsgBox::formTexts()
{
    QWidget form;
    auto *edit = new QLineEdit(QStringLiteral("  甲  "), &form);
    auto *group = new QWidget(&form);
    auto *nested = new QLineEdit(QStringLiteral("\t乙 "), group);
    auto *label = new QLabel(QStringLiteral(" 名称 "), &form);
    auto *button = new QPushButton(QStringLiteral(" 确定 "), &form);
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral(" 丙 "));
    auto *fixedCombo = new QComboBox(&form);
    fixedCombo->addItems({QStringLiteral(" x "), QStringLiteral("y")});
    auto *spin = new QSpinBox(&form);
    spin->setValue(5);
    auto *memo = new QPlainTextEdit(QStringLiteral(" memo "), &form);
    auto *frame = new QWidget(&form);
    frame->setProperty(FramePropertyName, true);
    auto *frameEdit = new QLineEdit(QStringLiteral(" frame "), frame);

    TrimFormTexts(&form);
    QCOMPARE(edit->text(), QStringLiteral("甲"));
    QCOMPARE(nested->text(), QStringLiteral("乙"));
    QCOMPARE(combo->currentText(), QStringLiteral("丙"));
    QCOMPARE(label->text(), QStringLiteral(" 名称 "));
    QCOMPARE(button->text(), QStringLiteral(" 确定 "));
    QCOMPARE(fixedCombo->currentText(), QStringLiteral(" x "));
    QCOMPARE(spin->value(), 5);
    QCOMPARE(memo->toPlainText(), QStringLiteral(" memo "));
    QCOMPARE(frameEdit->text(), QStringLiteral(" frame "));

    ClearFormTexts(&form);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(nested->text(), QString());
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(label->text(), QStringLiteral(" 名称 "));
    QCOMPARE(button->text(), QStringLiteral(" 确定 "));
    QCOMPARE(fixedCombo->currentIndex(), 0);
    QCOMPARE(spin->value(), 5);
    QCOMPARE(frameEdit->text(), QStringLiteral(" frame "));

    TrimFormTexts(nullptr);
}

void TestMsgBox::formReadOnly()
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    auto *spin = new QSpinBox(&form);
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    auto *button = new QPushButton(&form);
    auto *frame = new QWidget(&form);
    frame->setProperty(FramePropertyName, true);
    auto *frameEdit = new QLineEdit(frame);

    SetFormReadOnly(&form);
    QVERIFY(edit->isReadOnly());
    QVERIFY(memo->isReadOnly());
    QVERIFY(spin->isReadOnly());
    QVERIFY(!combo->lineEdit()->isReadOnly());
    QVERIFY(button->isEnabled());
    QVERIFY(!frameEdit->isReadOnly());
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
