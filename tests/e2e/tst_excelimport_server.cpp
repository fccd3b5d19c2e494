// The Excel import against a real server on loopback, over workbooks written for each test:
// pre-mapping and the mapping check, cells that cannot be converted, empty cells, a
// duplicate name, keys across two imports and a key that already exists.

#include "client/basedata/ExcelImport.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/xls/XlsWriter.h"
#include "shared/ClockKeys.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/DbServerSet.h"
#include "tests/support/DroppingRelay.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using platform::OleVariant;
using namespace clienttest;
using testsupport::child;

namespace {

const QString kZt = QStringLiteral("zt001");

// Describes one importable column for config(). The pointers refer to string literals; the caption
// is read as UTF-8 and the field name as Latin-1. Fields are text unless a type is given.
struct Field
{
    const char *field;
    const char *caption;
    TSuJuLeiXin_vm type = sjlxWb;
};

// Builds what a list window would hand to the import dialog. The grid has a row for each field
// given here, in the same order, but none for the key.
ExcelImportConfig config(const QString &table, const QList<Field> &fields)
{
    ExcelImportConfig c;
    c.TbName = table;
    c.StName = table;
    c.TjQx = table == u"spzl" ? 21 : table == u"wldwzl" ? 27 : 33;
    // The key column comes first and, unlike the fields below, is not marked importable. That is
    // why grid row 1 belongs to the first field and not to the key.
    TColInfo_vm key;
    key.DbZdm = QStringLiteral("id");
    key.CxXsm = QStringLiteral("编号");
    c.Lbzd.ColInfos << key;
    for (const Field &f : fields) {
        TColInfo_vm col;
        col.DbZdm = QString::fromLatin1(f.field);
        col.CxXsm = QString::fromUtf8(f.caption);
        col.Sjlx = f.type;
        col.XSWS = f.type == sjlxXs ? 2 : -1;
        col.CanInport = true;
        c.Lbzd.ColInfos << col;
    }
    return c;
}

// A one-sheet workbook: the header, then the rows (an Empty variant leaves a cell blank).
QString workbook(const QString &folder, const QStringList &header,
                 const QList<QList<OleVariant>> &rows)
{
    platform::xls::XlsWriter writer;
    const int sheet = writer.addSheet(QStringLiteral("商品"));
    for (int c = 0; c < header.size(); ++c)
        writer.setText(sheet, 0, c, header.at(c));
    // The header takes the first sheet row, so rows[0] lands in the second one. The import's
    // messages count sheet rows from 1: rows[0] is reported as row 2 and rows[2] as row 4.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            writer.setValue(sheet, r + 1, c, rows.at(r).at(c));
    }
    // The name is the same on each call, so a second workbook in one test replaces the first. A
    // failed save is only warned about; the test then fails when it imports.
    const QString file = folder + QStringLiteral("/book.xls");
    QString error;
    if (!writer.save(file, &error))
        qWarning("%s", qPrintable(error));
    return file;
}

// An import key is "yyyymmdd" + the time "hhnnsszzz" read as a number (no leading zeros)
// plus a small counter; true when `id` has that shape for a clock reading from `before` to
// `after` (a moment more for the keys the generator holds ahead).
bool isDateCounterBetween(const QString &id, const QDateTime &before, const QDateTime &after)
{
    // The time read as one number: 09:05:07.123 is "090507123" and becomes 90507123.
    const auto counter = [](const QTime &t) {
        return t.toString(QStringLiteral("HHmmsszzz")).toLongLong();
    };
    const QDate date = QDate::fromString(id.left(8), QStringLiteral("yyyyMMdd"));
    bool ok = false;
    const qint64 n = id.mid(8).toLongLong(&ok);
    // Writing the number back has to give the same text, which refuses leading zeros and signs:
    // "0123" reads as 123 and does not match.
    if (!ok || n <= 0 || id.mid(8) != QString::number(n))
        return false;
    // A key dated later than the first reading belongs to a run that went past midnight, so its
    // lower bound falls to 0.
    const qint64 low = date == before.date() ? counter(before.time()) : 0;
    // A thousand more than the reading leaves room of about a second for keys held ahead. If the
    // run crossed midnight, a key of the first day may go up to 235959999 + 1000 = 235960999. Any
    // date other than those of the two readings gets -1, and since low is at least 0 nothing
    // passes.
    const qint64 high = date == after.date()    ? counter(after.time()) + 1000
                        : date == before.date() ? counter(QTime(23, 59, 59, 999)) + 1000
                                                : -1;
    return low < n && n <= high;
}

} // namespace

