/*
 * Imports rows of an .xls sheet into the table named by the config. Choosing a file opens the
 * workbook and lists its sheets; choosing a sheet reads its header row and proposes a mapping from
 * the importable captions to the sheet's columns, which the user can alter in the grid. Starting
 * the import turns the grid into mappings, reads the whole sheet and hands the rows to an
 * Importer, which works through callbacks for sending statements, drawing counters, logging,
 * progress and looking up stored keys. The workbook stays open between these steps, so each one
 * depends on the one before.
 */
#include "client/basedata/ExcelImport.h"

#include "client/shell/ClientClassesUnit1.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "platform/prompts/Prompts.h"
#include "platform/xls/XlsReader.h"
#include "shared/ClockKeys.h"
#include "shared/CommandNumbers.h"
#include "shared/ErrLog.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"
#include "shared/SqlText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::OleVariant;

namespace {

// Numbers passed along with the log entries to tell the failing steps apart. They exceed 32 bits,
// hence qint64.
constexpr qint64 kOpenFailed = 201202061010;
constexpr qint64 kHeaderFailed = 201202061115;
constexpr qint64 kRowsFailed = 201202061414;
constexpr qint64 kRowRefused = 201202061420;
constexpr int kXlsCol = 2;

// Packs a string list into the variant array that dmExcSql and dmGetSj2 are given, in the same
// order.
OleVariant texts(const QStringList &list)
{
    QList<OleVariant> elements;
    for (const QString &s : list)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

} // namespace

// captions and the grid run in parallel: captions.at(r) belongs to grid row r + 1, because row 0
// holds the titles. lstColumns is an invisible store for the sheet's column names; it feeds both
// the pick list and the import.
struct TFrmExcelImport::Ui
{
    QLineEdit *EdtFile = nullptr;
    QComboBox *cbbSheet = nullptr;
    TMyStringGrid2 *StrGrd1 = nullptr;
    QListWidget *lstColumns = nullptr;
    QLabel *pnlImporting = nullptr;
    QProgressBar *pb1 = nullptr;
    QWidget *body = nullptr;
    platform::xls::XlsReader book;
    QStringList captions;
};

// The config parameter is moved from in the initializer list, so the body has to read m_config
// instead.
TFrmExcelImport::TFrmExcelImport(TDm1 &dm, ExcelImportConfig config, QWidget *parent)
    : TFrmBase(parent), m_ui(std::make_unique<Ui>()), m_dm(dm), m_config(std::move(config))
{
    setObjectName(QStringLiteral("FrmExcelImport"));
    setWindowTitle(QStringLiteral("Excel导入"));
    sName = QStringLiteral("ExcelImport");
    auto *layout = new QVBoxLayout(this);
    m_ui->body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_ui->body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Excel文件"), m_ui->body));
    m_ui->EdtFile = new QLineEdit(m_ui->body);
    m_ui->EdtFile->setObjectName(QStringLiteral("EdtFile"));
    m_ui->EdtFile->setReadOnly(true);
    fileRow->addWidget(m_ui->EdtFile, 1);
    auto *select = new QPushButton(QStringLiteral("选择Excel文件"), m_ui->body);
    select->setObjectName(QStringLiteral("btnSelect"));
    fileRow->addWidget(select);
    bodyLayout->addLayout(fileRow);

    auto *sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("当前工作表"), m_ui->body));
    m_ui->cbbSheet = new QComboBox(m_ui->body);
    m_ui->cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    sheetRow->addWidget(m_ui->cbbSheet, 1);
    auto *start = new QPushButton(QStringLiteral("开始导入"), m_ui->body);
    start->setObjectName(QStringLiteral("btnImport"));
    sheetRow->addWidget(start);
    bodyLayout->addLayout(sheetRow);

    auto *group = new QGroupBox(QStringLiteral("字段映射关系"), m_ui->body);
    group->setObjectName(QStringLiteral("grpMapping"));
    auto *groupLayout = new QVBoxLayout(group);
    m_ui->StrGrd1 = new TMyStringGrid2(group);
    m_ui->StrGrd1->setObjectName(QStringLiteral("StrGrd1"));
    groupLayout->addWidget(m_ui->StrGrd1);
    m_ui->lstColumns = new QListWidget(group);
    m_ui->lstColumns->setObjectName(QStringLiteral("lstColumns"));
    m_ui->lstColumns->setVisible(false);
    bodyLayout->addWidget(group, 1);
    layout->addWidget(m_ui->body, 1);

    // The panel and the bar are children of the dialog and not of body, so disabling body during
    // an import does not disable them too.
    m_ui->pnlImporting = new QLabel(this);
    m_ui->pnlImporting->setObjectName(QStringLiteral("pnlImporting"));
    m_ui->pnlImporting->setStyleSheet(QStringLiteral("background: red; color: white;"));
    m_ui->pnlImporting->setVisible(false);
    layout->addWidget(m_ui->pnlImporting);
    m_ui->pb1 = new QProgressBar(this);
    m_ui->pb1->setObjectName(QStringLiteral("pb1"));
    m_ui->pb1->setVisible(false);
    layout->addWidget(m_ui->pb1);

    // One row per importable column; only the sheet column can be chosen, from a list.
    m_ui->captions = excelimport::ImportableCaptions(m_config.Lbzd);
    TMyStringGrid2Model &grid = m_ui->StrGrd1->Content();
    grid.SetColCount(3);
    grid.SetRowCount(int(m_ui->captions.size()) + 1);
    grid.SetXuHaoLieBiaoTi(QStringLiteral("序号"));
    grid.SetCells(0, 0, QStringLiteral("序号"));
    grid.SetCells(1, 0, QStringLiteral("软件字段"));
    grid.SetCells(kXlsCol, 0, QStringLiteral("Excel字段"));
    grid.SetColWidths(0, 50);
    grid.SetColWidths(1, 150);
    grid.SetColWidths(kXlsCol, 150);
    for (int r = 0; r < m_ui->captions.size(); ++r) {
        grid.SetCells(0, r + 1, QString::number(r + 1));
        grid.SetCells(1, r + 1, m_ui->captions.at(r));
    }
    m_ui->StrGrd1->OnGetCellReadOnly = [](int col, int) { return col != kXlsCol; };
    m_ui->StrGrd1->OnGetEditStyle = [](int col, int, TEditStyle &style) {
        style = col == kXlsCol ? esPickList : esSimple;
    };
    // Reads lstColumns at each request, so the choices follow the current sheet without the grid
    // being told of a change.
    m_ui->StrGrd1->OnGetPickListitems = [this](int, int, QStringList &items) {
        items.clear();
        for (int i = 0; i < m_ui->lstColumns->count(); ++i)
            items << m_ui->lstColumns->item(i)->text();
    };

    connect(select, &QPushButton::clicked, this, &TFrmExcelImport::btnSelectClick);
    connect(start, &QPushButton::clicked, this, &TFrmExcelImport::btnImportClick);
    connect(m_ui->cbbSheet, &QComboBox::currentIndexChanged, this, &TFrmExcelImport::SheetChanged);
    resize(520, 460);
}

