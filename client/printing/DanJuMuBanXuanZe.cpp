/*
 * Lets the operator pick a print template, a printer and the number of copies, and manage the
 * stored templates. Names and bodies are read from the local store, while adding, renaming and
 * deleting go through helpers that take both the server and that store. LoadAll fills the controls
 * shortly after the dialog appears and restores the last choices from the ini file. Printing and
 * previewing both end in choose(), which writes the template to a file, remembers the choices and
 * closes the dialog; the caller then reads XuanZeJieGuo, MuBanMin, MubanFileName and Copies().
 */
#include "client/printing/DanJuMuBanXuanZe.h"

#include "client/printing/PrintSettings.h"
#include "client/printing/PrintTarget.h"
#include "client/printing/TemplateStore.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinting.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimer>

using platform::report::ReportPrinting;

namespace {

// Serves as the dialog's object name and as the section of each ini entry read or written here, so
// another value would lose the remembered choices.
const QString kSection = QString::fromLatin1(TfrmDanJuMuBanXuanZe::Section);
const QString kChooseOne = QStringLiteral("请选择一个模板");
const QString kGetFailed = QStringLiteral("在取得打印模板时出错！");

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog push buttons are auto-default, so Enter would press whichever has the focus.
    // Switching that off leaves Enter to the one button made default, the print button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

struct TfrmDanJuMuBanXuanZe::Ui
{
    QComboBox *printers = nullptr;
    QSpinBox *copies = nullptr;
    QListWidget *list = nullptr;
    QLabel *loading = nullptr;
};

// Falls back to Dm1 when no data module is given. That may be null as well, which is why the
// methods that reach a store test m_dm first.
TfrmDanJuMuBanXuanZe::TfrmDanJuMuBanXuanZe(QWidget *parent, TDm1 *dm)
    : QDialog(parent), m_ui(std::make_unique<Ui>()), m_dm(dm ? dm : Dm1)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("请选择打印模板"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("当前打印机"), this), 0, 0);
    m_ui->printers = new QComboBox(this);
    m_ui->printers->setObjectName(QStringLiteral("Cbb1"));
    m_ui->printers->setMinimumWidth(220);
    grid->addWidget(m_ui->printers, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("打印份数"), this), 1, 0);
    m_ui->copies = new QSpinBox(this);
    m_ui->copies->setObjectName(QStringLiteral("SEdt1"));
    m_ui->copies->setRange(CopiesLow, CopiesHigh);
    m_ui->copies->setValue(1);
    grid->addWidget(m_ui->copies, 1, 1);
    m_ui->list = new QListWidget(this);
    m_ui->list->setObjectName(QStringLiteral("lst1"));
    grid->addWidget(m_ui->list, 2, 0, 6, 2);
    // A child of the list and not part of the layout, so it floats over the list while the names
    // are being fetched.
    m_ui->loading = new QLabel(QStringLiteral("正在取得模板列表"), m_ui->list);
    m_ui->loading->setObjectName(QStringLiteral("pnl1"));
    m_ui->loading->setAlignment(Qt::AlignCenter);
    m_ui->loading->setStyleSheet(QStringLiteral("background: red; color: white;"));
    m_ui->loading->setGeometry(10, 40, 200, 30);
    m_ui->loading->hide();

    auto *print = button(this, QStringLiteral("btnDaYin"), QStringLiteral("打印"));
    print->setDefault(true);
    auto *preview = button(this, QStringLiteral("btnYuLan"), QStringLiteral("预览"));
    auto *cancel = button(this, QStringLiteral("btnQuXiao"), QStringLiteral("取消"));
    auto *rename = button(this, QStringLiteral("btnXiuGaiMinCen"), QStringLiteral("修改名称"));
    auto *remove = button(this, QStringLiteral("btnShanChuMuBan"), QStringLiteral("删除模板"));
    auto *add = button(this, QStringLiteral("btnJiaRuMuBan"), QStringLiteral("加入模板"));
    // The six buttons take rows 2 to 7 of the third column, the same rows the list spans; a
    // further button needs a larger span there.
    int row = 2;
    for (QPushButton *b : {print, preview, cancel, rename, remove, add})
        grid->addWidget(b, row++, 2);
    connect(print, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::DaYin);
    connect(preview, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::YuLan);
    connect(cancel, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::QuXiao);
    connect(rename, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::XiuGaiMinCen);
    connect(remove, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::ShanChuMuBan);
    connect(add, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::JiaRuMuBan);
    connect(m_ui->list, &QListWidget::itemDoubleClicked, this, &TfrmDanJuMuBanXuanZe::YuLan);
    setFixedSize(sizeHint());
}

