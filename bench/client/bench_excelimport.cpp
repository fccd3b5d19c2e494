// Excel import of a 10,000-row product sheet into a real account set over loopback, against
// the same inserts run directly on the database in one transaction.  Reports both times,
// their ratio and the rows lost (rows of the sheet that did not arrive).  A timed loop:
// one import per run.  TALLYVAN_IMPORT_ROWS sets the row count, TALLYVAN_IMPORT_BATCH the
// rows per transaction.

#include "bench/support/BenchClient.h"
#include "client/basedata/ExcelImport.h"
#include "client/basedata/ExcelImportLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/prompts/Prompts.h"
#include "platform/xls/XlsWriter.h"
#include "shared/ClockKeys.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using platform::OleVariant;

namespace {

using benchclient::fail;

// Describes the target table and its columns to the import dialog. The captions have to equal the
// headings main writes into the sheet. The id column is not listed, since the sheet has none; the
// direct inserts bring their own keys.
ExcelImportConfig productConfig()
{
    ExcelImportConfig c;
    c.TbName = c.StName = QStringLiteral("spzl");
    c.TjQx = 21;
    const struct
    {
        const char *field;
        const char *caption;
        TSuJuLeiXin_vm type;
    } fields[] = {{"spmc", "商品名称", sjlxWb},
                  {"xhgg", "型号规格", sjlxWb},
                  {"dw", "单位", sjlxWb},
                  {"dj", "单价", sjlxXs},
                  {"jm", "简码", sjlxWb}};
    for (const auto &f : fields) {
        TColInfo_vm col;
        // Field names are plain ASCII, but the captions are Chinese and have to be decoded as
        // UTF-8; read as Latin-1 they would no longer match the sheet's headings.
        col.DbZdm = QString::fromLatin1(f.field);
        col.CxXsm = QString::fromUtf8(f.caption);
        col.Sjlx = f.type;
        // Only the price has decimals: two, as in the sheet and in the direct inserts. Text
        // columns get -1.
        col.XSWS = f.type == sjlxXs ? 2 : -1;
        col.CanInport = true;
        c.Lbzd.ColInfos << col;
    }
    return c;
}

// Counts over a connection of its own, so it sees what was committed to the file and not what the
// dialog reports. A failed attach or query ends the run instead of passing for a count of zero.
qint64 countRows(const QString &database)
{
    platform::db::Database db;
    QString error;
    if (!db.attach(database, {}, &error))
        fail(error);
    const auto packet = db.query(QStringLiteral("select count(*) from spzl"), {}, &error);
    if (!packet)
        fail(error);
    return packet->value(0, 0).toInt64();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin. A value set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    const int rows = qEnvironmentVariableIsSet("TALLYVAN_IMPORT_ROWS")
                         ? qEnvironmentVariableIntValue("TALLYVAN_IMPORT_ROWS")
                         : 10000;
    const int batch = qEnvironmentVariableIsSet("TALLYVAN_IMPORT_BATCH")
                          ? qEnvironmentVariableIntValue("TALLYVAN_IMPORT_BATCH")
                          : excelimport::Importer::DefaultBatch;

    testsupport::TestServer::Options options;
    // One set for each way of inserting: zt001 takes the import and zt002 the direct inserts, so
    // neither count includes the other's rows.
    options.accountSets = {QStringLiteral("zt001"), QStringLiteral("zt002")};
    testsupport::TestServer server(options);
    if (!server.isValid())
        fail(server.error());

    QTemporaryDir root;
    // The trailing slash matters, because the file names are appended to this path as they are.
    const QString setPath = root.path() + QStringLiteral("/set/");
    QDir().mkpath(setPath);
    AppInfo.SetPath = setPath;
    AppInfo.IniFile = setPath + QStringLiteral("Set.Ini");
    AppInfo.LogFile = setPath + QStringLiteral("Log.txt");
    ZtInfo.DirName = QStringLiteral("zt001");
    // Password, host and port go into the file AppInfo.IniFile names, so that path is set first,
    // and all of it before the login.
    IniWriteString(QStringLiteral("LianJieMiMa"), QStringLiteral("FuWuSeZhi"), server.password(),
                   AppInfo.IniFile);
    IniWriteString(QStringLiteral("HostName"), QStringLiteral("FuWuSeZhi"),
                   QStringLiteral("127.0.0.1"), AppInfo.IniFile);
    IniWriteInteger(QStringLiteral("SuJuFuWuDuanKou"), QStringLiteral("FuWuSeZhi"), server.port(),
                    AppInfo.IniFile);
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("默认员工"));
    TDm1 &dm = *loggedIn;

