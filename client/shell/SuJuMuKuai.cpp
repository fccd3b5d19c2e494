/*
 * Keeps the client's links to the server and wraps each remote operation in a method that reports
 * failure by its result. Login, user list and queries borrow links from a pool; document changes,
 * templates and new numbers use the main link's proxy; a second link serves the polling thread.
 * Commands gather in one list, which a timer works off one per tick, first in this module and then
 * in the open windows. A failed change or query queues a lost-link command, so reconnecting runs
 * from the timer and not inside the failed call. dmConToServer comes first, and a successful login
 * starts the polling.
 */
#include "client/shell/SuJuMuKuai.h"

#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/FuWuQiPeiZhi.h"
#include "client/shell/GetCmdThread.h"
#include "platform/db/DataPacket.h"
#include "platform/prompts/Prompts.h"
#include "platform/rpc/RpcError.h"
#include "shared/ErrLog.h"
#include "shared/FolderUtils.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/SCCanSuLei.h"

#include <QDir>

#include <exception>

using platform::OleVariant;

// Points at the first module created and returns to null when that one is destroyed; a further
// module leaves it alone.
TDm1 *Dm1 = nullptr;

namespace {

const QString kConnectFailed =
    QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！");
const QString kNoPooledCon = QStringLiteral("201110061037，取得到服务器的连接时失败！");
const QString kNetError = QStringLiteral("网络错误！");
const QString kLostText = QStringLiteral("连接异常！201103261437");
const QString kNotConnected = QStringLiteral("未连接到服务器。");
const QString kNotNeedUpdate = QStringLiteral("not_need_update");
constexpr qint64 ErrConnectFailed = 202612311310;

// What the user is told after kConnectFailed; the transport's own words go to the log.
QString connectFailureText(platform::rpc::OpenFailure why, const QString &host, int port)
{
    using platform::rpc::OpenFailure;
    const QString where = host + u':' + QString::number(port);
    switch (why) {
    case OpenFailure::Settings:
        return QStringLiteral("服务器地址或端口无效。");
    case OpenFailure::Unreachable:
        return QStringLiteral("无法连接到") + where + QStringLiteral("，服务器可能未开启。");
    case OpenFailure::NoAnswer:
        return QStringLiteral("服务器") + where + QStringLiteral("没有响应。");
    case OpenFailure::PasswordRefused:
        return QStringLiteral("连接密码不正确，请填写与服务端相同的连接密码。");
    case OpenFailure::Refused:
        return QStringLiteral("服务器拒绝了连接，请稍后再试。");
    case OpenFailure::Protocol:
        return QStringLiteral("服务器程序与本客户端不匹配。");
    // None gets here when something other than open() raised, such as setting a property or
    // creating the proxy.
    case OpenFailure::None:
        break;
    }
    return QStringLiteral("连接时出现意外错误。");
}

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Runs one remote call; false with the reason when it raised (the link is then gone).
template <class F> bool invoke(F &&call, bool &answer, QString &error)
{
    // The result says only whether the call came back; the server's own yes or no is in answer,
    // which keeps its old value when the call raised. Callers therefore start it at false.
    try {
        answer = call();
        return true;
    } catch (const std::exception &e) {
        error = exceptionText(e);
    } catch (...) {
        error = QStringLiteral("未知错误");
    }
    return false;
}

// Packs or unpacks; false with the reason when a value had the wrong shape.
template <class F> bool convert(F &&work, QString &error)
{
    // The same pattern as invoke, for local work. Catching everything keeps a badly shaped value
    // from throwing through a slot into the event loop.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        error = exceptionText(e);
    } catch (...) {
        error = QStringLiteral("未知错误");
    }
    return false;
}

using MainMethod = bool (IServerMethods::*)(const OleVariant &, OleVariant &);

// How a call on a pooled connection went.
enum class Pooled { NoConnection, Failed, Called };

// Runs one call on a connection of the pool and hands it back at once.  Tells the operator
// when the pool has none to give; `error` holds the reason when the call raised, and
// `linkLost` whether that was the link itself.
Pooled callPooled(TNetConClass *pool, MainMethod method, const OleVariant &varIn,
                  OleVariant &varOut, bool &answer, QString &error, bool *linkLost = nullptr)
{
    // The lease is a local, so the connection stays marked busy for the whole call and goes back
    // on every way out of this function. A missing pool is treated like a pool that has no
    // connection to give.
    TNetConLease con = pool ? pool->GetCon() : TNetConLease();
    if (!con) {
        InfoBox(kNoPooledCon);
        return Pooled::NoConnection;
    }
    IServerMethods *proxy = con->SM.get();
    bool lost = false;
    const bool called = invoke(
        [&] {
            // invoke reduces each exception to a text, so the kind of error has to be noted here,
            // before it is thrown on.
            try {
                return (proxy->*method)(varIn, varOut);
            } catch (const platform::rpc::RpcLinkError &) {
                lost = true;
                throw;
            }
        },
        answer, error);
    if (linkLost)
        *linkLost = lost;
    return called ? Pooled::Called : Pooled::Failed;
}

