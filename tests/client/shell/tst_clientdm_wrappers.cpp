// The data module's wrappers against a scripted server: the failure matrix (texts, error
// numbers, queued commands, out arguments), the parameters they send, and the pool.

#include "ClientFixture.h"
#include "FakeServerLink.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/SCCanSuLei.h"

#include <QtTest>

using platform::OleVariant;
using namespace clienttest;

namespace {

// Text that each refusing reply of the scripted server carries; a row that expects it proves the
// wrapper passes the server's own words on.
const QString kServerText = QStringLiteral("服务器拒绝");
// Loaded into the text argument before each wrapper call. A row that expects it back says the
// wrapper left the caller's text alone, which an empty start value could not tell apart from a
// wrapper that clears it.
const QString kCallerText = QStringLiteral("调用者的文字");
// Marks an out argument that the wrapper did not write. It has to differ from the values the
// replies hand out and from an empty string, since an emptied argument is a different result from
// an untouched one.
const QString kUntouched = QStringLiteral("<untouched>");

// The command that the changing wrappers send along. Rows that expect 1134 in the queue expect
// this command back after a successful call, and parametersCarryTheClientState compares all of it
// with what reached the server.
TCommandInfo changeCommand()
{
    TCommandInfo c;
    c.MessageID = cmd::RecordAdded;
    c.Par1 = OleVariant(QStringLiteral("spzlst"));
    c.CtrlFormHandle = 4242;
    return c;
}

// A well-formed reply of `method`, with the server's text when it answers False.
OleVariant replyFor(const QString &method, bool answer, const OleVariant &incoming)
{
    const QString text = answer ? QString() : kServerText;
    // Takes the command by value and gives the copy a one-element content array, so the reply
    // returns what the client sent plus a payload. The client's own command stays as it was.
    auto returnedCmd = [&](TCommandInfo sent) {
        sent.NeiRon = OleVariant::array({OleVariant(QStringLiteral("<packet/>"))});
        return sent;
    };
    // The user record is filled in even when the login is refused, while the session id is not.
    // The "login false" row expects "/", so a wrapper that took over the rights "0111" from a
    // refused reply would fail there.
    if (method == u"smDlYz") {
        TUser user;
        user.ID = QStringLiteral("7");
        user.Name = QStringLiteral("张三");
        user.Pass = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        user.QuanXian = QStringLiteral("0111");
        TsmDlYz_Out out;
        out.Id = answer ? QStringLiteral("S-NEW") : QString();
        out.ReStr = answer ? QStringLiteral("欢迎") : kServerText;
        out.YhOle = user.ToOle();
        return out.ToOle();
    }
    // The two list replies ignore `answer`, because they are plain text with no place for a
    // refusal. The "false" rows of the lists therefore expect the text in the out argument
    // together with a False result.
    if (method == u"smGetZtLst")
        return OleVariant(QStringLiteral("<zt/>"));
    if (method == u"smGetYhLb")
        return OleVariant(QStringLiteral("<yh/>"));
    // Result data is set on success only; a refusal carries just the text, and the query rows then
    // expect the caller's variant to be still empty.
    if (method == u"smGetSj1" || method == u"smGetSj2") {
        TsmGetSj_Out out;
        out.ReStr = text;
        if (answer)
            out.JgData = OleVariant::array({OleVariant(QStringLiteral("result0"))});
        return out.ToOle();
    }
    // Starts from the record the client passed in the out parameter, so the command in the reply
    // is the one that was sent. Without FromOle the success rows would get back a default command
    // instead of 1134.
    if (method == u"smExCmd") {
        TsmExCmd_Out out;
        out.FromOle(incoming);
        out.ReStr = text;
        out.Cmd = returnedCmd(out.Cmd);
        return out.ToOle();
    }
    // One field holds either the new number or the refusal, and only the returned flag tells them
    // apart. The "bianhao false" row checks that the refusal text is not handed out as a number.
    if (method == u"smGetNewBianHao") {
        TsmGetNewBianHao_Out out;
        out.ReStr = answer ? QStringLiteral("XS20260001") : kServerText;
        return out.ToOle();
    }
    // Same echo as smExCmd, plus the document number, which is empty on refusal.
    if (method == u"smDjbcA") {
        TsmDjbcA_out out;
        out.FromOle(incoming);
        out.ReStr = text;
        out.Lsh = answer ? QStringLiteral("L0001") : QString();
        out.Cmd = returnedCmd(out.Cmd);
        return out.ToOle();
    }
    if (method == u"smDjbcU" || method == u"smDjSh" || method == u"smDjZfHf" ||
        method == u"smDjSc") {
        TsmDjbcU_out out; // the same two fields in every one of these
        out.FromOle(incoming);
        out.ReStr = text;
        out.Cmd = returnedCmd(out.Cmd);
        return out.ToOle();
    }
    // The template replies carry a text and no command, which agrees with the empty queue the
    // template rows expect on success.
    if (method == u"smMbJr" || method == u"smMbXg") {
        TsmMbJr_out out;
        out.ReStr = text;
        return out.ToOle();
    }
    if (method == u"smExit")
        return OleVariant();
    return OleVariant();
}

// The names script installs a handler for. A server method that a wrapper calls but that is
// missing here would not follow the failure mode of the row.
const QStringList kMethods{
    QStringLiteral("smDlYz"),          QStringLiteral("smGetZtLst"), QStringLiteral("smGetYhLb"),
    QStringLiteral("smGetSj1"),        QStringLiteral("smGetSj2"),   QStringLiteral("smExCmd"),
    QStringLiteral("smGetNewBianHao"), QStringLiteral("smDjbcA"),    QStringLiteral("smDjbcU"),
    QStringLiteral("smDjSh"),          QStringLiteral("smDjZfHf"),   QStringLiteral("smDjSc"),
    QStringLiteral("smMbJr"),          QStringLiteral("smMbXg"),     QStringLiteral("smExit")};

// Every method answers as `failure` says; polls always find nothing.
void script(fake::FakeServer &server, const QString &failure)
{
    // One handler per name. Both captures are copies, since the handlers run long after this loop
    // and this call have ended.
    for (const QString &method : kMethods) {
        // `out` works in both directions: on entry it holds the record the client packed, on
        // return the reply. The bool is the method's own answer, separate from whatever the reply
        // contains.
        server.on(method, [method, failure](const OleVariant &, OleVariant &out) -> bool {
            if (failure == u"transport")
                throw std::runtime_error("connection reset by peer");
            // An integer stands where a packed record or a text is expected, so unpacking fails
            // although the call itself went through. The two modes differ in the answer alone,
            // because dmDjsh reports an unreadable reply differently after True and after False.
            if (failure == u"unreadable" || failure == u"unreadableFalse") {
                out = OleVariant(42);
                return failure == u"unreadable";
            }
            // Any mode other than "false" that gets this far answers True. "nopool" and "packing"
            // do not arrive here as such, since failureMatrix passes "ok" for them.
            const bool answer = failure != u"false";
            out = replyFor(method, answer, out);
            return answer;
        });
    }
    server.answerEmptyPolls();
}

// Connects a module through the settings dialog; the pool exists afterwards.
bool connectModule(ProgramState &state, TDm1 &dm)
{
    // The answers have to be queued before the connect, which asks for them in its dialog. The
    // port given here is read back from a pooled link in poolHandsOutDistinctEntriesAndReusesThem.
    state.answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    return dm.dmConToServer();
}

// Turns a query result into one comparable text. An array gives its first element, so {"result0"}
// becomes "result0", and an array without elements gives an empty text. A variant that is still
// empty gives the untouched mark, which is how a failed query shows that it wrote nothing.
QString variantText(const OleVariant &v)
{
    // The count is checked before the first element is read, and the index starts at the array's
    // own lower bound, which need not be 0.
    if (v.isArray())
        return v.elementCount() > 0 ? v.at(v.lowBound()).displayText() : QString();
    return v.isEmpty() ? kUntouched : v.displayText();
}

// Calls one wrapper by name with fixed arguments and folds its results into one Outcome, so that a
// single test body can check wrappers with different signatures. With `badStatements` the SQL
// arrays hold an element that cannot be packed.
Outcome runWrapper(TDm1 &dm, const QString &wrapper, bool badStatements)
{
    // The bad array starts with a valid statement and has the number 5 second, so packing has to
    // look past the first element to refuse it.
    const OleVariant statements =
        badStatements ? OleVariant::array({OleVariant(QStringLiteral("select 1 from rdb$database")),
                                           OleVariant(5)})
                      : OleVariant::array({OleVariant(QStringLiteral("update spzl set x = 1"))});
    // The reading statements are bad as well in that mode, because dmGetSj1 and dmGetSj2 take no
    // others.
    const OleVariant reads =
        badStatements ? statements
                      : OleVariant::array({OleVariant(QStringLiteral("select * from spzlst"))});
    Outcome o;
    // Preloaded for all wrappers, also for those that have no text argument; for them the matrix
    // expects this same text back.
    o.reStr = kCallerText;
    // Success shows in two places, the session id in the module and the rights in the global user,
    // so both go into the out text. A login gives "S-NEW/0111"; with neither set it is "/".
    if (wrapper == u"dmDenLuYanZen") {
        o.result = dm.dmDenLuYanZen(QStringLiteral("张三"), QStringLiteral("abc"), o.reStr);
        o.out = dm.fClientID + QLatin1Char('/') + CurUser.QuanXian;
    } else if (wrapper == u"dmGetZtList" || wrapper == u"dmGetUserNameList") {
        o.out = kUntouched;
        o.result = wrapper == u"dmGetZtList" ? dm.dmGetZtList(o.out) : dm.dmGetUserNameList(o.out);
    } else if (wrapper == u"dmGetSj1" || wrapper == u"dmGetSj2") {
        // Starts out empty, so variantText reports it as untouched unless the wrapper assigns
        // something.
        OleVariant data;
        o.result =
            wrapper == u"dmGetSj1" ? dm.dmGetSj1(reads, data, 5) : dm.dmGetSj2(reads, data, 5);
        o.out = variantText(data);
    } else if (wrapper == u"dmExcSql") {
        o.result = dm.dmExcSql(statements, reads, 5, changeCommand(), o.reStr);
    } else if (wrapper == u"dmGetNewBianHao") {
        // This wrapper returns the number itself and has no success flag. An empty number counts
        // as failure, and the text argument keeps the caller's words because it is not passed.
        o.out = dm.dmGetNewBianHao(QStringLiteral("送货单"));
        o.result = !o.out.isEmpty();
    } else if (wrapper == u"dmDjbcA") {
        o.out = kUntouched;
        o.result = dm.dmDjbcA(statements, reads, 5, changeCommand(), QStringLiteral("送货单"),
                              o.reStr, o.out);
    } else if (wrapper == u"dmDjBcU") {
        o.result = dm.dmDjBcU(statements, reads, 5, changeCommand(), QStringLiteral("送货单"),
                              QStringLiteral("L0001"), o.reStr);
    } else if (wrapper == u"dmDjSc") {
        // Takes no statements at all, which is why the matrix has no packing row for it.
        o.result = dm.dmDjSc(5, o.reStr, QStringLiteral("L0001"), QStringLiteral("shdzb"),
                             changeCommand());
    } else if (wrapper == u"dmDjsh") {
        // The reading statements travel with this call and with dmDjZfHf, so both can fail while
        // packing.
        o.result = dm.dmDjsh(5, o.reStr, QStringLiteral("L0001"), QStringLiteral("shdzb"),
                             changeCommand(), true, reads);
    } else if (wrapper == u"dmDjZfHf") {
        o.result = dm.dmDjZfHf(5, o.reStr, QStringLiteral("L0001"), QStringLiteral("shdzb"),
                               changeCommand(), false, reads);
    } else if (wrapper == u"dmMbJr" || wrapper == u"dmMbXg") {
        const OleVariant mb(QByteArray("<report/>"));
        o.result =
            wrapper == u"dmMbJr"
                ? dm.dmMbJr(QStringLiteral("送货单"), QStringLiteral("默认"), mb, 5, o.reStr)
                : dm.dmMbXg(QStringLiteral("送货单"), QStringLiteral("默认"), mb, 5, o.reStr);
    } else {
        // A misspelt name in a row ends the whole run here. Returning the default Outcome instead
        // could match a failure row by chance.
        qFatal("unknown wrapper");
    }
    return o;
}

} // namespace

