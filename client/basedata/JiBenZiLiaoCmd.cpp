/*
 * Turns a change command and a snapshot of a list window into the effect the window must apply,
 * and takes the text packet out of a command's array argument. The table name carried by the
 * command is compared with the window's own class or record table, so a command for another table
 * ends as Ignore. No state is kept between calls.
 */
#include "client/basedata/JiBenZiLiaoCmd.h"

namespace jbzl {

namespace {

// Case is ignored, so "SPFL" matches "spfl"; a parameter that is not text matches no table.
bool sameTable(const platform::OleVariant &par, const QString &table)
{
    if (!par.isString())
        return false;
    return par.toString().toLower() == table.toLower();
}

} // namespace

CmdDecision decideCmd(const TCommandInfo &cmd, const ListSituation &list)
{
    // Handle 0 means no window, so two zero handles do not count as a match.
    const bool own = cmd.CtrlFormHandle != 0 && cmd.CtrlFormHandle == list.handle;
    // A rule that does not apply yields the default decision, so own is false there even for this
    // window's own command.
    auto when = [own](bool applies, CmdEffect effect) {
        return applies ? CmdDecision{effect, own} : CmdDecision{};
    };
    switch (cmd.MessageID) {
    case cmd::FlAdded:
        return when(sameTable(cmd.Par2, list.flSt), CmdEffect::ClassAdded);
    case cmd::FlRenamed:
        return when(sameTable(cmd.Par2, list.flSt), CmdEffect::ClassRenamed);
    case cmd::FlDeleted:
        return when(sameTable(cmd.Par2, list.flSt), CmdEffect::ClassDeleted);
    case cmd::FlRootCleared:
        return when(sameTable(cmd.Par1, list.flSt), CmdEffect::AllClassesGone);
    case cmd::RecordAdded:
        // A search result stays as it was found until the next load.
        return when(sameTable(cmd.Par1, list.zlSt) && !list.searchShown, CmdEffect::RecordAdded);
    case cmd::RecordModified:
        return when(sameTable(cmd.Par1, list.zlSt) && list.hasRows, CmdEffect::RecordModified);
    case cmd::RecordDeleted:
        return when(sameTable(cmd.Par1, list.zlSt) && list.hasRows, CmdEffect::RecordDeleted);
    case cmd::SettingsChanged:
        // Not tied to a table, so every list takes it.
        return {CmdEffect::SettingsChanged, own};
    default:
        return {};
    }
}

QString firstPacket(const platform::OleVariant &neiRon)
{
    if (!neiRon.isArray() || neiRon.elementCount() < 1)
        return {};
    // Indexing starts at the array's own lower bound, which need not be 0.
    const platform::OleVariant &first = neiRon.at(neiRon.lowBound());
    return first.isString() ? first.toString() : QString();
}

} // namespace jbzl