    // The sheet: name, model, unit, price, short code.
    platform::xls::XlsWriter writer;
    const int sheet = writer.addSheet(QStringLiteral("商品"));
    const QStringList header{"商品名称", "型号规格", "单位", "单价", "简码"};
    for (int c = 0; c < header.size(); ++c)
        writer.setText(sheet, 0, c, header.at(c));
    // Row 0 holds the headings, so data runs from 1 to rows inclusive. Row 98, for example, gets
    // the name 导入商品000098, model 型号1 (98 % 97), price 99.25 and short code DR98.
    for (int r = 1; r <= rows; ++r) {
        writer.setText(sheet, r, 0, QStringLiteral("导入商品%1").arg(r, 6, 10, QChar(u'0')));
        writer.setText(sheet, r, 1, QStringLiteral("型号%1").arg(r % 97));
        writer.setText(sheet, r, 2, QStringLiteral("个"));
        writer.setNumber(sheet, r, 3, 1.25 + r % 100, 2);
        writer.setText(sheet, r, 4, QStringLiteral("DR%1").arg(r));
    }
    const QString file = root.path() + QStringLiteral("/products.xls");
    QString error;
    if (!writer.save(file, &error))
        fail(error);

    // Over loopback through the dialog.
    TFrmExcelImport dialog(dm, productConfig());
    dialog.BatchSize = batch;
    // The answer is queued before the click that asks for a file. Choosing the file is left out of
    // the timing, which covers btnImportClick alone.
    prompts.fileAnswers.push_back(file);
    dialog.btnSelectClick();
    QElapsedTimer timer;
    timer.start();
    dialog.btnImportClick();
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 imported = countRows(server.databasePath(QStringLiteral("zt001")));

    // The same inserts directly in one transaction on the second account set.
    const QStringList keys = ClockKeys::process().dateCounters(rows);
    QList<QString> statements;
    const QString head = QStringLiteral("insert into spzl(id,spmc,xhgg,dw,dj,jm) values (");
    // Repeats the formulas of the sheet, so both ways store the same values. The price is
    // formatted with two decimals: row 98 gives 99.25 and row 100 gives 1.25.
    for (int r = 1; r <= rows; ++r) {
        statements << head + QStringLiteral("'%1','导入商品%2','型号%3','个',%4,'DR%5')")
                                 .arg(keys.at(r - 1))
                                 .arg(r, 6, 10, QChar(u'0'))
                                 .arg(r % 97)
                                 .arg(QString::number(1.25 + r % 100, 'f', 2))
                                 .arg(r);
    }
    platform::db::Database db;
    if (!db.attach(server.databasePath(QStringLiteral("zt002")), {}, &error))
        fail(error);
    // Attaching and building the statements are already done; the time covers the transaction from
    // its start through the commit.
    timer.restart();
    {
        // The block ends the transaction's life before the time is read and the database detached.
        platform::db::Transaction tx(db);
        for (const QString &sql : statements)
            tx.execute(sql);
        tx.commit();
    }
    const double directSeconds = double(timer.nsecsElapsed()) / 1e9;
    db.detach();
    const qint64 direct = countRows(server.databasePath(QStringLiteral("zt002")));
    dm.CloseDm();

    std::printf("rows %d, batch %d\n", rows, batch);
    // Lost is the sheet's rows minus those stored, so refused rows count as lost too: 9,997 stored
    // of 10,000 prints 3 lost.
    std::printf("import over loopback: %.3f s, %lld rows stored, %d refused, %lld lost\n",
                importSeconds, static_cast<long long>(imported), dialog.LastResult.failed,
                static_cast<long long>(rows - imported));
    std::printf("direct, one transaction: %.3f s, %lld rows stored\n", directSeconds,
                static_cast<long long>(direct));
    std::printf("ratio import/direct: %.2f\n", importSeconds / directSeconds);
    // value(0) gives an empty text when no message was shown.
    std::printf("closing message: %s\n", qPrintable(prompts.messages().value(0)));
    // The exit code depends on the import's row count alone; neither the times nor the direct
    // count affects it.
    return imported == rows ? 0 : 1;
}