// Runs the data module against a scripted server without a network. Each test builds its own
// ProgramState, FakeServer and TDm1, and those that need a connection script the server first and
// then call connectModule, since the pool exists only after that. The matrix checks one call per
// row; the other tests cover what one call cannot show, such as the queue after several failures,
// the parameters as sent, the reuse of pool entries and a module that was not connected.
class TestWrappers final : public QObject
{
    Q_OBJECT

private slots:
    void failureMatrix_data();
    void failureMatrix();
    void twoTransportFailuresQueueTwo();
    void successQueuesEvenNoneCommands_data();
    void successQueuesEvenNoneCommands();
    void parametersCarryTheClientState();
    void poolHandsOutDistinctEntriesAndReusesThem();
    void poolEntryComesBackAfterAFailedCall();
    void notConnectedIsALostLink();
};

// One row per wrapper and failure mode. "transport" throws inside the call, "unreadable" and
// "unreadableFalse" return a reply that cannot be unpacked, "false" is a proper refusal, "nopool"
// denies a cloned link and "packing" sends bad statements. The numbers in the rows are compared
// exactly, so a changed number in a wrapper needs its row changed too.
void TestWrappers::failureMatrix_data()
{
    // The values after << in each row are matched to these columns by position, so a column added
    // or moved here means editing every row.
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("reStr"); // a trailing "*" compares the start only
    QTest::addColumn<QString>("message");
    // Logged numbers and queued command ids are comma-joined lists in the order they occurred; an
    // empty text means there were none.
    QTest::addColumn<QString>("logs");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("out");

    const QString net = QStringLiteral("网络错误！");
    // The number in this text is not the one that gets logged: the rows that expect this text list
    // 201101251618 under logs.
    const QString lost = QStringLiteral("连接异常！201103261437");
    // Here too text and log differ: the prompt names 201110061037, while the rows that use it
    // expect 201110061024 in the log.
    const QString noPool = infoText(QStringLiteral("201110061037，取得到服务器的连接时失败！"));
    // Short names to keep the rows readable: `c` says the caller's text came back unchanged, `u`
    // that the out argument was not written.
    const QString c = kCallerText;
    const QString u = kUntouched;

    // The return type is spelled out because deduction would drop the reference, and the << chain
    // has to write into the row that Qt Test keeps.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // login
    row("login ok") << "dmDenLuYanZen"
                    << "ok" << true << "欢迎"
                    << ""
                    << ""
                    << ""
                    << "S-NEW/0111";
    row("login false") << "dmDenLuYanZen"
                       << "false" << false << kServerText << ""
                       << ""
                       << ""
                       << "/";
    // Login reports a broken call by prompt and log only. It leaves the text argument alone and
    // queues no command, unlike the statement wrappers further down.
    row("login transport") << "dmDenLuYanZen"
                           << "transport" << false << c << errorText(net, 201104061655)
                           << "201104061655"
                           << ""
                           << "/";
    row("login unreadable") << "dmDenLuYanZen"
                            << "unreadable" << false << c
                            << errorText(QStringLiteral("取结果集失败！"), 201104061657)
                            << "201104061657"
                            << ""
                            << "/";
    row("login no pool") << "dmDenLuYanZen"
                         << "nopool" << false << c << noPool << "201110061024"
                         << ""
                         << "/";
    // lists
    row("ztlist ok") << "dmGetZtList"
                     << "ok" << true << c << ""
                     << ""
                     << ""
                     << "<zt/>";
    // A False answer still delivers the list; only the result tells the caller about it, with no
    // prompt and no log entry.
    row("ztlist false") << "dmGetZtList"
                        << "false" << false << c << ""
                        << ""
                        << ""
                        << "<zt/>";
    row("ztlist transport") << "dmGetZtList"
                            << "transport" << false << c << errorText(net, 201104061607)
                            << "201104061607"
                            << "" << u;
    // An unreadable list gets the same prompt and number as a broken link, so the two cannot be
    // told apart from the log.
    row("ztlist unreadable") << "dmGetZtList"
                             << "unreadable" << false << c << errorText(net, 201104061607)
                             << "201104061607"
                             << "" << u;
    row("yhlb ok") << "dmGetUserNameList"
                   << "ok" << true << c << ""
                   << ""
                   << ""
                   << "<yh/>";
    row("yhlb false") << "dmGetUserNameList"
                      << "false" << false << c << ""
                      << ""
                      << ""
                      << "<yh/>";
    row("yhlb transport") << "dmGetUserNameList"
                          << "transport" << false << c << errorText(net, 201104061607)
                          << "201104061607"
                          << "" << u;
    row("yhlb unreadable") << "dmGetUserNameList"
                           << "unreadable" << false << c << errorText(net, 201104061607)
                           << "201104061607"
                           << "" << u;
    row("yhlb no pool") << "dmGetUserNameList"
                        << "nopool" << false << c << noPool << "201110061024"
                        << "" << u;
    // queries
    for (const char *w : {"dmGetSj1", "dmGetSj2"}) {
        const QString n = QString::fromLatin1(w);
        QTest::addRow("%s ok", w) << n << "ok" << true << c << ""
                                  << ""
                                  << ""
                                  << "result0";
        QTest::addRow("%s packing", w)
            << n << "packing" << false << c
            << errorText(QStringLiteral("数据转换失败！"), 201103211429) << "201103211429"
            << "" << u;
        // A query that breaks on the link queues 1129 as well as prompting. The list and login
        // wrappers queue nothing in the same case.
        QTest::addRow("%s transport", w)
            << n << "transport" << false << c << errorText(net, 201104061732) << "201104061732"
            << "1129" << u;
        QTest::addRow("%s unreadable", w)
            << n << "unreadable" << false << c
            << errorText(QStringLiteral("结果集转换失败！"), 201103211626) << "201103211626"
            << "" << u;
        // The query wrappers have no text argument, so the server's words are appended to the
        // prompt. The logged number has thirteen digits where its neighbours have twelve, and is
        // matched digit by digit.
        QTest::addRow("%s false", w)
            << n << "false" << false << c
            << errorText(QStringLiteral("数据查询失败！") + kServerText, 2011040651736)
            << "2011040651736"
            << "" << u;
        QTest::addRow("%s no pool", w) << n << "nopool" << false << c << noPool << "201110061024"
                                       << "" << u;
    }
    // statement batch
    row("exsql ok") << "dmExcSql"
                    << "ok" << true << c << ""
                    << ""
                    << "1134"
                    << "";
    // A batch reports through the text argument and the log and shows no prompt, so telling the
    // user is left to its caller.
    row("exsql packing") << "dmExcSql"
                         << "packing" << false << "数据转换出错！201103211437"
                         << ""
                         << "201103211437"
                         << ""
                         << "";
    row("exsql transport") << "dmExcSql"
                           << "transport" << false << lost << ""
                           << "201101251618"
                           << "1129"
                           << "";
    // A reply that cannot be read makes dmExcSql return False with a text, although the server
    // answered True. Several document wrappers return True in that case, so callers cannot treat
    // them alike.
    row("exsql unreadable") << "dmExcSql"
                            << "unreadable" << false << "结果集转换失败！201103211625"
                            << ""
                            << "201103211625"
                            << ""
                            << "";
    // A proper refusal is no error of the link or the data: the server's text is passed on, and
    // nothing is logged, prompted or queued.
    row("exsql false") << "dmExcSql"
                       << "false" << false << kServerText << ""
                       << ""
                       << ""
                       << "";
    // numbering
    row("bianhao ok") << "dmGetNewBianHao"
                      << "ok" << true << c << ""
                      << ""
                      << ""
                      << "XS20260001";
    // No prompt and no text: the empty number is all the caller learns, and the reason is found in
    // the log only.
    row("bianhao transport") << "dmGetNewBianHao"
                             << "transport" << false << c << ""
                             << "201101251618"
                             << ""
                             << "";
    row("bianhao unreadable") << "dmGetNewBianHao"
                              << "unreadable" << false << c << ""
                              << "201101251618"
                              << ""
                              << "";
    // A refusal has its own log number, which separates it from the broken and the unreadable call
    // above; the server's text is dropped.
    row("bianhao false") << "dmGetNewBianHao"
                         << "false" << false << c << ""
                         << "201102121459"
                         << ""
                         << "";
    // documents
    row("djbca ok") << "dmDjbcA"
                    << "ok" << true << c << ""
                    << ""
                    << "1134"
                    << "L0001";
    // The star makes the check accept any ending after the fixed start of this text.
    row("djbca packing") << "dmDjbcA"
                         << "packing" << false << "数据转换失败！*"
                         << ""
                         << ""
                         << "" << u;
    row("djbca transport") << "dmDjbcA"
                           << "transport" << false << lost << ""
                           << "201101251618"
                           << "1129" << u;
    // The server had already answered True, so the result stays True and the prompt reports that
    // the reply was lost. The document number keeps its old value and no command is queued, so a
    // caller cannot rely on either after a True.
    row("djbca unreadable") << "dmDjbcA"
                            << "unreadable" << true << c
                            << errorText(QStringLiteral("转换结果集失败！"), 201103211634)
                            << "201103211634"
                            << "" << u;
    row("djbca false") << "dmDjbcA"
                       << "false" << false << kServerText << ""
                       << ""
                       << "" << u;
    row("djbcu ok") << "dmDjBcU"
                    << "ok" << true << c << ""
                    << ""
                    << "1134"
                    << "";
    // Packing failures are worded and logged differently per wrapper: here the text has no number
    // and nothing is logged, while dmExcSql and dmDjsh put the number in both places.
    row("djbcu packing") << "dmDjBcU"
                         << "packing" << false << "数据转换出错！"
                         << ""
                         << ""
                         << ""
                         << "";
    row("djbcu transport") << "dmDjBcU"
                           << "transport" << false << lost << ""
                           << "201101251618"
                           << "1129"
                           << "";
    row("djbcu unreadable") << "dmDjBcU"
                            << "unreadable" << true << c
                            << errorText(QStringLiteral("结果集转换失败！"), 201103211635)
                            << "201103211635"
                            << ""
                            << "";
    row("djbcu false") << "dmDjBcU"
                       << "false" << false << kServerText << ""
                       << ""
                       << ""
                       << "";
    row("djsc ok") << "dmDjSc"
                   << "ok" << true << c << ""
                   << ""
                   << "1134"
                   << "";
    row("djsc transport") << "dmDjSc"
                          << "transport" << false << lost << ""
                          << "201101251618"
                          << "1129"
                          << "";
    row("djsc unreadable") << "dmDjSc"
                           << "unreadable" << true << c
                           << errorText(QStringLiteral("结果集转换失败！"), 201103211636)
                           << "201103211636"
                           << ""
                           << "";
    row("djsc false") << "dmDjSc"
                      << "false" << false << kServerText << ""
                      << ""
                      << ""
                      << "";
    row("djsh ok") << "dmDjsh"
                   << "ok" << true << c << ""
                   << ""
                   << "1134"
                   << "";
    row("djsh packing") << "dmDjsh"
                        << "packing" << false << "数据转换失败！201103211638"
                        << ""
                        << "201103211638"
                        << ""
                        << "";
    row("djsh transport") << "dmDjsh"
                          << "transport" << false << lost << ""
                          << "201101251618"
                          << "1129"
                          << "";
    // The only wrapper in the matrix whose report on an unreadable reply depends on the answer:
    // after True it says the operation was carried out, after False only that the result could not
    // be fetched.
    row("djsh unreadable after true")
        << "dmDjsh"
        << "unreadable" << true << c
        << errorText(QStringLiteral("操作已成功执行，但取回执行结果时失败！"), 201104072322)
        << "201104072322"
        << ""
        << "";
    row("djsh unreadable after false")
        << "dmDjsh"
        << "unreadableFalse" << false << c
        << errorText(QStringLiteral("取回执行结果失败！"), 201104072324) << "201104072324"
        << ""
        << "";
    row("djsh false") << "dmDjsh"
                      << "false" << false << kServerText << ""
                      << ""
                      << ""
                      << "";
    row("djzfhf ok") << "dmDjZfHf"
                     << "ok" << true << c << ""
                     << ""
                     << "1134"
                     << "";
    row("djzfhf packing") << "dmDjZfHf"
                          << "packing" << false << "数据转换失败！"
                          << ""
                          << ""
                          << ""
                          << "";
    row("djzfhf transport") << "dmDjZfHf"
                            << "transport" << false << lost << ""
                            << "201101251618"
                            << "1129"
                            << "";
    // Unlike dmDjsh this returns False for an unreadable reply even though the server answered
    // True.
    row("djzfhf unreadable") << "dmDjZfHf"
                             << "unreadable" << false << c
                             << errorText(QStringLiteral("转换结果集失败！"), 201104072309)
                             << "201104072309"
                             << ""
                             << "";
    row("djzfhf false") << "dmDjZfHf"
                        << "false" << false << kServerText << ""
                        << ""
                        << ""
                        << "";
    // templates: nothing queued on success
    for (const char *w : {"dmMbJr", "dmMbXg"}) {
        // Both template wrappers share their rows. A success queues nothing, yet a broken link
        // queues 1129 as it does for documents.
        const QString n = QString::fromLatin1(w);
        QTest::addRow("%s ok", w) << n << "ok" << true << c << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::addRow("%s transport", w) << n << "transport" << false << lost << ""
                                         << "201101251618"
                                         << "1129"
                                         << "";
        QTest::addRow("%s unreadable", w)
            << n << "unreadable" << true << c
            << errorText(QStringLiteral("结果集转换失败！"), 201103211635) << "201103211635"
            << ""
            << "";
        QTest::addRow("%s false", w) << n << "false" << false << kServerText << ""
                                     << ""
                                     << ""
                                     << "";
    }
}

