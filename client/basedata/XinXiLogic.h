#pragma once

#include "platform/db/DataPacket.h"
#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

#include <QString>

#include <cstdint>
#include <span>

// What the record dialogs decide without widgets: how each display mode looks, the change
// command and permission of a save, the texts of refused saves, and the mapping between a
// record, its controls and the columns of a packet.
namespace jbxx {

// DanJuXianShiFangShi of the record dialogs and the entry windows.
enum Mode : std::uint8_t { View = 1, Add = 2, CopyAdd = 3, Modify = 4 };

struct ModeLook
{
    bool valid = false;           // false: "载入参数选项错误！" and the dialog closes
    QString captionSuffix;        // " @ 查看", " @ 添加", " @ 修改"
    bool saveVisible = false;     // "保存"
    bool continueVisible = false; // "保存后不关闭继续添加新记录"
    bool readOnly = false;
    bool readsRecord = false;   // the deferred reading fills the controls from IDValue
    bool insertsRecord = false; // a save makes a new id
};
ModeLook modeLook(int mode);

// 1135 for a modification, else 1134; Par1 the record table, CtrlFormHandle the list's id.
TCommandInfo saveCommand(int mode, const QString &zlSt, std::uint32_t cmdFormHwnd);
std::uint8_t savePermission(int mode, std::uint8_t addRight, std::uint8_t modifyRight);

// The user's text for a save the server refused, chosen by words of its message.
QString saveFailureText(const QString &message);

inline const QString RecordMissing = QStringLiteral("此记录在数据库中不存在！");
inline const QString RootName = QStringLiteral("(所有)");

// "select * from <procedure>(id, '(所有)')": one record with its class path under the root.
QString readRecordSql(const char *procedure, const QString &id);

// The list's column list over `table`, for reading a saved row back exactly as the list
// shows it.  The operators' password digest (ygzl.mm) is the login credential and never
// leaves the server: it is selected as '' under its own name.
QString readBackSql(const TCols_vm &cols, const QString &table, const QString &id);

// One text field of a record: its control, caption, the control's input limit, the column
// and the column's width in characters (what the database takes).
template <class Record> struct Binding
{
    const char *objectName;
    const char *caption;
    int maxLength;
    const char *column;
    int width;
    QString Record::*member;
};

// The first field wider than its column as "“caption”不能超过N个字符！"; empty when all fit.
template <class Record>
QString widthProblem(std::span<const Binding<Record>> bindings, const Record &record)
{
    for (const Binding<Record> &b : bindings) {
        if ((record.*b.member).size() > b.width)
            return QStringLiteral("“%1”不能超过%2个字符！")
                .arg(QString::fromUtf8(b.caption))
                .arg(b.width);
    }
    return {};
}

// The text of a packet field by name; "" for a null or missing field.
QString packetText(const platform::db::DataPacket &packet, int row, const char *column);

// Fills the bound members from row `row` of the packet (fields by name, any case).
template <class Record>
void fromPacket(std::span<const Binding<Record>> bindings, const platform::db::DataPacket &p,
                int row, Record &record)
{
    for (const Binding<Record> &b : bindings)
        record.*b.member = packetText(p, row, b.column);
}

} // namespace jbxx