// init and cleanup run around each test and each data row, so they all start with a new server and
// a new login and can count rows from an empty product table.
class TestExcelImport final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void preMappingAndTwoFieldsOnOneColumn();
    void badAndEmptyCells_data();
    void badAndEmptyCells();
    void duplicateNameIsRefusedAlone();
    void keysStayUniqueAcrossTwoImports();
    void existingKeyIsSentAgainWithAFreshKey();
    void lostAnswerStoresEveryRowOnce_data();
    void lostAnswerStoresEveryRowOnce();
    void serverGoneAfterALostAnswer();
    void lostAnswerOfALargeBatch();
    void lostAnswerOnTheDbServer();
    void closingMessageNamesTheFirstFailedRows();

private:
    // Runs the dialog over `file`: chooses it, applies `mapping` (grid row -> column name;
    // empty keeps the pre-mapping) and starts; answers the last message.
    QString runImport(TFrmExcelImport &dialog, const QString &file,
                      const QStringList &mapping = {});
    // Imports `file` through the relay, the `lost`th answer from the start of the import
    // swallowed; the closing message.
    QString importLosingAnswer(TFrmExcelImport &dialog, const QString &file, int lost);
    // Runs a query on the account set's database file itself and not through the client, so the
    // result shows what was really stored.
    QStringList column(const QString &sql);

    // Replaces the data module by one whose links go through a relay that can lose answers.
    bool throughRelay();

    std::unique_ptr<testsupport::FirebirdServer> m_fb; // outlives the server on it
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<testsupport::DroppingRelay> m_relay;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
    QTemporaryDir m_dir;
};

// The server comes first because the login needs its port and password. The log is emptied last,
// so that tests looking at it find just the lines of their import.
void TestExcelImport::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    m_state = std::make_unique<ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    QString text;
    m_dm = loggedIn(*m_state, m_server->port(), QStringLiteral("默认员工"), &text);
    QVERIFY2(m_dm, qPrintable(text));
    m_state->clearLog();
}

// Takes things down from the client to the server: the data module is closed while its link, the
// relay and the program state still exist. It may be null when the login in init or in
// throughRelay failed.
void TestExcelImport::cleanup()
{
    if (m_dm)
        m_dm->CloseDm();
    m_dm.reset();
    m_relay.reset();
    m_state.reset();
    m_server.reset();
    m_fb.reset();
}

QString TestExcelImport::runImport(TFrmExcelImport &dialog, const QString &file,
                                   const QStringList &mapping)
{
    // The answer is queued first, because btnSelectClick asks for the file name before it returns.
    m_state->prompts().fileAnswers.push_back(file);
    dialog.btnSelectClick();
    // The dialog lists workbooks.
    const QString filter = m_state->prompts().shown.last().filter;
    // Given back as text and not asserted, since Qt Test's macros return without a value; the
    // caller's comparison then fails and shows it.
    if (!testsupport::ScriptedPrompts::filterOffers(filter, QStringLiteral("book.xls")))
        return QStringLiteral("the file filter %1 lists no workbook").arg(filter);
    auto *grid = child<TMyStringGrid2>(&dialog, QStringLiteral("StrGrd1"));
    for (int r = 0; r < mapping.size(); ++r) {
        // Column 2 of the grid holds the chosen workbook column and row 0 is the heading, so
        // mapping[0] goes to grid row 1.
        if (!mapping.at(r).isEmpty())
            grid->Content().SetCells(2, r + 1, mapping.at(r));
    }
    dialog.btnImportClick();
    // Text after the first "|" is kept, further bars included. The last message is the summary of
    // an import that ran, or the complaint of one that was refused before it began.
    const QStringList messages = m_state->prompts().messages();
    return messages.isEmpty() ? QString() : messages.last().section(u'|', 1);
}