// Runs one row in the order script, connect, break, clear, call, compare. The connect needs a
// server that still works, and clearing afterwards makes sure that whatever is compared comes from
// the wrapper alone.
void TestWrappers::failureMatrix()
{
    QFETCH(QString, wrapper);
    QFETCH(QString, failure);
    QFETCH(bool, result);
    QFETCH(QString, reStr);
    QFETCH(QString, message);
    QFETCH(QString, logs);
    QFETCH(QString, queued);
    QFETCH(QString, out);

    ProgramState state;
    QVERIFY(state.isValid());
    auto server = std::make_shared<fake::FakeServer>();
    // These two modes do not come from a server reply, so the server is scripted to succeed. If
    // the wrapper went on regardless, the row would see a success and fail.
    script(*server, failure == u"nopool" || failure == u"packing" ? QStringLiteral("ok") : failure);
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    // Set only after the connect, so that the refusal meets the wrapper's request for a link and
    // not the setup.
    if (failure == u"nopool")
        server->refuseClone = true;
    // Drops what the connect itself prompted and logged; otherwise it would be added to the texts
    // compared below.
    state.prompts().shown.clear();
    state.clearLog();

    Outcome o;
    // An exception that leaves a wrapper fails just this row with its message, instead of ending
    // the run.
    try {
        o = runWrapper(dm, wrapper, failure == u"packing");
    } catch (const std::exception &e) {
        QFAIL(qPrintable(QStringLiteral("exception left the wrapper: ") + e.what()));
    }

    QCOMPARE(o.result, result);
    // For "数据转换失败！*" the star is cut off and the rest has to be the start of the returned text;
    // without a star the whole text has to match.
    if (reStr.endsWith(QLatin1Char('*')))
        QVERIFY2(o.reStr.startsWith(reStr.chopped(1)), qPrintable(o.reStr));
    else
        QCOMPARE(o.reStr, reStr);
    // No prompts join to an empty text, so an empty column demands silence, and a second prompt
    // would show up after a line break and fail the row.
    QCOMPARE(state.prompts().messages().join(QLatin1Char('\n')), message);
    QCOMPARE(state.logNumbers().join(QLatin1Char(',')), logs);
    QCOMPARE(queuedIds(dm.CmdList()), queued);
    // An empty column means the wrapper has no out argument to check. For dmGetNewBianHao an empty
    // number is itself the expected failure result, so it is compared in every row.
    if (!out.isEmpty() || wrapper == u"dmGetNewBianHao")
        QCOMPARE(o.out, out);
    QVERIFY(state.prompts().unexpected.isEmpty());
    // Nothing a failed login does may start polling.
    if (wrapper == u"dmDenLuYanZen")
        QCOMPARE(dm.CmdHreadRunning(), result);
    // Bad statements have to be refused before anything is sent: no query, batch or document call
    // may have reached the server. The pattern leaves out login and list calls, which carry no
    // statements.
    if (failure == u"packing")
        QVERIFY(server->calls.filter(QStringLiteral("sm"))
                    .filter(QRegularExpression(QStringLiteral("^(smGetSj|smExCmd|smDj)")))
                    .isEmpty());
}