// Statements travel as an array of SQL texts; a value that is no array means "none".
void checkStatements(const OleVariant &statements)
{
    // The converted array is dropped. The conversion runs so that a failure shows inside the
    // caller's packing step, before anything is sent.
    if (statements.isArray())
        StrArrFromOle(statements);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Pool

TNetConLease &TNetConLease::operator=(TNetConLease &&other) noexcept
{
    // The connection held so far is given back first, or it would stay marked busy with no lease
    // left to free it. Without the self check, a lease assigned to itself would lose its
    // connection.
    if (this != &other) {
        release();
        m_con = std::exchange(other.m_con, nullptr);
    }
    return *this;
}

// Frees the connection for the next caller but does not close it; the pool still owns it. Clearing
// m_con makes a second release do nothing.
void TNetConLease::release()
{
    if (m_con)
        m_con->OnUse = false;
    m_con = nullptr;
}

TNetConClass::TNetConClass(IServerLink &SourceCon, QString logFile)
    : m_source(SourceCon), m_logFile(std::move(logFile))
{}

// Leases point at connections owned by this list, so none may still be held when the pool goes.
TNetConClass::~TNetConClass()
{
    std::lock_guard guard(fLock);
    NetCons.clear();
}

// Reuses the first idle connection, otherwise clones the source link and adds the clone. The pool
// thus grows to the largest number of leases held at one time and does not shrink: with two
// connections both busy, a third is made and kept. The lock is held while cloning, so other
// callers wait for a slow one. A failure is logged and gives an empty lease, which the caller must
// test for.
TNetConLease TNetConClass::GetCon()
{
    std::lock_guard guard(fLock);
    for (const auto &con : NetCons) {
        if (!con->OnUse) {
            con->OnUse = true;
            return TNetConLease(con.get());
        }
    }
    QString error;
    try {
        auto con = std::make_unique<TNetCon>();
        con->SqlCon = m_source.clone(&error);
        if (con->SqlCon) {
            con->SM = con->SqlCon->createProxy();
            if (con->SM) {
                con->OnUse = true;
                NetCons.push_back(std::move(con));
                // con has been moved from, so the address is taken from the list. The object sits
                // behind a unique_ptr and does not move when the list grows, so earlier leases
                // keep pointing at the right connection.
                return TNetConLease(NetCons.back().get());
            }
            error = QStringLiteral("no proxy on the cloned connection");
        }
    } catch (const std::exception &e) {
        error = exceptionText(e);
    }
    WriteErrLog(error, m_logFile, 201110061024);
    return {};
}

int TNetConClass::Count() const
{
    std::lock_guard guard(fLock);
    return int(NetCons.size());
}

// ---------------------------------------------------------------------------------------
// Module life

TDm1::TDm1(LinkFactory makeLink, QObject *parent) : QObject(parent), m_makeLink(std::move(makeLink))
{
    setObjectName(QStringLiteral("Dm1"));
    fClientID.clear();
    AskOnClose = true;
    // Both links are only created here; they are opened in TryConnect.
    m_sqlCon1 = m_makeLink();
    m_sqlConHread = m_makeLink();
    m_tmr1.setObjectName(QStringLiteral("tmr1"));
    // tmr1Timer starts the timer again itself when it is done. A repeating timer could fire again
    // while a message box inside the handler runs its own event loop, and the same command would
    // be handled twice.
    m_tmr1.setSingleShot(true);
    connect(&m_tmr1, &QTimer::timeout, this, &TDm1::tmr1Timer);
    m_tmr1.start(FirstDispatchMs);
    if (!Dm1)
        Dm1 = this;
}

TDm1::TDm1(QObject *parent) : TDm1(&MakeRpcServerLink, parent) {}

TDm1::~TDm1()
{
    m_tmr1.stop();
    // The polling thread works on m_sqlConHread and fCmdList, so it ends before either goes away.
    // The pool and the main proxy are dropped before the link they came from is closed.
    StopCmdHread();
    fNetCon.reset();
    FServerMethods1Client.reset();
    if (m_sqlCon1)
        m_sqlCon1->close();
    if (m_sqlConHread)
        m_sqlConHread->close();
    m_sqlConXiangGuanSeZhi.detach();
    if (Dm1 == this)
        Dm1 = nullptr;
}

QString TDm1::logFile() const
{
    return AppInfo.LogFile;
}

// ---------------------------------------------------------------------------------------
// Connections

bool TDm1::dmConToServer()
{
    // Asks for the settings and tries them until a connection stands or the dialog is left without
    // saving. Each round drops the old links first, so leaving the dialog also ends a connection
    // that existed before the call. False therefore has two meanings: no connection was made, or
    // one stands but the version check returned something other than "not_need_update".
    auto dialog =
        std::make_unique<TfrmFuWuQiPeiZhi>(AppInfo.IniFile, DialogOwner ? DialogOwner() : nullptr);
    for (;;) {
        DisconnectAll();
        dialog->FormShow();
        platform::prompts().execDialog(dialog.get());
        if (!dialog->HadSave)
            return false;
        const TLianJieInfo info = dialog->LjInfo;
        if (Connecting)
            Connecting(true);
        const bool connected = TryConnect(info);
        if (Connecting)
            Connecting(false);
        if (connected)
            break;
    }
    // The pool keeps a reference to the main link and clones it on demand, so it is made only once
    // that link is open.
    fNetCon = std::make_unique<TNetConClass>(*m_sqlCon1, logFile());
    // The start-up installs the real version check; without one there is nothing to update.
    const QString verdict = CheckClientVersion ? CheckClientVersion() : kNotNeedUpdate;
    return verdict == kNotNeedUpdate;
}

// Returns the module to the unconnected state, in which a null pool or proxy tells the wrappers
// that there is no link. Errors while stopping or closing are swallowed so that the pool and the
// proxy are dropped in any case.
void TDm1::DisconnectAll()
{
    // The polling thread goes first so that it ends without reporting a lost link.
    try {
        StopCmdHread();
    } catch (...) {
    }
    try {
        m_sqlCon1->close();
        m_sqlConHread->close();
    } catch (...) {
    }
    fNetCon.reset();
    FServerMethods1Client.reset();
}

// Opens the main link and the polling link with the same settings and succeeds only when both are
// open. After a failure on the second one the first is still open, with its proxy set; the next
// round of dmConToServer closes it through DisconnectAll.
bool TDm1::TryConnect(const TLianJieInfo &LjInfo)
{
    QString host = LjInfo.HostName;
    if (LjInfo.LianJieLeiXin == ConDomainname) {
        host = GetHostIp(LjInfo.HostName);
        // An empty host must not quietly become this machine.
        if (host.isEmpty()) {
            InfoBox(kConnectFailed + QStringLiteral("无法解析域名“") + LjInfo.HostName +
                    QStringLiteral("”。"));
            return false;
        }
    }
    const QString section = QString::fromLatin1(TfrmFuWuQiPeiZhi::Section);
    const QString password = IniReadString(QString::fromLatin1(ConnectionPasswordKey), section,
                                           AppInfo.IniFile, QString());
    QString error;
    platform::rpc::OpenFailure why = platform::rpc::OpenFailure::None;
    // open() reports by its return value. Throwing turns that into a failure that ends the
    // surrounding convert step, so nothing after it runs. The cause is read at once, from the very
    // link that failed, since both links go through here.
    auto openLink = [&](IServerLink &link) {
        if (!link.open(&error)) {
            why = link.openFailure();
            throw std::runtime_error(error.toStdString());
        }
    };
    const bool ok = convert(
        [&] {
            m_sqlCon1->setProperty(QStringLiteral("CommunicationProtocol"),
                                   QStringLiteral("tcp/ip"));
            m_sqlCon1->setProperty(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
            m_sqlCon1->setProperty(QStringLiteral("HostName"), host);
            m_sqlCon1->setProperty(QStringLiteral("Port"), QString::number(LjInfo.SuJuFuWuDuanKou));
            m_sqlCon1->setProperty(QStringLiteral("Password"), password);
            // Copying the whole property list keeps the polling link from differing from the main
            // one in host, port or password.
            for (const auto &p : m_sqlCon1->properties())
                m_sqlConHread->setProperty(p.first, p.second);
            openLink(*m_sqlCon1);
            FServerMethods1Client = m_sqlCon1->createProxy();
            openLink(*m_sqlConHread);
        },
        error);
    if (!ok) {
        WriteErrLog(error, logFile(), ErrConnectFailed);
        InfoBox(kConnectFailed + connectFailureText(why, host, LjInfo.SuJuFuWuDuanKou));
        return false;
    }
    return true;
}

// Attaches the settings database in the folder of the current account set, so ZtInfo.Path must be
// filled in before. Detaching first lets it be called again after a change of account set.
bool TDm1::ConToDyMbDb()
{
    m_sqlConXiangGuanSeZhi.detach();
    platform::db::ConnectOptions options;
    options.user = QStringLiteral("sysdba");
    options.password =
        IniReadString(QString::fromLatin1(DbPasswordKey),
                      QString::fromLatin1(TfrmFuWuQiPeiZhi::Section), AppInfo.IniFile, QString());
    options.charset = QStringLiteral("UTF8");
    QString error;
    const QString location = QDir(ZtInfo.Path).filePath(QStringLiteral("dymb.mdb"));
    if (!m_sqlConXiangGuanSeZhi.attach(location, options, &error)) {
        ShowErrorAndLog(
            QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, "
                           "不可运行多个！"),
            error, logFile(), 201104140944);
        return false;
    }
    return true;
}

// Tells the server that the session ends, then takes down polling, proxy, pool and links. Errors
// on the way are logged or shown but do not stop the closing. smExit must come before the reset of
// the proxy it is called through.
void TDm1::CloseDm()
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                TsmExit_in in;
                in.ID = fClientID;
                varIn = in.ToOle();
            },
            error))
        ShowErrorAndLog(QStringLiteral("出现意外错误！"), error, logFile(), 201105060825);

    if (FServerMethods1Client) {
        bool answer = false;
        if (!invoke([&] { return FServerMethods1Client->smExit(varIn, varOut); }, answer, error))
            WriteErrLog(error, logFile(), 201105060831);
        else if (!answer)
            ShowErrorAndLog(QStringLiteral("出现意外错误！"), QStringLiteral("服务器错误。"),
                            logFile(), 201105060826);
    }
    StopCmdHread();
    FServerMethods1Client.reset();
    try {
        fNetCon.reset();
        m_sqlCon1->close();
        m_sqlConHread->close();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------
// Polling

bool TDm1::StartCmdHread()
{
    // Each successful login comes through here, so a thread of an earlier session may still exist.
    // StopCmdHread closes the polling link along with a running thread, which is why the link is
    // opened again in that case. A new thread is needed either way, because it is handed the
    // session ID when it is made.
    if (fCmdHread) {
        const bool ended = fCmdHread->HasStoped;
        if (ended) {
            fCmdHread.reset(); // ended by itself; the polling link is left as it is
        } else {
            StopCmdHread();
            QString error;
            m_sqlConHread->open(&error); // a failure shows as 1129 from the new thread
        }
    }
    fCmdHread = std::make_unique<TGetCmdHread>(*m_sqlConHread, fCmdList, fClientID, logFile());
    return true;
}

// The thread is stopped and destroyed before the link it works on is closed. Without a thread the
// link is left untouched, so DisconnectAll and CloseDm close it themselves as well.
void TDm1::StopCmdHread()
{
    if (!fCmdHread)
        return;
    fCmdHread->Stop();
    fCmdHread.reset();
    try {
        m_sqlConHread->close();
    } catch (...) {
    }
}

// False both before the first start and after the thread has ended by itself, although the object
// still exists in the second case.
bool TDm1::CmdHreadRunning() const
{
    return fCmdHread && !fCmdHread->HasStoped;
}

// The dispatcher picks this up on a later tick, so the reconnect dialogs open from there and not
// from within the wrapper that failed.
void TDm1::AddConLostCmd()
{
    fCmdList.AddCommand(cmd::ConnectionLost, {}, {}, {});
}

void TDm1::queueReturned(const TCommandInfo &command)
{
    fCmdList.AddCommand(command);
}

// Compares with the exact text that lost() puts into ReStr. A caller can thus tell a dead link,
// which the dispatcher announces, from a refusal by the server.
bool TDm1::IsLostLink(const QString &ReStr)
{
    return ReStr == kLostText;
}

// The common end of calls on the main link that raised: the caller gets a fixed text, while the
// real reason goes to the log alone.
void TDm1::lost(const QString &reason, QString &ReStr)
{
    AddConLostCmd();
    ReStr = kLostText;
    WriteErrLog(reason, logFile(), 201101251618);
}

// ---------------------------------------------------------------------------------------
// Dispatcher

void TDm1::tmr1Timer()
{
    m_tmr1.stop();
    // Whatever happens below, the next tick comes one interval after this one ends, unless
    // the program is being closed.
    struct Rearm
    {
        TDm1 *module;
        ~Rearm()
        {
            if (!module->m_forcedClose)
                module->m_tmr1.start(DispatchIntervalMs);
        }
    } rearm{this};

    // The command is only peeked at here and leaves the list after the windows have had it. The
    // early returns below skip the removal; they follow forceClose, after which no further tick is
    // started.
    if (fCmdList.CmdCount() == 0)
        return;
    const TCommandInfo command = fCmdList.PeekFirstCommand();
    switch (command.MessageID) {
    case cmd::OperatorRights:
        // Rights sent for another operator change nothing here, but the command still goes on to
        // the windows.
        if (command.Par1.displayText() == CurUser.Name)
            CurUser.QuanXian = command.Par2.displayText();
        break;
    case cmd::SettingsChanged:
        ApplyXtszCommand(command.NeiRon);
        break;
    // This client's own login carries the same name, so the digests are compared: an equal one
    // means this very session and is ignored.
    case cmd::LoggedInElsewhere:
        // Par2 is the digest of the new session's ID (the server never sends the ID itself).
        if (command.Par1.displayText() == CurUser.Name &&
            command.Par2.displayText() != SessionIdDigest(fClientID)) {
            InfoBox(QStringLiteral("当前操作员已在其他位置登录！"));
            if (!reconnect())
                return;
        }
        break;
    case cmd::ConnectionLost:
        InfoBox(QStringLiteral("到服务器的连接被断开！"));
        if (!reconnectLostLink())
            return;
        break;
    default:
        break;
    }

    // A window may close itself (or another) while it handles the command: walk guarded
    // pointers taken before the first call.
    const QList<QPointer<TFrmBase>> windows = TFrmBase::OpenWindows();
    for (const QPointer<TFrmBase> &window : windows) {
        if (!window)
            continue;
        // An exception from one window must not end the walk. The other windows would miss the
        // command, and as it would stay in the list, it would come back at the next tick.
        try {
            window->ExecuteCmd(command);
        } catch (const std::exception &e) {
            WriteErrLog(exceptionText(e), logFile(), 201103041323);
        } catch (...) {
            WriteErrLog(QStringLiteral("未知错误"), logFile(), 201103041323);
        }
    }
    fCmdList.DelFirstCommand();
}

// Link, login and reload run in this order, each needing the one before. A missing reload hook
// counts as success, a missing login dialog as failure. When a step fails, the program is closed,
// so the caller has to stop working after false.
bool TDm1::reconnect()
{
    // The login may name another operator: settings, status bar and rights are read again,
    // as after a lost link.
    if (dmConToServer() && ShowLoginDialog() && (!ReloadAccountSet || ReloadAccountSet()))
        return true;
    forceClose();
    return false;
}

bool TDm1::reconnectLostLink()
{
    // The server may have been restarted over a restored or deleted account set: the login
    // must go to an account set that exists, and nothing read before may be written back.
    bool entered = dmConToServer();
    if (entered && !ztStillListed()) {
        InfoBox(QStringLiteral("账套“") + ZtInfo.Name +
                QStringLiteral("”已不在服务器上（可能已被删除），请重新选择账套。"));
        // The old session belongs to the account set that is gone; the login asks for a new one.
        fClientID.clear();
        // Without an account set dialog, or when it returns false, the login below is skipped and
        // the program closes.
        entered = AccountSetDialog && AccountSetDialog();
    }
    if (entered && ShowLoginDialog() && (!ReloadAccountSet || ReloadAccountSet()))
        return true;
    forceClose();
    return false;
}

// Lets the login and the user list repeat a call once when the link died before there was a
// session. After true, fNetCon is a different pool, so the caller must fetch the pointer again.
bool TDm1::relinkBeforeLogin()
{
    // Only before the first login: afterwards the polling thread reports a lost link itself,
    // as command 1129.
    if (!fClientID.isEmpty() || fCmdHread)
        return false;
    InfoBox(QStringLiteral("到服务器的连接被断开！"));
    return dmConToServer();
}

// False only when a readable list came back without this account set. If the list cannot be
// fetched or parsed, or lacks the ZTDIR field, nothing is proved and the account set counts as
// present, leaving the decision to the login. Directory names match without regard to case, so
// "Demo" finds "DEMO".
bool TDm1::ztStillListed()
{
    QString xml;
    if (!dmGetZtList(xml))
        return true;
    QString error;
    const std::optional<platform::db::DataPacket> list =
        platform::db::DataPacket::fromXml(xml, &error);
    const int dirField = list ? list->fieldIndex(u"ZTDIR") : -1;
    if (dirField < 0)
        return true;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->value(r, dirField).displayText().compare(ZtInfo.DirName, Qt::CaseInsensitive) ==
            0)
            return true;
    }
    return false;
}

