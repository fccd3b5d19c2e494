#pragma once

#include "client/shell/ClientClassesUnit1.h"
#include "platform/db/Database.h"
#include "shared/VmClasses.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TGetCmdHread;

// One pooled connection: an open clone of the main connection and a proxy on it.
struct TNetCon
{
    std::unique_ptr<IServerLink> SqlCon; // declared first: freed after the proxy
    std::unique_ptr<IServerMethods> SM;
    std::atomic<bool> OnUse = false; // set under the pool's lock, cleared by the holder
};

// Hands a pooled connection back when it goes out of scope, on every path.
class TNetConLease final
{
public:
    TNetConLease() = default;
    explicit TNetConLease(TNetCon *con) : m_con(con) {}
    ~TNetConLease() { release(); }
    TNetConLease(TNetConLease &&other) noexcept : m_con(std::exchange(other.m_con, nullptr)) {}
    TNetConLease &operator=(TNetConLease &&other) noexcept;
    TNetConLease(const TNetConLease &) = delete;
    TNetConLease &operator=(const TNetConLease &) = delete;

    explicit operator bool() const { return m_con != nullptr; }
    TNetCon *get() const { return m_con; }
    TNetCon *operator->() const { return m_con; }
    void release();

private:
    TNetCon *m_con = nullptr;
};

// Connections cloned from the main one, so that calls made at the same time never share a
// socket.  Never shrinks; entries live as long as the pool.
class TNetConClass final
{
public:
    TNetConClass(IServerLink &SourceCon, QString logFile);
    ~TNetConClass();
    TNetConClass(const TNetConClass &) = delete;
    TNetConClass &operator=(const TNetConClass &) = delete;

    // The first free entry, or a new clone when all are in use; an empty lease when cloning
    // failed (the reason goes to the error log).
    TNetConLease GetCon();
    int Count() const;

private:
    IServerLink &m_source;
    QString m_logFile;
    mutable std::mutex fLock;
    std::vector<std::unique_ptr<TNetCon>> NetCons;
};

// The client's data module: the links to the server, the remote-method wrappers, the
// polling thread and the command dispatcher, and the local template database.
class TDm1 final : public QObject
{
    Q_OBJECT

public:
    using LinkFactory = std::function<std::unique_ptr<IServerLink>()>;

    static constexpr int DispatchIntervalMs = 300;
    static constexpr int FirstDispatchMs = 1000;

    // `makeLink` makes the unopened main and polling connections.  The first module
    // created becomes the global Dm1 until it goes.
    explicit TDm1(LinkFactory makeLink, QObject *parent = nullptr);
    // Links over the real transport.
    explicit TDm1(QObject *parent = nullptr);
    ~TDm1() override;

    // --- connections ---
    bool dmConToServer();
    bool TryConnect(const TLianJieInfo &LjInfo);
    void DisconnectAll();
    bool ConToDyMbDb();
    void CloseDm();
    bool IsConnected() const { return FServerMethods1Client != nullptr; }

    // --- polling and dispatch ---
    bool StartCmdHread();
    void StopCmdHread();
    bool CmdHreadRunning() const;
    void AddConLostCmd();
    void tmr1Timer();
    void ApplyXtszCommand(const platform::OleVariant &NeiRon);
    bool ShowLoginDialog();

    // --- wrappers; none lets an exception out ---
    // Each contract: what comes back / what the user sees / what goes to the error log.
    // "Lost link" = command 1129 queued, ReStr "连接异常！201103261437", reason logged
    // (201101251618).  The pooled ones (login, operator list, queries) show "201110061037，
    // 取得到服务器的连接时失败！" themselves when no pooled connection can be had.  ReStr is
    // written only on failure unless said otherwise.

    // Login; on success fClientID, CurUser and the polling thread.  ReStr := the server's
    // text, also on success.  Shows the network and unreadable-reply errors itself (logged);
    // a packing failure only sets ReStr and logs.  Before a login, a broken link reconnects
    // ("到服务器的连接被断开！", the settings dialog) and the call runs once more; so does
    // dmGetUserNameList.
    bool dmDenLuYanZen(const QString &UserName, const QString &UserPass, QString &ReStr);
    // XmlData := XML data packet of the account sets.  Shows and logs every failure.
    bool dmGetZtList(QString &XmlData);
    // XmlData := XML data packet of the operator names.  Shows every failure (logged, except
    // a packing failure, which is only shown).
    bool dmGetUserNameList(QString &XmlData);
    // JgData := array of binary data packets (DataPacket::fromBinary), one per statement.
    // Shows and logs every failure itself, the server's refusal as "数据查询失败！" + text;
    // a broken link also queues 1129.  The caller only sees False.
    bool dmGetSj1(const platform::OleVariant &Sql, platform::OleVariant &JgData,
                  std::uint8_t NeedQx);
    // As dmGetSj1, but JgData holds XML data-packet texts (DataPacket::fromXml).
    bool dmGetSj2(const platform::OleVariant &Sql, platform::OleVariant &JgData,
                  std::uint8_t NeedQx);
    // Runs statements; the returned command is queued.  Shows nothing: every failure is
    // left in ReStr (server's text, lost link, packing or reply failure; the last two logged).
    bool dmExcSql(const platform::OleVariant &ExeSql, const platform::OleVariant &OpenSql,
                  std::uint8_t NeedQx, const TCommandInfo &Cmd, QString &ReStr);
    // Whether a wrapper's ReStr says the link broke (the server may have done the work).
    static bool IsLostLink(const QString &ReStr);
    // The next document number; empty on every failure, which is logged, never shown.
    QString dmGetNewBianHao(const QString &StName);
    // Saves a new document: Lsh := its serial, the returned command is queued.  Server's
    // text, lost link and packing failures are left in ReStr (not shown); an unreadable
    // reply is shown and logged, answers the server's Boolean and leaves Lsh alone.
    bool dmDjbcA(const platform::OleVariant &ExeSql, const platform::OleVariant &OpenSql,
                 std::uint8_t NeedQx, const TCommandInfo &Cmd, const QString &StName,
                 QString &ReStr, QString &Lsh);
    // Saves a changed document; as dmDjbcA without Lsh.
    bool dmDjBcU(const platform::OleVariant &ExeSql, const platform::OleVariant &OpenSql,
                 std::uint8_t NeedQx, const TCommandInfo &Cmd, const QString &StName,
                 const QString &Lsh, QString &ReStr);
    // Deletes a document; as dmDjBcU.
    bool dmDjSc(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                const TCommandInfo &Cmd);
    // Approves or unapproves; as dmDjBcU, the unreadable reply shown in words that say
    // whether the server did it; a packing failure is also logged.
    bool dmDjsh(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                const TCommandInfo &Cmd, bool IsSenHe, const platform::OleVariant &OpenSql);
    // Voids or restores; as dmDjBcU, but an unreadable reply answers False.
    bool dmDjZfHf(std::uint8_t NeedQx, QString &ReStr, const QString &Lsh, const QString &Tbname,
                  const TCommandInfo &Cmd, bool YouXiao, const platform::OleVariant &OpenSql);
    // Adds a print template; nothing queued.  Server's text, lost link and packing failures
    // in ReStr; an unreadable reply is shown and logged and answers the server's Boolean.
    bool dmMbJr(const QString &MbLx, const QString &Mbm, const platform::OleVariant &Mb,
                std::uint8_t NeedQx, QString &ReStr);
    // Replaces a print template; as dmMbJr.
    bool dmMbXg(const QString &MbLx, const QString &Mbm, const platform::OleVariant &Mb,
                std::uint8_t NeedQx, QString &ReStr);

