/*
 * Runs the server's desktop window together with the control that starts and stops the network
 * service. At each start the control reads the ini file into a TServerSettings and passes it to
 * the container, so a changed value counts from the next start. The window owns the account-list
 * database, which the container and the account administration share. The first show event starts
 * the service if it is not yet running, then fills the grid of account sets. Starts and stops end
 * in SetServerState, which redraws labels, button and tray icon from IsRunning. Account operations
 * pass their guards (selected row, stopped service, password, confirmation) before m_admin changes
 * anything.
 */
#include "server/ZuCuangKou.h"

#include "platform/grid/DataGrid.h"
#include "platform/prompts/Prompts.h"
#include "server/IpDisplay.h"
#include "server/Update.h"
#include "shared/ErrLog.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include <sodium.h>
#include <unistd.h>

#include <algorithm>

namespace {

const QString kMustStop = QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。");
const QString kNoRow = QStringLiteral("没有可供操作的账套！");
const QString kBackupFilter = QStringLiteral("备份文件(.VmBak) (*.VmBak)");

// Returns an absolute, cleaned path that ends in exactly one slash, so that callers can append
// names by plain concatenation. With /opt as the current directory, "srv/app/" becomes
// "/opt/srv/app/".
QString withSlash(const QString &folder)
{
    // A relative folder is resolved against the current directory now. This has to happen early,
    // because the first show event moves the current directory to the settings folder.
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a trailing slash except on the root itself; without the test "/" would
    // become "//".
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

// One frame of the notification-area icon: a disc whose ring grows with the phase.
QIcon trayFrameIcon(const QColor &color, int phase)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 90));
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setBrush(color);
    // Phases 0 to 3 give radii 6, 8, 10 and 12. The largest disc spans 4 to 28 and so stays inside
    // the plate drawn from 1 to 31.
    const int r = 6 + 2 * phase;
    p.drawEllipse(QPoint(16, 16), r, r);
    return QIcon(pixmap);
}

QIcon glyph(bool running)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (running) { // the button stops the service
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(5, 5, 14, 14);
    } else {
        p.setBrush(QColor(30, 150, 60));
        const QPointF play[] = {{6, 4}, {20, 12}, {6, 20}};
        p.drawPolygon(play, 3);
    }
    return QIcon(pixmap);
}

// The account-set database as the backup and restore see it.
QString changeExtension(const QString &file, const QString &extension)
{
    const QFileInfo fi(file);
    // Only the last suffix is replaced: "a.b.zip" with ".VmBak" gives "a.b.VmBak". A name without
    // a suffix is kept whole and gets the extension appended.
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    return QDir(fi.path()).filePath(base + extension);
}

} // namespace

TAppInfo_vm MakeAppInfo(const QString &rootFolder)
{
    TAppInfo_vm info;
    info.Name = QStringLiteral("TallyvanServer");
    // The paths below build on this one and rely on its closing slash: root /srv/t gives
    // /srv/t/data/ and /srv/t/set/Set.Ini. Nothing is created on disk here; the window's
    // constructor makes the folders.
    info.AppPath = withSlash(rootFolder);
    info.DataPath = info.AppPath + QStringLiteral("data/");
    info.SetPath = info.AppPath + QStringLiteral("set/");
    info.LogFile = info.SetPath + QStringLiteral("Log.txt");
    info.IniFile = info.SetPath + QStringLiteral("Set.Ini");
    info.Version = QString::fromLatin1(AppVersion);
    return info;
}

// --- TSingleInstance -------------------------------------------------------------------

QString TSingleInstance::DefaultName(const QString &rootFolder)
{
    // The canonical path resolves links and relative parts, so two spellings of one folder give
    // the same name and meet in Claim. The folder must exist: Qt returns an empty canonical path
    // for a missing one, and such folders would share one hash. The user id keeps the names of two
    // users apart, and 16 hex digits keep the socket name short.
    const QByteArray root = QDir(rootFolder).canonicalPath().toUtf8();
    return QStringLiteral("TallyvanServer-%1-%2")
        .arg(getuid())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(root, QCryptographicHash::Sha256).toHex().left(16)));
}

TSingleInstance::TSingleInstance(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name))
{}

// Decides whether this process is the first for its name. True means the name is now served from
// here; false means a running instance answered and was told to show itself, so the caller should
// not go on as a second one.
bool TSingleInstance::Claim()
{
    {
        QLocalSocket other;
        other.connectToServer(m_name);
        if (other.waitForConnected(1000)) {
            // The listening side reacts to the connection itself and does not read this text, so
            // its wording carries no meaning there.
            other.write("show\n");
            other.waitForBytesWritten(1000);
            other.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a name left by a program that ended without cleaning up.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // The access option limits the socket to the same user. Qt applies it when the socket is
    // created, so it has to be set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, hence the loop. Each socket
        // deletes itself once its peer disconnects; otherwise they would pile up under the server
        // until the program ends.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit ShowRequested();
        }
    });
    m_server->listen(m_name);
    return true;
}

// --- TServiceControl -------------------------------------------------------------------

TServiceControl::TServiceControl(TServerContainer1 &container, TAppInfo_vm info)
    : m_container(container), m_info(std::move(info))
{}

// Forces a stored number into the valid range instead of refusing it: 0 becomes 1 and 70000
// becomes 65535. Typed input goes through ParsePort, which refuses such values.
int TServiceControl::ClampPort(int port)
{
    return std::clamp(port, 1, 65535);
}

// A whole decimal number: an optional plus sign, then ASCII digits (leading zeros allowed).
std::optional<int> TServiceControl::ParsePort(const QString &text)
{
    // Spaces are cut before the sign is looked for, so " +0080 " gives 80, while "+ 80" fails on
    // the inner space and "++80" on the second sign.
    QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    if (t.isEmpty())
        return std::nullopt;
    int port = 0;
    for (const QChar c : t) {
        // The comparison is with ASCII digits on purpose of range: QChar::isDigit would also
        // accept digits of other scripts, for which the subtraction below gives wrong values.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps the number small: the largest value ever formed is 65535
        // * 10 + 9 = 655359, so text of any length cannot overflow the int.
        if (port > 65535)
            return std::nullopt;
    }
    // Catches "0" and "000", which pass the digit test but name no usable port.
    if (port < 1)
        return std::nullopt;
    return port;
}

int TServiceControl::ReadPort() const
{
    return ClampPort(IniReadInteger(ServerIni::DataPort, ServerIni::WindowSection, m_info.IniFile,
                                    ServerIni::DefaultPort));
}

bool TServiceControl::WritePort(int port, QString *error)
{
    // Changes the ini file only. A running service keeps the port it was started with until
    // StartServer reads the settings again.
    return IniWriteInteger(ServerIni::DataPort, ServerIni::WindowSection, port, m_info.IniFile,
                           error);
}

