// Every write the windows send, made by the windows' own statement builders and sent through
// the data module the windows use, against a running service with the write policy on: each
// one succeeds for an operator who holds only the right the window asks for.

#include "client/basedata/ExcelImportLogic.h"
#include "client/basedata/FenLeiSql.h"
#include "client/basedata/JiBenZiLiaoConfig.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/basedata/SpzlSql.h"
#include "client/basedata/WldwSql.h"
#include "client/basedata/XinXiLogic.h"
#include "client/basedata/YgzlSql.h"
#include "client/documents/DanJuGuanLiSql.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/documents/PiLiangJieZangLogic.h"
#include "client/documents/SonHuoDanLogic.h"
#include "client/printing/TemplateStore.h"
#include "client/shell/BianHaoBuiZeSql.h"
#include "client/shell/CaoZuoYuanLogic.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/XiTonSeZhi.h"
#include "server/PassHash.h"
#include "shared/ClockKeys.h"
#include "shared/DbUpgrade.h"
#include "shared/EmptyDb.h"
#include "shared/MD5.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/server/tst_setclient.h"
#include "tests/support/TestServer.h"

#include <QtTest>

#include <functional>

using platform::OleVariant;
using namespace clienttest;

namespace {

// The account set that the fixture fills, the operators are added to and the checks read.
const QString Zt = QStringLiteral("zt001");
// The plain password handed to addOperator; the client side works with its MD5 hex instead, see
// actAs.
const QString Password = QStringLiteral("pw");

// Packs statements or queries into one variant array, one text element per string in list order,
// which is the shape dmExcSql is given here.
OleVariant texts(const QStringList &list)
{
    QList<OleVariant> elements;
    for (const QString &s : list)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

// Builds a rights string of QuanXianCount flags with just the listed ones set. Rights count from 1
// while the string counts from 0, so only({8}) puts '1' at position 7. An entry must lie between 1
// and QuanXianCount; an empty list gives all '0', an operator without rights.
QString only(const QList<int> &rights)
{
    QString s(QuanXianCount, u'0');
    for (const int r : rights)
        s[r - 1] = u'1';
    return s;
}

// One write of a window: what it sends and what the database holds afterwards.
struct Write
{
    // Put in front of the reply text when the send fails.
    QString name;
    int right; // the window's permission index, the only right the operator holds
    // Performs the write and returns whether it succeeded; the reference receives the reply text.
    // It runs later, inside run, so it has to own whatever it captures.
    std::function<bool(TDm1 &, QString &)> send;
    // A query giving one value, read straight from the database once the send has succeeded.
    QString check;
    // The expected value as text, so a count is written "1".
    QString after;
};

} // namespace

// Each test function gets its own server, database and login from init, so rows and operators do
// not carry over between them. Within one function the writes build on each other and their order
// matters.
class TestWritePolicyWindows final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void baseDataWindows();
    void settingsAndOperatorWindows();
    void documentWindows();
    void managementWindow();
    void fixedBatches();

private:
    // Sends each write as an operator holding only its right; the database must show it.
    void run(const QList<Write> &writes);
    // Reads from the database file by its path and not through m_dm, so a check does not depend on
    // the rights of the current operator.
    QString value(const QString &sql) const
    {
        return setclient::firstRow(m_server->databasePath(Zt), sql);
    }
    // Makes CurUser an operator with exactly these rights, creating it on the server when this set
    // is first asked for.
    void actAs(const QList<int> &rights);

    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
    // Maps a rights string to the name of the operator created for it on the current server.
    QHash<QString, QString> m_operators;
};

