// The Excel import against a real server on loopback, over workbooks written for each test:
// pre-mapping and the mapping check, cells that cannot be converted, empty cells, a
// duplicate name, keys across two imports and a key that already exists.

#include "client/basedata/ExcelImport.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/xls/XlsWriter.h"
#include "shared/ClockKeys.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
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

struct Field
{
    const char *field;
    const char *caption;
    TSuJuLeiXin_vm type = sjlxWb;
};

ExcelImportConfig config(const QString &table, const QList<Field> &fields)
{
    ExcelImportConfig c;
    c.TbName = table;
    c.StName = table;
    c.TjQx = table == u"spzl" ? 21 : table == u"wldwzl" ? 27 : 33;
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
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            writer.setValue(sheet, r + 1, c, rows.at(r).at(c));
    }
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
    const auto counter = [](const QTime &t) {
        return t.toString(QStringLiteral("HHmmsszzz")).toLongLong();
    };
    const QDate date = QDate::fromString(id.left(8), QStringLiteral("yyyyMMdd"));
    bool ok = false;
    const qint64 n = id.mid(8).toLongLong(&ok);
    if (!ok || n <= 0 || id.mid(8) != QString::number(n))
        return false;
    const qint64 low = date == before.date() ? counter(before.time()) : 0;
    const qint64 high = date == after.date()    ? counter(after.time()) + 1000
                        : date == before.date() ? counter(QTime(23, 59, 59, 999)) + 1000
                                                : -1;
    return low < n && n <= high;
}

} // namespace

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

private:
    // Runs the dialog over `file`: chooses it, applies `mapping` (grid row -> column name;
    // empty keeps the pre-mapping) and starts; answers the last message.
    QString runImport(TFrmExcelImport &dialog, const QString &file,
                      const QStringList &mapping = {});
    QStringList column(const QString &sql);

    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
    QTemporaryDir m_dir;
};

void TestExcelImport::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    m_state = std::make_unique<ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    m_dm = std::make_unique<TDm1>();
    QVERIFY(m_state->connectOnLoopback(*m_dm, m_server->port()));
    QString text;
    QVERIFY(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), MD5StringHex(QString()), text));
    m_state->clearLog();
}

void TestExcelImport::cleanup()
{
    if (m_dm)
        m_dm->CloseDm();
    m_dm.reset();
    m_state.reset();
    m_server.reset();
}

QString TestExcelImport::runImport(TFrmExcelImport &dialog, const QString &file,
                                   const QStringList &mapping)
{
    m_state->prompts().fileAnswers.push_back(file);
    dialog.btnSelectClick();
    auto *grid = child<TMyStringGrid2>(&dialog, QStringLiteral("StrGrd1"));
    for (int r = 0; r < mapping.size(); ++r) {
        if (!mapping.at(r).isEmpty())
            grid->Content().SetCells(2, r + 1, mapping.at(r));
    }
    dialog.btnImportClick();
    const QStringList messages = m_state->prompts().messages();
    return messages.isEmpty() ? QString() : messages.last().section(u'|', 1);
}