// Returns the stored password, or makes one and stores it when the ini file has none. Although
// const, the method can therefore write to the ini file. An empty result means that the random
// generator could not be set up, and StartServer refuses to go on with it.
QString TServiceControl::ConnectionPassword() const
{
    const QString stored =
        IniReadString(ServerIni::ConnectionPassword, ServerIni::Section, m_info.IniFile, QString());
    if (!stored.isEmpty())
        return stored;
    // sodium_init gives 0 on the first call, 1 when it was already initialised and -1 on failure,
    // so only a negative result is an error.
    if (sodium_init() < 0)
        return {};
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    // The 16 random bytes become 32 hex digits, plain text that an ini file can hold.
    const QString made = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
    // Stored so that later starts read this same password instead of making another one, which
    // would no longer match what clients had been given.
    IniWriteString(ServerIni::ConnectionPassword, ServerIni::Section, made, m_info.IniFile);
    return made;
}

// Collects everything the container needs for one start, reading the ini file afresh on each call;
// nothing is cached between starts.
TServerSettings TServiceControl::ReadSettings() const
{
    TServerSettings s;
    s.DataPath = m_info.DataPath;
    s.SetPath = m_info.SetPath;
    s.LogFile = m_info.LogFile;
    s.ConnectionPassword = ConnectionPassword();
    const TDbServer db = ReadDbServer();
    s.DbOptions = db.Options;
    s.DbHost = db.Host;
    // The data path is passed on only when the settings name a database server; otherwise the
    // field keeps its default.
    if (db.IsServer())
        s.DbDataPath = db.DataPath;
    s.ListenAddress =
        IniReadString(ServerIni::ListenAddress, ServerIni::Section, m_info.IniFile, QString());
    // ReadPort has already clamped the number to 1..65535, so the narrowing to 16 bits loses
    // nothing.
    s.Port = quint16(ReadPort());
    s.Limits = ReadTransportLimits(m_info.IniFile);
    return s;
}

TDbServer TServiceControl::ReadDbServer() const
{
    // The leading :: is needed: inside this method the member of the same name hides the free
    // function.
    return ::ReadDbServer(m_info.IniFile, m_info.DataPath);
}

bool TServiceControl::StartServer(QString *error)
{
    // Stopping first makes this usable as a restart as well, and keeps the container from serving
    // the databases while interrupted restores are finished below.
    m_container.StopServer();
    // Must come before the container starts, so that it meets account sets whose restore is
    // settled. The result is kept as texts for StartReport and FinishedRestores, and stays
    // available when the start fails further down.
    m_finishedRestores =
        TZangTaoGuanLi::FinishInterruptedRestores(m_info.DataPath, ReadDbServer(), m_info.LogFile);
    const TServerSettings settings = ReadSettings();
    // Recorded before the first way out, so that Port() names the port that was tried even after a
    // failed start; StartServerQuietly puts it in its message.
    m_port = settings.Port;
    if (settings.ConnectionPassword.isEmpty()) {
        if (error)
            *error = QStringLiteral("no connection password");
        return false;
    }
    m_container.SetSettings(settings);
    if (m_container.StartServer(error))
        return true;
    // A failed start may have got part of the way; stopping brings the container back to a defined
    // state before the caller sees false.
    m_container.StopServer();
    return false;
}

QString TServiceControl::StartReport() const
{
    // Restore messages come first, then the sets that could not be opened. An empty result means
    // there is nothing to report, and showStartProblem hides its area for it.
    QStringList parts = m_finishedRestores;
    const QString unopened = UnopenedSetsText(m_container.UnopenedSets());
    if (!unopened.isEmpty())
        parts << unopened;
    return parts.join(u'\n');
}

void TServiceControl::StopServer()
{
    m_container.StopServer();
}

// --- TFrmZangTaoXinXi ------------------------------------------------------------------

