#pragma once

#include "platform/variant/OleVariant.h"
#include "shared/CommandNumbers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <mutex>

class QTreeWidgetItem;

// A record or command that arrived in the wrong shape or with a wrong element kind.
class RecordError : public platform::VariantError
{
public:
    using platform::VariantError::VariantError;
};

// Checked element readers shared by the record unpacks.
namespace recordkind {

// Where an element sits, for error texts; built into text only when something fails.
struct Place
{
    const char *record = "";
    int index = -1; // -1: the value as a whole
    const char *field = "";

    QString text() const;
};

// S: a string; Empty and Null give "".
QString readS(const platform::OleVariant &v, const Place &where);
// I: an integer 0..255 (a permission index).
std::uint8_t readI(const platform::OleVariant &v, const Place &where);
// B: a Boolean.
bool readB(const platform::OleVariant &v, const Place &where);
// An array with bounds 0..count-1.
void checkArray(const platform::OleVariant &v, int count, const Place &where);

} // namespace recordkind

// The command that tells windows and the other clients of an account set about a change.
struct TCommandInfo
{
    std::int32_t MessageID = cmd::None;
    platform::OleVariant Par1;
    platform::OleVariant Par2;
    platform::OleVariant NeiRon;
    std::uint32_t CtrlFormHandle = 0; // the window that caused the change; 0 when none

    bool operator==(const TCommandInfo &) const = default;
};

// What command 1142 carries in Par2 in place of the new session's ID, which would let any
// receiver poll that session: the SHA-256 of the ID (compared without regard to case, as
// session IDs are) as 64 lower-case hex digits.  A client compares it with the digest of its
// own ID to tell its own login from another one of its operator.
QString SessionIdDigest(const QString &sessionId);

// A queue of commands in arrival order, shared between threads.  Every operation holds
// the queue's lock; the lock is re-entrant, so a holder of lock() may call further operations.
class TCommandList final
{
public:
    TCommandList() = default;
    TCommandList(const TCommandList &) = delete;
    TCommandList &operator=(const TCommandList &) = delete;

    void AddCommand(const TCommandInfo &Cmd);
    void AddCommand(std::int32_t messageId, const platform::OleVariant &Par1,
                    const platform::OleVariant &Par2, const platform::OleVariant &NeiRon);
    // A copy of the oldest command; MessageID -1 and empty fields when the queue is empty.
    TCommandInfo PeekFirstCommand() const;
    // Removes the oldest command; an empty queue is left as it is.
    void DelFirstCommand();
    int CmdCount() const;

    // Holds the queue's lock for a sequence of operations (e.g. peek then delete).
    std::unique_lock<std::recursive_mutex> lock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_cmdLock);
    }

    // Array 0..4: MessageID (int32), Par1, Par2, NeiRon (as they are), CtrlFormHandle (uint32).
    static platform::OleVariant CmdInfoToOle(const TCommandInfo &CmdInfo);
    // The reverse.  A value that is no array, an array not starting at 0 or an element of the
    // wrong kind throws RecordError; an array of other than five elements gives MessageID -1.
    static TCommandInfo CmdInfoFromOle(const platform::OleVariant &VarOle);

private:
    mutable std::recursive_mutex m_cmdLock;
    std::deque<TCommandInfo> m_commandListInfo;
};

// Number of permissions; index 0 names none, 1 and 44 are end markers, 2 needs no permission.
inline constexpr int QuanXianCount = 44;
inline constexpr int QxNoneNeeded = 2;

// The name of permission index (1..44); an empty string for any other index.
QString QuanXianMinCen(int index);
// Client refusals: "当前用户没有“name”权限！", "该操作需要“name”权限" (a tab) and
// "此操作需要：“name”权限" (a dialog).
QString QxMeiYouText(int index);
QString QxXuYaoText(int index);
QString QxCiXuYaoText(int index);
// The server's refusal: "该操作需要：name 权限".
QString QxServerText(int index);

// The operator.
class TUser final
{
public:
    QString ID;       // id in ygzl, filled by the server's login check
    QString Name;     // ygxm
    QString Pass;     // MD5 of the password, 32 lower-case hex digits
    QString QuanXian; // character i (from 1) is "1" when permission i is held