void TestWritePolicyWindows::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // This customer is the one the delivery notes of the later tests name, and the row whose
    // disappearance shows that clearing the records worked.
    QVERIFY2(m_server->runSql(Zt,
                              {QStringLiteral("insert into wldwzl(id, dwmc) values ('W1', "
                                              "'甲公司')")},
                              &error),
             qPrintable(error));
    m_state = std::make_unique<ProgramState>();
    // The password must be in the state before loggedIn uses that state to connect.
    m_state->setConnectionPassword(m_server->password());
    QString text;
    m_dm = loggedIn(*m_state, m_server->port(), QStringLiteral("默认员工"), &text);
    QVERIFY2(m_dm, qPrintable(text));
    // The test object outlives a single test function but the database does not. Names kept from
    // the last server would make actAs skip addOperator and act as somebody the new server does
    // not know.
    m_operators.clear();
}

// Takes things down in the reverse order of init: the module closes its connection while the
// server still runs, then the state it was logged in with goes, and the server last. The check
// covers a login that gave no module.
void TestWritePolicyWindows::cleanup()
{
    if (m_dm)
        m_dm->CloseDm();
    m_dm.reset();
    m_state.reset();
    m_server.reset();
}

// The session stays the administrator's; every call names the operator the wrappers take
// from CurUser, and the server checks that one.
void TestWritePolicyWindows::actAs(const QList<int> &rights)
{
    // The rights string is the cache key, so two writes asking for the same right share an
    // operator. The first set gets code WO1 and name 窗口操作员1, the next new one WO2 and 窗口操作员2.
    const QString qx = only(rights);
    if (!m_operators.contains(qx)) {
        const QString name = QStringLiteral("窗口操作员%1").arg(m_operators.size() + 1);
        QString error;
        QVERIFY2(m_server->addOperator(Zt, QStringLiteral("WO%1").arg(m_operators.size() + 1), name,
                                       Password, qx, &error),
                 qPrintable(error));
        m_operators.insert(qx, name);
    }
    // CurUser is global; starting from an empty TUser keeps fields of the previous operator from
    // leaking into this one.
    CurUser = TUser{};
    CurUser.Name = m_operators.value(qx);
    // The client's form of the password is the MD5 hex, while addOperator above was given the
    // plain text.
    CurUser.Pass = MD5StringHex(Password);
    CurUser.QuanXian = qx;
}

// Sends the writes strictly in list order and checks the database after each, before the next can
// change it. The first failure returns from here, so later entries, which may need its result, are
// not tried.
void TestWritePolicyWindows::run(const QList<Write> &writes)
{
    for (const Write &w : writes) {
        actAs({w.right});
        QString reStr;
        const bool ok = w.send(*m_dm, reStr);
        QVERIFY2(ok, qPrintable(w.name + QStringLiteral(": ") + reStr));
        QCOMPARE(value(w.check), w.after);
    }
}