// Each of these four calls would queue 1129 when made alone, as the matrix shows. After two
// entries the queue has to stay at "1129,1129", whichever wrapper fails next, so repeated failures
// cannot flood it.
void TestWrappers::twoTransportFailuresQueueTwo()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    // The scripted methods all break, yet the connect below still has to succeed.
    script(*server, QStringLiteral("transport"));
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    Outcome first = runWrapper(dm, QStringLiteral("dmExcSql"), false);
    Outcome second = runWrapper(dm, QStringLiteral("dmExcSql"), false);
    QVERIFY(!first.result && !second.result);
    QCOMPARE(queuedIds(dm.CmdList()), QStringLiteral("1129,1129"));
    runWrapper(dm, QStringLiteral("dmDjbcA"), false);
    runWrapper(dm, QStringLiteral("dmGetSj1"), false);
    QCOMPARE(queuedIds(dm.CmdList()), QStringLiteral("1129,1129"));
}

// Ids -1 and 0 are included because a wrapper could easily take them for "no command" and skip the
// queue.
void TestWrappers::successQueuesEvenNoneCommands_data()
{
    QTest::addColumn<int>("messageId");
    QTest::newRow("none") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("record added") << int(cmd::RecordAdded);
}

void TestWrappers::successQueuesEvenNoneCommands()
{
    QFETCH(int, messageId);
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    script(*server, QStringLiteral("ok"));
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    TCommandInfo sent;
    sent.MessageID = messageId;
    QString reStr;
    // Empty variants are passed for both statement arguments, and the call still has to succeed;
    // packing refuses bad elements, not absent statements.
    QVERIFY(dm.dmExcSql(OleVariant(), OleVariant(), 2, sent, reStr));
    // Exactly one entry, carrying the id that was sent: for "none" that is -1. The command is
    // peeked at and not taken out.
    QCOMPARE(dm.CmdList().CmdCount(), 1);
    QCOMPARE(dm.CmdList().PeekFirstCommand().MessageID, messageId);
}

