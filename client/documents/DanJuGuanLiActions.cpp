// The document commands of the management window and its reaction to change commands.
#include "client/documents/DanJuGuanLiBase.h"

#include "client/basedata/JiBenZiLiaoCmd.h"
#include "client/documents/DanJuGuanLiCmd.h"
#include "client/documents/DanJuGuanLiUi.h"
#include "client/documents/DanJuXinXiBase.h"
#include "client/documents/PiLiangJieZang.h"
#include "client/documents/PiLiangJieZangLogic.h"
#include "client/printing/DanJuDaYinBase.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "platform/prompts/Prompts.h"
#include "shared/CommandNumbers.h"
#include "shared/ErrLog.h"
#include "shared/MsgBox.h"

using platform::OleVariant;
using platform::db::DataPacket;

namespace {

// Wraps one statement as a one-element array, the form in which statements and read-back queries
// are passed on below.
OleVariant one(const QString &sql)
{
    return OleVariant::array({OleVariant(sql)});
}

// Counts index from 0 whatever the array's lower bound: with a lower bound of 1, index 0 reads
// element 1. A value that is no array, is too short, holds no string at that place or cannot be
// parsed gives nullopt, so callers need a single test. The parse error is dropped.
std::optional<DataPacket> packetAt(const OleVariant &results, int index)
{
    if (!results.isArray() || index >= results.elementCount())
        return std::nullopt;
    const OleVariant &v = results.at(results.lowBound() + index);
    QString error;
    return v.isString() ? DataPacket::fromXml(v.toString(), &error) : std::nullopt;
}

// The rows a command carries at NeiRon[0]; nullopt (logged) when they cannot be read.
std::optional<DataPacket> carried(const TCommandInfo &cmd)
{
    QString error;
    std::optional<DataPacket> p = DataPacket::fromXml(jbzl::firstPacket(cmd.NeiRon), &error);
    if (!p)
        WriteErrLog(QStringLiteral("读取命令所带数据时出错！") + error, AppInfo.LogFile,
                    201010052128);
    return p;
}

} // namespace

// --- guards ---

bool TFrmDanJuGuanLiBase::refused(std::uint8_t right, const QString &word)
{
    // True means that the user has been told and the caller must stop, which lets callers use it
    // as a guard in a condition.
    if (CurUser.GetQuanXian(right))
        return false;
    InfoBox(QStringLiteral("当前用户没有“") + QuanXianQianZui + word + QStringLiteral("”权限！"));
    return true;
}

// Guard for commands that act on the selected document. A list can have rows and still no current
// one, so both are tested.
bool TFrmDanJuGuanLiBase::needRow()
{
    if (hasRows() && m_ui->DbGrdEhZb->currentRow() >= 0)
        return true;
    InfoBox(QStringLiteral("当前没有可供操作的记录！"));
    return false;
}

// The command that goes along with a write. It names the source ZSt and this window's handle;
// ExecuteCmd passes the same two values to decideCmd, which reports whether a command is the
// window's own.
TCommandInfo TFrmDanJuGuanLiBase::command(int message) const
{
    TCommandInfo cmd;
    cmd.MessageID = message;
    cmd.Par1 = OleVariant(ZSt);
    cmd.CtrlFormHandle = Handle();
    return cmd;
}

// --- view, add, modify ---

void TFrmDanJuGuanLiBase::OpenEntryWindow(int mode, const QString &lsh)
{
    // The callers pass mode 1 to view, 2 to add and 4 to modify. An added document has no serial
    // yet, so lsh is empty then.
    OpenOptions o;
    o.owner = this;
    o.permission = QxNoneNeeded; // this window tested the right of the mode
    const std::uint32_t me = Handle();
    o.configure = [mode, lsh, me](TFrmBase *w) {
        // The cast is unchecked: DanJuXinXiClass must name a window derived from
        // TFrmDanJuXinXiBase.
        auto *entry = static_cast<TFrmDanJuXinXiBase *>(w);
        entry->DanJuXianShiFangShi = std::uint8_t(mode);
        entry->fLSH = lsh;
        entry->CmdFormHwnd = me;
    };
    Windows().open(DanJuXinXiClass, o);
}

void TFrmDanJuGuanLiBase::viewDoc()
{
    if (needRow())
        OpenEntryWindow(1, CurrentValue(QStringLiteral("lsh")).displayText());
}

void TFrmDanJuGuanLiBase::addDoc()
{
    if (!refused(DjTjQx, QStringLiteral("添加")))
        OpenEntryWindow(2, {});
}