void TDm1::forceClose()
{
    // The flag must be set as well as stopping the timer: Rearm in tmr1Timer runs after this and
    // would start it again. AskOnClose is cleared before the window is told to close, so whatever
    // consults it during the close sees false.
    m_forcedClose = true;
    m_tmr1.stop();
    AskOnClose = false;
    if (CloseMainWindow)
        CloseMainWindow();
}

// Without an installed dialog nobody can log in, so the answer is false and a reconnect ends in
// forceClose.
bool TDm1::ShowLoginDialog()
{
    return LoginDialog ? LoginDialog() : false;
}

// Takes the settings from the first row of an XML packet held in the command's array. A packet
// that cannot be parsed or has no rows changes nothing.
void TDm1::ApplyXtszCommand(const OleVariant &NeiRon)
{
    QString error;
    std::optional<platform::db::DataPacket> packet;
    if (!convert(
            [&] {
                // The XML is the array's first element, whatever index the array starts at.
                packet = platform::db::DataPacket::fromXml(NeiRon.at(NeiRon.lowBound()).toString(),
                                                           &error);
            },
            error) ||
        !packet || packet->rowCount() == 0)
        return;
    const platform::db::DataPacket &p = *packet;
    // Starting from a copy keeps the values that are not read below, among them this workstation's
    // type-ahead settings.
    TXtszInfo next = XtszInfo;
    const bool read = convert(
        [&] {
            // A column that the packet lacks reads as null and does not keep its old value:
            // without "djxsw", DanJiaXiaoSu becomes 0.
            auto value = [&](const char *name) -> OleVariant {
                const int field = p.fieldIndex(QString::fromLatin1(name));
                return field < 0 ? OleVariant::null() : p.value(0, field);
            };
            auto integer = [&](const char *name) {
                const OleVariant v = value(name);
                return v.isNull() || v.isEmpty() ? 0 : v.toInt();
            };
            auto text = [&](const char *name) { return value(name).displayText(); };
            next.DanJiaXiaoSu = integer("djxsw");
            next.JinEXiaoSu = integer("jexsw");
            next.SuLiangXiaoSu = integer("slxsw");
            next.GonSiMin = text("gsm");
            next.GonSiDiZhi = text("gsdz");
            next.LianXiRen = text("lxr");
            next.DianHua = text("dh");
            next.CuanZen = text("cz");
            next.YouBian = text("yb");
            next.WangZan = text("wz");
            next.YouJian = text("yj");
            // Only 1 switches such an option on; null, a missing column or another number switches
            // it off.
            next.ZiDonJiXinSangPin = integer("ZDJXSP") == 1;
            next.ZiDonJiXinYuanGon = integer("ZDJXYG") == 1;
            next.ZiDonJiXinDanWei = integer("ZDJXWLDW") == 1;
        },
        error);
    // A row that cannot be read leaves the settings as they were rather than half changed.
    if (read)
        XtszInfo = next;
    else
        WriteErrLog(error, logFile(), 201103041323);
}