QString TestExcelImport::importLosingAnswer(TFrmExcelImport &dialog, const QString &file, int lost)
{
    m_state->prompts().fileAnswers.push_back(file);
    dialog.btnSelectClick();
    // Armed after the file was chosen, so that answers to calls made while choosing are not
    // counted.
    m_relay->dropAnswer(lost);
    dialog.btnImportClick();
    const QStringList messages = m_state->prompts().messages();
    return messages.isEmpty() ? QString() : messages.last().section(u'|', 1);
}

QStringList TestExcelImport::column(const QString &sql)
{
    platform::db::Database db;
    QString error;
    // Errors come back as a single entry in angle brackets, so a failed comparison shows the
    // reason in place of an unexplained empty list.
    if (!db.attach(m_server->databasePath(kZt), {}, &error))
        return {QStringLiteral("<attach: ") + error + u'>'};
    const auto packet = db.query(sql, {}, &error);
    db.detach();
    if (!packet)
        return {QStringLiteral("<query: ") + error + u'>'};
    QStringList values;
    for (int r = 0; r < packet->rowCount(); ++r) {
        // Fields of a row are joined with "|", and a null is shown as nothing: a name with a null
        // second field reads "name|".
        QStringList row;
        for (int f = 0; f < packet->fieldCount(); ++f)
            row << packet->value(r, f).displayText();
        values << row.join(u'|');
    }
    return values;
}

void TestExcelImport::preMappingAndTwoFieldsOnOneColumn()
{
    const ExcelImportConfig c = config(
        QStringLiteral("spzl"),
        {{"spmc", "名称"}, {"xhgg", "规格"}, {"dw", "单位"}, {"bz", "备注"}, {"jm", "简码"}});
    // The headings differ from the captions of the fields, so the first three are found by the
    // dialog's own matching. The workbook has nothing for the fourth and fifth.
    const QString file = workbook(m_dir.path(), {"品名", "型号", "计量"},
                                  {{u"螺丝", u"M3", u"个"}, {u"螺母", u"M4", u"包"}});
    TFrmExcelImport dialog(*m_dm, c);
    // The fourth field is the first one without a column. The import stops at the mapping check,
    // and the count of 0 below proves that no row went out before it.
    QCOMPARE(runImport(dialog, file), QStringLiteral("第4个映射字段在Excel文件中不存在！"));
    auto *grid = child<TMyStringGrid2>(&dialog, QStringLiteral("StrGrd1"));
    QCOMPARE(grid->Content().Cells(2, 3), u"计量");
    QCOMPARE(grid->Content().Cells(2, 4), QString());
    QCOMPARE(column(QStringLiteral("select count(*) from spzl")), QStringList{"0"});

    // Both open fields take the first workbook column, so its value is expected three times in
    // each stored row.
    grid->Content().SetCells(2, 4, QStringLiteral("品名"));
    grid->Content().SetCells(2, 5, QStringLiteral("品名"));
    // The handler below records values just while the bar is visible, and a bar in a dialog that
    // was not shown would count as hidden.
    dialog.show();
    testsupport::screenshot(&dialog, QStringLiteral("excel_import.png"));
    // The progress bar runs over the sheet's rows while the import goes on, then hides.
    auto *progress = child<QProgressBar>(&dialog, QStringLiteral("pb1"));
    QList<int> seen;
    connect(progress, &QProgressBar::valueChanged, progress, [&](int v) {
        if (progress->isVisible())
            seen << v;
    });
    dialog.btnImportClick();
    QCOMPARE(m_state->prompts().messages().last().section(u'|', 1),
             QStringLiteral("Excel文件共有：2 条数据，其中导入失败：0 条。"));
    QCOMPARE(progress->maximum(), 2);
    // value() answers 0 for the index -1, so an empty list fails the comparison and does not
    // crash.
    QCOMPARE(seen.value(seen.size() - 1), 2);
    QVERIFY(!progress->isVisible());
    QCOMPARE(column(QStringLiteral("select spmc, xhgg, dw, bz, jm from spzl order by id")),
             (QStringList{"螺丝|M3|个|螺丝|螺丝", "螺母|M4|包|螺母|螺母"}));
}