TFrmExcelImport::~TFrmExcelImport() = default;

void TFrmExcelImport::btnSelectClick()
{
    const QString file = platform::prompts().openFileName(
        this, QStringLiteral("请选择相应的Excel文件"), QString(), QStringLiteral("Excel(*.xls)"));
    // An empty name means the file dialog was cancelled; the workbook opened before stays in use.
    if (file.isEmpty())
        return;
    m_ui->EdtFile->setText(file);
    openWorkbook(file);
}

// Replaces the current workbook and returns true only when the new one opened and has at least one
// sheet. Each way out calls SheetChanged once, so the column list never keeps names from the
// previous file.
bool TFrmExcelImport::openWorkbook(const QString &fileName)
{
    m_ui->book.close();
    // clear() and addItems() would otherwise emit currentIndexChanged and run SheetChanged while
    // the combo box is half filled. With the signal blocked, the explicit calls below are what
    // refreshes the grid.
    const QSignalBlocker block(m_ui->cbbSheet);
    m_ui->cbbSheet->clear();
    QString error;
    if (!m_ui->book.open(fileName, &error)) {
        ShowErrorAndLog(
            QStringLiteral("打开Excel文件时失败，请检查文件是否存在，或者是否是加密文件！") + error,
            error, AppInfo.LogFile, kOpenFailed);
        SheetChanged();
        return false;
    }
    m_ui->cbbSheet->addItems(m_ui->book.sheetNames());
    if (m_ui->cbbSheet->count() == 0) {
        InfoBox(QStringLiteral("该文件没有工作表或者文件不合规范，请使用Excel打开后重新编辑！"));
        SheetChanged();
        return false;
    }
    m_ui->cbbSheet->setCurrentIndex(0);
    SheetChanged();
    return true;
}