// ---------------------------------------------------------------------------------------
// Wrappers

bool TDm1::dmDenLuYanZen(const QString &UserName, const QString &UserPass, QString &ReStr)
{
    // Success starts the session: the server's ID and user replace fClientID and CurUser, and
    // polling begins. After a failure both stay as they were. ReStr gets the server's text once an
    // answer could be read, or a text of its own when packing failed. In the other failures the
    // user has already been told and ReStr is unchanged.
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                TUser user;
                user.Name = UserName;
                user.Pass = UserPass;
                TsmDlYz_In in;
                in.DbDir = ZtInfo.DirName;
                TsmDlYz_Out out;
                // Empty at a first login. After a reconnect to the same account set it is still
                // the ID of the earlier session.
                out.Id = fClientID;
                out.ReStr = ReStr;
                out.YhOle = user.ToOle();
                varIn = in.ToOle();
                varOut = out.ToOle();
            },
            error)) {
        ReStr = QStringLiteral("数据转换出错201103211348！");
        WriteErrLog(QStringLiteral("数据转换出错！") + error, logFile(), 201103211348);
        return false;
    }
    bool answer = false;
    bool linkLost = false;
    Pooled call =
        callPooled(fNetCon.get(), &IServerMethods::smDlYz, varIn, varOut, answer, error, &linkLost);
    // There is one repeat at most, as a second failure falls through to the error below. fNetCon
    // is read again because reconnecting replaced the pool.
    if (call == Pooled::Failed && linkLost && relinkBeforeLogin())
        call = callPooled(fNetCon.get(), &IServerMethods::smDlYz, varIn, varOut, answer, error);
    if (call == Pooled::NoConnection)
        return false;
    if (call == Pooled::Failed) {
        ShowErrorAndLog(kNetError, error, logFile(), 201104061655);
        return false;
    }
    TsmDlYz_Out out;
    TUser user;
    if (!convert(
            [&] {
                out.FromOle(varOut);
                // The user is unpacked only after a yes, so a refusal without a usable user record
                // still delivers its text.
                if (answer)
                    user.FromOle(out.YhOle);
            },
            error)) {
        // Without a readable answer there is no session to work in.
        ShowErrorAndLog(QStringLiteral("取结果集失败！"), error, logFile(), 201104061657);
        return false;
    }
    ReStr = out.ReStr;
    if (answer) {
        // The ID must be set before the thread is started, as StartCmdHread passes it on.
        fClientID = out.Id;
        CurUser = user;
        StartCmdHread();
    }
    return answer;
}