// Collects the writes for the product, customer and employee windows first and sends them all at
// the end. For each window the list goes through a whole life: class, subclass, rename, record,
// edit, import and the deletions.
void TestWritePolicyWindows::baseDataWindows()
{
    QList<Write> writes;
    // Numbers the windows 1 to 3 so that their keys differ: the first pass uses class K1, subclass
    // L1, record R1 and imported record I1.
    int n = 0;
    for (const GuanLiConfig *cfg :
         {&SpzlGuanLiConfig(), &WldwGuanLiConfig(), &YgzlGuanLiConfig()}) {
        const QString fl = cfg->FlTb;
        const QString zl = cfg->ZlTb;
        const QString key = QStringLiteral("K%1").arg(++n);
        const QString sub = QStringLiteral("L%1").arg(n);
        const QString id = QStringLiteral("R%1").arg(n);
        // Returns a sender that captures its statements by value, because it runs after this loop
        // iteration and its locals are gone. The same right index goes into the call and into the
        // Write, so the operator holds just what the call names.
        const auto exc = [](QStringList exe, QStringList open, int qx) {
            return [=](TDm1 &dm, QString &reStr) {
                return dm.dmExcSql(texts(exe), texts(open), std::uint8_t(qx), TCommandInfo{},
                                   reStr);
            };
        };
        // Expecting a count of 1 relies on the class table being empty in a fresh account set.
        writes << Write{fl + QStringLiteral(" add"), cfg->FlTjQx,
                        exc({jbzl::insertClassSql(fl, key, QStringLiteral("类") + key, {}, 1)},
                            {jbzl::readClassSql(fl, key)}, cfg->FlTjQx),
                        QStringLiteral("select count(*) from %1").arg(fl), QStringLiteral("1")};
        // Adds L1 with K1 as its parent key, bringing the class table to two rows.
        writes << Write{fl + QStringLiteral(" add in the chooser"), cfg->FlTjQx,
                        exc({fenlei::insertSql(fl, sub, QStringLiteral("子") + key, key, 2)},
                            {fenlei::readSql(fl, sub)}, cfg->FlTjQx),
                        QStringLiteral("select count(*) from %1").arg(fl), QStringLiteral("2")};
        writes << Write{
            fl + QStringLiteral(" rename"), cfg->FlXgQx,
            exc({jbzl::renameClassSql(fl, key, QStringLiteral("新名"))}, {}, cfg->FlXgQx),
            QStringLiteral("select lbmc from %1 where lbbh = '%2'").arg(fl, key),
            QStringLiteral("新名")};
        // The record type and its builder differ per window, so the table name selects the branch;
        // the comparison ignores case, and whatever is neither products nor customers is taken as
        // employees. Both texts are built now from one record, with bz changed between them, so
        // the edit hits the id the add created.
        QString addSql, modifySql, check, after;
        if (zl.compare(QStringLiteral("spzl"), Qt::CaseInsensitive) == 0) {
            SpzlRecord r;
            r.id = id;
            r.spmc = QStringLiteral("螺丝");
            r.lbbh = key;
            addSql = spzl::saveSql(r, jbxx::Add, 2);
            r.bz = QStringLiteral("改");
            modifySql = spzl::saveSql(r, jbxx::Modify, 2);
        } else if (zl.compare(QStringLiteral("wldwzl"), Qt::CaseInsensitive) == 0) {
            WldwRecord r;
            r.id = id;
            r.dwmc = QStringLiteral("乙公司");
            r.lbbh = key;
            addSql = wldw::saveSql(r, jbxx::Add);
            r.bz = QStringLiteral("改");
            modifySql = wldw::saveSql(r, jbxx::Modify);
        } else {
            YgzlRecord r;
            r.id = id;
            r.ygxm = QStringLiteral("王五");
            r.lbbh = key;
            addSql = ygzl::saveSql(r, jbxx::Add);
            r.bz = QStringLiteral("改");
            modifySql = ygzl::saveSql(r, jbxx::Modify);
        }
        // The remark is what the edit changes, so this query tells the edited row from the one
        // first added.
        const QString bz = QStringLiteral("select bz from %1 where id = '%2'").arg(zl, id);
        writes << Write{zl + QStringLiteral(" add"), cfg->ZlTjQx, exc({addSql}, {}, cfg->ZlTjQx),
                        QStringLiteral("select count(*) from %1 where id = '%2'").arg(zl, id),
                        QStringLiteral("1")};
        writes << Write{zl + QStringLiteral(" modify"), cfg->ZlXgQx,
                        exc({modifySql}, {}, cfg->ZlXgQx), bz, QStringLiteral("改")};
        // The import's statement head with the cells it writes.
        const QList<YinSe> mappings{{QStringLiteral("bz"), QStringLiteral("备注"), sjlxWb, 0}};
        const YinSe &m = mappings.first();
        // The head leaves the value list open: the id literal, the cell text and the closing
        // bracket are appended here. The arg call binds to the id literal alone, giving 'I1' on
        // the first pass, and does not touch the head. Dereferencing CellValue requires that it
        // accepts the text.
        const QString imported =
            excelimport::StatementHead(zl, mappings) + QStringLiteral("'I%1',").arg(n) +
            *excelimport::CellValue(OleVariant(QStringLiteral("导入")), m) + u')';
        // Importing asks for the same right as adding a record by hand.
        writes << Write{zl + QStringLiteral(" import"), cfg->ZlTjQx,
                        exc({imported}, {}, cfg->ZlTjQx),
                        QStringLiteral("select bz from %1 where id = 'I%2'").arg(zl).arg(n),
                        QStringLiteral("导入")};
        // Removes R1 only; the imported I1 stays behind for the clearing further down.
        writes << Write{zl + QStringLiteral(" delete"), cfg->ZlScQx,
                        exc({jbzl::deleteRecordSql(zl, id)}, {}, cfg->ZlScQx),
                        QStringLiteral("select count(*) from %1 where id = '%2'").arg(zl, id),
                        QStringLiteral("0")};
        // Deleting a class runs under the record deletion right, not a class right. The count
        // falls from 2 to 0, which shows that removing K1 takes its subclass L1 along.
        writes << Write{fl + QStringLiteral(" delete"), cfg->ZlScQx,
                        exc({jbzl::deleteClassSql(fl, key)}, {}, cfg->ZlScQx),
                        QStringLiteral("select count(*) from %1").arg(fl), QStringLiteral("0")};
        // Clearing the employees' root meets the database's guard of the operators; the
        // other two clear.
        if (zl.compare(QStringLiteral("ygzl"), Qt::CaseInsensitive) == 0)
            continue;
        writes << Write{
            fl + QStringLiteral(" root cleared"), cfg->ZlScQx,
            exc(jbzl::deleteAllSql(fl, zl), {}, cfg->ZlScQx),
            QStringLiteral("select count(*) from %1 where id starting with 'I'").arg(zl),
            QStringLiteral("0")};
    }
    run(writes);
}

