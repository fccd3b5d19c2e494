#include "client/shell/ZangTaoXuanZe.h"

#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/DialogParts.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "shared/FolderUtils.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool IsSafeZtDir(const QString &dirName)
{
    if (dirName.isEmpty() || dirName.size() > 64)
        return false;
    for (QChar c : dirName) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!ok)
            return false;
    }
    return true;
}

void PruneLocalZtFolders(const QString &dataPath, const QStringList &serverDirs,
                         QStringList *deleted)
{
    QStringList folders;
    GetSubFolders(dataPath, &folders);
    for (const QString &folder : std::as_const(folders)) {
        const QString name = QFileInfo(folder).fileName();
        if (serverDirs.contains(name, Qt::CaseInsensitive))
            continue;
        // DeleteFolder refuses links and anything outside the data folder.
        if (DeleteFolder(dataPath, folder) && deleted)
            *deleted << name;
    }
}

namespace {

bool copyTree(const QDir &from, const QDir &to, QString *error)
{
    if (!to.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make ") + to.path();
        return false;
    }
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink())
            continue;
        const QString dest = to.filePath(e.fileName());
        if (e.isDir()) {
            if (!copyTree(QDir(e.filePath()), QDir(dest), error))
                return false;
        } else if (!QFile::copy(e.filePath(), dest)) {
            *error = QStringLiteral("cannot copy ") + e.filePath();
            return false;
        } else {
            QFile::setPermissions(dest, QFile::permissions(dest) | QFile::WriteOwner);
        }
    }
    return true;
}

} // namespace

bool CopyTemplateFolder(const QString &source, const QString &target, QString *error)
{
    QString why;
    const QFileInfo src(source);
    if (!src.isDir() || src.isSymLink()) {
        why = QStringLiteral("no template folder ") + source;
    } else if (QFileInfo::exists(target)) {
        why = QStringLiteral("the target exists already");
    } else if (copyTree(QDir(source), QDir(target), &why)) {
        return true;
    } else {
        QDir(target).removeRecursively();
    }
    if (error)
        *error = why;
    return false;
}

bool EnterZt(const QString &dataPath, const QString &appPath, const QString &ztm,
             const QString &ztDir, TZtInfo *zt, QString *error)
{
    const QString failText = QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！");
    if (!IsSafeZtDir(ztDir)) {
        if (error)
            *error = QStringLiteral("账套文件夹名称不合规范：") + ztDir;
        return false;
    }
    const QString path = dataPath + ztDir + u'/';
    if (!QFileInfo(path).isDir()) {
        QString why;
        if (!CopyTemplateFolder(appPath + QStringLiteral("defzt"), path, &why)) {
            if (error)
                *error = failText;
            return false;
        }
    }
    zt->Name = ztm;
    zt->DirName = ztDir;
    zt->Path = path;
    zt->IniFile = path + QStringLiteral("Set.Ini");
    return true;
}

TFrmZangTaoXuanZe::TFrmZangTaoXuanZe(QWidget *parent) : TFrmBase(parent)
{
    setObjectName(QStringLiteral("FrmZangTaoXuanZe"));
    setWindowTitle(QStringLiteral("账套选择"));
    SetBorderSizeable(false);
    setFixedSize(620, 380);
    auto *layout = new QVBoxLayout(this);
    AddDialogHeader(this, layout, QStringLiteral("账套选择"));
    m_grid = new platform::grid::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DbGrd1"));
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    auto *notice =
        new QLabel(QStringLiteral("出于安全性考虑，网络版对账套的管理需要在服务端进行。"), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setStyleSheet(QStringLiteral("color: red;"));
    auto *enter = new QPushButton(QStringLiteral("进入当前账套"), this);
    enter->setObjectName(QStringLiteral("btn1"));
    enter->setDefault(true);
    auto *btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btn5"));
    buttons->addWidget(notice, 1);
    buttons->addWidget(enter);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(enter, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn1Click);
    connect(btnClose, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn5Click);
    connect(m_grid, &platform::grid::DataGrid::rowDoubleClicked, this,
            &TFrmZangTaoXuanZe::btn1Click);
    connect(m_grid, &platform::grid::DataGrid::enterPressed, this, &TFrmZangTaoXuanZe::btn1Click);

    // A failed list closes the dialog once it is up, so the start-up ends.
    m_tmr1.setSingleShot(true);
    m_tmr1.setInterval(1);
    connect(&m_tmr1, &QTimer::timeout, this, [this] { close(); });
}

void TFrmZangTaoXuanZe::ChuShiZhi()
{
    sName = QStringLiteral("ztxzSname");
    fIniFile = AppInfo.IniFile;
    fConfigPath = AppInfo.SetPath;
}

QString TFrmZangTaoXuanZe::layoutFile() const
{
    return fConfigPath + sName + QStringLiteral("dg1.db");
}

void TFrmZangTaoXuanZe::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_loaded || event->spontaneous())
        return;
    m_loaded = true;
    ZtLbzdSetPro(Lbzd);
    Lbzd.SetFromFile(layoutFile());
    Lbzd.FillDbgrdCol(m_grid);
    if (!FillDbGrd1())
        m_tmr1.start();
}