// Uses the main proxy and needs no login, so ztStillListed can ask right after a reconnect.
// XmlData is set whenever the answer could be read, even if the result is false. A failed call is
// shown here and queues no lost-link command.
bool TDm1::dmGetZtList(QString &XmlData)
{
    OleVariant varOut;
    QString error;
    bool answer = false;
    const bool called =
        FServerMethods1Client
            ? invoke([&] { return FServerMethods1Client->smGetZtLst(varOut); }, answer, error)
            : (error = kNotConnected, false);
    TsmGetZtLst_Out out;
    if (!called || !convert([&] { out.FromOle(varOut); }, error)) {
        ShowErrorAndLog(kNetError, error, logFile(), 201104061607);
        return false;
    }
    XmlData = out.ZtLst;
    return answer;
}

// Needs the account set to be chosen, since ZtInfo.DirName goes into the request, but no session.
// That is why it shares the single repeat with the login.
bool TDm1::dmGetUserNameList(QString &XmlData)
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                TsmGetYhLb_In in;
                in.DbDir = ZtInfo.DirName;
                varIn = in.ToOle();
            },
            error)) {
        InfoBox(QStringLiteral("数据转换失败！") + error);
        return false;
    }
    bool answer = false;
    bool linkLost = false;
    Pooled call = callPooled(fNetCon.get(), &IServerMethods::smGetYhLb, varIn, varOut, answer,
                             error, &linkLost);
    if (call == Pooled::Failed && linkLost && relinkBeforeLogin())
        call = callPooled(fNetCon.get(), &IServerMethods::smGetYhLb, varIn, varOut, answer, error);
    if (call == Pooled::NoConnection)
        return false;
    QString text;
    // An answer that is not the expected string is reported like a failed call, and XmlData keeps
    // its value.
    if (call == Pooled::Failed ||
        !convert([&] { text = recordkind::readS(varOut, recordkind::Place{"smGetYhLb"}); },
                 error)) {
        ShowErrorAndLog(kNetError, error, logFile(), 201104061607);
        return false;
    }
    XmlData = text;
    return answer;
}