// Rebuilds the column list and the proposed mapping for the selected sheet. With no workbook or no
// sheet (index -1), names stays empty and PreMap works from an empty list.
void TFrmExcelImport::SheetChanged()
{
    TMyStringGrid2Model &grid = m_ui->StrGrd1->Content();
    m_ui->lstColumns->clear();
    const int sheet = m_ui->cbbSheet->currentIndex();
    QStringList names;
    if (m_ui->book.isOpen() && sheet >= 0) {
        QString error;
        if (!m_ui->book.headerRow(sheet, &names, &error)) {
            // This query is never executed; it only tells the reader of the message and the log
            // which sheet failed, as in select top 1 * from [Sheet1].
            const QString query =
                QStringLiteral("select top 1 * from [") + m_ui->cbbSheet->currentText() + u']';
            ShowErrorAndLog(QStringLiteral("在取得Excel表字段时失败！") + error + query,
                            error + query, AppInfo.LogFile, kHeaderFailed);
            return;
        }
    }
    m_ui->lstColumns->addItems(names);
    const QStringList mapped = excelimport::PreMap(int(m_ui->captions.size()), names);
    for (int r = 0; r < mapped.size(); ++r)
        grid.SetCells(kXlsCol, r + 1, mapped.at(r));
}

void TFrmExcelImport::btnImportClick()
{
    if (!m_ui->book.isOpen()) {
        InfoBox(QStringLiteral("请打开一个Excel文件！"));
        return;
    }
    TMyStringGrid2Model &grid = m_ui->StrGrd1->Content();
    // Entry r is the sheet column chosen for captions.at(r), so unmapped rows must stay in the
    // list as empty strings to keep the two aligned.
    QStringList xlsFields;
    for (int r = 0; r < m_ui->captions.size(); ++r)
        xlsFields << grid.Cells(kXlsCol, r + 1).trimmed();
    QStringList columns;
    for (int i = 0; i < m_ui->lstColumns->count(); ++i)
        columns << m_ui->lstColumns->item(i)->text();
    QList<YinSe> mappings;
    QString message;
    if (!excelimport::BuildYinSe(m_config.Lbzd, m_ui->captions, xlsFields, columns, &mappings,
                                 &message)) {
        InfoBox(message);
        return;
    }
    // The whole sheet is read into memory before anything is sent, so a read error ends the import
    // with no record stored.
    QList<QList<OleVariant>> rows;
    QString error;
    if (!m_ui->book.readSheet(m_ui->cbbSheet->currentIndex(), &rows, &error)) {
        const QString query =
            QStringLiteral("select * from [") + m_ui->cbbSheet->currentText() + u']';
        ShowErrorAndLog(QStringLiteral("在取得Excel表数据时失败！") + error + query, error + query,
                        AppInfo.LogFile, kRowsFailed);
        return;
    }
    // The guard is needed because removeFirst() must not be called on an empty list. A sheet of
    // 251 rows leaves 250, which is both the announced count and the bar's range.
    if (!rows.isEmpty())
        rows.removeFirst(); // the header row

    m_ui->pnlImporting->setText(QStringLiteral("正在导入记录，共需要导入：") +
                                QString::number(rows.size()) + QStringLiteral("条记录。"));
    m_ui->pb1->setRange(0, int(rows.size()));
    m_ui->pb1->setValue(0);
    m_ui->pnlImporting->setVisible(true);
    m_ui->pb1->setVisible(true);
    // Progress handling below processes events in the middle of the run; the disabled body keeps
    // the user from starting a second import or changing the sheet meanwhile.
    m_ui->body->setEnabled(false);
    // Undoes the import state on every way out of the method, exceptions included. It runs at the
    // end of the scope, so the closing message still appears over the disabled body.
    struct Restore
    {
        Ui *ui;
        ~Restore()
        {
            ui->body->setEnabled(true);
            ui->pnlImporting->setVisible(false);
            ui->pb1->setVisible(false);
        }
    } restore{m_ui.get()};

    TCommandInfo cmd;
    // The local variable cmd does not get in the way here: name lookup before :: ignores
    // variables.
    cmd.MessageID = cmd::ExcelImported;
    cmd.Par1 = OleVariant(m_config.StName);
    cmd.CtrlFormHandle = m_config.CmdFormHwnd;
    const auto qx = std::uint8_t(m_config.TjQx);
    using Sent = excelimport::Importer::Sent;
    excelimport::Importer importer(
        [this, cmd, qx](const QStringList &statements, QString *reason) {
            // Tried before each batch, so a link that broke during the import is reopened when the
            // next statements are sent.
            if (!linkOpen(reason))
                return Sent::LinkLost;
            if (m_dm.dmExcSql(texts(statements), OleVariant(QString()), qx, cmd, *reason))
                return Sent::Stored;
            // Separates a batch the server turned down from one that failed because the connection
            // went away; the importer receives the two as different outcomes.
            return TDm1::IsLostLink(*reason) ? Sent::LinkLost : Sent::Refused;
        },
        [](int count) { return ClockKeys::process().dateCounters(count); },
        [](const QString &text) { WriteErrLog(text, AppInfo.LogFile, kRowRefused); },
        [this](int done) {
            m_ui->pb1->setValue(done);
            // At 400 done pending events are handled, at 450 only the bar is set. User input is
            // held back and not discarded, so clicks made meanwhile arrive later.
            if (done % 200 == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [this](const QStringList &keys) { return storedKeys(keys); });
    importer.SetBatchSize(BatchSize);
    LastResult = importer.Run(m_config.TbName, mappings, columns, rows);
    // The opener's list is reloaded only when something was sent; Refresh may be left unset.
    if (LastResult.sent > 0 && m_config.Refresh)
        m_config.Refresh();
    InfoBox(excelimport::ClosingMessage(LastResult));
}

bool TFrmExcelImport::linkOpen(QString *reason)
{
    // A broken link stays closed until something opens it again; the session it carried
    // outlives it on the server.
    IServerLink *link = m_dm.SqlCon1();
    // Having no link object counts as open, since there is nothing to reopen; callers then go on
    // to m_dm directly.
    if (!link || link->isOpen())
        return true;
    QString error;
    if (link->open(&error))
        return true;
    *reason = error;
    return false;
}

// Returns those of the given keys that already exist in the target table. An empty set means none
// is stored, while nullopt means the answer is unknown because the link, the query or a result
// packet failed; callers must keep the two apart.
std::optional<QSet<QString>> TFrmExcelImport::storedKeys(const QStringList &keys)
{
    QString error;
    if (!linkOpen(&error))
        return std::nullopt;
    // One query per 500 keys: Firebird takes at most 1,500 values in an IN list.
    constexpr int kKeysPerQuery = 500;
    QStringList queries;
    // 1,200 keys give three queries of 500, 500 and 200, as mid() stops at the end of the list.
    for (int first = 0; first < keys.size(); first += kKeysPerQuery) {
        QStringList quoted;
        for (const QString &key : keys.mid(first, kKeysPerQuery))
            quoted << SqlQuoted(key);
        queries << QStringLiteral("select id from ") + m_config.TbName +
                       QStringLiteral(" where id in (") + quoted.join(u',') + u')';
    }
    OleVariant results;
    if (!m_dm.dmGetSj2(texts(queries), results, 2))
        return std::nullopt;
    QSet<QString> stored;
    // Results are matched to queries by position, counted from the array's own lower bound, which
    // need not be 0.
    for (int q = 0; q < queries.size(); ++q) {
        QString why;
        const std::optional<platform::db::DataPacket> packet =
            platform::db::DataPacket::fromXml(results.at(results.lowBound() + q).toString(), &why);
        // One unreadable packet voids the whole answer: a partial set would make keys that are
        // stored look new.
        if (!packet) {
            WriteErrLog(why, AppInfo.LogFile, kRowRefused);
            return std::nullopt;
        }
        for (int r = 0; r < packet->rowCount(); ++r)
            stored.insert(packet->value(r, 0).displayText());
    }
    return stored;
}

// Blocks until the dialog is closed. The dialog is a local, so its LastResult is gone on return
// and the opener learns of new records through config.Refresh.
void ShowExcelImport(TDm1 &dm, const ExcelImportConfig &config, QWidget *parent)
{
    TFrmExcelImport dialog(dm, config, parent);
    dialog.fIsShowModal = true;
    platform::prompts().execDialog(&dialog);
}
