#pragma once

#include "shared/VmClasses.h"

#include <QString>

#include <cstdint>

// Which change command a base-data list follows, and how.  The window applies the effect;
// this decides it, so the rules are tested without widgets.
namespace jbzl {

enum class CmdEffect {
    Ignore,
    ClassAdded,     // 1131: add the packet's class under Par1's node (root when empty)
    ClassRenamed,   // 1132: rename Par1's node
    ClassDeleted,   // 1133: delete Par1's node with its sub-nodes
    AllClassesGone, // 1147: reload the page, new empty tree
    RecordAdded,    // 1134: append the packet's row
    RecordModified, // 1135: set the row with the packet's id
    RecordDeleted,  // 1136: remove the row whose id is Par2
    SettingsChanged // 1138: the column set again, with the new decimals
};

struct CmdDecision
{
    CmdEffect effect = CmdEffect::Ignore;
    bool own = false; // the command came from this window
};

// What the list shows when the command arrives.
struct ListSituation
{
    QString flSt; // the window's class table
    QString zlSt; // the window's record table
    std::uint32_t handle = 0;
    bool searchShown = false; // "关闭查找" visible
    bool hasRows = false;     // the page holds rows
};

CmdDecision decideCmd(const TCommandInfo &cmd, const ListSituation &list);

// The packet of NeiRon[0] when NeiRon is a one-dimensional array holding a text; else empty.
QString firstPacket(const platform::OleVariant &neiRon);

} // namespace jbzl