// Covers the operator, system settings, numbering and template windows, then changing one's own
// password, which follows a different rule from changing someone else's.
void TestWritePolicyWindows::settingsAndOperatorWindows()
{
    QString error;
    // 李四 starts as a plain employee, which the first write turns into an operator. The stored
    // template is the target of the replace below.
    QVERIFY2(m_server->runSql(Zt,
                              {QStringLiteral("insert into ygzl(id, ygxm) values ('E1', '李四')"),
                               QStringLiteral("insert into dymb(mblx, mbm) values ('送货单', "
                                              "'模板')")},
                              &error),
             qPrintable(error));
    // Like the sender in baseDataWindows, but without follow-up queries; the statements are again
    // captured by value.
    const auto exc = [](QStringList exe, int qx) {
        return [=](TDm1 &dm, QString &reStr) {
            return dm.dmExcSql(texts(exe), OleVariant(QString()), std::uint8_t(qx), TCommandInfo{},
                               reStr);
        };
    };
    const QString li = QStringLiteral("李四");
    const QString e1 = QStringLiteral(" from ygzl where id = 'E1'");
    TXtszInfo settings;
    settings.GonSiMin = QStringLiteral("某公司");
    TBianHaoGuiZeInfo rule;
    rule.QianZui = QStringLiteral("SH-");
    rule.Nian = 4;
    rule.Yue = 2;
    rule.Sun = 3;
    // The operator entries follow 李四 through the column kdl, which goes to 1 on adding and back to
    // 0 on removal, with rights and password set in between. The password check compares ten
    // characters because "$argon2id$" is exactly that long; the digest sent is thus not what is
    // stored. Removal leaves the column mm alone, which the verifier check after run depends on.
    QList<Write> writes{
        {"operator add", QxCzygl, exc({czy::AddSql(li)}, QxCzygl),
         QStringLiteral("select kdl") + e1, QStringLiteral("1")},
        {"operator rights", QxCzygl, exc({czy::RightsSql(li, only({8}))}, QxCzygl),
         QStringLiteral("select qx") + e1, only({8})},
        {"another operator's password", QxCzygl,
         exc({czy::PasswordSql(li, MD5StringHex(QStringLiteral("x")))}, QxCzygl),
         QStringLiteral("select substring(mm from 1 for 10)") + e1, QStringLiteral("$argon2id$")},
        {"operator remove", QxCzygl, exc({czy::RemoveSql(li)}, QxCzygl),
         QStringLiteral("select kdl") + e1, QStringLiteral("0")},
        {"system settings", 3, exc(XtszSaveSqls(settings), 3),
         QStringLiteral("select gsm from xtsz"), QStringLiteral("某公司")},
        {"numbering rule", 5, exc(bhgz::SaveSql(rule, QStringLiteral("shdzbst")), 5),
         QStringLiteral("select qz from bhgz where stm = 'shdzbst'"), QStringLiteral("SH-")},
        {"template add", 39,
         [](TDm1 &dm, QString &reStr) {
             // Adds the template 新, which the rename and delete entries below go on to use.
             return TDm1TemplateServer(dm).add(QStringLiteral("送货单"), QStringLiteral("新"),
                                               QByteArray("<a/>"), reStr);
         },
         QStringLiteral("select count(*) from dymb where mbm = '新'"), QStringLiteral("1")},
        {"template replace", 39,
         [](TDm1 &dm, QString &reStr) {
             // Works on the template inserted at the start. "<ab/>" is five bytes, hence the
             // expected octet length of 5.
             return TDm1TemplateServer(dm).replace(QStringLiteral("送货单"), QStringLiteral("模板"),
                                                   QByteArray("<ab/>"), reStr);
         },
         QStringLiteral("select octet_length(mb) from dymb where mbm = '模板'"),
         QStringLiteral("5")},
        {"template rename", 39,
         [](TDm1 &dm, QString &reStr) {
             // Needs 新 from the add entry and leaves 更新 for the delete entry.
             return TDm1TemplateServer(dm).execute(templatesql::rename(QStringLiteral("送货单"),
                                                                       QStringLiteral("新"),
                                                                       QStringLiteral("更新")),
                                                   reStr);
         },
         QStringLiteral("select count(*) from dymb where mbm = '更新'"), QStringLiteral("1")},
        {"template delete", 39,
         [](TDm1 &dm, QString &reStr) {
             return TDm1TemplateServer(dm).execute(
                 templatesql::remove(QStringLiteral("送货单"), QStringLiteral("更新")), reStr);
         },
         QStringLiteral("select count(*) from dymb where mbm = '更新'"), QStringLiteral("0")},
    };
    run(writes);
    // The server stored the verifier of the digest the window sent.
    QVERIFY(OperatorPass::Matches(value(QStringLiteral("select mm") + e1),
                                  MD5StringHex(QStringLiteral("x"))));

    // Its own password needs no right: the caller holds none.
    actAs({});
    QString reStr;
    // The window sends the MD5 digest, and the stored verifier is matched against that digest, not
    // against the word itself.
    const QString digest = MD5StringHex(QStringLiteral("new"));
    // Succeeds because the name in the statement is the caller's own; QxNoneNeeded says that no
    // right is claimed.
    QVERIFY2(m_dm->dmExcSql(texts({czy::PasswordSql(CurUser.Name, digest)}), OleVariant(QString()),
                            QxNoneNeeded, TCommandInfo{}, reStr),
             qPrintable(reStr));
    QVERIFY(OperatorPass::Matches(
        value(QStringLiteral("select mm from ygzl where ygxm = '%1'").arg(CurUser.Name)), digest));
    // The next call identifies itself with CurUser again. With the old digest it would be turned
    // down for the wrong password, and the refusal checked below would prove nothing about rights.
    CurUser.Pass = digest;
    // Another's password the same way is refused.
    QVERIFY(!m_dm->dmExcSql(texts({czy::PasswordSql(li, digest)}), OleVariant(QString()),
                            QxNoneNeeded, TCommandInfo{}, reStr));
    // The refusal has to name the operator management right, so a failure for another reason does
    // not pass.
    QCOMPARE(reStr, QxServerText(QxCzygl));
}