    // Array 0..3 of strings ID, Name, Pass, QuanXian.
    platform::OleVariant ToOle() const;
    // Throws RecordError unless Ole is an array 0..3 of strings (empty or null give "").
    void FromOle(const platform::OleVariant &Ole);
    bool GetQuanXian(int index) const;

    bool operator==(const TUser &) const = default;
};

using TStrArr_vm = QStringList;
using TNodeArry_vm = QList<QTreeWidgetItem *>;

// How the client addresses the server.
enum ConType : int { ConIp = 0, ConDomainname = 1 };

// Data type of a grid column.
enum TSuJuLeiXin_vm : int {
    sjlxZs = 0,   // integer
    sjlxWb = 1,   // text
    sjlxXs = 2,   // decimal
    sjlxRq = 3,   // date
    sjlxRqsj = 4, // date and time
    sjlxLj = 5    // logical, "1"/"0"
};

// Show mode of a column; the user may switch only the first two.
enum TLieXianShiFangShi : int { lxsXianShi = 0, lxsYinCang = 1, lxsBiXian = 2, lxsBiYin = 3 };

// Fill mode of an entry-grid column; the user may switch only the first two.
enum TLieTianXieFangShi : int { ltxTianXie = 0, ltxBuTian = 1, ltxBiTian = 2, ltxBiBuTian = 3 };

enum TSortType : int { SingleFieldSort = 0, MuiltFieldSort = 1 };

// Result of the print-template chooser: print, preview, cancelled.
enum TMuBanXuanZeJieGuo : int { MbXzDy = 0, MbXzYl = 1, MbXzQx = 2 };

// One per program, filled at start-up.
struct TAppInfo_vm
{
    QString Name;
    QString AppPath;  // folder of the program with a trailing separator
    QString DataPath; // AppPath + "data\"
    QString SetPath;  // AppPath + "set\"
    QString LogFile;  // SetPath + "Log.txt"
    QString IniFile;  // SetPath + "Set.Ini"
    QString Version;  // "16.10.01"
};

inline constexpr const char *AppVersion = "16.10.01";

// The client's current account set.
struct TZtInfo
{
    QString Name;    // ztm
    QString Path;    // DataPath + DirName + "\"
    QString DirName; // the folder name, sent to the server as DbDir
    QString IniFile; // Path + "Set.Ini"
};

// The client's server settings.
struct TLianJieInfo
{
    ConType LianJieLeiXin = ConIp;
    QString HostName;
    int SuJuFuWuDuanKou = 0; // port
};

// The system settings (table xtsz).
struct TXtszInfo
{
    int DanJiaXiaoSu = 0;           // decimals of unit prices
    int SuLiangXiaoSu = 0;          // decimals of quantities
    int JinEXiaoSu = 0;             // decimals of amounts
    QString GonSiMin;               // company name
    QString GonSiDiZhi;             // address
    QString LianXiRen;              // contact
    QString DianHua;                // phone
    QString CuanZen;                // fax
    QString YouBian;                // postcode
    QString WangZan;                // web site
    QString YouJian;                // e-mail
    bool ZiDonJiXinSangPin = false; // remember new products
    bool ZiDonJiXinYuanGon = false; // remember new employees
    bool ZiDonJiXinDanWei = false;  // remember new customers
    bool QiYonShiShiTiShi = false;  // type-ahead lookup on
    int ShiShiTiShiHs = 0;          // rows of the type-ahead lookup

    bool operator==(const TXtszInfo &) const = default;
};

// A document numbering rule (table bhgz).
struct TBianHaoGuiZeInfo
{
    QString MinCen;  // stm
    QString QianZui; // qz
    int Nian = 0;    // digits of the year: 0, 2 or 4
    int Yue = 0;     // digits of the month: 0 or 2
    int Ri = 0;      // digits of the day: 0 or 2
    int Sun = 0;     // digits of the sequence

    bool operator==(const TBianHaoGuiZeInfo &) const = default;
};

// The data of one tree node; ID is the classification key, empty for the root.
struct TTvData_vm
{
    QString ID;
    QString Code;
    QString BeiZu;
};