TfrmDanJuMuBanXuanZe::~TfrmDanJuMuBanXuanZe() = default;

int TfrmDanJuMuBanXuanZe::Copies() const
{
    return m_ui->copies->value();
}

void TfrmDanJuMuBanXuanZe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The short timer returns to the event loop first, so the dialog can appear before the store
    // is queried.
    if (!m_loaded)
        QTimer::singleShot(1, this, &TfrmDanJuMuBanXuanZe::LoadAll);
}

void TfrmDanJuMuBanXuanZe::LoadAll()
{
    // Tested again because two show events before the timer fires would queue two calls, and the
    // second would add the printers twice.
    if (m_loaded)
        return;
    m_loaded = true;
    m_ui->loading->show();
    GetMuBanList();
    // The key starts with the template type, so each type remembers its own last template. If that
    // name is gone the first row is selected, and an empty list has no selection.
    const QString last = IniReadString(MuBanLeiXin + QStringLiteral("LastTemp"), kSection,
                                       ZtInfo.IniFile, QString());
    const auto found = m_ui->list->findItems(last, Qt::MatchExactly);
    if (!found.isEmpty())
        m_ui->list->setCurrentItem(found.first());
    else if (m_ui->list->count() > 0)
        m_ui->list->setCurrentRow(0);

    // No installed printer is no reason to refuse a preview; printing says so itself.
    m_ui->printers->addItems(PrinterChoices());
    // Unlike the template and the copies, the printer is remembered under one key for all template
    // types.
    const QString stored =
        IniReadString(QStringLiteral("Cbb1Text"), kSection, ZtInfo.IniFile, QString());
    // -1 means not found. The stored printer is tried first, then the one printerFor({}) names, or
    // the PDF entry when no printer is installed. If that is not found either, the box stays
    // without a selection, and choose() then refuses to print but still allows a preview.
    int index = stored.isEmpty() ? -1 : m_ui->printers->findText(stored);
    if (index < 0 && ReportPrinting::hasPrinters())
        index = m_ui->printers->findText(ReportPrinting::printerFor({}));
    else if (index < 0) // with no printer the PDF file is the one choice
        index = m_ui->printers->findText(QString::fromUtf16(PdfFilePrinter));
    m_ui->printers->setCurrentIndex(index);
    // The stored number may lie outside the permitted copies, since an ini file can hold anything,
    // so it is clamped first.
    m_ui->copies->setValue(ClampCopies(
        IniReadInteger(MuBanLeiXin + QStringLiteral("SEdt1"), kSection, ZtInfo.IniFile, 1)));
    m_ui->loading->hide();
}

// Clears the list first, so a repeated call does not double the names. False means that there was
// no data module or the query failed; a type without templates gets a message but still counts as
// success.
bool TfrmDanJuMuBanXuanZe::GetMuBanList()
{
    m_ui->list->clear();
    QStringList names;
    QString error;
    if (!m_dm ||
        !TLocalTemplates(m_dm->SqlConXiangGuanSeZhi()).names(MuBanLeiXin, &names, &error)) {
        ShowErrorAndLog(QStringLiteral("取得模板列表失败！"), error, AppInfo.LogFile, 201104140956);
        return false;
    }
    if (names.isEmpty())
        InfoBox(QStringLiteral("没有可用打印模板！"));
    m_ui->list->addItems(names);
    return true;
}

QString TfrmDanJuMuBanXuanZe::selected() const
{
    const QListWidgetItem *item = m_ui->list->currentItem();
    return item ? item->text() : QString();
}