// Takes one delivery note through its life: the master data registered on entry, then save, edit,
// approval, withdrawal and deletion, each under its own right. The steps share lsh and cannot be
// reordered.
void TestWritePolicyWindows::documentWindows()
{
    // The three switches must be on before the copy below, since the registrations work from that
    // copy and not from the global.
    XtszInfo.ZiDonJiXinYuanGon = true;
    XtszInfo.ZiDonJiXinDanWei = true;
    XtszInfo.ZiDonJiXinSangPin = true;
    const TXtszInfo settings = XtszInfo;
    const QString log = AppInfo.LogFile;
    QList<Write> writes{
        {"new handler", 33,
         [=](TDm1 &dm, QString &) {
             // JianCaJinSouRen reports through the id it fills in, so a non-empty id counts as
             // success. The reply parameter stays unused and a failure shows just the entry's
             // name.
             QString id;
             danju::Registration(dm, settings, ClockKeys::process(), log)
                 .JianCaJinSouRen(QStringLiteral("赵六"), &id);
             return !id.isEmpty();
         },
         QStringLiteral("select count(*) from ygzl where ygxm = '赵六'"), QStringLiteral("1")},
        {"new customer", 27,
         [=](TDm1 &dm, QString &) {
             // The call's outcome is not looked at here; the count of 丙公司 afterwards is what
             // proves the write.
             TWldwInfo w;
             w.dwmc = QStringLiteral("丙公司");
             danju::Registration(dm, settings, ClockKeys::process(), log)
                 .JianCaWangLaiDanWei(w, QStringLiteral("客户"));
             return true;
         },
         QStringLiteral("select count(*) from wldwzl where dwmc = '丙公司'"), QStringLiteral("1")},
        {"new product", 21,
         [=](TDm1 &dm, QString &) {
             return danju::Registration(dm, settings, ClockKeys::process(), log)
                 .JianCaSangPin({{QStringLiteral("钉子"), QStringLiteral("5cm"),
                                  QStringLiteral("盒"), QStringLiteral("1"), 0}});
         },
         QStringLiteral("select count(*) from spzl where spmc = '钉子'"), QStringLiteral("1")},
    };
    run(writes);

    // The entry window's save of a new note, its edit and its approval.
    shd::Header h;
    // Customer and handler already exist, the one from init and the other from the first
    // registration above.
    h.wldw = QStringLiteral("甲公司");
    h.jsr = QStringLiteral("赵六");
    h.ywrq = QDate(2016, 3, 1);
    // The order of the columns is the order of the cells in each row passed to saveSql: {钉子, 2, 3,
    // 6} is name, quantity, price and amount, with 2 × 3 = 6.
    const QList<shd::SaveColumn> columns{{QStringLiteral("SPMC"), true, 4},
                                         {QStringLiteral("SL"), false, 2},
                                         {QStringLiteral("DJ"), false, 2},
                                         {QStringLiteral("JE"), false, 2}};
    // The last three numbers are the rights for adding, editing and approving; they match the
    // operators chosen with actAs before each step.
    danju::Target target{QStringLiteral("Shdzb"), QStringLiteral("Shdzbst"), 0, 8, 9, 11};
    QString error;
    // The operator must be set before the statements are built, because saveSql takes
    // CurUser.Name.
    actAs({8});
    // Empty for a new note; SaveToDb fills it from the query sent along, and all later steps
    // address the note by it.
    QString lsh;
    const QStringList add = shd::saveSql(shd::Add, h, CurUser.Name, {}, columns,
                                         {{QStringLiteral("钉子"), "2", "3", "6"}}, 2, &error);
    // An empty list means that the statements could not be built, with the reason in error.
    QVERIFY2(!add.isEmpty(), qPrintable(error));
    QVERIFY(danju::SaveToDb(*m_dm, shd::Add, add,
                            {shd::cmdSql(QStringLiteral("select lsh"), shd::Add, {})}, target,
                            lsh));
    QVERIFY(!lsh.isEmpty());
    QCOMPARE(value(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)), u"1");

    actAs({9});
    // The header was saved without a djbh, so the one now stored is read back for the edit to
    // carry.
    h.djbh = value(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh));
    h.bz = QStringLiteral("改过");
    // The edit sends the full set of lines, not a difference. The count below goes from 1 to 2 and
    // not to 3, so the old line is replaced.
    const QStringList modify = shd::saveSql(
        shd::Modify, h, CurUser.Name, lsh, columns,
        {{QStringLiteral("钉子"), "1", "3", "3"}, {QStringLiteral("螺丝"), "1", "1", "1"}}, 2,
        &error);
    QVERIFY(danju::SaveToDb(*m_dm, shd::Modify, modify,
                            {shd::cmdSql(QStringLiteral("select lsh"), shd::Modify, lsh)}, target,
                            lsh));
    QCOMPARE(value(QStringLiteral("select bz from shdzb where lsh = '%1'").arg(lsh)), u"改过");
    QCOMPARE(value(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)), u"2");

    actAs({11});
    QString erStr;
    // Approval sets ysh to 1; the withdrawal below must bring it back to 0.
    QVERIFY2(danju::DanJuSenHe(*m_dm, target, QStringLiteral("select lsh"), lsh, erStr),
             qPrintable(erStr));
    QCOMPARE(value(QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(lsh)), u"1");

    // The management window's withdrawal and delete, through the same wrappers.
    TCommandInfo changed;
    // The notice sent with the withdrawal names the table alone, whereas the one for the deletion
    // also carries the lsh of the note that is gone.
    changed.MessageID = cmd::RecordModified;
    changed.Par1 = QStringLiteral("shdzbst");
    actAs({12});
    QString reStr;
    QVERIFY2(m_dm->dmDjsh(12, reStr, lsh, QStringLiteral("shdzb"), changed, false, OleVariant(0)),
             qPrintable(reStr));
    QCOMPARE(value(QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(lsh)), u"0");
    actAs({10});
    TCommandInfo deleted;
    deleted.MessageID = cmd::RecordDeleted;
    deleted.Par1 = QStringLiteral("shdzbst");
    deleted.Par2 = lsh;
    // By now the note is no longer approved, so this deletes an open one.
    QVERIFY2(m_dm->dmDjSc(10, reStr, lsh, QStringLiteral("shdzb"), deleted), qPrintable(reStr));
    QCOMPARE(value(QStringLiteral("select count(*) from shdzb where lsh = '%1'").arg(lsh)), u"0");
}