void TestExcelImport::badAndEmptyCells_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<OleVariant>("good");    // second cell of the first row
    QTest::addColumn<OleVariant>("bad");     // of the second row: refused
    QTest::addColumn<QString>("badText");    // as the log names it
    QTest::addColumn<QStringList>("stored"); // name|value, in key order
    // An empty decimal cell is stored as 0, while the empty date in the next row stays null. The
    // text "7" of the last row is converted to a number.
    QTest::newRow("decimal") << "spzl" << int(sjlxXs) << OleVariant(2.5)
                             << OleVariant(QStringLiteral("abc")) << "abc"
                             << QStringList{"甲|2.5", "丙|0", "丁|7"};
    QTest::newRow("date") << "ygzl" << int(sjlxRq)
                          << OleVariant(QDateTime(QDate(2016, 3, 5), QTime()))
                          << OleVariant(QStringLiteral("下周")) << "下周"
                          << QStringList{"甲|2016-03-05 00:00:00.000", "丙|",
                                         "丁|2017-01-02 00:00:00.000"};
}

void TestExcelImport::badAndEmptyCells()
{
    QFETCH(QString, table);
    QFETCH(int, type);
    QFETCH(OleVariant, good);
    QFETCH(OleVariant, bad);
    QFETCH(QString, badText);
    QFETCH(QStringList, stored);
    // The two tables name their columns differently, so both the dialog's fields and the queries
    // below are built from these names.
    const bool products = table == u"spzl";
    const char *name = products ? "spmc" : "ygxm";
    const char *value = products ? "dj" : "csrq";
    const ExcelImportConfig c =
        config(table, {{name, "名称"}, {value, "值", TSuJuLeiXin_vm(type)}, {"bz", "备注"}});
    // Text on purpose: a cell that holds text is accepted when it can be converted, unlike the bad
    // one.
    const OleVariant last =
        products ? OleVariant(QStringLiteral("7")) : OleVariant(QStringLiteral("2017-1-2"));
    // The bad cell stands in the second data row, which is sheet row 3 in the message and the log.
    // The row after it has nothing but a name.
    const QString file = workbook(m_dir.path(), {"名称", "值", "备注"},
                                  {{u"甲", good, u"a"},
                                   {u"乙", bad, u"b"},
                                   {u"丙", OleVariant(), OleVariant()},
                                   {u"丁", last, u"d"}});
    TFrmExcelImport dialog(*m_dm, c);
    QCOMPARE(runImport(dialog, file),
             QStringLiteral("Excel文件共有：4 条数据，其中导入失败：1 条。\n失败的记录：\n"
                            "第3行，列“值”：内容“%1”不能转换为字段%2的类型")
                 .arg(badText, QString::fromLatin1(value)));
    // The employee table already holds the default employee used for the login, so that name is
    // left out; in the product table the condition changes nothing.
    QCOMPARE(column(QStringLiteral("select %1, %2 from %3 where %1 <> '默认员工' order by id")
                        .arg(QString::fromLatin1(name), QString::fromLatin1(value), table)),
             stored);
    QCOMPARE(column(QStringLiteral("select bz from %1 where %2 = '丙'")
                        .arg(table, QString::fromLatin1(name))),
             QStringList{""});
    const QString log = m_state->logText();
    QVERIFY2(log.contains(QStringLiteral("第3行")) && log.contains(QStringLiteral("“值”")) &&
                 log.contains(QStringLiteral("“") + badText + QStringLiteral("”")),
             qPrintable(log));
    // Four rows less the one that could not be converted: a bad cell costs its own row and not its
    // neighbours.
    QCOMPARE(dialog.LastResult.sent, 3);
}

