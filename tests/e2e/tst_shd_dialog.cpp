// The reference-price dialog offscreen against a real server: the three prices, a refused
// "无", the remembered choice.  With TALLYVAN_SCREENSHOT_DIR set, it also saves pictures of a
// filled delivery-note window and of the dialog there.

#include "client/documents/CanKaoDanJia.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/IniUtils.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace clienttest;

namespace {

// Every seed statement here runs in this account set.
const QString kZt = QStringLiteral("zt001");

// Does nothing while the variable is unset, so an ordinary run writes no pictures. The result of
// the save is not checked, so a picture that cannot be written does not fail a test.
void shoot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

// Members are destroyed in reverse order: the client module goes first, while the program state
// and the server it was connected to still exist. Keep dm last.
struct Fixture
{
    testsupport::TestServer server;
    ProgramState state;
    std::unique_ptr<TDm1> dm;
    // Seeds, logs in and sets the decimals. The product has a preset price of 12.5, was sold to
    // 甲公司 at 11.8 and a day later to 乙公司 at 12.2, so the three reference prices all differ and a
    // wrong source shows up as a wrong number.
    bool open()
    {
        QString error;
        if (!server.isValid() ||
            !server.runSql(kZt,
                           {"insert into wldwzl(id, dwmc) values ('1', '甲公司')",
                            "insert into wldwzl(id, dwmc) values ('2', '乙公司')",
                            "insert into spzl(id, spmc, xhgg, dw, dj, txm) values "
                            "('s1', '不锈钢螺丝', 'M6x20', '盒', 12.5, '6900000000017')",
                            "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values "
                            "('A1','1','甲公司','2016-1-2',1)",
                            "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values "
                            "('B1','2','乙公司','2016-1-3',1)",
                            "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values "
                            "('A1',1,'不锈钢螺丝','M6x20',11.8,1)",
                            "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values "
                            "('B1',1,'不锈钢螺丝','M6x20',12.2,1)"},
                           &error))
            return false;
        // Has to be set before loggedIn, which makes the connection with this state.
        state.setConnectionPassword(server.password());
        dm = loggedIn(state, server.port());
        if (!dm)
            return false;
        dm->StopCmdHread();
        // These settings are global and outlive the fixture, so they are set on each open. Two
        // decimals is what makes 11.8 read as "11.80" in the expected texts.
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        // Drops whatever the login showed, so that later comparisons of the whole message list see
        // only the dialog's own messages.
        state.prompts().shown.clear();
        return true;
    }
};

} // namespace