// A guard for the actions that need a template: it tells the operator and returns true when
// nothing is selected, so callers simply return.
bool TfrmDanJuMuBanXuanZe::noSelection()
{
    if (!selected().isEmpty())
        return false;
    platform::prompts().message(this, platform::MessageKind::Information, QStringLiteral("提示"),
                                kChooseOne);
    return true;
}

bool TfrmDanJuMuBanXuanZe::GetDyMb()
{
    QByteArray body;
    int rows = 0;
    QString error;
    if (!m_dm || !TLocalTemplates(m_dm->SqlConXiangGuanSeZhi())
                      .body(MuBanLeiXin, selected(), &body, &rows, &error)) {
        // A failure without error text while a data module exists means that the store has no such
        // template, for example because it was removed after the list was filled. Other failures
        // are also logged.
        if (error.isEmpty() && m_dm)
            InfoBox(QStringLiteral("打印模板不存在！"));
        else
            ShowErrorAndLog(kGetFailed, error, AppInfo.LogFile, 201104141011);
        return false;
    }
    // The name is fixed, so each choice overwrites the file of the one before; the file holds the
    // chosen template only until the next choice.
    const QString file = QDir(ZtInfo.Path).filePath(QStringLiteral("temp.fr3"));
    QSaveFile out(file);
    // QSaveFile replaces the target only in commit(), so a failed or short write leaves the
    // earlier file as it was. MubanFileName is set only after that has succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        ShowErrorAndLog(kGetFailed, out.errorString(), AppInfo.LogFile, 201104141016);
        return false;
    }
    MubanFileName = file;
    return true;
}

// The order matters: selection and printer are checked and the template file is written before
// anything is remembered, so a failed choice changes neither the current printer nor the ini file.
// accept() comes last, when all the values the caller reads are set.
void TfrmDanJuMuBanXuanZe::choose(TMuBanXuanZeJieGuo result)
{
    if (noSelection())
        return;
    const QString printer = m_ui->printers->currentText();
    // Only printing needs a printer. A preview goes on with an empty name, and LoadAll treats an
    // empty stored name as none.
    if (result == MbXzDy && printer.isEmpty()) {
        InfoBox(ReportPrinting::hasPrinters() ? QStringLiteral("请选择打印机!")
                                              : QStringLiteral("本电脑没有安装打印机！"));
        return;
    }
    if (!GetDyMb())
        return;
    ReportPrinting::setCurrentPrinter(printer);
    IniWriteString(QStringLiteral("Cbb1Text"), kSection, printer, ZtInfo.IniFile);
    IniWriteInteger(MuBanLeiXin + QStringLiteral("SEdt1"), kSection, Copies(), ZtInfo.IniFile);
    IniWriteString(MuBanLeiXin + QStringLiteral("LastTemp"), kSection, selected(), ZtInfo.IniFile);
    MuBanMin = selected();
    XuanZeJieGuo = result;
    accept();
}

void TfrmDanJuMuBanXuanZe::DaYin()
{
    choose(MbXzDy);
}

void TfrmDanJuMuBanXuanZe::YuLan()
{
    choose(MbXzYl);
}

// Drops any file name and sets the cancel result, which XuanZeMuBan turns into nullopt.
void TfrmDanJuMuBanXuanZe::QuXiao()
{
    MubanFileName.clear();
    XuanZeJieGuo = MbXzQx;
    reject();
}

