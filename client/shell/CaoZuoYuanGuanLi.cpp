/*
 * Shows the operators' names in a one-column table and changes them through the data module. The
 * table is filled once, by a timer started on show, and the buttons for deleting, rights and
 * passwords act on the current row. Adding and deleting only send a statement together with a
 * command; the row itself appears or goes when that command reaches ExecuteCmd. Passwords enter
 * the SQL as MD5 digests, and CurUser is the shared state that decides whether a row is the
 * logged-in operator.
 */
#include "client/shell/CaoZuoYuanGuanLi.h"

#include "client/shell/CaoZuoYuanLogic.h"
#include "client/shell/CaoZuoYuanQuanXianGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "platform/prompts/Prompts.h"
#include "shared/CommandNumbers.h"
#include "shared/MD5.h"
#include "shared/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using platform::OleVariant;

namespace {

// These numbers go to ShowErrorAndLog with a failure. kChangeFailed is shared by deletion and both
// password changes, so it does not tell them apart by itself.
constexpr qint64 kAddFailed = 201102181442;
constexpr qint64 kChangeFailed = 201005120737;

} // namespace

// Returns a reference so that the installer can assign to it. The static sits inside the function
// and is therefore built on the first call, which makes installing possible even while other
// static objects are being initialised.
EmployeePickerFn &EmployeePicker()
{
    static EmployeePickerFn picker;
    return picker;
}

std::optional<QString> PickEmployeeFromCatalog(QWidget *owner)
{
    // Calling an empty std::function throws std::bad_function_call, so the missing picker is
    // answered with nullopt here.
    const EmployeePickerFn &picker = EmployeePicker();
    return picker ? picker(owner) : std::nullopt;
}

struct TFrmCaoZuoYuanGuanLi::Ui
{
    QTableWidget *DBGrid1 = nullptr;
};

TFrmCaoZuoYuanGuanLi::TFrmCaoZuoYuanGuanLi(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_ui(std::make_unique<Ui>()), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmCaoZuoYuanGuanLi"));
    setWindowTitle(QStringLiteral("操作员管理"));
    sName = QStringLiteral("CaoZuoYuanGuanLi");
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("    操作员管理"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    layout->addWidget(header);

    auto *body = new QHBoxLayout;
    m_ui->DBGrid1 = new QTableWidget(0, 1, this);
    m_ui->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_ui->DBGrid1->setHorizontalHeaderLabels({QStringLiteral("操作员名")});
    m_ui->DBGrid1->setColumnWidth(0, 150);
    m_ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(m_ui->DBGrid1, 1);

    auto *buttons = new QVBoxLayout;
    // One row per button, in display order. A null slot marks the button that only closes the
    // dialog through QDialog::reject.
    const struct
    {
        const char *name;
        const char *caption;
        void (TFrmCaoZuoYuanGuanLi::*slot)();
    } rows[] = {{"btnTj", "添加", &TFrmCaoZuoYuanGuanLi::btnTjClick},
                {"btnSc", "删除", &TFrmCaoZuoYuanGuanLi::btnScClick},
                {"btnQx", "设置权限", &TFrmCaoZuoYuanGuanLi::btnQxClick},
                {"btnMm", "修改密码", &TFrmCaoZuoYuanGuanLi::btnMmClick},
                {"btnTc", "退出", nullptr}};
    for (const auto &row : rows) {
        auto *button = new QPushButton(QString::fromUtf8(row.caption), this);
        button->setObjectName(QString::fromLatin1(row.name));
        if (row.slot)
            connect(button, &QPushButton::clicked, this, row.slot);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body);
    resize(420, 360);
}

TFrmCaoZuoYuanGuanLi::~TFrmCaoZuoYuanGuanLi() = default;

void TFrmCaoZuoYuanGuanLi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // The load is delayed so that showEvent returns before the query runs. m_loaded is set in
    // tmr1Timer and not here, so two quick shows may queue two timers; the second one returns at
    // the guard there.
    if (!m_loaded)
        QTimer::singleShot(2, this, &TFrmCaoZuoYuanGuanLi::tmr1Timer);
}

