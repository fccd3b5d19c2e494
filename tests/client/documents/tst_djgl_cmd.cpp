// Which change commands the document list follows: own and other clients' adds, changes
// while a find result is shown, deletes, batch settlements and new settings.

#include "client/documents/DanJuGuanLiCmd.h"

#include <QtTest>

using djgl::CmdEffect;

// QTest keeps data columns as metatypes, so CmdEffect has to be declared here before
// decisions_data() can add a column of it and decisions() can fetch it back.
Q_DECLARE_METATYPE(djgl::CmdEffect)

class TestDjglCmd final : public QObject
{
    Q_OBJECT

private slots:
    void decisions_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("par1");
        QTest::addColumn<quint32>("from"); // CtrlFormHandle
        QTest::addColumn<bool>("findShown");
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<CmdEffect>("effect");
        QTest::addColumn<bool>("own");
        // 77 is the list's own handle. decisions() passes the same number as a literal, so the two
        // must change together.
        const quint32 self = 77, other = 5;
        auto row = [](const char *name, int m, const char *par1, quint32 from, bool find, bool rows,
                      CmdEffect e, bool own) {
            QTest::newRow(name) << m << QString::fromLatin1(par1) << from << find << rows << e
                                << own;
        };
        row("own add", 1134, "shdzbst", self, false, true, CmdEffect::AppendRow, true);
        // Adds and changes match the view name whatever its case; the delete rows below show the
        // stricter match.
        row("entry window's view name", 1134, "Shdzbst", other, false, true, CmdEffect::AppendRow,
            false);
        row("add to an empty list", 1134, "shdzbst", other, false, false, CmdEffect::AppendRow,
            false);
        row("add while a find is shown", 1134, "shdzbst", self, true, true, CmdEffect::Ignore,
            true);
        row("add of another view", 1134, "spzl", other, false, true, CmdEffect::Ignore, false);
        row("change", 1135, "SHDZBST", other, false, true, CmdEffect::RefreshRow, false);
        // Only the sender differs between this row and the next: under a find, handle 5 is ignored
        // and 77 refreshes the row.
        row("other's change while a find is shown", 1135, "shdzbst", other, true, true,
            CmdEffect::Ignore, false);
        row("own change while a find is shown", 1135, "shdzbst", self, true, true,
            CmdEffect::RefreshRow, true);
        // A change needs a row to refresh, while an add to an empty list still appends.
        row("change on an empty page", 1135, "shdzbst", self, false, false, CmdEffect::Ignore,
            true);
        row("delete of the current row by another client", 1136, "shdzbst", other, false, true,
            CmdEffect::RemoveRow, false);
        row("delete needs the exact view name", 1136, "Shdzbst", other, false, true,
            CmdEffect::Ignore, false);
        row("delete while a find is shown", 1136, "shdzbst", other, true, true,
            CmdEffect::RemoveRow, false);
        // Sender 0 is not 77, so own is false. The reload needs no rows, but it must not replace a
        // find result.
        row("batch settlement", 1137, "shdzbst", 0, false, false, CmdEffect::ReloadPage, false);
        row("batch settlement while a find is shown", 1137, "shdzbst", 0, true, true,
            CmdEffect::Ignore, false);
        row("settings whatever Par1", 1138, "", other, true, false, CmdEffect::Reformat, false);
        row("a class command", 1131, "shdzbst", self, false, true, CmdEffect::Ignore, true);
    }

    void decisions()
    {
        QFETCH(int, message);
        QFETCH(QString, par1);
        QFETCH(quint32, from);
        QFETCH(bool, findShown);
        QFETCH(bool, hasRows);
        QFETCH(CmdEffect, effect);
        QFETCH(bool, own);
        TCommandInfo cmd;
        cmd.MessageID = message;
        // An empty par1 in the table means a variant without a value, not an empty string.
        cmd.Par1 = par1.isEmpty() ? platform::OleVariant() : platform::OleVariant(par1);
        // The list state passed below holds no serial, so the decision cannot depend on whether
        // N01 is the current row.
        cmd.Par2 = platform::OleVariant(QStringLiteral("N01"));
        cmd.CtrlFormHandle = from;
        const djgl::CmdDecision d =
            djgl::decideCmd(cmd, {QStringLiteral("shdzbst"), 77, findShown, hasRows});
        QCOMPARE(d.effect, effect);
        // The own flag matters only when there is something to do, so its value in the Ignore rows
        // is not compared.
        if (effect != CmdEffect::Ignore)
            QCOMPARE(d.own, own);
    }
};

QTEST_GUILESS_MAIN(TestDjglCmd)
#include "tst_djgl_cmd.moc"