bool TFrmZangTaoXuanZe::FillDbGrd1()
{
    QString xml;
    if (!Dm1 || !Dm1->dmGetZtList(xml)) {
        InfoBox(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    QString error;
    std::optional<platform::db::DataPacket> packet = platform::db::DataPacket::fromXml(xml, &error);
    if (!packet) {
        InfoBox(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    const int dirField = packet->fieldIndex(u"ZTDIR");
    const int nameField = packet->fieldIndex(u"ZTM");
    QStringList serverDirs;
    for (int r = 0; r < packet->rowCount() && dirField >= 0; ++r)
        serverDirs << packet->value(r, dirField).toString();
    m_grid->setDataPacket(*packet);
    fitDateColumns();

    PruneLocalZtFolders(AppInfo.DataPath, serverDirs);

    if (packet->rowCount() > 0 && nameField >= 0) {
        const QString first = packet->value(0, nameField).toString();
        const QString last = IniReadString(QStringLiteral("LastZangTao"),
                                           QStringLiteral("LastZangTao"), AppInfo.IniFile, first);
        int row = 0;
        for (int r = 0; r < packet->rowCount(); ++r) {
            if (packet->value(r, nameField).toString().compare(last, Qt::CaseInsensitive) == 0) {
                row = r;
                break;
            }
        }
        m_grid->setCurrentRow(row);
    }
    return true;
}

// A creation time is useless cut off; a column narrower than its dates grows to fit them.
void TFrmZangTaoXuanZe::fitDateColumns()
{
    QTableView *view = m_grid->view();
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const int index = Lbzd.IndexOfDbZdm(m_grid->column(c).fieldName);
        if (index < 0 ||
            (Lbzd.ColInfos[index].Sjlx != sjlxRqsj && Lbzd.ColInfos[index].Sjlx != sjlxRq))
            continue;
        // Public through the base class; the table view's own version answers.
        const int need = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c),
                                  view->horizontalHeader()->sectionSizeHint(c));
        if (view->columnWidth(c) < need)
            view->setColumnWidth(c, need);
    }
}

void TFrmZangTaoXuanZe::btn1Click()
{
    const platform::db::DataPacket &packet = m_grid->dataPacket();
    const int row = m_grid->currentRow();
    if (packet.rowCount() == 0 || row < 0 || row >= packet.rowCount()) {
        InfoBox(QStringLiteral("没有登录的账套"));
        return;
    }
    const int nameField = packet.fieldIndex(u"ZTM");
    const int dirField = packet.fieldIndex(u"ZTDIR");
    const QString name = nameField >= 0 ? packet.value(row, nameField).toString() : QString();
    const QString dir = dirField >= 0 ? packet.value(row, dirField).toString() : QString();
    TZtInfo zt;
    QString error;
    if (!EnterZt(AppInfo.DataPath, AppInfo.AppPath, name, dir, &zt, &error)) {
        InfoBox(error);
        return;
    }
    ZtInfo = zt;
    IniWriteString(QStringLiteral("LastZangTao"), QStringLiteral("LastZangTao"), ZtInfo.Name,
                   AppInfo.IniFile);
    HadSelect = true;
    close();
}

void TFrmZangTaoXuanZe::btn5Click()
{
    close();
}

void TFrmZangTaoXuanZe::closeEvent(QCloseEvent *event)
{
    TFrmBase::closeEvent(event);
    if (!event->isAccepted())
        return;
    Lbzd.SetColSortandWidthFromDbGrd(m_grid);
    Lbzd.SaveToFile(layoutFile());
}
