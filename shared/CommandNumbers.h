#pragma once

// The numbers of the commands that tell windows and other clients about a change.
// Par1/Par2/NeiRon of each are described beside TCommandInfo in VmClasses.h.
namespace cmd {

inline constexpr int None = -1;                // no command; skipped everywhere
inline constexpr int ConnectionLost = 1129;    // queued locally by the client, never travels
inline constexpr int FlAdded = 1131;           // Par1 parent key, Par2 FlTb, NeiRon[0] new row
inline constexpr int FlRenamed = 1132;         // Par1 key, Par2 FlTb, NeiRon[0] changed row
inline constexpr int FlDeleted = 1133;         // Par1 key, Par2 FlSt
inline constexpr int RecordAdded = 1134;       // Par1 view, NeiRon the rows queried back
inline constexpr int RecordModified = 1135;    // Par1 view, NeiRon the rows queried back
inline constexpr int RecordDeleted = 1136;     // Par1 view, Par2 id (lsh of a document)
inline constexpr int BatchSettled = 1137;      // Par1 document view
inline constexpr int SettingsChanged = 1138;   // NeiRon[0] the xtsz row
inline constexpr int OperatorAdded = 1139;     // Par1 name, NeiRon[0] ygxm queried back
inline constexpr int OperatorRights = 1140;    // Par1 name, Par2 new permission string
inline constexpr int OperatorRemoved = 1141;   // Par1 name
inline constexpr int LoggedInElsewhere = 1142; // Par1 name, Par2 SessionIdDigest(new ID)
inline constexpr int ExcelImported = 1146;     // Par1 view; never queued to other sessions
inline constexpr int FlRootCleared = 1147;     // Par1 FlSt

} // namespace cmd