// Records what smDjbcA and smGetSj2 receive and unpacks it with the shared record types, so the
// check covers the packed form and not just the wrapper's arguments.
void TestWrappers::parametersCarryTheClientState()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    script(*server, QStringLiteral("ok"));
    OleVariant seenIn;
    OleVariant seenOut;
    // Installed after script, so that it takes the place of the general handler for this method.
    server->on(QStringLiteral("smDjbcA"), [&](const OleVariant &in, OleVariant &out) {
        seenIn = in;
        // Has to be copied before the next line overwrites `out` with the reply, because this is
        // where the client's command travels.
        seenOut = out;
        out = replyFor(QStringLiteral("smDjbcA"), true, out);
        return true;
    });
    OleVariant sjIn;
    server->on(QStringLiteral("smGetSj2"), [&](const OleVariant &in, OleVariant &out) {
        sjIn = in;
        out = replyFor(QStringLiteral("smGetSj2"), true, out);
        return true;
    });
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    // Set after the connect and without a login, so the values found in the parameters can only
    // have been read from the module and the global user at call time.
    dm.fClientID = QStringLiteral("260101120000123");
    CurUser.QuanXian = QStringLiteral("01");

    const OleVariant exe = OleVariant::array({OleVariant(QStringLiteral("insert ||L|S|H||"))});
    const OleVariant open = OleVariant::array({OleVariant(QStringLiteral("select 1"))});
    QString reStr;
    QString lsh;
    QVERIFY(dm.dmDjbcA(exe, open, 17, changeCommand(), QStringLiteral("送货单"), reStr, lsh));

    TsmDjbcA_in in;
    in.FromOle(seenIn);
    QCOMPARE(in.ID, dm.fClientID);
    // This test sets no such value itself; it comes from the state that the fixture and the
    // connect leave behind.
    QCOMPARE(in.DbDir, QStringLiteral("zt001"));
    QCOMPARE(in.NeedQx, std::uint8_t(17));
    QCOMPARE(in.StName, QStringLiteral("送货单"));
    QCOMPARE(in.ExeSql, exe);
    QCOMPARE(in.OpenSql, open);
    // The user travels as a packed record inside the packed parameters, so it takes a second
    // unpacking before it can be compared.
    TUser user;
    user.FromOle(in.User);
    QCOMPARE(user, CurUser);
    TsmDjbcA_out out;
    out.FromOle(seenOut);
    QCOMPARE(out.Cmd, changeCommand());

    OleVariant data;
    QVERIFY(dm.dmGetSj2(open, data, 2));
    TsmGetSj_in sj;
    sj.FromOle(sjIn);
    QCOMPARE(sj.Id, QString()); // queries need no session
    QCOMPARE(sj.NeedQx, std::uint8_t(2));
    QCOMPARE(sj.Sql, open);
}