void TFrmCaoZuoYuanGuanLi::tmr1Timer()
{
    if (m_loaded)
        return;
    // Set before the query, so the load is attempted once even when it fails.
    m_loaded = true;
    OleVariant data;
    QStringList names;
    // The answer is parsed only if the query succeeded, because || stops at the first failure. An
    // empty list of operators is not a failure and leaves an empty table.
    if (!m_dm.dmGetSj2(czy::Texts({czy::ListSql()}), data, QxCzygl) ||
        !czy::FirstColumn(data, &names)) {
        reject();
        close();
        return;
    }
    m_ui->DBGrid1->setRowCount(0);
    for (const QString &name : names) {
        const int row = m_ui->DBGrid1->rowCount();
        m_ui->DBGrid1->insertRow(row);
        m_ui->DBGrid1->setItem(row, 0, new QTableWidgetItem(name));
    }
    if (!names.isEmpty())
        m_ui->DBGrid1->selectRow(0);
}

// Reads the item of each row without a null test. This holds because every insertRow in this class
// is followed by a setItem for column 0; new code that adds rows must do the same.
QStringList TFrmCaoZuoYuanGuanLi::Names() const
{
    QStringList names;
    for (int r = 0; r < m_ui->DBGrid1->rowCount(); ++r)
        names << m_ui->DBGrid1->item(r, 0)->text();
    return names;
}

// An empty result means that no row is current; the button handlers take it as nothing to do.
QString TFrmCaoZuoYuanGuanLi::CurrentName() const
{
    const int row = m_ui->DBGrid1->currentRow();
    return row >= 0 && m_ui->DBGrid1->item(row, 0) ? m_ui->DBGrid1->item(row, 0)->text()
                                                   : QString();
}