void TestExcelImport::duplicateNameIsRefusedAlone()
{
    QString error;
    // This name exists before the import, so the last but one row clashes with the table, while
    // the repeated name clashes with an earlier row of the same workbook.
    QVERIFY2(m_server->runSql(kZt,
                              {QStringLiteral("insert into wldwzl(id, dwmc) values "
                                              "('1', '旧公司')")},
                              &error),
             qPrintable(error));
    const ExcelImportConfig c =
        config(QStringLiteral("wldwzl"), {{"dwmc", "名称"}, {"lxr", "联系人"}});
    // The rows are sheet rows 2 to 6. The first of the two equal names is stored, so the refused
    // ones are rows 4 and 5.
    const QString file = workbook(m_dir.path(), {"名称", "联系人"},
                                  {{u"甲公司", u"a"},
                                   {u"乙公司", u"b"},
                                   {u"甲公司", u"c"},
                                   {u"旧公司", u"d"},
                                   {u"丙公司", u"e"}});
    TFrmExcelImport dialog(*m_dm, c);
    dialog.BatchSize = 2; // the refused rows sit in batches with good ones
    const QString message = runImport(dialog, file);
    // The constraint's name has to appear twice, once for each refused row; upper case makes the
    // count independent of how the server writes it.
    QVERIFY2(message.startsWith(QStringLiteral("Excel文件共有：5 条数据，其中导入失败：2 条。\n"
                                               "失败的记录：\n第4行，列“名称”：")) &&
                 message.contains(QStringLiteral("\n第5行，列“名称”：")) &&
                 message.toUpper().count(QStringLiteral("UNQ_WLDWZL_DWMC")) == 2,
             qPrintable(message));
    QCOMPARE(column(QStringLiteral("select dwmc, lxr from wldwzl order by dwmc")),
             (QStringList{"丙公司|e", "乙公司|b", "旧公司|", "甲公司|a"}));
    const QString log = m_state->logText();
    QVERIFY2(log.contains(QStringLiteral("第4行导入失败")) &&
                 log.contains(QStringLiteral("第5行导入失败")) &&
                 log.toUpper().contains(QStringLiteral("UNQ_WLDWZL_DWMC")),
             qPrintable(log));
    // The first holder of the repeated name was stored and must not be blamed.
    QVERIFY(!log.contains(QStringLiteral("第2行")));
}

void TestExcelImport::keysStayUniqueAcrossTwoImports()
{
    const ExcelImportConfig c = config(QStringLiteral("spzl"), {{"spmc", "名称"}});
    const QString file = workbook(m_dir.path(), {"名称"}, {{u"一"}, {u"二"}, {u"三"}, {u"四"}});
    // Taken before the first import, with its partner after the last one, so that the keys of both
    // runs fall between the two readings.
    const QDateTime before = QDateTime::currentDateTime();
    for (int run = 0; run < 2; ++run) {
        TFrmExcelImport dialog(*m_dm, c);
        QCOMPARE(runImport(dialog, file),
                 QStringLiteral("Excel文件共有：4 条数据，其中导入失败：0 条。"));
        if (run == 0)
            QThread::msleep(1000);
    }
    const QDateTime after = QDateTime::currentDateTime();
    const QStringList ids = column(QStringLiteral("select id from spzl order by id"));
    QCOMPARE(ids.size(), 8);
    // A set drops repeats, so eight entries mean that two imports of four rows shared no key.
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 8);
    for (const QString &id : ids)
        QVERIFY2(isDateCounterBetween(id, before, after), qPrintable(id));
    QVERIFY(m_state->logText().isEmpty());
}

// Drives the importer without its dialog, through three callbacks: one sends statements, one
// supplies keys and one takes log lines. Supplying the keys here is what lets the test force a
// clash.
void TestExcelImport::existingKeyIsSentAgainWithAFreshKey()
{
    QString error;
    QVERIFY2(m_server->runSql(kZt,
                              {QStringLiteral("insert into spzl(id, spmc) values "
                                              "('2016010112345', '旧')")},
                              &error),
             qPrintable(error));
    QStringList logged;
    int calls = 0;
    excelimport::Importer importer(
        [this](const QStringList &statements, QString *reason) {
            // Sends the batch through the real data module, so the refusal comes from the database
            // and its text reaches the importer through reason. The number 21 is the one config()
            // uses for this table.
            QList<OleVariant> list;
            for (const QString &s : statements)
                list << OleVariant(s);
            TCommandInfo none;
            return m_dm->dmExcSql(OleVariant::array(list), OleVariant(QString()), 21, none, *reason)
                       ? excelimport::Importer::Sent::Stored
                       : excelimport::Importer::Sent::Refused;
        },
        [&calls](int count) {
            // The first request gets the key that already exists and a free one; later requests
            // get real clock keys. The importer therefore has its batch refused once and must ask
            // again.
            ++calls;
            return calls == 1 ? QStringList{"2016010112345", "2016010112346"}
                              : ClockKeys::process().dateCounters(count);
        },
        [&logged](const QString &text) { logged << text; });
    const QList<YinSe> mappings{{QStringLiteral("spmc"), QStringLiteral("名称"), sjlxWb, 0}};
    const auto result =
        importer.Run(QStringLiteral("spzl"), mappings, {QStringLiteral("名称")},
                     {{OleVariant(QStringLiteral("新一"))}, {OleVariant(QStringLiteral("新二"))}});
    QCOMPARE(result.failed, 0);
    QCOMPARE(result.sent, 2);
    // One request for the batch and one for the replacement: the refused key was renewed, and no
    // further round was needed.
    QCOMPARE(calls, 2);
    // A clash of keys that was solved by a new key is not reported as a failed row.
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));
    // The old product keeps its name, so the clash did not overwrite it.
    QCOMPARE(column(QStringLiteral("select spmc from spzl where id = '2016010112345'")),
             QStringList{"旧"});
    QCOMPARE(column(QStringLiteral("select count(*) from spzl where spmc starting with '新'")),
             QStringList{"2"});
}