// Two leases held together need two links; once both are back, the next request has to reuse an
// entry and not clone a third link.
void TestWrappers::poolHandsOutDistinctEntriesAndReusesThem()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    script(*server, QStringLiteral("ok"));
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    // Valid only after connectModule, which creates the pool.
    TNetConClass &pool = *dm.NetCon();
    // Used for comparing addresses only, after the lease it came from has ended.
    TNetCon *first = nullptr;
    {
        // Both leases end with this block, which is what returns the entries to the pool.
        TNetConLease a = pool.GetCon();
        TNetConLease b = pool.GetCon();
        QVERIFY(a && b);
        QVERIFY(a.get() != b.get());
        QVERIFY(a->SqlCon.get() != b->SqlCon.get());
        first = a.get();
        QCOMPARE(pool.Count(), 2);
    }
    // With both entries free the first one is handed out again, and the count stays at 2.
    TNetConLease again = pool.GetCon();
    QCOMPARE(again.get(), first);
    QCOMPARE(pool.Count(), 2);
    // A clone has the main link's properties.
    QCOMPARE(again->SqlCon->property(QStringLiteral("Port")), QStringLiteral("1687"));
}

// Both calls break with an exception in the middle of holding an entry. If the first kept its
// entry, the second would need another one and the count would be 2 instead of 1.
void TestWrappers::poolEntryComesBackAfterAFailedCall()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    script(*server, QStringLiteral("transport"));
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(connectModule(state, dm));
    OleVariant data;
    QVERIFY(!dm.dmGetSj1(OleVariant(), data, 2));
    QString list;
    QVERIFY(!dm.dmGetUserNameList(list));
    QCOMPARE(dm.NetCon()->Count(), 1);
    TNetConLease lease = dm.NetCon()->GetCon();
    QVERIFY(lease);
    QCOMPARE(dm.NetCon()->Count(), 1);
}

// No connect, so there is no pool to take a link from. The wrappers have to report this in their
// usual way and not crash on the missing pool.
void TestWrappers::notConnectedIsALostLink()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    QString reStr;
    QVERIFY(!dm.dmExcSql(OleVariant(), OleVariant(), 2, TCommandInfo{}, reStr));
    QCOMPARE(reStr, QStringLiteral("连接异常！201103261437"));
    OleVariant data;
    QVERIFY(!dm.dmGetSj1(OleVariant(), data, 2));
    // Only one prompt for the two calls: the query prompts, while dmExcSql puts its message into
    // the text argument.
    QCOMPARE(state.prompts().messages(),
             QStringList{infoText(QStringLiteral("201110061037，取得到服务器的连接时失败！"))});
    // One entry from two failures. The matrix expects nothing queued when a query gets no link, so
    // this one belongs to dmExcSql.
    QCOMPARE(queuedIds(dm.CmdList()), QStringLiteral("1129"));
    QCOMPARE(dm.dmGetNewBianHao(QStringLiteral("送货单")), QString());
}

QTEST_MAIN(TestWrappers)
#include "tst_clientdm_wrappers.moc"