// Changes the amounts of two notes of one customer. M1 starts with 100 due, a discount of 10 and
// nothing paid; M2 with 50 and no discount.
void TestWritePolicyWindows::managementWindow()
{
    QString error;
    QVERIFY2(
        m_server->runSql(Zt,
                         {QStringLiteral("insert into shdzb(lsh, djbh, wldw, djje, yhje, yjje, "
                                         "yx, ysh, ywrq) values ('M1', 'N1', '甲公司', 100, "
                                         "10, 0, 1, 0, '2016-3-1')"),
                          QStringLiteral("insert into shdzb(lsh, djbh, wldw, djje, yhje, yjje, "
                                         "yx, ysh, ywrq) values ('M2', 'N2', '甲公司', 50, "
                                         "0, 0, 1, 0, '2016-3-2')")},
                         &error),
        qPrintable(error));
    // The same kind of sender for a single statement; the right index is repeated in the Write so
    // that operator and call agree.
    const auto exc = [](QString sql, int qx) {
        return [=](TDm1 &dm, QString &reStr) {
            return dm.dmExcSql(texts({sql}), OleVariant(qint64(0)), std::uint8_t(qx),
                               TCommandInfo{}, reStr);
        };
    };
    const QString zTb = QStringLiteral("shdzb");
    // The cast drops the decimals, so the amount can be compared with a plain "40".
    const auto paid = [](const char *lsh) {
        return QStringLiteral("select cast(yjje as integer) from shdzb where lsh = '%1'")
            .arg(QLatin1String(lsh));
    };
    // Selects by note number: N1 is M1, and M2 stays unpaid for the last entry.
    pljz::Request byNumbers;
    byNumbers.byNumbers = true;
    byNumbers.numbers = QStringLiteral("N1");
    // The period starts on 2 March, which takes in M2 and leaves out M1, dated the day before.
    pljz::Request byCustomer;
    byCustomer.customer = QStringLiteral("甲公司");
    byCustomer.from = QDate(2016, 3, 2);
    byCustomer.to = QDate(2016, 3, 31);
    // The entries add up in order. Payment sets yjje of M1 to 40, and the discount replaces 10
    // with 5. Settling then pays the note in full after discount, 100 - 5 = 95, overwriting the
    // 40; had the discount not been changed first, it would be 90. M2 has no discount and settles
    // at 50.
    run({
        {"payment", 16,
         exc(djgl::amountChange(djgl::AmountKind::Payment, zTb, QStringLiteral("M1"),
                                QStringLiteral("40"), 2, platform::Currency::fromInt(100))
                 .sql,
             16),
         paid("M1"), QStringLiteral("40")},
        {"discount", 17,
         exc(djgl::amountChange(djgl::AmountKind::Discount, zTb, QStringLiteral("M1"),
                                QStringLiteral("5"), 2, platform::Currency::fromInt(100))
                 .sql,
             17),
         QStringLiteral("select cast(yhje as integer) from shdzb where lsh = 'M1'"),
         QStringLiteral("5")},
        {"settlement by numbers", 18, exc(pljz::statement(zTb, byNumbers), 18), paid("M1"),
         QStringLiteral("95")},
        {"settlement by customer and period", 18, exc(pljz::statement(zTb, byCustomer), 18),
         paid("M2"), QStringLiteral("50")},
    });
}

