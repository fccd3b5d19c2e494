/*
 * Runs one report window from its template file to preview, paper, export or redesign. The first
 * show event calls BeforeShowReport and then ShowReport, which loads MuBanFile, prepares the
 * report and hands the pages to the preview. The toolbar buttons lead to the same public methods a
 * caller can use, while ZhiJieDaYin prints without showing the window at all. All paths share the
 * one m_report, so the datasets and functions registered by FormCreate and the descendants must be
 * in place before it is prepared.
 */
#include "client/printing/DaYinBase.h"

#include "client/printing/DaYinFunctions.h"
#include "client/printing/PrintTarget.h"
#include "client/printing/TemplateStore.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/ReportAliases.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "shared/MD5.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using platform::OleVariant;
using platform::report::ExportFormat;
using platform::report::ReportPreview;

namespace {

const QString kLoadFailed = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

struct TFrmDaYinBase::Ui
{
    QHBoxLayout *tools = nullptr;
    QComboBox *zoom = nullptr;
    QToolButton *exportButton = nullptr;
    ReportPreview *preview = nullptr;
};

TFrmDaYinBase::TFrmDaYinBase(QWidget *owner, int dyfs)
    : TFrmBase(owner), fdyfs(dyfs), m_dm(Dm1), m_ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmDaYinBase"));
    setWindowTitle(QStringLiteral("打印基础窗口"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tlb1"));
    m_ui->tools = new QHBoxLayout(bar);
    m_ui->tools->setContentsMargins(4, 2, 4, 2);

    auto *reShow = toolButton(bar, QStringLiteral("btnChongXian"), QStringLiteral("重显报表"));
    auto *print = toolButton(bar, QStringLiteral("btnDaYin"), QStringLiteral("打印"));
    m_ui->zoom = new QComboBox(bar);
    m_ui->zoom->setObjectName(QStringLiteral("Cbb1"));
    m_ui->zoom->addItems({"10%", "25%", "50%", "75%", "100%", "150%", "200%", "250%", "500%"});
    m_ui->zoom->setCurrentText(QStringLiteral("100%"));
    auto *design = toolButton(bar, QStringLiteral("btnSheJi"), QStringLiteral("设计模板"));
    m_ui->exportButton = toolButton(bar, QStringLiteral("btnDaoChu"), QStringLiteral("导出文件"));
    m_ui->exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_ui->exportButton);
    menu->setObjectName(QStringLiteral("pmExport"));
    const std::pair<const char *, ExportFormat> items[] = {
        {"保存Xls格式(需要安装Excel)", ExportFormat::Xls},
        {"保存XML格式(无需安装Excel)", ExportFormat::SpreadsheetXml},
        {"保存PDF格式", ExportFormat::Pdf},
        {"保存JPG图像格式", ExportFormat::Jpeg},
        {"保存HTML网页格式", ExportFormat::Html},
        {"保存RTF富文本格式", ExportFormat::Rtf},
    };
    for (const auto &[text, format] : items) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        // A structured binding cannot be captured by a lambda before C++20, so the lambda takes
        // this plain copy.
        const ExportFormat f = format;
        connect(a, &QAction::triggered, this, [this, f] { DaoChu(f); });
        // PDF files come from printing to the PDF entry of the printer box.
        a->setVisible(f != ExportFormat::Pdf);
    }
    m_ui->exportButton->setMenu(menu);

    m_ui->tools->addWidget(reShow);
    m_ui->tools->addWidget(print);
    m_ui->tools->addWidget(new QLabel(QStringLiteral("显示比例"), bar));
    m_ui->tools->addWidget(m_ui->zoom);
    m_ui->tools->addWidget(design);
    m_ui->tools->addWidget(m_ui->exportButton);
    // The stretch stays the last item of the toolbar; AddToolWidget counts on that.
    m_ui->tools->addStretch();
    layout->addWidget(bar);
    m_ui->preview = new ReportPreview(this);
    m_ui->preview->setObjectName(QStringLiteral("frxPreview1"));
    layout->addWidget(m_ui->preview, 1);