QStringList TestExcelImport::column(const QString &sql)
{
    platform::db::Database db;
    QString error;
    if (!db.attach(m_server->databasePath(kZt), {}, &error))
        return {QStringLiteral("<attach: ") + error + u'>'};
    const auto packet = db.query(sql, {}, &error);
    db.detach();
    if (!packet)
        return {QStringLiteral("<query: ") + error + u'>'};
    QStringList values;
    for (int r = 0; r < packet->rowCount(); ++r) {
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
    const QString file = workbook(m_dir.path(), {"品名", "型号", "计量"},
                                  {{u"螺丝", u"M3", u"个"}, {u"螺母", u"M4", u"包"}});
    TFrmExcelImport dialog(*m_dm, c);
    QCOMPARE(runImport(dialog, file), QStringLiteral("第4个映射字段在Excel文件中不存在！"));
    auto *grid = child<TMyStringGrid2>(&dialog, QStringLiteral("StrGrd1"));
    QCOMPARE(grid->Content().Cells(2, 3), u"计量");
    QCOMPARE(grid->Content().Cells(2, 4), QString());
    QCOMPARE(column(QStringLiteral("select count(*) from spzl")), QStringList{"0"});

    grid->Content().SetCells(2, 4, QStringLiteral("品名"));
    grid->Content().SetCells(2, 5, QStringLiteral("品名"));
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
    const bool products = table == u"spzl";
    const char *name = products ? "spmc" : "ygxm";
    const char *value = products ? "dj" : "csrq";
    const ExcelImportConfig c =
        config(table, {{name, "名称"}, {value, "值", TSuJuLeiXin_vm(type)}, {"bz", "备注"}});
    const OleVariant last =
        products ? OleVariant(QStringLiteral("7")) : OleVariant(QStringLiteral("2017-1-2"));
    const QString file = workbook(m_dir.path(), {"名称", "值", "备注"},
                                  {{u"甲", good, u"a"},
                                   {u"乙", bad, u"b"},
                                   {u"丙", OleVariant(), OleVariant()},
                                   {u"丁", last, u"d"}});
    TFrmExcelImport dialog(*m_dm, c);
    QCOMPARE(runImport(dialog, file),
             QStringLiteral("Excel文件共有：4 条数据，其中导入失败：1 条。"));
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
    QCOMPARE(dialog.LastResult.sent, 3);
}

void TestExcelImport::duplicateNameIsRefusedAlone()
{
    QString error;
    QVERIFY2(m_server->runSql(kZt,
                              {QStringLiteral("insert into wldwzl(id, dwmc) values "
                                              "('1', '旧公司')")},
                              &error),
             qPrintable(error));
    const ExcelImportConfig c =
        config(QStringLiteral("wldwzl"), {{"dwmc", "名称"}, {"lxr", "联系人"}});
    const QString file = workbook(m_dir.path(), {"名称", "联系人"},
                                  {{u"甲公司", u"a"},
                                   {u"乙公司", u"b"},
                                   {u"甲公司", u"c"},
                                   {u"旧公司", u"d"},
                                   {u"丙公司", u"e"}});
    TFrmExcelImport dialog(*m_dm, c);
    dialog.BatchSize = 2; // the refused rows sit in batches with good ones
    QCOMPARE(runImport(dialog, file),
             QStringLiteral("Excel文件共有：5 条数据，其中导入失败：2 条。"));
    QCOMPARE(column(QStringLiteral("select dwmc, lxr from wldwzl order by dwmc")),
             (QStringList{"丙公司|e", "乙公司|b", "旧公司|", "甲公司|a"}));
    const QString log = m_state->logText();
    QVERIFY2(log.contains(QStringLiteral("第4行导入失败")) &&
                 log.contains(QStringLiteral("第5行导入失败")) &&
                 log.toUpper().contains(QStringLiteral("UNQ_WLDWZL_DWMC")),
             qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("第2行")));
}

void TestExcelImport::keysStayUniqueAcrossTwoImports()
{
    const ExcelImportConfig c = config(QStringLiteral("spzl"), {{"spmc", "名称"}});
    const QString file = workbook(m_dir.path(), {"名称"}, {{u"一"}, {u"二"}, {u"三"}, {u"四"}});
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
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 8);
    for (const QString &id : ids)
        QVERIFY2(isDateCounterBetween(id, before, after), qPrintable(id));
    QVERIFY(m_state->logText().isEmpty());
}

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
            QList<OleVariant> list;
            for (const QString &s : statements)
                list << OleVariant(s);
            TCommandInfo none;
            return m_dm->dmExcSql(OleVariant::array(list), OleVariant(QString()), 21, none,
                                  *reason);
        },
        [&calls](int count) {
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
    QCOMPARE(calls, 2);
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));
    QCOMPARE(column(QStringLiteral("select spmc from spzl where id = '2016010112345'")),
             QStringList{"旧"});
    QCOMPARE(column(QStringLiteral("select count(*) from spzl where spmc starting with '新'")),
             QStringList{"2"});
}

QTEST_MAIN(TestExcelImport)
#include "tst_excelimport_server.moc"