// The shared body of dmGetSj1 and dmGetSj2, where xml picks smGetSj2 instead of smGetSj1. JgData
// is written only on full success, so after false the caller still has what it had. Each failure
// has already been shown to the user when this returns.
static bool getSj(TDm1 &dm, TNetConClass *pool, bool xml, const OleVariant &Sql, OleVariant &JgData,
                  std::uint8_t NeedQx, const QString &log)
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                checkStatements(Sql);
                TsmGetSj_in in;
                in.User = CurUser.ToOle();
                in.NeedQx = NeedQx;
                in.Sql = Sql;
                in.DbDir = ZtInfo.DirName;
                varIn = in.ToOle();
                varOut = TsmGetSj_Out().ToOle();
            },
            error)) {
        ShowErrorAndLog(QStringLiteral("数据转换失败！"), error, log, 201103211429);
        return false;
    }
    bool answer = false;
    const Pooled call =
        callPooled(pool, xml ? &IServerMethods::smGetSj2 : &IServerMethods::smGetSj1, varIn, varOut,
                   answer, error);
    if (call == Pooled::NoConnection)
        return false;
    if (call == Pooled::Failed) {
        // Whatever the call raised is taken for a lost link here; the finer distinction that
        // callPooled offers is used by the login and the user list.
        dm.AddConLostCmd();
        ShowErrorAndLog(kNetError, error, log, 201104061732);
        return false;
    }
    TsmGetSj_Out out;
    if (!convert([&] { out.FromOle(varOut); }, error)) {
        // True without readable results would hand the caller data it never got.
        ShowErrorAndLog(QStringLiteral("结果集转换失败！"), error, log, 201103211626);
        return false;
    }
    if (!answer) {
        ShowErrorAndLog(QStringLiteral("数据查询失败！") + out.ReStr, out.ReStr, log,
                        2011040651736);
        return false;
    }
    JgData = out.JgData;
    return true;
}

bool TDm1::dmGetSj1(const OleVariant &Sql, OleVariant &JgData, std::uint8_t NeedQx)
{
    return getSj(*this, fNetCon.get(), false, Sql, JgData, NeedQx, logFile());
}

bool TDm1::dmGetSj2(const OleVariant &Sql, OleVariant &JgData, std::uint8_t NeedQx)
{
    return getSj(*this, fNetCon.get(), true, Sql, JgData, NeedQx, logFile());
}

namespace {

// The main connection's proxy, or a failure as if the link were gone.
bool callMain(IServerMethods *proxy, MainMethod method, const OleVariant &varIn, OleVariant &varOut,
              bool &answer, QString &error)
{
    // A null proxy, as after DisconnectAll, ends like a call that raised, so the change and
    // template wrappers queue a reconnect for it too.
    if (!proxy) {
        error = kNotConnected;
        return false;
    }
    return invoke([&] { return (proxy->*method)(varIn, varOut); }, answer, error);
}

// Who asks for a document change: the session, the user, the right needed, the account set.
template <class In> void fillCaller(In &in, const QString &clientId, std::uint8_t NeedQx)
{
    // Session, user and account set are read at the moment of packing, so a request made after a
    // new login carries the new values.
    in.ID = clientId;
    in.User = CurUser.ToOle();
    in.NeedQx = NeedQx;
    in.DbDir = ZtInfo.DirName;
}

} // namespace