    connect(reShow, &QToolButton::clicked, this, [this] { ChongXianBaoBiao(); });
    connect(print, &QToolButton::clicked, this, [this] { DaYin(); });
    connect(design, &QToolButton::clicked, this, [this] { SheJiMuBan(); });
    // Connected only after the combo got its starting "100%" and the preview exists, since
    // SetZoomText uses the preview.
    connect(m_ui->zoom, &QComboBox::currentTextChanged, this, &TFrmDaYinBase::SetZoomText);
    // The handler makes a virtual call when the report asks for a function, by which time the
    // object is complete, so a descendant's override answers. The last answer stays readable in
    // fFunResult.
    m_report.setFunctionHandler([this](const QString &name, const QList<OleVariant> &args) {
        fFunResult = FrxRpt1UserFunction(name, args);
        return fFunResult;
    });
}

TFrmDaYinBase::~TFrmDaYinBase() = default;

ReportPreview *TFrmDaYinBase::Preview() const
{
    return m_ui->preview;
}

// Calls `set` only with a packet that parsed, so after a failure the data set earlier is still in
// force.
bool TFrmDaYinBase::LoadPacket(const QString &xml, QString *error,
                               const std::function<void(platform::db::DataPacket)> &set)
{
    auto p = platform::db::DataPacket::fromXml(xml, error);
    if (!p)
        return false;
    set(std::move(*p));
    return true;
}

void TFrmDaYinBase::AddToolWidget(QWidget *widget)
{
    // Inserts before the closing stretch. With the base's six widgets and the stretch the count is
    // 7, so the first added widget goes to index 6 and the next one to index 7, behind it.
    m_ui->tools->insertWidget(m_ui->tools->count() - 1, widget);
}

// Calls the pure virtual FuChuZhi, so it cannot run from this class's constructor, where the
// descendant's part does not exist yet.
void TFrmDaYinBase::FormCreate()
{
    // Comes before FrxAddFunction so that whatever it sets is there to be read; the document
    // window's override, for instance, registers functions depending on HasConBiao.
    FuChuZhi();
    FrxAddFunction();
    // Maximised where a window manager does it; the size for a restored window, or where none
    // does (a bare X server), is most of the screen rather than the toolbar's width.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.85);
    setWindowState(windowState() | Qt::WindowMaximized);
    m_report.setDataset(XiTonSeZhiDataset(XtszInfo, CurUser.Name));
}

void TFrmDaYinBase::FrxAddFunction()
{
    for (const auto &f : DaYinBaseFunctions())
        m_report.registerFunction(f);
}

OleVariant TFrmDaYinBase::FrxRpt1UserFunction(const QString &name, const QList<OleVariant> &args)
{
    return DaYinFunctionValue(name, args);
}

void TFrmDaYinBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Neither they nor a second show() load the report again, which would throw away the
    // operator's place in the preview.
    if (event->spontaneous() || m_shownOnce)
        return;
    // Set before the report is shown, because a failed load opens a message box and a further show
    // event during it must not start another load.
    m_shownOnce = true;
    BeforeShowReport();
    ShowReport();
}

// Reads the template from disk on each call, so a changed file is picked up and unsaved changes to
// the report in memory are dropped. On failure the preview is emptied, so that pages of an earlier
// run are not taken for the current ones.
bool TFrmDaYinBase::ShowReport()
{
    QString error;
    if (!m_report.loadFromFile(MuBanFile, &error) || !m_report.prepare(&error)) {
        m_ui->preview->clear();
        InfoBox(kLoadFailed);
        return false;
    }
    m_ui->preview->setReport(m_report.prepared());
    return true;
}

void TFrmDaYinBase::ChongXianBaoBiao()
{
    ShowReport();
}

void TFrmDaYinBase::SetZoomText(const QString &text)
{
    // Text that is not a zoom value gives no result and leaves the zoom as it is.
    if (const auto zoom = ReportPreview::zoomFromText(text)) {
        m_ui->preview->setZoom(*zoom);
        m_ui->preview->setFocus();
    }
}