void TfrmDanJuMuBanXuanZe::JiaRuMuBan()
{
    const QString path = platform::prompts().openFileName(
        this, QStringLiteral("加入模板"), QDir::homePath(), QStringLiteral("打印模板文件 (*.fr3)"));
    if (path.isEmpty() || !m_dm)
        return;
    // Loading the file into a throwaway report proves that it is a template before anything is
    // stored. What gets stored are the file's own bytes, not a version written back by the report.
    platform::report::Report probe;
    QString error;
    QFile file(path);
    if (!probe.loadFromFile(path, &error) || !file.open(QIODevice::ReadOnly)) {
        InfoBox(QStringLiteral("此文件不是合法的打印模板文件！"));
        return;
    }
    const QByteArray body = file.readAll();
    QStringList names;
    for (int i = 0; i < m_ui->list->count(); ++i)
        names.append(m_ui->list->item(i)->text());
    // Only the last extension is cut off, so "a.b.fr3" proposes "a.b". The names now in the list
    // are passed along so that the result does not clash with one of them.
    const QString name = FreeTemplateName(QFileInfo(path).completeBaseName(), names);
    TDm1TemplateServer server(*m_dm);
    TLocalTemplates local(m_dm->SqlConXiangGuanSeZhi());
    const TemplateChange c = AddTemplate(server, local, MuBanLeiXin, name, body);
    // The list gains the name only when both stores have taken the template, so what it offers can
    // be read back by GetDyMb.
    if (c.step == TemplateChange::ServerRefused)
        InfoBox(QStringLiteral("保存模板失败！") + c.text);
    else if (c.step == TemplateChange::LocalFailed)
        InfoBox(QStringLiteral("更新本地模板失败！") + c.text);
    else
        m_ui->list->addItem(name);
}

void TfrmDanJuMuBanXuanZe::XiuGaiMinCen()
{
    if (noSelection() || !m_dm)
        return;
    const QString old = selected();
    QString name = old;
    if (!InputDlg(QStringLiteral("请输入新的模板名："), &name, QChar(), MuBanMinMaxLength))
        return;
    // Trimmed before the comparison, so adding blanks around the old name counts as no change and
    // ends without a message.
    name = name.trimmed();
    if (name == old)
        return;
    QStringList others;
    // The current item is left out, so the new name is checked against the other templates and not
    // against the one being renamed.
    for (int i = 0; i < m_ui->list->count(); ++i)
        if (m_ui->list->item(i) != m_ui->list->currentItem())
            others.append(m_ui->list->item(i)->text());
    // Refused here, so that the server is never asked for what cannot be stored.
    if (name.isEmpty()) {
        InfoBox(QStringLiteral("模板名不能为空！"));
        return;
    }
    if (HasTemplateName(others, name)) {
        InfoBox(QStringLiteral("已有同名的模板！"));
        return;
    }
    TDm1TemplateServer server(*m_dm);
    TLocalTemplates local(m_dm->SqlConXiangGuanSeZhi());
    const TemplateChange c = RenameTemplate(server, local, MuBanLeiXin, old, name);
    if (c.step == TemplateChange::ServerRefused) {
        InfoBox(QStringLiteral("修改模板名称的操作失败！") + c.text);
        return;
    }
    // Here the server already has the new name. The list keeps the old one, since it shows the
    // local store, where the rename failed.
    if (c.step == TemplateChange::LocalFailed) {
        ShowErrorAndLog(QStringLiteral("服务器中的模板名已修改，但在修改本机模板时出错！"), c.text,
                        AppInfo.LogFile, 201104171008);
        return;
    }
    m_ui->list->currentItem()->setText(name);
}

void TfrmDanJuMuBanXuanZe::ShanChuMuBan()
{
    if (noSelection() || !m_dm)
        return;
    // Anything but a clear yes leaves the template alone.
    if (YesNoBox(QStringLiteral("模板被删除后将无法恢复！")) != IDYES)
        return;
    TDm1TemplateServer server(*m_dm);
    TLocalTemplates local(m_dm->SqlConXiangGuanSeZhi());
    const TemplateChange c = DeleteTemplate(server, local, MuBanLeiXin, selected());
    if (c.step == TemplateChange::ServerRefused) {
        InfoBox(QStringLiteral("删除模板的操作失败！") + c.text);
        return;
    }
    // The server's copy is gone at this point, but the entry stays in the list because removing
    // the local copy failed.
    if (c.step == TemplateChange::LocalFailed) {
        ShowErrorAndLog(QStringLiteral("模板已从服务器删除，但在删除本机模板时出错！"), c.text,
                        AppInfo.LogFile, 201104171008);
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here or it would leak.
    delete m_ui->list->takeItem(m_ui->list->currentRow());
}