// Called after the server is running and before a dialog is made, because the dialog takes the
// data module by reference. False means the relay did not start or the login through it failed;
// m_dm is then null in the second case, which cleanup allows for.
bool TestExcelImport::throughRelay()
{
    m_relay = std::make_unique<testsupport::DroppingRelay>(m_server->port());
    if (!m_relay->isValid())
        return false;
    // The direct link is closed first, then the same program state logs in at the relay's port.
    // Lines written on the way are dropped from the log.
    m_dm->CloseDm();
    m_dm = loggedIn(*m_state, m_relay->port());
    if (!m_dm)
        return false;
    m_state->clearLog();
    return true;
}

// The link breaks right after the server answered one of the import's calls: the rows of a
// batch the server committed count as imported and go no second time; a refused batch or row
// whose answer was lost goes again as if the answer had come.
void TestExcelImport::lostAnswerStoresEveryRowOnce_data()
{
    // The numbers follow the five answers traced in the test below, so each kind of answer is lost
    // once.
    QTest::addColumn<int>("lost"); // the answer lost, counted from the first batch
    QTest::newRow("first batch, committed") << 1;
    QTest::newRow("refused batch") << 2;
    QTest::newRow("refused row alone") << 3;
    QTest::newRow("row alone, committed") << 4;
    QTest::newRow("last batch, committed") << 5;
}

void TestExcelImport::lostAnswerStoresEveryRowOnce()
{
    QFETCH(int, lost);
    QVERIFY(throughRelay());
    const ExcelImportConfig c =
        config(QStringLiteral("wldwzl"), {{"dwmc", "名称"}, {"lxr", "联系人"}});
    // Batches of two: (甲, 乙) stored, (甲, 丙) refused, then 甲 refused and 丙 stored alone,
    // then (丁) stored: five answers.
    const QString file = workbook(m_dir.path(), {"名称", "联系人"},
                                  {{u"甲公司", u"a"},
                                   {u"乙公司", u"b"},
                                   {u"甲公司", u"c"},
                                   {u"丙公司", u"d"},
                                   {u"丁公司", u"e"}});
    TFrmExcelImport dialog(*m_dm, c);
    dialog.BatchSize = 2;
    // The result expected from here on is the same for all five rows: losing an answer must not
    // change what is stored or reported.
    const QString message = importLosingAnswer(dialog, file, lost);
    // Without this the test would also pass if the relay had swallowed nothing.
    QVERIFY(m_relay->dropped());
    QVERIFY2(message.startsWith(QStringLiteral("Excel文件共有：5 条数据，其中导入失败：1 条。\n"
                                               "失败的记录：\n第4行，列“名称”：")),
             qPrintable(message));
    // Five rows less the repeated name. A batch sent twice would show up as refused rows and lower
    // this number.
    QCOMPARE(dialog.LastResult.sent, 4);
    QCOMPARE(column(QStringLiteral("select dwmc, lxr from wldwzl order by dwmc")),
             (QStringList{"丁公司|e", "丙公司|d", "乙公司|b", "甲公司|a"}));
    QVERIFY2(m_state->logText().contains(QStringLiteral("201101251618")),
             qPrintable(m_state->logText()));
}