TFrmZangTaoXinXi::TFrmZangTaoXinXi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZangTaoXinXi"));
    setWindowTitle(QStringLiteral("账套信息"));
    auto *layout = new QVBoxLayout(this);
    // Adds a caption and an edit below each other. The edit's address is passed so that the lambda
    // can fill the dialog's own member, which the window reads after the dialog closes.
    auto addRow = [&](const QString &caption, QLineEdit **edit, const QString &name) {
        layout->addWidget(new QLabel(caption, this));
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(name);
        layout->addWidget(*edit);
    };
    addRow(QStringLiteral("账套名"), &Edtztm, QStringLiteral("Edtztm"));
    addRow(QStringLiteral("账套文件夹名"), &EdtZtwjj, QStringLiteral("EdtZtwjj"));
    auto *hint = new QLabel(QStringLiteral("文件夹名只能为数字和字母组合！"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(hint);
    addRow(QStringLiteral("账套备注"), &EdtBeiZu, QStringLiteral("EdtBeiZu"));
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn1"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The confirm button goes through the checks in btn1Click and not straight to accept, so the
    // dialog is accepted only with valid input. Cancel rejects directly and leaves HadSave alone.
    connect(ok, &QPushButton::clicked, this, &TFrmZangTaoXinXi::btn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmZangTaoXinXi::btn1Click()
{
    // The trimmed texts are written back into the edits because the caller takes its values from
    // there; what was checked is then exactly what gets used.
    Edtztm->setText(Edtztm->text().trimmed());
    EdtZtwjj->setText(EdtZtwjj->text().trimmed());
    EdtBeiZu->setText(EdtBeiZu->text().trimmed());
    if (Edtztm->text().isEmpty()) {
        InfoBox(QStringLiteral("账套名不能为空！"));
        return;
    }
    if (EdtZtwjj->text().isEmpty()) {
        InfoBox(QStringLiteral("账套文件夹不能为空！"));
        return;
    }
    // Lowercased before the check, so "Abc1" is tested, shown and handed on as "abc1".
    EdtZtwjj->setText(EdtZtwjj->text().toLower());
    if (!TZangTaoGuanLi::IsValidFolderName(EdtZtwjj->text())) {
        InfoBox(QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！"));
        return;
    }
    // The caller looks at this flag and not at the dialog's result code, so it is set only after
    // all the checks have passed.
    HadSave = true;
    accept();
}

// --- the main window -------------------------------------------------------------------

TFrmZCK_QmrvxS_201109211012::TFrmZCK_QmrvxS_201109211012(const QString &rootFolder, QWidget *parent)
    : QWidget(parent), m_info(MakeAppInfo(rootFolder))
{
    setObjectName(QStringLiteral("FrmZCK_QmrvxS_201109211012"));
    AskBeforeExit = true;
    m_serverClasses = std::make_unique<TServerClasses>(m_tick);
    // The tick starts at zero here and is advanced once a minute by tmr2, whether or not the
    // service runs.
    m_tick.Set(0);
    // Stays true until the first show event. WatchTray reads it too, to tell a window that was
    // hidden from one that was never shown.
    IsSouCiXianShi = true;
    // Both folders have to exist before the objects below read or write files in them.
    QDir().mkpath(m_info.DataPath);
    QDir().mkpath(m_info.SetPath);

    // These settings carry just the paths the container needs to be built. Port, password and
    // database options arrive through SetSettings at each start.
    TServerSettings initial;
    initial.DataPath = m_info.DataPath;
    initial.SetPath = m_info.SetPath;
    initial.LogFile = m_info.LogFile;
    m_container = std::make_unique<TServerContainer1>(*m_serverClasses, m_listDb, initial);
    // The control works on the container made just above and the administration below asks the
    // control for the database server, so the order of these three is fixed.
    m_control = std::make_unique<TServiceControl>(*m_container, m_info);
    platform::db::ConnectOptions listOptions;
    listOptions.password =
        IniReadString(ServerIni::DbPassword, ServerIni::Section, m_info.IniFile, QString());
    m_admin = std::make_unique<TZangTaoGuanLi>(m_listDb, m_info.DataPath, listOptions);
    m_admin->SetDbServer(m_control->ReadDbServer());

    m_getIp = new TFrmGetIp(this);
    const QStringList pages = IniReadStrArr(ServerIni::IpPages, ServerIni::Section, m_info.IniFile,
                                            TFrmGetIp::DefaultPages());
    m_getIp->SetPages(pages);

    // The order matters: SetServerState writes to labels from buildWindow and, through trayFrame,
    // to the icon and frame lists from buildTray.
    buildWindow();
    buildTray();
    SetServerState();
}

TFrmZCK_QmrvxS_201109211012::~TFrmZCK_QmrvxS_201109211012()
{
    // The service is stopped before the list database closes, because the container was built on
    // that same database.
    m_control->StopServer();
    m_listDb.Close();
}

void TFrmZCK_QmrvxS_201109211012::buildWindow()
{
    setWindowTitle(m_info.Name);
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *product = new QLabel(QStringLiteral("Tallyvan 送货单管理系统"), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    lbl5 = new QLabel(QStringLiteral("网络版服务端 V") + m_info.Version, this);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    header->addWidget(product);
    header->addWidget(lbl5);
    header->addStretch();
    layout->addLayout(header);

    auto *buttons = new QHBoxLayout;
    btn1 = new QPushButton(QStringLiteral("隐藏到托盘"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn9 = new QPushButton(QStringLiteral("在线升级"), this);
    btn9->setObjectName(QStringLiteral("btn9"));
    btn2 = new QPushButton(QStringLiteral("退出系统"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn9);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setDocumentMode(true);
    pgc1->addTab(buildStatePage(), QStringLiteral("服务状态"));
    pgc1->addTab(buildAccountPage(), QStringLiteral("账套管理"));
    layout->addWidget(pgc1);

    connect(btn1, &QPushButton::clicked, this, &TFrmZCK_QmrvxS_201109211012::hideToTray);
    // Exit goes through close, so closeEvent can ask, stop the service and take down the tray
    // icon.
    connect(btn2, &QPushButton::clicked, this, &QWidget::close);
    connect(btn9, &QPushButton::clicked, this, &TFrmZCK_QmrvxS_201109211012::btn9Click);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    // Single shot, because tmr1Timer starts it again itself while the service runs; once the
    // service has stopped the chain ends on its own.
    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, &TFrmZCK_QmrvxS_201109211012::tmr1Timer);
    tmr2 = new QTimer(this);
    tmr2->setObjectName(QStringLiteral("tmr2"));
    // 60000 ms, so m_tick counts minutes.
    tmr2->setInterval(60000);
    connect(tmr2, &QTimer::timeout, this, [this] { m_tick.Advance(); });
    tmr2->start();
    resize(560, 430);
}

QWidget *TFrmZCK_QmrvxS_201109211012::buildStatePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsServerState"));
    auto *layout = new QVBoxLayout(page);

    auto *config = new QGroupBox(QStringLiteral("服务器配置"), page);
    config->setObjectName(QStringLiteral("grpServerConfig"));
    auto *configLayout = new QHBoxLayout(config);
    auto *left = new QVBoxLayout;
    lbl4 = new QLabel(config);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    QFont stateFont = lbl4->font();
    stateFont.setPointSize(stateFont.pointSize() + 3);
    stateFont.setBold(true);
    lbl4->setFont(stateFont);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("数据服务端口："), config));
    SEdtSuJu = new QSpinBox(config);
    SEdtSuJu->setObjectName(QStringLiteral("SEdtSuJu"));
    SEdtSuJu->setRange(1, 65535);
    SEdtSuJu->setValue(ServerIni::DefaultPort);
    // The box only displays the port. Changing it goes through btn3Click, which insists on a
    // stopped service and checks the text.
    SEdtSuJu->setReadOnly(true);
    SEdtSuJu->setButtonSymbols(QAbstractSpinBox::NoButtons);
    btn3 = new QPushButton(QStringLiteral("修改端口"), config);
    btn3->setObjectName(QStringLiteral("btn3"));
    portRow->addWidget(SEdtSuJu);
    portRow->addWidget(btn3);
    portRow->addStretch();
    left->addWidget(lbl4);
    // The database server's text can run to many lines: it scrolls rather than being cut.
    scrDbServer = new QScrollArea(config);
    scrDbServer->setObjectName(QStringLiteral("scrDbServer"));
    // The label follows the width of the view, which its word wrap needs, since the horizontal
    // scroll bar is switched off.
    scrDbServer->setWidgetResizable(true);
    scrDbServer->setFrameShape(QFrame::NoFrame);
    scrDbServer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget below hands its ownership to the scroll area.
    lblDbServer = new QLabel;
    lblDbServer->setObjectName(QStringLiteral("lblDbServer"));
    lblDbServer->setStyleSheet(QStringLiteral("color: red"));
    lblDbServer->setWordWrap(true);
    lblDbServer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDbServer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scrDbServer->setWidget(lblDbServer);
    scrDbServer->setMinimumHeight(lblDbServer->fontMetrics().lineSpacing() * 6);
    scrDbServer->hide();
    left->addWidget(scrDbServer, 1);
    left->addLayout(portRow);
    btn7 = new QPushButton(config);
    btn7->setObjectName(QStringLiteral("btn7"));
    btn7->setMinimumSize(150, 60);
    btn7->setIconSize(QSize(24, 24));
    configLayout->addLayout(left, 1);
    configLayout->addWidget(btn7);
    layout->addWidget(config);
    // Layout and group box are kept because showStartProblem changes the stretch between them when
    // a report appears or goes.
    m_statePage = layout;
    m_configBox = config;

    auto *ip = new QGroupBox(QStringLiteral("本机IP(服务开启后每30秒刷新一次)"), page);
    ip->setObjectName(QStringLiteral("grpIp"));
    auto *ipLayout = new QVBoxLayout(ip);
    lbl7 = new QLabel(ip);
    lbl7->setObjectName(QStringLiteral("lbl7"));
    lbl8 = new QLabel(ip);
    lbl8->setObjectName(QStringLiteral("lbl8"));
    ipLayout->addWidget(lbl7);
    ipLayout->addWidget(lbl8);
    layout->addWidget(ip);

    auto *help = new QGroupBox(QStringLiteral("如需帮助请联系"), page);
    help->setObjectName(QStringLiteral("grpHelp"));
    auto *helpLayout = new QVBoxLayout(help);
    auto *contact =
        new QLabel(QStringLiteral("请联系为您安装本软件的技术人员或您的系统管理员。"), help);
    contact->setWordWrap(true);
    helpLayout->addWidget(contact);
    layout->addWidget(help);
    layout->addStretch();

    // The icons must be ready before the constructor calls SetServerState, which puts one of them
    // on btn7.
    m_runningGlyph = glyph(true);
    m_stoppedGlyph = glyph(false);
    connect(btn3, &QPushButton::clicked, this, &TFrmZCK_QmrvxS_201109211012::btn3Click);
    connect(btn7, &QPushButton::clicked, this, &TFrmZCK_QmrvxS_201109211012::btn7Click);
    return page;
}

QWidget *TFrmZCK_QmrvxS_201109211012::buildAccountPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsZangTao"));
    auto *layout = new QVBoxLayout(page);
    DbGrdEh1 = new platform::grid::DataGrid(page);
    DbGrdEh1->setObjectName(QStringLiteral("DbGrdEh1"));
    layout->addWidget(DbGrdEh1, 1);
    auto *buttons = new QHBoxLayout;
    struct Button
    {
        const char *name;
        QString caption;
        // A member function without arguments; Qt drops the checked flag of the clicked signal
        // when it calls one.
        void (TFrmZCK_QmrvxS_201109211012::*handler)();
    };
    const Button list[] = {
        {"btnBtn5", QStringLiteral("新建账套"), &TFrmZCK_QmrvxS_201109211012::btnBtn5Click},
        {"btnBtn6", QStringLiteral("删除账套"), &TFrmZCK_QmrvxS_201109211012::btnBtn6Click},
        {"btnBtn8", QStringLiteral("备份账套"), &TFrmZCK_QmrvxS_201109211012::btnBtn8Click},
        {"btnBtn10", QStringLiteral("恢复账套"), &TFrmZCK_QmrvxS_201109211012::btnBtn10Click},
        {"btn5", QStringLiteral("改管理密码"), &TFrmZCK_QmrvxS_201109211012::btn5Click},
    };
    for (const Button &b : list) {
        auto *button = new QPushButton(b.caption, page);
        button->setObjectName(QString::fromLatin1(b.name));
        connect(button, &QPushButton::clicked, this, b.handler);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return page;
}

void TFrmZCK_QmrvxS_201109211012::buildTray()
{
    // Running is shown by a disc that grows over four frames. At 500 ms a frame one round takes
    // two seconds.
    for (int phase = 0; phase < 4; ++phase)
        m_runningFrames << trayFrameIcon(QColor(40, 200, 80), phase);
    // Stopped uses two frames of one size whose colour differs, so the icon blinks once a second.
    // The list is shorter than the running one, which trayFrame has to allow for.
    m_stoppedFrames << trayFrameIcon(QColor(210, 60, 60), 1)
                    << trayFrameIcon(QColor(150, 60, 60), 1);
    trycn1 = new QSystemTrayIcon(m_stoppedFrames.first(), this);
    trycn1->setObjectName(QStringLiteral("trycn1"));
    trycn1->setToolTip(m_info.Name);
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    N1 = pm1->addAction(QStringLiteral("恢复窗口"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = pm1->addAction(QStringLiteral("退出程序"));
    N2->setObjectName(QStringLiteral("N2"));
    trycn1->setContextMenu(pm1);
    // The caption is chosen as the menu opens, since the window can be shown or hidden by other
    // routes in the meantime.
    connect(pm1, &QMenu::aboutToShow, this, [this] {
        N1->setText(isVisible() ? QStringLiteral("隐藏窗口") : QStringLiteral("恢复窗口"));
    });
    connect(N1, &QAction::triggered, this, [this] {
        centre();
        toggleVisible();
    });
    connect(N2, &QAction::triggered, this, [this] {
        // A hidden window is brought up first, so that the exit question from closeEvent appears
        // together with the window it belongs to.
        if (!isVisible())
            ShiXianShi();
        close();
    });
    connect(trycn1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the plain click. Opening the context menu arrives as another reason
                // and must not toggle the window.
                if (reason == QSystemTrayIcon::Trigger)
                    toggleVisible();
            });
    m_trayAnimation = new QTimer(this);
    m_trayAnimation->setInterval(500);
    connect(m_trayAnimation, &QTimer::timeout, this, &TFrmZCK_QmrvxS_201109211012::trayFrame);
    m_trayAnimation->start();
    m_trayWatch = new QTimer(this);
    m_trayWatch->setObjectName(QStringLiteral("tmrTrayWatch"));
    m_trayWatch->setInterval(TrayPollMs);
    connect(m_trayWatch, &QTimer::timeout, this, &TFrmZCK_QmrvxS_201109211012::WatchTray);
    m_trayWatch->start();
    // Called once at once, so the icon need not wait for the first poll. Polling goes on
    // afterwards because a desktop's notification area can appear or vanish while the program
    // runs.
    WatchTray();
}

// Brings the icon in line with what the probe says about the notification area, acting only on a
// change. When the area goes away it also rescues a window that was hidden behind the icon.
void TFrmZCK_QmrvxS_201109211012::WatchTray()
{
    const bool available = m_trayProbe();
    if (available && !trycn1->isVisible()) {
        trycn1->show();
    } else if (!available && trycn1->isVisible()) {
        trycn1->hide();
        // A window that has never been shown stays down: showing it would run the first-show work
        // in showEvent, including a service start.
        if (!isVisible() && !IsSouCiXianShi)
            ShiXianShi(); // hidden behind an icon that is gone: no other way back
    }
}

// Hidden only behind an icon that is there; without one the window is minimised instead.
void TFrmZCK_QmrvxS_201109211012::hideToTray()
{
    // Looks at the notification area now, because the last poll may be out of date and the window
    // must not vanish behind an icon that has gone.
    WatchTray();
    if (trycn1->isVisible())
        hide();
    else
        showMinimized();
}

void TFrmZCK_QmrvxS_201109211012::trayFrame()
{
    const QList<QIcon> &frames = m_control->IsRunning() ? m_runningFrames : m_stoppedFrames;
    // The index wraps by the size of the list in use, which keeps it in range when the state has
    // just changed: frame 3 of the running list becomes (3 + 1) % 2 = 0 in the stopped one.
    m_frame = (m_frame + 1) % int(frames.size());
    trycn1->setIcon(frames.at(m_frame));
}

void TFrmZCK_QmrvxS_201109211012::toggleVisible()
{
    if (isVisible()) {
        hide();
        return;
    }
    // To the front, not stay-on-top: a lasting flag would cover the client's messages.
    showNormal();
    raise();
    activateWindow();
}

void TFrmZCK_QmrvxS_201109211012::centre()
{
    // Without a primary screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar and borders, and move positions that outer
        // frame too, so the whole window ends up centred in the area panels leave free.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFrmZCK_QmrvxS_201109211012::ShiXianShi()
{
    centre();
    showNormal();
    raise();
    activateWindow();
}

// Does the real start-up work, once, when the window first appears. Later show events, such as a
// return from the tray, pass straight through.
void TFrmZCK_QmrvxS_201109211012::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!IsSouCiXianShi)
        return;
    // Cleared before the work below, so that a show event arriving while a message box is open
    // does not start it a second time.
    IsSouCiXianShi = false;
    // What an online update left of the previous program file, beside the program.
    QFile::remove(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("app.tmp4")));
    pgc1->setCurrentIndex(0);
    SetAppInfo();
    // From here on relative paths resolve in the settings folder. The paths in m_info are absolute
    // and are not affected.
    QDir::setCurrent(m_info.SetPath);
    // A running service is left alone and only its port and report are brought to the page;
    // starting again would stop it first and cut off its clients.
    if (m_control->IsRunning()) { // started by StartServerQuietly
        SEdtSuJu->setValue(m_control->Port());
        showStartProblem(m_control->StartReport());
        // StartServerQuietly does not start this timer, so the address labels begin to update
        // here.
        tmr1->start(30);
        SetServerState();
    } else {
        StartServer();
    }
    setWindowTitle(m_info.Name + QStringLiteral(" V") + m_info.Version);
    lbl5->setText(QStringLiteral("网络版服务端 V") + m_info.Version);
    // Without the list the service keeps its state and the window stays open, but the grid remains
    // empty.
    if (!ConToZangTaoLieBiao()) {
        InfoBox(QStringLiteral("取得账套列表失败！"));
        return;
    }
    OpenZangTaoLieBiao();
}

void TFrmZCK_QmrvxS_201109211012::closeEvent(QCloseEvent *event)
{
    // The question is skipped when AskBeforeExit was cleared, as btn9Click does after an update.
    // Answering no keeps window and service as they are.
    if (AskBeforeExit && YesNoBox(QStringLiteral("确定要退出本软件吗？")) == IDNO) {
        event->ignore();
        return;
    }
    if (m_control->IsRunning())
        StopServer();
    trycn1->hide();
    event->accept();
}

void TFrmZCK_QmrvxS_201109211012::SetAppInfo()
{
    // mkpath leaves an existing folder as it is, so repeating this after the constructor does no
    // harm. showEvent needs the settings folder right afterwards as its current directory.
    QDir().mkpath(m_info.DataPath);
    QDir().mkpath(m_info.SetPath);
}

// The start with messages on screen, used by the button and the first show. StartServerQuietly is
// the counterpart that returns its reason as text.
void TFrmZCK_QmrvxS_201109211012::StartServer()
{
    const int port = m_control->ReadPort();
    SEdtSuJu->setValue(port);
    QString why;
    // Clears the report of an earlier attempt, so that old text does not stand beside the new
    // outcome.
    showStartProblem(QString());
    if (m_control->StartServer(&why)) {
        tmr1->start(30);
        // A start can succeed and still have something to say: restores that were finished and
        // account sets that could not be opened.
        showStartProblem(m_control->StartReport());
    } else if (m_control->Container().LastStartFailure() ==
               TServerContainer1::StartFailure::DbServer) {
        m_control->StopServer();
        // This text goes both to the page and to a box, so the database server's message can still
        // be read and copied after the box is closed.
        const QString text =
            QStringLiteral("连接数据库服务器失败，服务没有开启。数据库服务器的信息：") + u'\n' +
            why;
        // The restores the start tried to finish stay in view (each says where its data are).
        showStartProblem((QStringList{text} + m_control->FinishedRestores()).join(u'\n'));
        InfoBox(text);
    } else {
        m_control->StopServer();
        // For other failures the page keeps just the restore messages; the cause itself is given
        // in the box below.
        showStartProblem(m_control->FinishedRestores().join(u'\n'));
        InfoBox(QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：") + u'\n' + why);
    }
    // Reached after success and failure alike, so the display follows what IsRunning says and not
    // what was attempted.
    SetServerState();
}

void TFrmZCK_QmrvxS_201109211012::showStartProblem(const QString &text)
{
    // An empty text clears the label and hides its area; that is how StartServer removes an old
    // report.
    lblDbServer->setText(text);
    scrDbServer->setVisible(!text.isEmpty());
    // A report takes the page's spare height, so that most texts need no scrolling.
    m_statePage->setStretchFactor(m_configBox, text.isEmpty() ? 0 : 1);
}

QString UnopenedSetsText(const QList<TUnopenedSet> &sets)
{
    // An empty list must give an empty string: StartReport adds this part only when there is text.
    if (sets.isEmpty())
        return {};
    QStringList lines{QStringLiteral("服务已开启，但以下账套的数据库无法打开，登录这些账套会被拒绝"
                                     "（其他账套照常服务）：")};
    // Both markers are filled in one call, so a set name that contains "%2" is not replaced again.
    // The reason is appended after arg for the same cause: percent signs in a database message
    // stay as they are.
    for (const TUnopenedSet &set : sets)
        lines << QStringLiteral("账套“%1”（文件夹 %2）：").arg(set.Set.Name, set.Set.Folder) +
                     set.Why;
    return lines.join(u'\n');
}

void TFrmZCK_QmrvxS_201109211012::StopServer()
{
    if (m_control->IsRunning()) {
        // Stopped first, so that no later tick writes addresses over the stopped texts
        // SetServerState puts in the labels.
        tmr1->stop();
        try {
            m_control->StopServer();
        } catch (const std::exception &e) {
            // An exception while stopping is logged and not passed on, so the window can still
            // redraw its state and closeEvent can finish.
            WriteErrLog(QString::fromUtf8(e.what()), m_info.LogFile, ErrNoStop);
        }
    }
    SetServerState();
}

// Redraws everything that depends on the service state. It asks the control itself, so callers
// pass nothing and may call it at any time after the window is built.
void TFrmZCK_QmrvxS_201109211012::SetServerState()
{
    if (m_control->IsRunning()) {
        lbl4->setText(QStringLiteral("服务运行中。"));
        lbl4->setStyleSheet(QStringLiteral("color: green"));
        btn7->setText(QStringLiteral("停止服务"));
        btn7->setIcon(m_runningGlyph);
    } else {
        lbl4->setText(QStringLiteral("服务已停止。"));
        lbl4->setStyleSheet(QStringLiteral("color: red"));
        btn7->setText(QStringLiteral("开启服务"));
        btn7->setIcon(m_stoppedGlyph);
        lbl7->setText(QStringLiteral("内网IP：服务已停止"));
        lbl8->setText(QStringLiteral("公网IP：服务已停止"));
    }
    // Restarting the animation at once changes the tray icon now instead of up to 500 ms later.
    // trayFrame steps before it draws, so frame 1 is the first one seen.
    m_frame = 0;
    trayFrame();
}

// First runs 30 ms after a start, then every 250 ms for as long as the service runs.
void TFrmZCK_QmrvxS_201109211012::tmr1Timer()
{
    GetIp();
    // Only the labels are copied here; the addresses themselves refresh every 30 seconds.
    if (m_control->IsRunning())
        tmr1->start(250);
}

void TFrmZCK_QmrvxS_201109211012::GetIp()
{
    // The lookup is started once, on the first call, with its prefixes and its interval of 30000
    // ms set beforehand. A service stop does not end it; the labels are simply no longer copied
    // from it.
    if (!m_getIp->IsStarted()) {
        m_getIp->NwQz = QStringLiteral("内网IP：");
        m_getIp->GwQz = QStringLiteral("公网IP：");
        m_getIp->JgSj = 30000;
        m_getIp->Start();
    }
    // Empty means no result has come in yet, so a waiting text stands in. A result is shown as it
    // is, with no prefix added here.
    lbl7->setText(m_getIp->NwIp.isEmpty() ? QStringLiteral("内网IP：正在获取。") : m_getIp->NwIp);
    lbl8->setText(m_getIp->GwIp.isEmpty() ? QStringLiteral("公网IP：正在获取。") : m_getIp->GwIp);
}

void TFrmZCK_QmrvxS_201109211012::btn7Click()
{
    if (m_control->IsRunning())
        StopServer();
    else
        StartServer();
}

void TFrmZCK_QmrvxS_201109211012::btn3Click()
{
    // The container received its port at the start, so a change while it runs would leave the box
    // showing a port that is not being served.
    if (!mustBeStopped(QStringLiteral("请先停止服务, 然后再更改端口")))
        return;
    QString text = QString::number(SEdtSuJu->value());
    if (!InputDlg(QStringLiteral("请输入新的端口号, 范围为1-65535"), &text))
        return;
    // Blank input counts as a change of mind and leaves the port alone without an error box.
    if (text.trimmed().isEmpty())
        return;
    const std::optional<int> port = TServiceControl::ParsePort(text);
    if (!port) {
        InfoBox(QStringLiteral("端口号只能为1-65535之间的整数!"));
        return;
    }
    SEdtSuJu->setValue(*port);
    // Takes effect at the next start, when StartServer reads the port back from the ini file.
    m_control->WritePort(*port);
}

void TFrmZCK_QmrvxS_201109211012::btn9Click()
{
    if (!mustBeStopped(kMustStop))
        return;
    // Read at each click, so an address entered in the ini file is used without restarting the
    // program.
    const QString updateServer =
        IniReadString(ServerIni::UpdateServer, ServerIni::Section, m_info.IniFile, QString())
            .trimmed();
    if (updateServer.isEmpty()) {
        const QString text = QStringLiteral("没有设置升级服务器，无法在线升级！请在设置文件 %1 的 "
                                            "[%2] 节中用 %3 设置升级服务器的地址。")
                                 .arg(QDir::toNativeSeparators(m_info.IniFile), ServerIni::Section,
                                      ServerIni::UpdateServer);
        InfoBox(text);
        WriteErrLog(text, m_info.LogFile, ServerUpdate::TFrmUpdateForm::ErrNoUpdateServer);
        return;
    }
    ServerUpdate::TFrmUpdateForm form(this);
    form.SetUpdateServer(updateServer);
    form.LogFile = m_info.LogFile;
    form.PublicKey = ServerUpdate::UpdatePackage::ParsePublicKey(
        IniReadString(ServerIni::UpdatePublicKey, ServerIni::Section, m_info.IniFile, QString()));
    form.AppVer = ServerUpdate::TFrmUpdateForm::BuildStamp;
    form.SetPath = m_info.SetPath;
    // The folder and file of the running program, which can lie elsewhere than the root folder
    // behind m_info.AppPath.
    form.AppPath = QCoreApplication::applicationDirPath();
    form.AppFile = QCoreApplication::applicationFilePath();
    // The service stays off while the program file may be replaced under it.
    btn7->setEnabled(false);
    platform::prompts().execDialog(&form);
    btn7->setEnabled(true);
    if (form.HasUpdate) {
        // The program is to end after an update, so closeEvent must not offer to stay. The flag
        // has to be cleared before close, which runs closeEvent at once.
        AskBeforeExit = false;
        close();
    }
}

// The variant for the window, which explains a failure in a box. CreateWithoutPrompt calls m_admin
// directly and returns the reason as text instead.
bool TFrmZCK_QmrvxS_201109211012::ConToZangTaoLieBiao()
{
    QString why;
    if (m_admin->ConToZangTaoLieBiao(&why))
        return true;
    InfoBox(QStringLiteral("连接账套数据库失败!请注意, 同一时刻只能运行本程序的一个实例, "
                           "不可运行多个.") +
            u'\n' +
            QStringLiteral("当在vista/win7系统下时, 托盘图标可能会隐藏不见, "
                           "请点击右下角箭头即可见本程序图标") +
            u'\n' + QStringLiteral("错误信息如下:") + u'\n' + why);
    return false;
}

void TFrmZCK_QmrvxS_201109211012::SetLbzd()
{
    // OpenZangTaoLieBiao calls this on each reload; without clearing, the four columns would be
    // added again every time.
    Lbzd.ColInfos.clear();
    struct Column
    {
        const char *field;
        QString caption;
        TSuJuLeiXin_vm type;
    };
    // currentRow looks up ZTM and ZTDIR by these names in the loaded rows, so renaming one here
    // means changing it there too.
    const Column columns[] = {
        {"ZTM", QStringLiteral("账套名"), sjlxWb},
        {"ZTDIR", QStringLiteral("文件夹"), sjlxWb},
        {"BZ", QStringLiteral("备注"), sjlxWb},
        {"JLRQ", QStringLiteral("建立日期"), sjlxRq},
    };
    int xh = 0;
    for (const Column &c : columns) {
        TColInfo_vm info;
        info.DbZdm = QString::fromLatin1(c.field);
        info.CxXsm = c.caption;
        info.Xh = xh++;
        info.Lk = 80;
        info.Dqfs = taCenter;
        info.Sjlx = c.type;
        info.XSFS = lxsXianShi;
        info.TXfs = ltxTianXie;
        info.XSWS = -1;
        info.SFZD = false;
        Lbzd.ColInfos << info;
    }
}

// Loads the list afresh into the grid. It runs after each create and delete, so the grid shows
// what the database holds and not a local guess.
bool TFrmZCK_QmrvxS_201109211012::OpenZangTaoLieBiao()
{
    // The built-in columns come first, and a layout file, if there is one, is applied over them.
    // Grid columns and query are both taken from Lbzd afterwards, which keeps them in step.
    SetLbzd();
    const QString layoutFile = m_info.DataPath + QStringLiteral("ZtDb.db");
    if (QFileInfo::exists(layoutFile))
        Lbzd.SetFromFile(layoutFile);
    Lbzd.FillDbgrdCol(DbGrdEh1);
    QString why;
    std::optional<platform::db::DataPacket> rows = m_admin->List(Lbzd.GetSql(), &why);
    if (!rows) {
        InfoBox(QStringLiteral("取得账套列表失败！") + why);
        return false;
    }
    // Taken before the rows are moved into the grid; afterwards the packet must not be asked for
    // its count.
    const bool any = rows->rowCount() > 0;
    DbGrdEh1->setDataPacket(std::move(*rows));
    Lbzd.FormatCds(DbGrdEh1->model());
    if (any)
        DbGrdEh1->setCurrentRow(0); // as an opened dataset stands on its first record
    return true;
}

bool TFrmZCK_QmrvxS_201109211012::currentRow(QString *name, QString *folder)
{
    const platform::db::DataPacket &packet = DbGrdEh1->dataPacket();
    const int row = DbGrdEh1->currentRow();
    // Covers a closed list, no current row and a row index beyond the loaded packet. On false
    // neither output has been written.
    if (!m_listDb.IsOpen() || row < 0 || row >= packet.rowCount())
        return false;
    const int ztm = packet.fieldIndex(u"ZTM");
    const int ztdir = packet.fieldIndex(u"ZTDIR");
    // The columns can come from a layout file, so both are looked up by name and a missing one
    // counts as no usable row. The folder is trimmed below because it is used as a key; the name
    // is kept as displayed.
    if (ztm < 0 || ztdir < 0)
        return false;
    *name = packet.value(row, ztm).displayText();
    *folder = packet.value(row, ztdir).displayText().trimmed();
    return true;
}

// The account set under the cursor; "没有可供操作的账套！" when there is none.
bool TFrmZCK_QmrvxS_201109211012::pickRow(QString *name, QString *folder)
{
    if (currentRow(name, folder))
        return true;
    InfoBox(kNoRow);
    return false;
}

// False, with `why` shown, while the server is serving.
bool TFrmZCK_QmrvxS_201109211012::mustBeStopped(const QString &why)
{
    if (!m_control->IsRunning())
        return true;
    InfoBox(why);
    return false;
}

QString TFrmZCK_QmrvxS_201109211012::backupFolder() const
{
    const QString last = IniReadString(ServerIni::LastBackupFolder, ServerIni::WindowSection,
                                       m_info.IniFile, QString());
    // The remembered folder may have gone since, for instance with a removable drive. Then the
    // backup folder below the root is used, and created if needed.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString folder = m_info.AppPath + QStringLiteral("backup");
    QDir().mkpath(folder);
    return folder;
}

void TFrmZCK_QmrvxS_201109211012::rememberBackupFolder(const QString &file)
{
    // Keeps the folder without the file name: /a/b/x.VmBak is remembered as /a/b.
    IniWriteString(ServerIni::LastBackupFolder, ServerIni::WindowSection,
                   QFileInfo(file).absolutePath(), m_info.IniFile);
}

bool TFrmZCK_QmrvxS_201109211012::ZangTaoGuanLiMiMaYanZen()
{
    // Every operation starts here: it works with the database server the settings name now.
    m_admin->SetDbServer(m_control->ReadDbServer());
    QString typed;
    if (!InputDlg(QStringLiteral("请输入管理密码："), &typed, u'*'))
        return false;
    QString why;
    // Only Match lets the operation go on. A wrong password gets a plain box, while an error
    // during the check is also logged under its own number.
    switch (m_admin->CheckPassword(typed, &why)) {
    case TZangTaoGuanLi::PasswordCheck::Match:
        return true;
    case TZangTaoGuanLi::PasswordCheck::Wrong:
        InfoBox(QStringLiteral("输入密码错误！"));
        return false;
    case TZangTaoGuanLi::PasswordCheck::Failed:
        ShowErrorAndLog(QStringLiteral("验证管理密码时出错！"), why, m_info.LogFile,
                        TZangTaoGuanLi::ErrNoCheckPassword);
        return false;
    case TZangTaoGuanLi::PasswordCheck::NoSingleRow:
        InfoBox(QStringLiteral("账套列表中的管理密码记录有误，无法验证管理密码！"));
        return false;
    }
    // Reached only for a value outside the listed cases, and then access is refused.
    return false;
}

void TFrmZCK_QmrvxS_201109211012::showFailure(const TAdminFailure &failure)
{
    // A failure with a number is shown and logged; number 0 marks one that needs a box but no log
    // entry.
    if (failure.ErrNo != 0)
        ShowErrorAndLog(failure.Box, failure.Log, m_info.LogFile, failure.ErrNo);
    else
        InfoBox(failure.Box);
}

// Backup and restore end in a box of their own, so a numbered failure is only logged.
void TFrmZCK_QmrvxS_201109211012::logFailure(const TAdminFailure &failure)
{
    if (failure.ErrNo != 0)
        WriteErrLog(failure.Log, m_info.LogFile, failure.ErrNo);
    else
        InfoBox(failure.Box);
}

void TFrmZCK_QmrvxS_201109211012::btnBtn5Click()
{
    if (!ZangTaoGuanLiMiMaYanZen())
        return;
    TFrmZangTaoXinXi dialog(this);
    platform::prompts().execDialog(&dialog);
    // Covers cancel and closing the dialog: HadSave is set only once btn1Click has accepted the
    // input.
    if (!dialog.HadSave)
        return;
    TAdminFailure failure;
    // The dialog is closed but still in scope, so its edits hold the trimmed name and remark and
    // the lowercase folder from btn1Click.
    if (!m_admin->Create(dialog.Edtztm->text(), dialog.EdtZtwjj->text(), dialog.EdtBeiZu->text(),
                         &failure)) {
        showFailure(failure);
        return;
    }
    OpenZangTaoLieBiao();
    InfoBox(QStringLiteral("创建成功！"));
}

// Creates an account set without asking for password or input, for callers that have both values
// at hand. The reason for a failure goes into *error, which may be null.
bool TFrmZCK_QmrvxS_201109211012::CreateWithoutPrompt(const QString &name, const QString &folder,
                                                      const QString &remark, QString *error)
{
    QString why;
    if (!m_listDb.IsOpen() && !m_admin->ConToZangTaoLieBiao(&why)) {
        if (error)
            *error = QStringLiteral("the account-set list cannot be opened: ") + why;
        return false;
    }
    // A set that already has this folder counts as success, so repeated calls do no harm. Its name
    // and remark are not compared or changed.
    if (m_listDb.FindFolder(folder))
        return true;
    // The operations behind a password get this from ZangTaoGuanLiMiMaYanZen; this path skips that
    // method and has to refresh the server itself.
    m_admin->SetDbServer(m_control->ReadDbServer());
    TAdminFailure failure;
    if (!m_admin->Create(name, folder, remark, &failure)) {
        if (error)
            *error = failure.Box + (failure.Log.isEmpty() ? QString() : u' ' + failure.Log);
        return false;
    }
    OpenZangTaoLieBiao();
    return true;
}

// Starts the service with its failure returned as text, so it can run before the window is shown.
// The first show event then finds it running and displays the start report.
bool TFrmZCK_QmrvxS_201109211012::StartServerQuietly(QString *error)
{
    QString why;
    const bool started = m_control->StartServer(&why);
    if (!started &&
        m_control->Container().LastStartFailure() == TServerContainer1::StartFailure::DbServer) {
        m_control->StopServer();
        if (error)
            *error = QStringLiteral("连接数据库服务器失败，服务没有开启。") + u'\n' + why + u'\n' +
                     QStringLiteral("请检查 %1 中 [%2] 一节的 DbHost、DbUser、DbPassword 和 "
                                    "DbDataPath。")
                         .arg(m_info.IniFile, ServerIni::Section) +
                     u'\n' +
                     QStringLiteral("(The database server %1 could not be used; check DbHost, "
                                    "DbUser, DbPassword and DbDataPath in section [%2] of %3.)")
                         .arg(m_control->ReadDbServer().Host, ServerIni::Section, m_info.IniFile);
    } else if (!started) {
        m_control->StopServer();
        // The port fills %1 first, then the four texts fill %2 to %5 in a single pass, so percent
        // signs inside the reason are not taken for markers.
        if (error)
            *error = QStringLiteral("the service cannot start on port %1 (%2). Change \"%3\" in "
                                    "section [%4] of %5, or end the program that holds the port.")
                         .arg(m_control->Port())
                         .arg(why, ServerIni::DataPort, ServerIni::WindowSection, m_info.IniFile);
    }
    // The control records the port before it can fail, so the box shows the port that was tried in
    // either case.
    SEdtSuJu->setValue(m_control->Port());
    SetServerState();
    return started;
}

void TFrmZCK_QmrvxS_201109211012::btnBtn6Click()
{
    QString name;
    QString folder;
    // The guards run from cheap to final: a row, a stopped service, the password, then the
    // confirmation. Leaving at any of them changes no account set.
    if (!pickRow(&name, &folder))
        return;
    if (!mustBeStopped(QStringLiteral("此操作必须先停止服务器工作，无客户端连接的情况下进行操作！"
                                      "在“状态”标签停止服务器。")))
        return;
    if (!ZangTaoGuanLiMiMaYanZen())
        return;
    // Everything but a clear yes ends the operation, including a box closed without an answer.
    if (YesNoBox(QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，"
                                "请谨慎操作！！")) != IDYES)
        return;
    TAdminFailure failure;
    if (!m_admin->Delete(name, folder, &failure)) {
        showFailure(failure);
        return;
    }
    OpenZangTaoLieBiao();
    InfoBox(QStringLiteral("删除成功！"));
}

void TFrmZCK_QmrvxS_201109211012::btnBtn8Click()
{
    QString name;
    QString folder;
    if (!pickRow(&name, &folder))
        return;
    // There is no check for a stopped service here, unlike delete and restore: a backup may be
    // taken while clients are served.
    if (!ZangTaoGuanLiMiMaYanZen())
        return;
    // Wrapped in a lambda so that each way out ends in one of the two boxes below; a cancelled
    // file dialog is thus reported as a backup that did not happen.
    auto backup = [&]() -> bool {
        // Folder abc gives the name "abc yyyy-MM-dd 备份.VmBak" with today's date filled in. The
        // pattern brings the spaces on both sides.
        const QString proposed = folder +
                                 QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd ")) +
                                 QStringLiteral("备份.VmBak");
        QString file = platform::prompts().saveFileName(
            this, QStringLiteral("请输入备份文件名及备份位置"),
            QDir(backupFolder()).filePath(proposed), kBackupFilter);
        if (file.isEmpty())
            return false;
        rememberBackupFolder(file);
        // The extension is forced after the dialog: "x.zip" becomes "x.VmBak". The overwrite
        // question has to follow this step, since the final name may exist although the chosen one
        // did not.
        file = changeExtension(file, QStringLiteral(".VmBak"));
        if (QFileInfo::exists(file) &&
            YesNoBox(QStringLiteral("文件已存在，确认覆盖目标文件吗？")) != IDYES)
            return false;
        TAdminFailure failure;
        if (m_admin->BackupZangTao(folder, file, &failure))
            return true;
        logFailure(failure);
        return false;
    };
    InfoBox(backup() ? QStringLiteral("账套数据备份成功！") : QStringLiteral("账套数据备份失败！"));
}

void TFrmZCK_QmrvxS_201109211012::btnBtn10Click()
{
    QString name;
    QString folder;
    if (!pickRow(&name, &folder))
        return;
    if (!mustBeStopped(kMustStop))
        return;
    if (!ZangTaoGuanLiMiMaYanZen())
        return;
    // Declared outside the lambda because the closing box reads both after it has returned.
    TAdminFailure failure;
    QString notice;
    auto restore = [&]() -> bool {
        if (YesNoBox(QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，"
                                    "请谨慎操作！")) != IDYES)
            return false;
        const QString file = platform::prompts().openFileName(
            this, QStringLiteral("请选择备份文件"), backupFolder(), kBackupFilter);
        if (file.isEmpty())
            return false;
        // A typed name need not exist, so it is checked before its folder is remembered and before
        // the last question.
        if (!QFileInfo(file).isFile()) {
            InfoBox(QStringLiteral("备份文件不存在！"));
            return false;
        }
        rememberBackupFolder(file);
        // The second question comes after the file is chosen and names the target set, the last
        // chance to notice a wrong row before the data are overwritten.
        if (YesNoBox(QStringLiteral("请再次确认，您要将要恢复的账套名为：") + name) != IDYES)
            return false;
        if (m_admin->RestoreZangTao(folder, file, &failure, &notice))
            return true;
        // A numbered failure is only logged here and its text appears in the closing box. One
        // without a number is shown here, and the closing box then falls back to the general text,
        // as it does after a cancel.
        logFailure(failure);
        return false;
    };
    // A failed restore's box carries what failed and what became of the set.
    if (restore()) {
        // A restore can succeed and still leave a notice; it is logged and also added to the
        // success box.
        if (!notice.isEmpty())
            WriteErrLog(notice, m_info.LogFile, TZangTaoGuanLi::ErrNoRestore);
        InfoBox(QStringLiteral("账套数据恢复成功！") +
                (notice.isEmpty() ? QString() : u'\n' + notice));
    } else
        InfoBox(failure.ErrNo != 0 ? failure.Box : QStringLiteral("账套数据恢复失败！"));
}

void TFrmZCK_QmrvxS_201109211012::btn5Click()
{
    // The current password has to be entered before a new one is accepted.
    if (!ZangTaoGuanLiMiMaYanZen())
        return;
    QString first;
    if (!InputDlg(QStringLiteral("请输入新的密码："), &first, u'*'))
        return;
    QString second;
    if (!InputDlg(QStringLiteral("请再次确认您的新密码："), &second, u'*'))
        return;
    // Both entries are compared trimmed, and the trimmed text is what gets stored: " abc " and
    // "abc" match, and "abc" becomes the password.
    if (first.trimmed() != second.trimmed()) {
        InfoBox(QStringLiteral("您两次输入的密码不一致!"));
        return;
    }
    TAdminFailure failure;
    if (!m_admin->ChangePassword(first.trimmed(), &failure)) {
        showFailure(failure);
        return;
    }
    InfoBox(QStringLiteral("密码修改成功！"));
}