// The common course of the document changes and dmExcSql. If pack throws, packFailed reports it
// and nothing has been sent. A call that raised goes to lost(). If the server answered but its
// record cannot be read, readFailed gets the server's yes or no and decides the result, since the
// change may already be made. A refusal puts the server's text into ReStr.
template <class Out, class Pack, class PackFailed, class ReadFailed>
bool TDm1::changeCall(MainMethod method, const TCommandInfo &Cmd, QString &ReStr, Out &out,
                      Pack &&pack, PackFailed &&packFailed, ReadFailed &&readFailed)
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                varIn = pack();
                // The second argument carries data both ways: it takes the command to the server
                // and brings the result back, so it has to be packed before the call.
                Out request;
                request.Cmd = Cmd;
                varOut = request.ToOle();
            },
            error)) {
        packFailed(error);
        return false;
    }
    bool answer = false;
    if (!callMain(FServerMethods1Client.get(), method, varIn, varOut, answer, error)) {
        lost(error, ReStr);
        return false;
    }
    // An unreadable record has no usable command, so nothing is queued on this path, even when
    // readFailed returns true.
    if (!convert([&] { out.FromOle(varOut); }, error))
        return readFailed(answer, error);
    if (!answer) {
        ReStr = out.ReStr;
        return false;
    }
    // The command is queued as the server returned it, not as it was sent, so this client's own
    // windows handle the change through the dispatcher.
    queueReturned(out.Cmd);
    return true;
}

bool TDm1::dmExcSql(const OleVariant &ExeSql, const OleVariant &OpenSql, std::uint8_t NeedQx,
                    const TCommandInfo &Cmd, QString &ReStr)
{
    TsmExCmd_Out out;
    return changeCall(
        &IServerMethods::smExCmd, Cmd, ReStr, out,
        [&] {
            checkStatements(ExeSql);
            checkStatements(OpenSql);
            // Filled in by hand because this record names its session field Id, while fillCaller
            // sets ID.
            TsmExCmd_in in;
            in.Id = fClientID;
            in.User = CurUser.ToOle();
            in.NeedQx = NeedQx;
            in.ExeSql = ExeSql;
            in.OpenSql = OpenSql;
            in.DbDir = ZtInfo.DirName;
            return in.ToOle();
        },
        [&](const QString &error) {
            ReStr = QStringLiteral("数据转换出错！201103211437");
            WriteErrLog(QStringLiteral("数据转换出错！") + error, logFile(), 201103211437);
        },
        [&](bool, const QString &error) {
            // The server's yes is disregarded here: without a readable record the result is false,
            // though the statements may have run.
            WriteErrLog(QStringLiteral("结果集转换失败！") + error, logFile(), 201103211625);
            ReStr = QStringLiteral("结果集转换失败！201103211625");
            return false;
        });
}

// ReStr of the answer holds the new number after a yes and the reason after a no. A failure gives
// an empty string and is only logged, so the caller must check for empty and tell the user itself.
// A dead link queues no lost-link command here.
QString TDm1::dmGetNewBianHao(const QString &StName)
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                TsmGetNewBianHao_in in;
                in.StName = StName;
                in.DbDir = ZtInfo.DirName;
                varIn = in.ToOle();
                varOut = TsmGetNewBianHao_Out().ToOle();
            },
            error)) {
        WriteErrLog(error, logFile(), 201103211637);
        return QString();
    }
    bool answer = false;
    TsmGetNewBianHao_Out out;
    if (!callMain(FServerMethods1Client.get(), &IServerMethods::smGetNewBianHao, varIn, varOut,
                  answer, error) ||
        !convert([&] { out.FromOle(varOut); }, error)) {
        WriteErrLog(error, logFile(), 201101251618);
        return QString();
    }
    if (!answer) {
        WriteErrLog(out.ReStr, logFile(), 201102121459);
        return QString();
    }
    return out.ReStr;
}

// Lsh is written only after a yes that could be read. True with Lsh unchanged is possible: the
// server agreed, but its record could not be unpacked.
bool TDm1::dmDjbcA(const OleVariant &ExeSql, const OleVariant &OpenSql, std::uint8_t NeedQx,
                   const TCommandInfo &Cmd, const QString &StName, QString &ReStr, QString &Lsh)
{
    TsmDjbcA_out out;
    bool readBack = true; // an unreadable answer carries no number to hand out
    const bool done = changeCall(
        &IServerMethods::smDjbcA, Cmd, ReStr, out,
        [&] {
            checkStatements(ExeSql);
            checkStatements(OpenSql);
            TsmDjbcA_in in;
            fillCaller(in, fClientID, NeedQx);
            in.ExeSql = ExeSql;
            in.OpenSql = OpenSql;
            in.StName = StName;
            return in.ToOle();
        },
        [&](const QString &error) { ReStr = QStringLiteral("数据转换失败！") + error; },
        [&](bool answer, const QString &error) {
            readBack = false;
            ShowErrorAndLog(QStringLiteral("转换结果集失败！"), error, logFile(), 201103211634);
            return answer;
        });
    if (done && readBack)
        Lsh = out.Lsh;
    return done;
}

// Here the caller supplies Lsh and gets none back. With an unreadable answer the server's yes or
// no stands, so true can come without a command being queued for the windows.
bool TDm1::dmDjBcU(const OleVariant &ExeSql, const OleVariant &OpenSql, std::uint8_t NeedQx,
                   const TCommandInfo &Cmd, const QString &StName, const QString &Lsh,
                   QString &ReStr)
{
    TsmDjbcU_out out;
    return changeCall(
        &IServerMethods::smDjbcU, Cmd, ReStr, out,
        [&] {
            checkStatements(ExeSql);
            checkStatements(OpenSql);
            TsmDjbcU_in in;
            fillCaller(in, fClientID, NeedQx);
            in.ExeSql = ExeSql;
            in.OpenSql = OpenSql;
            in.StName = StName;
            in.Lsh = Lsh;
            return in.ToOle();
        },
        [&](const QString &) { ReStr = QStringLiteral("数据转换出错！"); },
        [&](bool answer, const QString &error) {
            ShowErrorAndLog(QStringLiteral("结果集转换失败！"), error, logFile(), 201103211635);
            return answer;
        });
}