class TestShdDialog final : public QObject
{
    Q_OBJECT

private slots:
    // "remembered" is the index written to the ini file before the dialog opens. "pick" is the
    // radio button to click, with -1 leaving the preselected one. A row with a refusal has no
    // price, because the test returns before comparing it.
    void threePricesAndChoice_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("price");
        QTest::newRow("customer's last sale") << "甲公司" << 1 << 2 << ""
                                              << "11.80";
        QTest::newRow("remembered 5 is last sale") << "甲公司" << 5 << -1 << ""
                                                   << "12.20";
        QTest::newRow("no customer refuses the third") << "" << 2 << -1 << "所选择的单价无效！"
                                                       << "";
        QTest::newRow("preset") << "" << 0 << -1 << ""
                                << "12.50";
    }
    void threePricesAndChoice()
    {
        QFETCH(QString, customer);
        QFETCH(int, remembered);
        QFETCH(int, pick);
        QFETCH(QString, refusal);
        QFETCH(QString, price);
        Fixture f;
        QVERIFY(f.open());
        // Written before the dialog is shown, under the same name that dlg.sName gets below; with
        // another name the dialog would not find the remembered choice.
        IniWriteInteger(QStringLiteral("ShdXxSname"), QStringLiteral("LastSelectDanJia"),
                        remembered, ZtInfo.IniFile);
        TFrmCanKaoDanJia dlg(*f.dm);
        dlg.sName = QStringLiteral("ShdXxSname");
        dlg.Wldw = customer;
        // No unit is passed in, so the 盒 expected in EdtSangPin must come from the seeded product
        // row.
        dlg.Spzl = {QStringLiteral("不锈钢螺丝"), QStringLiteral("M6x20"), QString(), {}};
        dlg.show();
        auto *last = dlg.findChild<QLineEdit *>(QStringLiteral("EdtMoCiSouJia"));
        // The prices come from the server after the dialog is shown, so the event loop has to run
        // before any of them is read.
        QTRY_VERIFY(!last->text().isEmpty());
        // The sale of 2016-1-3 wins over that of 2016-1-2, whoever the customer is; this holds in
        // the row without a customer too.
        QCOMPARE(last->text(), QStringLiteral("12.20"));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("EdtSangPin"))->text(),
                 QStringLiteral("不锈钢螺丝\\M6x20\\盒"));
        if (customer == u"甲公司" && pick == 2)
            shoot(dlg, "entry_reference_price.png");
        // The order matters: the position of a name here is the index stored as LastSelectDanJia,
        // 0 for the preset price, 1 for the last sale, 2 for the last sale to this customer.
        const char *radios[] = {"RBtnYuSeSouJia", "RBtnMociSouJia", "RBtnDangQianMoCiSouJia"};
        if (pick >= 0)
            dlg.findChild<QRadioButton *>(QString::fromLatin1(radios[pick]))->click();
        dlg.findChild<QPushButton *>(QStringLiteral("btn1"))->click();
        // A refused choice must leave the dialog open with nothing selected, so that the user can
        // pick another price.
        if (!refusal.isEmpty()) {
            QCOMPARE(f.state.prompts().messages(), QStringList{infoText(refusal)});
            QVERIFY(!dlg.HadSelect);
            QVERIFY(dlg.isVisible());
            return;
        }
        QVERIFY(dlg.HadSelect);
        QCOMPARE(dlg.SelDanJia.toString(2), price);
        // The default of -1 keeps a missing entry apart from a stored 0.
        const int stored = IniReadInteger(QStringLiteral("ShdXxSname"),
                                          QStringLiteral("LastSelectDanJia"), ZtInfo.IniFile, -1);
        // A clicked index is stored as it is. Without a click the remembered one is written back,
        // brought into range first: 5 is above 2 and becomes 1, while 0 stays 0.
        QCOMPARE(stored, pick >= 0 ? pick : (remembered > 2 ? 1 : remembered));
    }

    void scanTwiceAndFilledWindow()
    {
        Fixture f;
        QVERIFY(f.open());
        IniWriteBool(QStringLiteral("chkScan"), QStringLiteral("ShdXxSname"), true, ZtInfo.IniFile);
        TFrmSonHuoDanXinXi w(*f.dm);
        w.DanJuXianShiFangShi = 2;
        w.ChuShiZhi();
        w.show();
        auto *number = w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
        // The note number is filled in after the window is shown; waiting for it keeps the test
        // from typing into a window that is still loading.
        QTRY_VERIFY(!number->text().isEmpty());
        // With this mode the scanned line gets 12.20, the latest sale to anyone, and neither the
        // 11.80 last paid by 甲公司 nor the preset 12.50.
        w.findChild<QComboBox *>(QStringLiteral("CbbZiDonDanJia"))
            ->setCurrentText(QStringLiteral("最后销售价"));
        w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))
            ->setText(QStringLiteral("甲公司"));
        auto *scan = w.findChild<QLineEdit *>(QStringLiteral("EdtBarCode"));
        for (int i = 0; i < 2; ++i) {
            scan->setText(QStringLiteral("6900000000017"));
            w.EdtBarCodeEnter();
        }
        TMyStringGrid2Model &g = w.StrGrd1()->Content();
        QCOMPARE(g.GetCellValue(QStringLiteral("数量"), 1), QStringLiteral("2.00"));
        QCOMPARE(g.GetCellValue(QStringLiteral("单价"), 1), QStringLiteral("12.20"));
        QCOMPARE(g.GetCellValue(QStringLiteral("金额"), 1), QStringLiteral("24.40"));
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 2), QString());
        g.SetCellValue(QStringLiteral("商品名称"), 2, QStringLiteral("平垫圈"));
        g.SetCellValue(QStringLiteral("型号规格"), 2, QStringLiteral("M6"));
        g.SetCellValue(QStringLiteral("单位"), 2, QStringLiteral("个"));
        g.SetCellValue(QStringLiteral("单价"), 2, QStringLiteral("0.1"));
        g.SetCellValue(QStringLiteral("数量"), 2, QStringLiteral("100"));
        w.JiSuanJinE(2);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EdtDanJuJinE"))->text(),
                 QStringLiteral("34.40"));
        // an unknown code is refused and changes nothing
        scan->setText(QStringLiteral("123"));
        w.EdtBarCodeEnter();
        // The whole list is compared, so this also shows that the two good scans gave no message.
        QCOMPARE(f.state.prompts().messages(),
                 QStringList{infoText(QStringLiteral("此条码的商品不存在！"))});
        scan->clear();
        w.resize(940, 600);
        // Lets the resize and repaint events run before the window is grabbed.
        QTest::qWait(50);
        shoot(w, "entry_delivery_note.png");
        f.state.prompts().questionAnswers.push_back(true); // give up the typed note
        w.close();
        QVERIFY(f.state.prompts().unexpected.isEmpty());
        f.dm->CloseDm();
    }
};

QTEST_MAIN(TestShdDialog)
#include "tst_shd_dialog.moc"