void TFrmDanJuGuanLiBase::modifyDoc()
{
    // needRow() comes first and || stops there, so a user with neither a row nor the right sees
    // one message instead of two.
    if (!needRow() || refused(DjXgQx, QStringLiteral("修改")))
        return;
    // Only the exact text 0 lets the edit go on. The value comes from the loaded list, not from a
    // fresh read of the database.
    if (CurrentValue(QStringLiteral("ysh")).displayText() != u"0") {
        InfoBox(QStringLiteral("单据已审核，如需修改请先反审本单！"));
        return;
    }
    OpenEntryWindow(4, CurrentValue(QStringLiteral("lsh")).displayText());
}

// --- delete, approve ---

void TFrmDanJuGuanLiBase::deleteDoc()
{
    if (!needRow() || refused(DjScQx, QStringLiteral("删除")))
        return;
    if (YesNoBox(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")) != IDYES)
        return;
    const QString lsh = CurrentValue(QStringLiteral("lsh")).displayText();
    TCommandInfo cmd = command(cmd::RecordDeleted);
    // The deleted row can no longer be read back, so the command carries its serial, by which
    // removeCmdRow finds the row.
    cmd.Par2 = OleVariant(lsh);
    QString text;
    if (m_dm.dmDjSc(DjScQx, text, lsh, ZTb, cmd))
        InfoBox(QStringLiteral("单据删除成功！"));
    else
        InfoBox(QStringLiteral("单据删除失败！") + text);
}

// Approving and withdrawing approval take the same path and differ in the right, the flag given to
// dmDjsh and the wording.
void TFrmDanJuGuanLiBase::approve(bool yes)
{
    const std::uint8_t right = yes ? DjShQx : DjFsQx;
    if (!needRow() || refused(right, yes ? QStringLiteral("审核") : QStringLiteral("反审")))
        return;
    const QString lsh = CurrentValue(QStringLiteral("lsh")).displayText();
    QString text;
    // The query in the last argument selects the changed row by its serial; refreshCmdRow works
    // from such a row carried by the command.
    const bool ok = m_dm.dmDjsh(right, text, lsh, ZTb, command(cmd::RecordModified), yes,
                                one(djgl::rowsOfSerialSql(Zbzd, ZSt, lsh)));
    const QString what = yes ? QStringLiteral("单据审核") : QStringLiteral("单据反审");
    InfoBox(ok ? what + QStringLiteral("成功！") : what + QStringLiteral("失败！") + text);
}

// --- print ---

void TFrmDanJuGuanLiBase::printDoc()
{
    // The template is chosen first, then the right is tested, and only then are the rows read.
    // Cancelling the chooser thus costs no query.
    if (!needRow())
        return;
    const QString lsh = CurrentValue(QStringLiteral("lsh")).displayText();
    TfrmDanJuMuBanXuanZe chooser(this, &m_dm);
    chooser.MuBanLeiXin = DanJuMuBanName;
    platform::prompts().execDialog(&chooser);
    if (chooser.XuanZeJieGuo == MbXzQx)
        return;
    if (refused(DjDyQx, QStringLiteral("打印")))
        return;
    // Position 0 is the main row. The lines follow at position 1 only for documents that have a
    // detail source, and packetAt is called with these positions below.
    QList<OleVariant> sql{OleVariant(djgl::rowsOfSerialSql(Zbzd, ZSt, lsh))};
    if (!CSt.isEmpty())
        sql << OleVariant(djgl::rowsOfSerialSql(Cbzd, CSt, lsh));
    OleVariant results;
    if (!m_dm.dmGetSj2(OleVariant::array(sql), results, DjDyQx))
        return;
    // Tested on the rows just read: another client may have changed the note meanwhile.
    const std::optional<DataPacket> zb = packetAt(results, 0);
    if (!zb || zb->rowCount() != 1) {
        InfoBox(QStringLiteral("此单据不存在！"));
        return;
    }
    // Only the exact text 1 counts as approved, tested on the row just read and not on the list.
    if (zb->value(0, zb->fieldIndex(u"ysh")).displayText() != u"1") {
        InfoBox(QStringLiteral("此单据未审核，不能打印！"));
        return;
    }
    if (!DanJuDaYinClass)
        return;
    std::unique_ptr<TFrmDanJuDaYinBase> window = DanJuDaYinClass(this, chooser.Copies());
    window->MuBanLeiXin = DanJuMuBanName;
    window->MuBanMin = chooser.MuBanMin;
    window->MuBanFile = chooser.MubanFileName;
    window->SetDataModule(&m_dm);
    // The print window receives the same packet that passed the tests above, so what is printed is
    // what was checked.
    window->SetZb(*zb);
    // Lines that cannot be read become an empty packet, and the main row is still printed.
    if (!CSt.isEmpty())
        window->SetCb(packetAt(results, 1).value_or(DataPacket{}));
    // MbXzDy prints at once without showing the window; otherwise it opens as a dialog.
    if (chooser.XuanZeJieGuo == MbXzDy)
        window->ZhiJieDaYin();
    else
        platform::prompts().execDialog(window.get());
}

// --- payment and discount ---

void TFrmDanJuGuanLiBase::amount(djgl::AmountKind kind)
{
    // Payment and discount share this path; kind picks the right, the field offered as a start
    // value, the statement and the messages.
    const bool payment = kind == djgl::AmountKind::Payment;
    if (!needRow() || refused(payment ? DjSkQx : DjYhQx,
                              payment ? QStringLiteral("收款") : QStringLiteral("优惠金额修改")))
        return;
    // Serves twice: it fills the input box with the present BDYS or YJYE, and it receives what the
    // user enters.
    QString typed =
        CurrentValue(payment ? QStringLiteral("BDYS") : QStringLiteral("YJYE")).displayText();
    if (!InputDlg(djgl::amountPrompt(kind, typed), &typed))
        return;
    const QString lsh = CurrentValue(QStringLiteral("lsh")).displayText();
    // amountChange judges the entry and builds the statement in one step, so a refused entry ends
    // with its message before anything is sent.
    const djgl::AmountChange change =
        djgl::amountChange(kind, ZTb, lsh, typed, XtszInfo.JinEXiaoSu,
                           shd::cellValue(CurrentValue(QStringLiteral("DJJE")).displayText()));
    if (!change.ok) {
        InfoBox(change.message);
        return;
    }
    QString text;
    const bool ok = m_dm.dmExcSql(one(change.sql), one(djgl::rowsOfSerialSql(Zbzd, ZSt, lsh)),
                                  payment ? DjSkQx : DjYhQx, command(cmd::RecordModified), text);
    InfoBox(djgl::amountResultText(kind, ok, text));
}

// --- batch settlement ---

void TFrmDanJuGuanLiBase::batchSettle()
{
    // The closed handler writes into this local, so the code relies on open() returning only after
    // the dialog has closed. Still empty afterwards, it means that nothing was confirmed.
    std::optional<pljz::Request> request;
    OpenOptions o;
    o.owner = this;
    o.closed = [&request](TFrmBase *w) {
        const auto *dialog = static_cast<TFrmPiLiangJieZang *>(w);
        if (dialog->SelOk)
            request = dialog->request();
    };
    Windows().open(QStringLiteral("TFrmPiLiangJieZang"), o);
    if (!request)
        return;
    // Built without command(), so this window's handle is not filled in here.
    TCommandInfo cmd;
    cmd.MessageID = cmd::BatchSettled;
    cmd.Par1 = OleVariant(ZSt);
    QString text;
    // No read-back: the plain 0 in place of the queries; the server checks the right.
    const bool ok = m_dm.dmExcSql(one(pljz::statement(ZTb, *request)), OleVariant(qint64(0)),
                                  DjPljzQx, cmd, text);
    InfoBox(pljz::resultText(ok, text));
}

// --- change commands ---

void TFrmDanJuGuanLiBase::ExecuteCmd(const TCommandInfo &Cmd)
{
    // decideCmd sees only values, namely the command and this window's source, handle, search
    // state and whether it has rows. The switch carries out its verdict, and d.own tells the row
    // handlers whether to move the selection.
    const djgl::CmdDecision d = djgl::decideCmd(Cmd, {ZSt, Handle(), findShown(), hasRows()});
    switch (d.effect) {
    case djgl::CmdEffect::Ignore:
        return;
    case djgl::CmdEffect::AppendRow:
        appendCmdRow(Cmd, d.own);
        return;
    case djgl::CmdEffect::RefreshRow:
        refreshCmdRow(Cmd, d.own);
        return;
    case djgl::CmdEffect::RemoveRow:
        removeCmdRow(Cmd, d.own);
        return;
    case djgl::CmdEffect::ReloadPage:
        reloadPage();
        return;
    case djgl::CmdEffect::Reformat:
        reformatCols();
        return;
    }
}

// Adds the carried document to the list. After an own command the new row is selected; after
// another's, the user stays on the row they were on.
void TFrmDanJuGuanLiBase::appendCmdRow(const TCommandInfo &cmd, bool own)
{
    const std::optional<DataPacket> p = carried(cmd);
    if (!p || p->rowCount() < 1)
        return;
    platform::grid::DataGrid *grid = m_ui->DbGrdEhZb;
    // Kept as a serial because row numbers may shift with the insertion.
    const OleVariant remembered = CurrentValue(QStringLiteral("lsh"));
    // While this is set, currentRowChanged does not load the detail lines. Otherwise each step of
    // inserting and reselecting could trigger a load; one explicit load below replaces them.
    m_scrollQuiet = true;
    // Row -1 asks for a new row, where refreshCmdRow names an existing one.
    int row = grid->model()->setRowFromPacket(-1, *p, 0);
    if (row < 0)
        WriteErrLog(QStringLiteral("添加命令所带的单据时出错！"), AppInfo.LogFile, 201103191620);
    else
        jbzl::countChanged(m_page, 1);
    // If the user was on serial A and another window added B, row now points back to A. With an
    // empty list before, nothing was remembered and the new row is selected.
    if (!own && !remembered.isEmpty())
        row = grid->model()->findRow(u"lsh", remembered);
    if (row >= 0)
        grid->setCurrentRow(row);
    m_scrollQuiet = false;
    // The lines follow the current row, also when an empty list got its first one.
    if (own || CurrentValue(QStringLiteral("lsh")).displayText() != remembered.displayText())
        loadDetail();
    AddYearNodes(*p, 0);
    SetREdt1Text();
}

// Replaces a changed document in place. A packet without lsh, or a serial that is not in the list,
// changes nothing.
void TFrmDanJuGuanLiBase::refreshCmdRow(const TCommandInfo &cmd, bool own)
{
    const std::optional<DataPacket> p = carried(cmd);
    if (!p || p->rowCount() < 1)
        return;
    platform::grid::DataGrid *grid = m_ui->DbGrdEhZb;
    const OleVariant remembered = CurrentValue(QStringLiteral("lsh"));
    const int f = p->fieldIndex(u"lsh");
    const int row = f < 0 ? -1 : grid->model()->findRow(u"lsh", p->value(0, f));
    if (row < 0)
        return; // not on this page
    m_scrollQuiet = true;
    if (grid->model()->setRowFromPacket(row, *p, 0) < 0)
        WriteErrLog(QStringLiteral("刷新命令所带的单据时出错！"), AppInfo.LogFile, 201103191625);
    // An own change selects the changed row; another's puts the selection back on the remembered
    // serial.
    if (own) {
        grid->setCurrentRow(row);
    } else {
        const int back = grid->model()->findRow(u"lsh", remembered);
        if (back >= 0)
            grid->setCurrentRow(back);
    }
    m_scrollQuiet = false;
    // Another workstation may have changed the current note's lines.
    if (own || grid->currentRow() == row)
        loadDetail();
    AddYearNodes(*p, 0);
    SetREdt1Text();
}

// Removes the row named by Par2 and picks a new current row. The index of the old one is kept
// beside its serial, since the serial is useless when the current row itself goes.
void TFrmDanJuGuanLiBase::removeCmdRow(const TCommandInfo &cmd, bool own)
{
    platform::grid::DataGrid *grid = m_ui->DbGrdEhZb;
    platform::grid::DataGridModel *model = grid->model();
    const int current = grid->currentRow();
    const OleVariant remembered = CurrentValue(QStringLiteral("lsh"));
    const int row = model->findRow(u"lsh", cmd.Par2);
    if (row < 0)
        return;
    m_scrollQuiet = true;
    model->removeRowAt(row);
    const int count = model->rowCount();
    // std::clamp needs an upper bound not below the lower one, so an empty list must be kept out.
    if (count > 0) {
        // The list moves to the neighbouring row, the one after where it can.
        int target = std::clamp(current, 0, count - 1);
        // With five rows and row 2 current, deleting row 2 leaves target 2, the former row 3;
        // deleting a current row 4 gives 3. If another window removes row 1, the remembered serial
        // is found again at 1.
        if (!own && row != current) {
            const int back = model->findRow(u"lsh", remembered);
            if (back >= 0)
                target = back;
        }
        grid->setCurrentRow(target);
    }
    m_scrollQuiet = false;
    // Runs for an emptied list as well, since the lines of the removed document would otherwise
    // stay on view.
    loadDetail();
    jbzl::countChanged(m_page, -1);
    SetREdt1Text();
}

void TFrmDanJuGuanLiBase::reloadPage()
{
    // Filling the page replaces its rows, so the selection is restored by serial. If the document
    // is no longer on the page, the selection stays as the fill left it.
    const OleVariant remembered = CurrentValue(QStringLiteral("lsh"));
    if (!DbGrd1Fill() || remembered.isEmpty())
        return;
    const int row = m_ui->DbGrdEhZb->model()->findRow(u"lsh", remembered);
    if (row >= 0)
        m_ui->DbGrdEhZb->setCurrentRow(row);
}

void TFrmDanJuGuanLiBase::reformatCols()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    // Old formats are cleared before the new ones are applied, so none lingers from the earlier
    // settings. The loaded rows stay; only their display changes.
    m_ui->DbGrdEhZb->model()->clearDisplayFormats();
    Zbzd.FormatCds(m_ui->DbGrdEhZb->model());
    if (!CSt.isEmpty() && CbzdSetPro) {
        CbzdSetPro(Cbzd);
        m_ui->DbGrdEhCb->model()->clearDisplayFormats();
        Cbzd.FormatCds(m_ui->DbGrdEhCb->model());
    }
}