// When the server cannot be reached after a lost answer, the import stops: nothing is sent
// twice and the message says that the link broke.
void TestExcelImport::serverGoneAfterALostAnswer()
{
    QVERIFY(throughRelay());
    const ExcelImportConfig c = config(QStringLiteral("spzl"), {{"spmc", "名称"}});
    const QString file =
        workbook(m_dir.path(), {"名称"}, {{u"一"}, {u"二"}, {u"三"}, {u"四"}, {u"五"}});
    TFrmExcelImport dialog(*m_dm, c);
    dialog.BatchSize = 2;
    // Set before the import starts, so that no new connection succeeds once the answer is gone and
    // the importer cannot ask what was stored.
    m_relay->refuseAfterDrop(true);
    // Batches of two: the first is confirmed, the second is committed but its answer is lost, and
    // the fifth row is not sent.
    const QString message = importLosingAnswer(dialog, file, 2);
    QVERIFY(dialog.LastResult.linkBroken);
    // Just confirmed rows count as sent, here 2. The other 3 count as failed although two of them
    // are in the table, which is why the message says of row 4 that its import cannot be confirmed
    // and of row 6 that it was not imported.
    QCOMPARE(dialog.LastResult.sent, 2);
    QCOMPARE(dialog.LastResult.failed, 3);
    QVERIFY2(message.startsWith(QStringLiteral("Excel文件共有：5 条数据，其中导入失败：3 条。\n"
                                               "与服务器的连接中断，导入已停止；已导入 2 条。")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("第4行：与服务器的连接中断，不能确认是否已导入")) &&
                 message.contains(QStringLiteral("第6行：与服务器的连接中断，未导入")),
             qPrintable(message));
    // The batch whose answer was lost is in the table once; nothing came after it.
    QCOMPARE(column(QStringLiteral("select spmc from spzl order by id")),
             (QStringList{"一", "二", "三", "四"}));
}

// A batch of more keys than one IN list takes: the stored ones are found all the same.
void TestExcelImport::lostAnswerOfALargeBatch()
{
    QVERIFY(throughRelay());
    const ExcelImportConfig c = config(QStringLiteral("spzl"), {{"spmc", "名称"}});
    QList<QList<OleVariant>> rows;
    for (int i = 0; i < 1600; ++i)
        rows.append({OleVariant(QStringLiteral("品%1").arg(i))});
    const QString file = workbook(m_dir.path(), {"名称"}, rows);
    TFrmExcelImport dialog(*m_dm, c);
    // The whole workbook goes in one batch, so the first answer is the one for all 1600 rows.
    dialog.BatchSize = 1600;
    importLosingAnswer(dialog, file, 1);
    QVERIFY(m_relay->dropped());
    QCOMPARE(dialog.LastResult.sent, 1600);
    QCOMPARE(dialog.LastResult.failed, 0);
    // A missing row would lower the first number, and a row stored twice would make the first
    // larger than the second.
    QCOMPARE(column(QStringLiteral("select count(*) || '/' || count(distinct spmc) from spzl")),
             QStringList{"1600/1600"});
}