// No statements travel with this request, only Lsh and the table name, so there is nothing to
// check before packing. A packing failure is told through ReStr alone and is not logged.
bool TDm1::dmDjSc(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                  const TCommandInfo &Cmd)
{
    TsmDjSc_out out;
    return changeCall(
        &IServerMethods::smDjSc, Cmd, ReStr, out,
        [&] {
            TsmDjSc_in in;
            fillCaller(in, fClientID, NeedQx);
            in.Lsh = Lsh;
            in.Tbname = Tbname;
            return in.ToOle();
        },
        [&](const QString &) { ReStr = QStringLiteral("数据转换出错！"); },
        [&](bool answer, const QString &error) {
            // Reported here like the other change wrappers; nothing leaves into the event loop.
            ShowErrorAndLog(QStringLiteral("结果集转换失败！"), error, logFile(), 201103211636);
            return answer;
        });
}

bool TDm1::dmDjsh(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                  const TCommandInfo &Cmd, bool IsSenHe, const OleVariant &OpenSql)
{
    TsmDjSh_out out;
    return changeCall(
        &IServerMethods::smDjSh, Cmd, ReStr, out,
        [&] {
            checkStatements(OpenSql);
            TsmDjSh_in in;
            fillCaller(in, fClientID, NeedQx);
            in.Lsh = Lsh;
            in.Tbname = Tbname;
            in.OpenSql = OpenSql;
            in.IsSenHe = IsSenHe;
            return in.ToOle();
        },
        [&](const QString &error) {
            ReStr = QStringLiteral("数据转换失败！201103211638");
            WriteErrLog(error, logFile(), 201103211638);
        },
        [&](bool answer, const QString &error) {
            // After a yes the operation has taken effect on the server and only its result is
            // missing, so the message says so and true is returned. Reporting a failure would
            // invite the user to do it twice.
            if (answer)
                ShowErrorAndLog(QStringLiteral("操作已成功执行，但取回执行结果时失败！"), error,
                                logFile(), 201104072322);
            else
                ShowErrorAndLog(QStringLiteral("取回执行结果失败！"), error, logFile(),
                                201104072324);
            return answer;
        });
}

bool TDm1::dmDjZfHf(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                    const TCommandInfo &Cmd, bool YouXiao, const OleVariant &OpenSql)
{
    TsmDjZfHf_out out;
    return changeCall(
        &IServerMethods::smDjZfHf, Cmd, ReStr, out,
        [&] {
            checkStatements(OpenSql);
            TsmDjZfHf_in in;
            fillCaller(in, fClientID, NeedQx);
            in.Lsh = Lsh;
            in.Tbname = Tbname;
            in.OpenSql = OpenSql;
            in.YouXiao = YouXiao;
            return in.ToOle();
        },
        [&](const QString &) { ReStr = QStringLiteral("数据转换失败！"); },
        [&](bool, const QString &error) {
            // In contrast to dmDjsh, an unreadable answer gives false whatever the server said, so
            // false does not prove that nothing was changed.
            ShowErrorAndLog(QStringLiteral("转换结果集失败！"), error, logFile(), 201104072309);
            return false;
        });
}

namespace {

// The common course of dmMbJr and dmMbXg. It follows changeCall but carries no command, so a
// success puts nothing in the list for the windows. lostLink is handed in because reporting a dead
// link needs the module, which a free function does not have.
template <class In, class Out>
bool templateCall(IServerMethods *proxy, const QString &MbLx, const QString &Mbm,
                  const OleVariant &Mb, std::uint8_t NeedQx, QString &ReStr, MainMethod call,
                  const std::function<void(const QString &)> &lostLink, const QString &log)
{
    OleVariant varIn;
    OleVariant varOut;
    QString error;
    if (!convert(
            [&] {
                In in;
                in.User = CurUser.ToOle();
                in.NeedQx = NeedQx;
                in.DbDir = ZtInfo.DirName;
                in.MbLx = MbLx;
                in.Mbm = Mbm;
                in.Mb = Mb;
                varIn = in.ToOle();
                varOut = Out().ToOle();
            },
            error)) {
        ReStr = QStringLiteral("数据转换出错！");
        return false;
    }
    bool answer = false;
    if (!callMain(proxy, call, varIn, varOut, answer, error)) {
        lostLink(error);
        return false;
    }
    Out out;
    if (!convert([&] { out.FromOle(varOut); }, error)) {
        // ReStr keeps its old content here, as the message has already been shown; the result is
        // the server's own yes or no.
        ShowErrorAndLog(QStringLiteral("结果集转换失败！"), error, log, 201103211635);
        return answer;
    }
    if (!answer)
        ReStr = out.ReStr;
    return answer;
}

} // namespace

// The record types and the method must be changed together: the methods share one signature, so
// the compiler would accept smMbXg with the TsmMbJr records.
bool TDm1::dmMbJr(const QString &MbLx, const QString &Mbm, const OleVariant &Mb,
                  std::uint8_t NeedQx, QString &ReStr)
{
    return templateCall<TsmMbJr_in, TsmMbJr_out>(
        FServerMethods1Client.get(), MbLx, Mbm, Mb, NeedQx, ReStr, &IServerMethods::smMbJr,
        [&](const QString &reason) { lost(reason, ReStr); }, logFile());
}

bool TDm1::dmMbXg(const QString &MbLx, const QString &Mbm, const OleVariant &Mb,
                  std::uint8_t NeedQx, QString &ReStr)
{
    return templateCall<TsmMbXg_in, TsmMbXg_out>(
        FServerMethods1Client.get(), MbLx, Mbm, Mb, NeedQx, ReStr, &IServerMethods::smMbXg,
        [&](const QString &reason) { lost(reason, ReStr); }, logFile());
}
