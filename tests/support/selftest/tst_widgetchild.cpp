// child<T>: the child when it is there; a recorded failure and a usable stand-in when not.

#include "tests/support/WidgetChild.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestWidgetChild final : public QObject
{
    Q_OBJECT

private slots:
    void foundChild();
    void missingChildFailsWithoutACrash();
    void abstractTypeGivesNull();
};

void TestWidgetChild::foundChild()
{
    QDialog form;
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("edtGsm");
    auto *button = new QPushButton(&form);
    button->setObjectName("btnSave");
    QCOMPARE(testsupport::child<QLineEdit>(&form, "edtGsm"), edit);
    QCOMPARE(testsupport::child<QAbstractButton>(&form, "btnSave"), button);
}

void TestWidgetChild::missingChildFailsWithoutACrash()
{
    QDialog form;
    form.setObjectName("FrmTest");
    QEXPECT_FAIL("", "the edit is missing on purpose", Continue);
    QLineEdit *edit = testsupport::child<QLineEdit>(&form, "edtNone");
    QVERIFY(edit);
    edit->setText("usable"); // a test going on with it does not crash
    QCOMPARE(edit->parentWidget(), &form);
    QVERIFY(!form.findChild<QLineEdit *>("edtNone")); // nobody finds the stand-in by name
    QEXPECT_FAIL("", "no parent at all", Continue);
    QVERIFY(testsupport::child<QPushButton>(nullptr, "btnOk"));
}

void TestWidgetChild::abstractTypeGivesNull()
{
    QDialog form;
    QEXPECT_FAIL("", "missing on purpose", Continue);
    QAbstractButton *button = testsupport::child<QAbstractButton>(&form, "btnNone");
    QVERIFY(!button);
}

QTEST_MAIN(TestWidgetChild)
#include "tst_widgetchild.moc"
