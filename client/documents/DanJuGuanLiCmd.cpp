#include "client/documents/DanJuGuanLiCmd.h"

namespace djgl {

CmdDecision decideCmd(const TCommandInfo &cmd, const ListSituation &list)
{
    const bool own = cmd.CtrlFormHandle != 0 && cmd.CtrlFormHandle == list.handle;
    // Entry windows name the view "Shdzbst": 1134 to 1137 compare without regard to case,
    // the delete (sent by this window kind only) exactly.
    const QString par1 = cmd.Par1.isString() ? cmd.Par1.toString() : QString();
    const bool sameView = !par1.isEmpty() && par1.compare(list.zSt, Qt::CaseInsensitive) == 0;
    auto when = [own](bool applies, CmdEffect effect) {
        return applies ? CmdDecision{effect, own} : CmdDecision{};
    };
    switch (cmd.MessageID) {
    case cmd::RecordAdded:
        // A find result stays as it was found.
        return when(sameView && !list.findShown, CmdEffect::AppendRow);
    case cmd::RecordModified:
        // A change made from this window refreshes its row even in a find result.
        return when(sameView && (!list.findShown || own) && list.hasRows, CmdEffect::RefreshRow);
    case cmd::RecordDeleted:
        return when(par1 == list.zSt && list.hasRows, CmdEffect::RemoveRow);
    case cmd::BatchSettled:
        return when(sameView && !list.findShown, CmdEffect::ReloadPage);
    case cmd::SettingsChanged:
        return {CmdEffect::Reformat, own};
    default:
        return {};
    }
}

} // namespace djgl
