/*
 * Holds the column dialog's rows as the very texts the grid shows and translates them back to enum
 * values on saving. The constructor copies the listed columns, the move and toggle methods change
 * the copy, and SaveTo builds a new column list from it. Rows find their columns again by caption,
 * so captions must be distinct within a list.
 */
#include "client/shell/ColInfoSetLogic.h"

namespace {

const QString kNoRow = QStringLiteral("没有选择的列！");

// The index of a text is its TAlignment number. AlignText reads it one way and SaveTo the other,
// so the order must follow the enum.
const QStringList &alignTexts()
{
    static const QStringList texts{QStringLiteral("左对齐"), QStringLiteral("右对齐"),
                                   QStringLiteral("中间对齐")};
    return texts;
}

int stateOf(const TColInfo_vm &c, TSetType type)
{
    return type == Xs ? int(c.XSFS) : int(c.TXfs);
}

} // namespace

TColInfoSetRows::TColInfoSetRows(TCols_vm &cols, TSetType type) : m_type(type)
{
    // Sorting comes before copying because the rows take the order of ColInfos as it stands.
    cols.SetSortByXh();
    for (const TColInfo_vm &c : cols.ColInfos) {
        if ((type == Xs && c.XSFS == lxsBiYin) || (type == Tx && c.TXfs == ltxBiBuTian))
            continue;
        m_rows.append({c.CxXsm, AlignText(int(c.Dqfs)), StateText(stateOf(c, type))});
    }
}

QString TColInfoSetRows::AlignText(int dqfs)
{
    return alignTexts().value(dqfs, alignTexts().first());
}

QString TColInfoSetRows::StateText(int state) const
{
    // The index is the enum's number; a number outside 0 to 2 gives an empty text.
    static const QStringList xs{QStringLiteral("显示"), QStringLiteral("隐藏"),
                                QStringLiteral("必显")};
    static const QStringList tx{QStringLiteral("填写"), QStringLiteral("不填"),
                                QStringLiteral("必填")};
    return (m_type == Xs ? xs : tx).value(state);
}

void TColInfoSetRows::MoveUp(int &row)
{
    if (row <= 0 || row >= count())
        return;
    m_rows.swapItemsAt(row, row - 1);
    --row;
}

void TColInfoSetRows::MoveDown(int &row)
{
    if (row < 0 || row >= count() - 1)
        return;
    m_rows.swapItemsAt(row, row + 1);
    ++row;
}

QString TColInfoSetRows::ToggleAlign(int row)
{
    if (row < 0 || row >= count())
        return kNoRow;
    const int now = int(alignTexts().indexOf(m_rows[row].align));
    // Steps left, right, centre and round again: centre is 2, and (2 + 1) % 3 is 0, left. An
    // unknown text counts as left and becomes right.
    m_rows[row].align = alignTexts().at((qMax(now, 0) + 1) % 3);
    return {};
}

QString TColInfoSetRows::ToggleState(int row)
{
    if (row < 0 || row >= count())
        return kNoRow;
    QString &state = m_rows[row].state;
    // State 2 is the forced one and is refused; the two others swap.
    if (state == StateText(2)) {
        return m_type == Xs ? QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！")
                            : QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！");
    }
    state = state == StateText(0) ? StateText(1) : StateText(0);
    return {};
}

void TColInfoSetRows::SaveTo(TCols_vm &cols, std::optional<int> locked) const
{
    TColinfos_vm ordered;
    ordered.reserve(cols.ColInfos.size());
    QList<bool> taken(cols.ColInfos.size(), false);
    for (const Row &r : m_rows) {
        const int i = cols.IndexOfCxXsm(r.caption);
        // A row whose caption is gone, or whose column another row has already claimed, adds
        // nothing.
        if (i < 0 || taken[i])
            continue;
        TColInfo_vm c = cols.ColInfos[i];
        c.Dqfs = TAlignment(qMax(0, int(alignTexts().indexOf(r.align))));
        const bool on = r.state == StateText(0);
        // Forced states must be kept here: the text "必显" is not StateText(0), so `on` is false and
        // the column would otherwise become hidden.
        if (m_type == Xs && c.XSFS != lxsBiXian && c.XSFS != lxsBiYin)
            c.XSFS = on ? lxsXianShi : lxsYinCang;
        if (m_type == Tx && c.TXfs != ltxBiTian && c.TXfs != ltxBiBuTian)
            c.TXfs = on ? ltxTianXie : ltxBuTian;
        ordered.append(c);
        taken[i] = true;
    }
    // Adds every column no row has claimed, in its old order, so that saving loses none.
    for (int i = 0; i < cols.ColInfos.size(); ++i) {
        if (!taken[i])
            ordered.append(cols.ColInfos[i]);
    }
    cols.ColInfos = ordered;
    if (locked)
        cols.SetSuoDinLieSu(*locked);
}