    // --- hooks of the start-up and the main window ---
    // The version check that ends a connect: "not_need_update" lets the client go on.
    std::function<QString()> CheckClientVersion;
    // The login dialog after a reconnect; answers whether the operator logged in.
    std::function<bool()> LoginDialog;
    // Closes the main window (a forced close: AskOnClose is already cleared).
    std::function<void()> CloseMainWindow;
    // After a lost link, when the server no longer lists the account set the client was in:
    // the account-set chooser; answers whether one was entered.
    std::function<bool()> AccountSetDialog;
    // After a lost link and the new login: reads the account set's schema, system settings
    // and templates again (a restore may have changed them); false ends the program.
    std::function<bool()> ReloadAccountSet;
    // Told when a connection attempt starts (true) and ends (false), so that the main
    // window shows its wait banner only while one runs, not while the settings wait.
    std::function<void(bool)> Connecting;
    // The window the server-settings dialog belongs to (the main window), or none.
    std::function<QWidget *()> DialogOwner;

    // Settings in section "FuWuSeZhi" of the program's ini: the shared connection password and
    // the database password of the local template database.  No built-in value.
    static constexpr const char *ConnectionPasswordKey = "LianJieMiMa";
    static constexpr const char *DbPasswordKey = "SuJuKuMiMa";

    IServerLink *SqlCon1() const { return m_sqlCon1.get(); }
    IServerLink *SqlConHread() const { return m_sqlConHread.get(); }
    IServerMethods *ServerMethods() const { return FServerMethods1Client.get(); }
    TNetConClass *NetCon() const { return fNetCon.get(); }
    TCommandList &CmdList() { return fCmdList; }
    platform::db::Database &SqlConXiangGuanSeZhi() { return m_sqlConXiangGuanSeZhi; }
    QTimer &tmr1() { return m_tmr1; }

    QString fClientID;

private:
    void queueReturned(const TCommandInfo &cmd);
    bool reconnect();
    bool reconnectLostLink();
    // Before the login no polling thread watches the link: a login-dialog call that finds it
    // broken (the server restarted while the chooser or the dialog waited) reconnects as the
    // dispatcher does after 1129, and the caller runs its call once more on the new link.
    bool relinkBeforeLogin();
    // Whether the server still lists ZtInfo's account set; true when the list cannot be had
    // (the login then tells).
    bool ztStillListed();
    void forceClose();
    QString logFile() const;
    // Loses the link: queues 1129, sets ReStr and logs the reason.
    void lost(const QString &reason, QString &ReStr);
    // A change through the main connection: `pack` gives the input, the output carries Cmd.
    // `packFailed(error)` and `readFailed(answer, error)` report in the caller's own words, the
    // latter giving the result; a refusal leaves the server's reason in ReStr, a success
    // queues the commands returned.
    template <class Out, class Pack, class PackFailed, class ReadFailed>
    bool changeCall(bool (IServerMethods::*method)(const platform::OleVariant &,
                                                   platform::OleVariant &),
                    const TCommandInfo &Cmd, QString &ReStr, Out &out, Pack &&pack,
                    PackFailed &&packFailed, ReadFailed &&readFailed);

    LinkFactory m_makeLink;
    std::unique_ptr<IServerLink> m_sqlCon1;
    std::unique_ptr<IServerLink> m_sqlConHread;
    std::unique_ptr<IServerMethods> FServerMethods1Client;
    std::unique_ptr<TGetCmdHread> fCmdHread;
    std::unique_ptr<TNetConClass> fNetCon;
    TCommandList fCmdList;
    platform::db::Database m_sqlConXiangGuanSeZhi;
    QTimer m_tmr1;
    bool m_forcedClose = false;
};

// The one data module of the client (null before it is created).  Tests may point it at a
// module of their own.
extern TDm1 *Dm1;