// Finds the first row whose name matches without regard to case. Callers must test for -1 before
// using the result as a row.
int TFrmCaoZuoYuanGuanLi::rowOf(const QString &name) const
{
    for (int r = 0; r < m_ui->DBGrid1->rowCount(); ++r) {
        if (m_ui->DBGrid1->item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

void TFrmCaoZuoYuanGuanLi::SetCurrentName(const QString &name)
{
    const int row = rowOf(name);
    if (row >= 0)
        m_ui->DBGrid1->selectRow(row);
}

void TFrmCaoZuoYuanGuanLi::btnTjClick()
{
    if (!PickEmployee)
        return;
    const std::optional<QString> picked = PickEmployee(this);
    if (!picked)
        return;
    const QString name = *picked;
    // The check runs against the names on display, without regard to case, so "Li" is refused when
    // "li" is listed.
    if (czy::ContainsName(Names(), name)) {
        InfoBox(QStringLiteral("此员工已经是操作员！"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = cmd::OperatorAdded;
    cmd.Par1 = OleVariant(name);
    QString reStr;
    // The second statement reads the name back after the update. No row is inserted on success,
    // since ExecuteCmd does that for OperatorAdded, taking the name from Par1; inserting here as
    // well would show it twice.
    if (m_dm.dmExcSql(czy::Texts({czy::AddSql(name)}), czy::Texts({czy::ReadBackSql(name)}),
                      QxCzygl, cmd, reStr)) {
        InfoBox(QStringLiteral("添加操作员成功！"));
        return;
    }
    ShowErrorAndLog(QStringLiteral("添加操作员失败!错误：") + reStr, reStr, AppInfo.LogFile,
                    kAddFailed);
}

void TFrmCaoZuoYuanGuanLi::btnScClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    // Keeps the logged-in operator from removing their own account while using it.
    if (name.compare(CurUser.Name, Qt::CaseInsensitive) == 0) {
        InfoBox(QStringLiteral("当前登录操作员不能被删除!"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = cmd::OperatorRemoved;
    cmd.Par1 = OleVariant(name);
    QString reStr;
    // RemoveSql only clears the kdl flag, so the employee's row stays in ygzl. The table row is
    // taken out by ExecuteCmd.
    if (m_dm.dmExcSql(czy::Texts({czy::RemoveSql(name)}), OleVariant(QString()), QxCzygl, cmd,
                      reStr)) {
        InfoBox(QStringLiteral("操作员删除成功！"));
        return;
    }
    ShowErrorAndLog(QStringLiteral("删除操作员失败!错误：") + reStr, reStr, AppInfo.LogFile,
                    kChangeFailed);
}

void TFrmCaoZuoYuanGuanLi::btnQxClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    TFrmCaoZuoYuanQuanXianGuanLi editor(m_dm, this);
    // The name must be set before the dialog runs, because the editor's timer reads it to load the
    // rights.
    editor.CtrlMemberName = name;
    editor.fIsShowModal = true;
    platform::prompts().execDialog(&editor);
}

void TFrmCaoZuoYuanGuanLi::btnMmClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    // One's own password goes the way that asks for the old one first; another operator's is set
    // without it.
    if (name.compare(CurUser.Name, Qt::CaseInsensitive) == 0) {
        TCommandInfo none;
        none.MessageID = 0;
        ChangeOwnPassword(m_dm,
                          {QStringLiteral("此为当前登录用户需要先输入旧密码!"), QString(),
                           QStringLiteral("修改用户密码失败!错误：")},
                          none);
    } else
        changeOtherPassword(name);
}

void TFrmCaoZuoYuanGuanLi::changeOtherPassword(const QString &name)
{
    QString typed;
    if (!InputDlg(QStringLiteral("请输入新密码!"), &typed, u'*'))
        return;
    TCommandInfo none;
    none.MessageID = 0;
    QString reStr;
    if (m_dm.dmExcSql(czy::Texts({czy::PasswordSql(name, MD5StringHex(typed))}),
                      OleVariant(QString()), QxCzygl, none, reStr)) {
        InfoBox(QStringLiteral("密码修改成功!"));
        return;
    }
    ShowErrorAndLog(QStringLiteral("修改用户密码错误!错误：") + reStr, reStr, AppInfo.LogFile,
                    kChangeFailed);
}

void ChangeOwnPassword(TDm1 &dm, const OwnPasswordTexts &texts, const TCommandInfo &cmd)
{
    QString old;
    if (!InputDlg(texts.oldPrompt, &old, u'*'))
        return;
    // The digests are compared as text, so CurUser.Pass has to be in the form MD5StringHex
    // returns, letter case included.
    if (MD5StringHex(old) != CurUser.Pass) {
        InfoBox(QStringLiteral("旧密码输入错误!"));
        return;
    }
    QString first;
    QString second;
    // Cancelling the first prompt skips the second, and cancelling either leaves the password as
    // it was.
    if (!InputDlg(QStringLiteral("请输入当前操作员新密码!"), &first, u'*') ||
        !InputDlg(QStringLiteral("请确认您的新密码!"), &second, u'*'))
        return;
    if (first != second) {
        InfoBox(QStringLiteral("两次所输入的密码不相同!"));
        return;
    }
    const QString digest = MD5StringHex(first);
    QString reStr;
    // QxNoneNeeded is passed where the other statements here pass QxCzygl, since changing one's
    // own password does not count as managing operators.
    if (dm.dmExcSql(czy::Texts({czy::PasswordSql(CurUser.Name, digest)}), OleVariant(QString()),
                    QxNoneNeeded, cmd, reStr)) {
        // Updated only after the server has stored the digest. Without this the next change in the
        // same session would test the typed old password against an outdated digest.
        CurUser.Pass = digest;
        if (!texts.success.isEmpty())
            InfoBox(texts.success);
        return;
    }
    ShowErrorAndLog(texts.failure + reStr, reStr, AppInfo.LogFile, kChangeFailed);
}

// Applies an added or removed operator to the table; other commands are ignored. Removing a name
// that is not listed does nothing.
void TFrmCaoZuoYuanGuanLi::ExecuteCmd(const TCommandInfo &Cmd)
{
    if (Cmd.MessageID != cmd::OperatorAdded && Cmd.MessageID != cmd::OperatorRemoved)
        return;
    const QString remembered = CurrentName();
    const QString name = Cmd.Par1.displayText();
    if (Cmd.MessageID == cmd::OperatorAdded) {
        const int row = m_ui->DBGrid1->rowCount();
        m_ui->DBGrid1->insertRow(row);
        m_ui->DBGrid1->setItem(row, 0, new QTableWidgetItem(name));
        m_ui->DBGrid1->selectRow(row);
    } else if (const int row = rowOf(name); row >= 0) {
        m_ui->DBGrid1->removeRow(row);
    }
    // A change sent by another window must not move the user's selection: with "B" current, adding
    // "C" selects C and then goes back to B. After this window's own addition the new row stays
    // selected. If the remembered name was the one removed, SetCurrentName finds no row and leaves
    // the selection alone.
    if (Cmd.CtrlFormHandle != Handle())
        SetCurrentName(remembered);
}