// Prepares the loaded template again without rereading the file, so that datasets replaced since
// the preview are printed with their present rows. The window closes after a successful print; a
// false result with an empty error leaves it open without a message.
void TFrmDaYinBase::DaYin()
{
    if (!CanPrintToCurrent()) {
        InfoBox(QStringLiteral("您电脑中没有安装打印机！"));
        return;
    }
    QString error;
    if (!m_report.prepare(&error)) {
        InfoBox(error);
        return;
    }
    if (PrintToCurrent(m_report.prepared(), {fdyfs, true, ExportPresetName()}, this, &error))
        close();
    else if (!error.isEmpty())
        InfoBox(error);
}

// The show event never runs on this path, so SetZhi does the preparation here; in the document
// window it reads the stored minimum and rebuilds the blank lines. It must come before prepare,
// which lays out the rows. Each failure is reported here, and the caller gets only false.
bool TFrmDaYinBase::ZhiJieDaYin()
{
    SetZhi();
    QString error;
    if (!m_report.loadFromFile(MuBanFile, &error)) {
        InfoBox(kLoadFailed);
        return false;
    }
    if (!CanPrintToCurrent()) {
        InfoBox(QStringLiteral("您电脑中没有安装打印机！"));
        return false;
    }
    if (!m_report.prepare(&error)) {
        InfoBox(error);
        return false;
    }
    const bool ok =
        PrintToCurrent(m_report.prepared(), {fdyfs, false, ExportPresetName()}, this, &error);
    if (!ok && !error.isEmpty())
        InfoBox(error);
    return ok;
}

// Needs the QxMuBanGuanLi right. The designer edits m_report and the template file; only when the
// file has changed does its content go through ReplaceTemplate under MuBanLeiXin and MuBanMin.
void TFrmDaYinBase::SheJiMuBan()
{
    if (!CurUser.GetQuanXian(QxMuBanGuanLi)) {
        InfoBox(QStringLiteral("此操作需要：") + QuanXianMinCen(QxMuBanGuanLi) +
                QStringLiteral(" 权限！"));
        return;
    }
    // The designer works on what the file holds now, shown or not.
    QString error;
    if (!m_report.loadFromFile(MuBanFile, &error)) {
        InfoBox(kLoadFailed);
        return;
    }
    // Comparing the hash before and after tells whether the content changed, whatever way the
    // designer was closed. A save that writes the same bytes counts as no change and is not sent
    // on.
    const QString before = MD5FileHex(MuBanFile);
    {
        platform::report::ReportDesigner designer(&m_report, MuBanFile, this);
        platform::prompts().execDialog(&designer);
    }
    if (MD5FileHex(MuBanFile) == before) {
        // Even without a change in the file, the report in memory may hold edits that were not
        // saved; loading again brings it back to the file.
        ShowReport();
        return;
    }
    QFile file(MuBanFile);
    if (!file.open(QIODevice::ReadOnly) || !m_dm) {
        InfoBox(QStringLiteral("保存模板失败！") + file.errorString());
        return;
    }
    const QByteArray body = file.readAll();
    TDm1TemplateServer server(*m_dm);
    TLocalTemplates local(m_dm->SqlConXiangGuanSeZhi());
    const TemplateChange c = ReplaceTemplate(server, local, MuBanLeiXin, MuBanMin, body);
    // After either failure the preview keeps the pages it had; only a change that reached both
    // stores is shown.
    if (c.step == TemplateChange::ServerRefused)
        InfoBox(QStringLiteral("保存模板失败！") + c.text);
    else if (c.step == TemplateChange::LocalFailed)
        InfoBox(QStringLiteral("更新本地模板失败！"));
    else
        ShowReport();
}

// Exports the pages already prepared and prepares them only when there are none, so the file
// matches what the preview shows. A false result from the dialog with an empty error gives no
// message. The result tells of the export alone: it stays true even if refreshing the preview
// afterwards fails.
bool TFrmDaYinBase::DaoChu(ExportFormat format)
{
    QString error;
    if (m_report.prepared().pages.isEmpty() && !m_report.prepare(&error)) {
        InfoBox(error);
        return false;
    }
    if (!platform::report::exports::exportWithDialog(
            this, format, m_report.prepared(), ExportPresetName(), QDir::homePath(), &error)) {
        if (!error.isEmpty())
            InfoBox(error);
        return false;
    }
    ShowReport();
    return true;
}
