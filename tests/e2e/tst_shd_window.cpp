// The delivery-note window offscreen against a real server: a note typed in add mode is
// saved and approved, and another client's window receives the new note.

#include "client/documents/DanJuXinXiLogic.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace clienttest;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");

class RecordingWindow final : public TFrmBase
{
public:
    QList<TCommandInfo> received;
    void ExecuteCmd(const TCommandInfo &Cmd) override { received.append(Cmd); }
};

std::unique_ptr<TDm1> loggedIn(ProgramState &state, quint16 port, const QString &who)
{
    auto dm = std::make_unique<TDm1>();
    QString text;
    if (!state.connectOnLoopback(*dm, port) ||
        !dm->dmDenLuYanZen(who, MD5StringHex(QString()), text))
        return nullptr;
    return dm;
}

} // namespace

class TestShdWindow final : public QObject
{
    Q_OBJECT

private slots:
    void typeSaveApproveAndBroadcast()
    {
        testsupport::TestServer server;
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        QString error;
        QVERIFY(server.addOperator(kZt, QStringLiteral("21"), QStringLiteral("王五"), QString(),
                                   testsupport::TestServer::allRights(), &error));
        ProgramState state;
        state.setConnectionPassword(server.password());
        auto a = loggedIn(state, server.port(), kAdmin);
        QVERIFY(a);
        a->StopCmdHread();
        auto b = loggedIn(state, server.port(), QStringLiteral("王五"));
        QVERIFY(b);
        b->tmr1().start(TDm1::DispatchIntervalMs);
        RecordingWindow watcher;
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        XtszInfo.ZiDonJiXinDanWei = XtszInfo.ZiDonJiXinSangPin = true;
        state.prompts().shown.clear();

        TFrmSonHuoDanXinXi w(*a);
        w.DanJuXianShiFangShi = 2;
        w.ChuShiZhi();
        w.show();
        auto *number = w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
        QTRY_VERIFY(!number->text().isEmpty());
        QVERIFY(number->isReadOnly());
        w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))
            ->setText(QStringLiteral("新客户'甲"));
        TMyStringGrid2Model &g = w.StrGrd1()->Content();
        g.SetCellValue(QStringLiteral("商品名称"), 1, QStringLiteral("螺丝"));
        g.SetCellValue(QStringLiteral("单价"), 1, QStringLiteral("0.1"));
        g.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("3"));
        const QString preview = number->text();
        w.findChild<QPushButton *>(QStringLiteral("btn3"))->click();
        QCOMPARE(state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QVERIFY(state.prompts().unexpected.isEmpty());
        QVERIFY(!w.fLSH.isEmpty());
        // continue adding: the window empties and shows the next number
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1), QString());
        QVERIFY(number->text() != preview && !number->text().isEmpty());

        // the registrations of the customer and the product come first
        const auto noteAdded = [&] {
            for (const TCommandInfo &c : watcher.received)
                if (c.MessageID == cmd::RecordAdded && c.Par1.toString() == u"Shdzbst")
                    return c;
            return TCommandInfo{};
        };
        QTRY_VERIFY_WITH_TIMEOUT(noteAdded().MessageID == cmd::RecordAdded, 10000);
        const TCommandInfo got = noteAdded();
        const auto packet = platform::db::DataPacket::fromXml(got.NeiRon.at(0).toString(), &error);
        QVERIFY2(packet && packet->rowCount() == 1, qPrintable(error));
        QCOMPARE(packet->value(0, packet->fieldIndex(u"lsh")).toString(), w.fLSH);
        QCOMPARE(packet->value(0, packet->fieldIndex(u"wldw")).toString(),
                 QStringLiteral("新客户'甲"));
        QCOMPARE(packet->value(0, packet->fieldIndex(u"djje")).displayText(),
                 QStringLiteral("0.3"));
        // approved, and the new product was registered
        const auto back =
            danju::query(*a, {QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(w.fLSH),
                              QStringLiteral("select id from spzl where spmc = '螺丝'"),
                              QStringLiteral("select id from wldwzl where dwmc = '新客户''甲'")});
        QVERIFY(back);
        QCOMPARE(back->at(0).value(0, 0).displayText(), QStringLiteral("1"));
        QCOMPARE(back->at(1).rowCount(), 1);
        QCOMPARE(back->at(2).rowCount(), 1);
        w.close();
        a->CloseDm();
        b->CloseDm();
    }
};

QTEST_MAIN(TestShdWindow)
#include "tst_shd_window.moc"
