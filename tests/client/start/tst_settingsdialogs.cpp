/*
 * Checks the lookup settings dialog and the contact dialog by themselves, with no server. The
 * lookup settings live in an ini file and in a TXtszInfo that the dialog edits through a pointer,
 * so the tests compare both after saving or cancelling. The contact dialog is fed from a
 * TContactInfo, and its links go through a replaceable opener, so no browser is started.
 */
#include "client/shell/LianXiWoMen.h"
#include "client/shell/PuTonSeZhi.h"

#include "shared/IniUtils.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void lookupDefaultsOnNewAccountSet();
    void lookupSave_data();
    void lookupSave();
    void lookupCancelChangesNothing();
    void contactLines();
    void contactOpens_data();
    void contactOpens();
};

// The struct starts with values other than the defaults, so reading an ini file that does not
// exist has to overwrite them: true becomes false and 55 becomes 10. The row count can be edited
// only while the box is checked.
void TestSettingsDialogs::lookupDefaultsOnNewAccountSet()
{
    QTemporaryDir dir;
    TXtszInfo s;
    s.QiYonShiShiTiShi = true;
    s.ShiShiTiShiHs = 55;
    TFrmPuTonSeZhi::ReadLookupSettings(dir.filePath("Set.Ini"), &s);
    QCOMPARE(s.QiYonShiShiTiShi, false);
    QCOMPARE(s.ShiShiTiShiHs, 10);

    TFrmPuTonSeZhi dlg(dir.filePath("Set.Ini"), &s);
    auto *rows = dlg.findChild<QSpinBox *>("se1");
    QVERIFY(rows);
    QCOMPARE(rows->value(), 10);
    QVERIFY(!rows->isEnabled());
    testsupport::child<QCheckBox>(&dlg, "chk1")->click();
    QVERIFY(rows->isEnabled());
    testsupport::child<QCheckBox>(&dlg, "chk1")->click();
    QVERIFY(!rows->isEnabled());
}

void TestSettingsDialogs::lookupSave_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("rows");
    QTest::newRow("on, 25 rows") << true << 25;
    // Switching the lookup off does not reset the count: 7 is still stored and is there when the
    // box is checked again.
    QTest::newRow("off still writes the shown count") << false << 7;
}

void TestSettingsDialogs::lookupSave()
{
    QFETCH(bool, on);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Set.Ini");
    TXtszInfo s;
    s.ShiShiTiShiHs = rows;
    s.QiYonShiShiTiShi = true; // the box starts checked so the count can be set
    TFrmPuTonSeZhi dlg(ini, &s);
    if (!on)
        testsupport::child<QCheckBox>(&dlg, "chk1")->click();
    testsupport::child<QPushButton>(&dlg, "btnSave")->click();
    QVERIFY(dlg.HasSave);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(s.QiYonShiShiTiShi, on);
    QCOMPARE(s.ShiShiTiShiHs, rows);
    // Read into a fresh struct, so the values can only come from the file or the defaults, not
    // from the dialog's own copy.
    TXtszInfo read;
    TFrmPuTonSeZhi::ReadLookupSettings(ini, &read);
    QCOMPARE(read.QiYonShiShiTiShi, on);
    QCOMPARE(read.ShiShiTiShiHs, rows);
}

// Cancel must discard edits in both places: the struct keeps false and 10 although the dialog
// showed 40, and the ini file is not even created.
void TestSettingsDialogs::lookupCancelChangesNothing()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Set.Ini");
    TXtszInfo s;
    s.ShiShiTiShiHs = 10;
    TFrmPuTonSeZhi dlg(ini, &s);
    testsupport::child<QCheckBox>(&dlg, "chk1")->click();
    testsupport::child<QSpinBox>(&dlg, "se1")->setValue(40);
    testsupport::child<QPushButton>(&dlg, "btnCancel")->click();
    QVERIFY(!dlg.HasSave);
    QCOMPARE(s.QiYonShiShiTiShi, false);
    QCOMPARE(s.ShiShiTiShiHs, 10);
    QVERIFY(!QFile::exists(ini));
}

void TestSettingsDialogs::contactLines()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Set.Ini");
    QVERIFY(IniWriteString("QQ", "LianXiWoMen", "12345", ini));
    const TContactInfo contact = TContactInfo::Read(ini);
    QCOMPARE(contact.QQ, QString("12345"));
    // A key missing from the file keeps the value of a default-constructed TContactInfo, so one
    // entry can be overridden alone.
    QCOMPARE(contact.WangZhi, TContactInfo().WangZhi);

    TAppInfo_vm app;
    app.Name = "Tallyvan_网络版";
    app.Version = "16.10.01";
    TFrmLianXiWoMen dlg(app, contact);
    QCOMPARE(dlg.windowTitle(), QString("联系我们"));
    QCOMPARE(dlg.size(), QSize(457, 207));
    QCOMPARE(testsupport::child<QLabel>(&dlg, "lblTitle")->text(), app.Name);
    QCOMPARE(testsupport::child<QLabel>(&dlg, "lblVersion")->text(), QString("V 16.10.01"));
    QCOMPARE(testsupport::child<QLineEdit>(&dlg, "edtQQ")->text(), QString("12345"));
    for (const char *name : {"edtWangZhi", "edtShouJi", "edtQQ", "edtMSN", "edtYouJian"})
        QVERIFY(testsupport::child<QLineEdit>(&dlg, name)->isReadOnly());
}

// Web and chat schemes are passed on. A file URL, a path without a scheme and an empty address
// must not reach the opener.
void TestSettingsDialogs::contactOpens_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("web page") << "https://www.velmora.example/tallyvan" << true;
    QTest::newRow("plain http") << "http://example.org" << true;
    QTest::newRow("chat link") << "tencent://message/?uin=1" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("bare path") << "/usr/bin/xterm" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSettingsDialogs::contactOpens()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QList<QUrl> seen;
    // ContactUrlOpener() returns a reference to shared state, so the old opener is kept and put
    // back.
    const UrlOpener saved = ContactUrlOpener();
    ContactUrlOpener() = [&seen](const QUrl &url) {
        seen << url;
        return true;
    };
    TContactInfo contact;
    contact.WangZhi = address;
    TFrmLianXiWoMen dlg(TAppInfo_vm{}, contact);
    auto *edit = dlg.findChild<QLineEdit *>("edtWangZhi");
    dlg.show();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Restored before the checks: a failing QCOMPARE returns at once and would leave behind an
    // opener that refers to the local list seen.
    ContactUrlOpener() = saved;
    QCOMPARE(seen.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(seen.first(), QUrl(address));
}

QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