// The same on an account set of a Firebird server: a committed batch whose answer was lost is
// stored once.
void TestExcelImport::lostAnswerOnTheDbServer()
{
    m_fb = std::make_unique<testsupport::FirebirdServer>();
    // A machine without a Firebird server skips the test; one that is there but did not come up
    // correctly fails it.
    if (!m_fb->isAvailable())
        QSKIP(qPrintable(QStringLiteral("no Firebird server: ") + m_fb->whyUnavailable()));
    QVERIFY2(m_fb->isValid(), qPrintable(m_fb->error()));
    // The login made by init belongs to the server that is about to be replaced, so it is closed
    // first.
    m_dm->CloseDm();
    testsupport::TestServer::Options options;
    // Created without account sets and not started, so that the set can be placed on the database
    // server before the program server runs.
    options.accountSets = {};
    options.start = false;
    m_server = std::make_unique<testsupport::TestServer>(options);
    QString error;
    // The order matters and && keeps it: a valid server, then its account set on the database
    // server, then the start. The first failure stops the chain.
    QVERIFY2(m_server->isValid() && testsupport::UseDbServer(*m_server, *m_fb, kZt, &error) &&
                 m_server->start(&error),
             qPrintable(m_server->error() + error));
    QVERIFY(throughRelay());
    const ExcelImportConfig c = config(QStringLiteral("spzl"), {{"spmc", "名称"}});
    const QString file = workbook(m_dir.path(), {"名称"}, {{u"一"}, {u"二"}, {u"三"}});
    TFrmExcelImport dialog(*m_dm, c);
    dialog.BatchSize = 2;
    // The lost answer is that of the first two rows; the third goes in a batch of its own
    // afterwards.
    importLosingAnswer(dialog, file, 1);
    QVERIFY(m_relay->dropped());
    QCOMPARE(dialog.LastResult.sent, 3);
    QCOMPARE(dialog.LastResult.failed, 0);
    // The account set is not a file of the test server here, so column() cannot read it and the
    // database server is asked directly.
    const TDbServer db = testsupport::DbServerFor(*m_fb, *m_server);
    QCOMPARE(
        testsupport::ScalarOnDbServer(
            db, kZt, QStringLiteral("select count(*) || '/' || count(distinct spmc) from spzl")),
        QStringLiteral("3/3"));
}

// More failures than the message shows: the first ten by sheet row, every one in the log, and
// the opening list is told to reload when rows were stored.
void TestExcelImport::closingMessageNamesTheFirstFailedRows()
{
    const ExcelImportConfig base =
        config(QStringLiteral("spzl"), {{"spmc", "名称"}, {"dj", "单价", sjlxXs}});
    // Prices are good for i = 0 and 7, which are sheet rows 2 and 9. The other twelve are refused:
    // rows 3 to 8 and 10 to 15.
    QList<QList<OleVariant>> rows;
    for (int i = 0; i < 14; ++i)
        rows.append({OleVariant(QStringLiteral("品%1").arg(i)),
                     i % 7 == 0 ? OleVariant(1.5) : OleVariant(QStringLiteral("x%1").arg(i))});
    const QString file = workbook(m_dir.path(), {"名称", "单价"}, rows);
    int refreshed = 0;
    ExcelImportConfig c = base;
    // Counts the reloads; the counter is declared before the dialog because the callback keeps a
    // reference to it.
    c.Refresh = [&refreshed] { ++refreshed; };
    TFrmExcelImport dialog(*m_dm, c);
    const QStringList lines = runImport(dialog, file).split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Excel文件共有：14 条数据，其中导入失败：12 条。"));
    QCOMPARE(lines.value(1), QStringLiteral("前10条失败的记录（全部见日志）："));
    // The summary, the heading and ten failed rows.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.value(2), QStringLiteral("第3行，列“单价”：内容“x1”不能转换为字段dj的类型"));
    // Rows 3 to 8 give six entries and rows 10 to 13 the other four, so the tenth is row 13, where
    // i is 11.
    QCOMPARE(lines.value(11), QStringLiteral("第13行，列“单价”：内容“x11”不能转换为字段dj的类型"));
    const QString log = m_state->logText();
    // The first failure, the last one in the message, and one that the message leaves out.
    for (const int row : {3, 13, 15})
        QVERIFY2(log.contains(QStringLiteral("第%1行导入失败（列“单价”）").arg(row)),
                 qPrintable(log));
    // One reload for the whole import, not one for each stored row.
    QCOMPARE(refreshed, 1);

    // Nothing stored: the list stays as it is.
    QVERIFY(m_server->runSql(kZt, {QStringLiteral("delete from spzl")}));
    const QString bad = workbook(m_dir.path(), {"名称", "单价"}, {{u"甲", u"坏"}});
    // Uses the same configuration and so the same counter, which has to stay at 1 because the
    // single row is refused.
    TFrmExcelImport again(*m_dm, c);
    QVERIFY(runImport(again, bad)
                .startsWith(QStringLiteral("Excel文件共有：1 条数据，其中导入失败：1 条。")));
    QCOMPARE(refreshed, 1);
}

QTEST_MAIN(TestExcelImport)
#include "tst_excelimport_server.moc"
