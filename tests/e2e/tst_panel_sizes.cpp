// The panes of the list windows against a real server: the splitters stop at the panes'
// limits however far they are dragged, and the widths the user left come back at the next
// opening (with the left panel hidden at closing too, in the management window).

#include "client/basedata/SangPinZiLiaoGuanLi.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QtTest>

using testsupport::child;

namespace {

// Loads and shows the window at a fixed size, so the drags have a known room to work in. Text in
// REdt1 is taken as the sign that the data has arrived; false means that it stayed empty for ten
// seconds.
bool opened(TFrmBase &w)
{
    w.ChuShiZhi();
    w.resize(1200, 700);
    w.show();
    return QTest::qWaitFor([&] { return !child<QTextEdit>(&w, "REdt1")->toPlainText().isEmpty(); },
                           10000);
}

// Drags the splitter's first handle by (dx, dy) with the mouse.
void drag(QSplitter *splitter, int dx, int dy)
{
    // QSplitter counts its handles from 0, but handle 0 is always hidden; the one between the
    // first two panes is handle 1.
    QSplitterHandle *handle = splitter->handle(1);
    const QPointF from = QPointF(handle->rect().center());
    const QPointF to = from + QPointF(dx, dy);
    // Delivers the event straight to the handle, so the real pointer is not involved and the
    // target may lie far outside the window.
    auto send = [handle](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The buttons of a mouse event are the state after it, hence none are down at the release.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

int width(QWidget *w, const char *name)
{
    return child<QWidget>(w, name)->width();
}

} // namespace

class TestPanelSizes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void managementSplittersKeepTheirLimits();
    void managementLeftWidthComesBack_data();
    void managementLeftWidthComesBack();
    void baseDataLeftWidthComesBack();

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<clienttest::ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
};

void TestPanelSizes::initTestCase()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    m_state = std::make_unique<clienttest::ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    QString text;
    m_dm = clienttest::loggedIn(*m_state, m_server->port(), QStringLiteral("默认员工"), &text);
    QVERIFY2(m_dm, qPrintable(text));
    // No command dispatch is to run while the windows are being measured.
    m_dm->tmr1().stop();
}

void TestPanelSizes::cleanupTestCase()
{
    if (m_dm)
        m_dm->CloseDm();
}

void TestPanelSizes::managementSplittersKeepTheirLimits()
{
    TFrmSonHuoDanGuanLi w(*m_dm);
    QVERIFY(opened(w));
    auto *left = child<QSplitter>(&w, "splLeft");
    // Further than the window is wide (1200), so the pane must end exactly at its minimum.
    drag(left, -2000, 0);
    QCOMPARE(width(&w, "pnlLeft"), 186);
    // The other direction: now the right pane must keep its minimum, and the left one must really
    // have grown.
    drag(left, 4000, 0);
    QVERIFY2(left->widget(1)->width() >= 100,
             qPrintable(QString::number(left->widget(1)->width())));
    QVERIFY(width(&w, "pnlLeft") > 186);

    auto *detail = child<QSplitter>(&w, "splCb");
    drag(detail, 0, 4000);
    QVERIFY2(child<QWidget>(&w, "DbGrdEhCb")->height() >= 50,
             qPrintable(QString::number(child<QWidget>(&w, "DbGrdEhCb")->height())));
    // The upper grid keeps its own minimum, and the lower one must still be visible after both
    // extremes.
    drag(detail, 0, -4000);
    QVERIFY(child<QWidget>(&w, "DbGrdEhZb")->height() >= 60);
    QVERIFY(child<QWidget>(&w, "DbGrdEhCb")->isVisible());
    w.close();
}

void TestPanelSizes::managementLeftWidthComesBack_data()
{
    QTest::addColumn<bool>("hiddenAtClose");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void TestPanelSizes::managementLeftWidthComesBack()
{
    QFETCH(bool, hiddenAtClose);
    // Drops the widths stored by an earlier test or row, so the first window opens with its
    // defaults.
    QFile::remove(ZtInfo.IniFile);
    int left = 0;
    {
        // The block destroys the first window before the second is opened, so the width can come
        // only from what was stored.
        TFrmSonHuoDanGuanLi w(*m_dm);
        QVERIFY(opened(w));
        drag(child<QSplitter>(&w, "splLeft"), 120, 0);
        // Measured before the panel is hidden; this is the width that must return even if the
        // panel is not visible at closing.
        left = width(&w, "pnlLeft");
        // Makes sure the drag took effect; otherwise two default widths would compare equal and
        // prove nothing.
        QVERIFY(left > 200);
        if (hiddenAtClose) {
            child<QPushButton>(&w, "btnLeft")->click();
            QVERIFY(!child<QWidget>(&w, "pnlLeft")->isVisible());
        }
        w.close();
    }
    TFrmSonHuoDanGuanLi again(*m_dm);
    QVERIFY(opened(again));
    QCOMPARE(width(&again, "pnlLeft"), left);
    again.close();
}

void TestPanelSizes::baseDataLeftWidthComesBack()
{
    // Same course as in the management window, with this window's own splitter spl1 and a left
    // pane that must pass 185.
    QFile::remove(ZtInfo.IniFile);
    int left = 0;
    {
        TFrmSangPinZiLiaoGuanLi w(*m_dm);
        QVERIFY(opened(w));
        drag(child<QSplitter>(&w, "spl1"), 150, 0);
        left = width(&w, "pnlLeft");
        QVERIFY(left > 185);
        w.close();
    }
    TFrmSangPinZiLiaoGuanLi again(*m_dm);
    QVERIFY(opened(again));
    QCOMPARE(width(&again, "pnlLeft"), left);
    again.close();
}

QTEST_MAIN(TestPanelSizes)
#include "tst_panel_sizes.moc"