// Checks the two batches the server recognises as a whole, where the rights asked for do not
// follow from the tables written.
void TestWritePolicyWindows::fixedBatches()
{
    // The schema upgrade is admitted with no right; on a current account set the engine
    // refuses its first statement (the column exists), not the policy.
    actAs({});
    QString reStr;
    QVERIFY(!m_dm->dmExcSql(texts(DbStructUpgradeSqls()), OleVariant(QString()), QxNoneNeeded,
                            TCommandInfo{}, reStr));
    // The call fails either way, so success cannot tell the two causes apart. The reply must lack
    // the policy's wording, and the server log must hold no refused write.
    QVERIFY2(!reStr.contains(QStringLiteral("服务器不接受")), qPrintable(reStr));
    QVERIFY2(!m_server->logText().contains(QStringLiteral("refused write")),
             qPrintable(m_server->logText()));

    // Clearing every record needs that right alone, though it writes every table.
    actAs({40});
    QVERIFY2(m_dm->dmExcSql(texts(GetEmptyDbSqls()), OleVariant(), 40, TCommandInfo{}, reStr),
             qPrintable(reStr));
    // The customer from init was there before, so zero shows that the batch really ran.
    QCOMPARE(value(QStringLiteral("select count(*) from wldwzl")), u"0");
    // One statement less is no longer that batch.
    QString error;
    // Added directly because actAs would find this rights string in m_operators and go on using
    // the operator created before the records were cleared.
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("X1"), QStringLiteral("清除员"), Password,
                                   only({40}), &error),
             qPrintable(error));
    // Changing the name is enough: password digest and rights string left by actAs({40}) are those
    // of the new operator too.
    CurUser.Name = QStringLiteral("清除员");
    QStringList partial = GetEmptyDbSqls();
    partial.removeLast();
    // The operator still holds right 40, so what makes the difference is the missing last
    // statement.
    QVERIFY(!m_dm->dmExcSql(texts(partial), OleVariant(), 40, TCommandInfo{}, reStr));
}

// The class is declared in this source file, so its moc output has to be included below it.
QTEST_MAIN(TestWritePolicyWindows)
#include "tst_writepolicy_windows.moc"
