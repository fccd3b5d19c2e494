#pragma once

#include "shared/VmClasses.h"

#include <QString>

#include <cstdint>

// Which change command the document management window follows, and how.  The window applies
// the effect; this decides it, so the rules are tested without widgets.
namespace djgl {

enum class CmdEffect {
    Ignore,
    AppendRow,  // 1134: the packet's row at the end of the page (current when own)
    RefreshRow, // 1135: the row with the packet's lsh, when it is on the page
    RemoveRow,  // 1136: the row whose lsh is Par2
    ReloadPage, // 1137: the current page again, the current lsh kept
    Reformat    // 1138: the default column sets with the new decimals
};

struct CmdDecision
{
    CmdEffect effect = CmdEffect::Ignore;
    bool own = false; // CtrlFormHandle is this window
};

// What the window shows when the command arrives.
struct ListSituation
{
    QString zSt; // the master view
    std::uint32_t handle = 0;
    bool findShown = false; // the tree's "(查找结果)" node is selected
    bool hasRows = false;   // the page holds rows
};

CmdDecision decideCmd(const TCommandInfo &cmd, const ListSituation &list);

} // namespace djgl
