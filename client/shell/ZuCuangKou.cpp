/*
 * Runs the client's main window from the first show to the final close. A one-shot timer starts
 * tmr1Timer, which sets the paths, hangs callbacks on the global Dm1, connects, lets the operator
 * choose an account set and log in, then checks the schema and loads the settings. The steps
 * depend on that order, and the first one to fail records a StartResult and closes the window.
 * Menu rows open windows through the catalog, which hands them back to AddMdiChild; a tab and its
 * window find each other by TabSheetName. AppInfo, ZtInfo, CurUser and XtszInfo are globals the
 * steps share.
 */
#include "client/shell/ZuCuangKou.h"

#include "client/shell/CaoZuoYuanGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DenLu.h"
#include "client/shell/LianXiWoMen.h"
#include "client/shell/PuTonSeZhi.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZangTaoXuanZe.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Transaction.h"
#include "platform/prompts/Prompts.h"
#include "shared/EmptyDb.h"
#include "shared/ErrLog.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>

using platform::OleVariant;

namespace {

const QString kNotNeedUpdate = QStringLiteral("not_need_update");
constexpr qint64 ErrNoVersion = 201111021014;
constexpr const char *DisplayName = "Tallyvan";

// Packs statements in list order, which is the order GetXtSz relies on when it picks its results.
// A single text still becomes an array of one element.
OleVariant stringArray(const QStringList &texts)
{
    QList<OleVariant> items;
    for (const QString &t : texts)
        items << OleVariant(t);
    return OleVariant::array(items);
}

// The test for an existing slash matters for a root folder: "/" stays "/" instead of becoming
// "//", while "/opt/app" becomes "/opt/app/".
QString withSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

// With programFolder "/opt/app" and an empty root, DataPath is "/opt/app/data/". With root
// "/srv/t" it is "/srv/t/data/", while AppPath stays "/opt/app/". Relative arguments are resolved
// against the current directory at the time of the call. Nothing is created on disk here;
// SetAppInfo does that.
TAppInfo_vm MakeAppInfo(const QString &programFolder, const QString &root)
{
    TAppInfo_vm a;
    a.Name = QString::fromLatin1(DisplayName) + QStringLiteral("_网络版");
    a.AppPath = withSlash(QDir(programFolder).absolutePath());
    const QString base = root.isEmpty() ? a.AppPath : withSlash(QDir(root).absolutePath());
    a.DataPath = base + QStringLiteral("data/");
    a.SetPath = base + QStringLiteral("set/");
    a.LogFile = a.SetPath + QStringLiteral("Log.txt");
    a.IniFile = a.SetPath + QStringLiteral("Set.Ini");
    a.Version = QString::fromLatin1(AppVersion);
    return a;
}

// Without a connection, or when the server's stamp cannot be read, the answer is "false". The
// update dialog runs only when the server holds a newer stamp, and its outcome then decides
// between the two update answers.
QString CheckClientVersion(TDm1 &dm, const TUpdatePaths &paths)
{
    if (!dm.NetCon())
        return QStringLiteral("false");
    // The lease is held to the end of the function, so the connection stays taken while the update
    // dialog is open.
    TNetConLease con = dm.NetCon()->GetCon();
    if (!con)
        return QStringLiteral("false");
    qint64 stamp = 0;
    try {
        stamp = con->SM->smGetV();
    } catch (const std::exception &e) {
        ShowErrorAndLog(QStringLiteral("出现意外错误！"), QString::fromUtf8(e.what()),
                        AppInfo.LogFile, ErrNoVersion);
        return QStringLiteral("false");
    }
    // An equal stamp counts as current: running 5 against server 5 needs no update, server 6 opens
    // the dialog.
    if (stamp <= paths.RunningStamp)
        return kNotNeedUpdate;
    TFrmUpdateForm form;
    // A borrowed pointer: con owns the object. Since con is declared before form, it is destroyed
    // after it, so the download callback cannot outlive what it calls.
    IServerMethods *sm = con->SM.get();
    form.Download = [sm] { return sm->smGetFileStream(); };
    form.Paths = paths;
    form.LogFile = AppInfo.LogFile;
    platform::prompts().execDialog(&form);
    // HadUpdated alone decides, so closing the dialog without an update gives "update_false".
    return form.HadUpdated ? QStringLiteral("update_true") : QStringLiteral("update_false");
}

// Besides building the widgets, this registers the window as the catalog's tab host and as the MDI
// host of TFrmBase; the destructor takes both back. No connection is made and no path is set yet,
// that waits for tmr1Timer.
TFrmZuCuangKou::TFrmZuCuangKou(QString programFile, QString root, QWidget *parent)
    : QMainWindow(parent), m_programFile(std::move(programFile)), m_root(std::move(root)),
      m_catalog(&Windows())
{
    setObjectName(QStringLiteral("FrmZuCuangKou"));
    setWindowTitle(QStringLiteral("VelmoraTallyvan"));
    setMinimumSize(1024, 500);
    CurUser = TUser{};

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("RPgc1"));
    m_tabs->setFixedHeight(25);
    m_tabs->setTabsClosable(true);
    m_tabs->setExpanding(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    m_pnl1 = new QLabel(central);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    m_pnl1->setFixedHeight(45);
    m_pnl1->setAlignment(Qt::AlignCenter);
    m_pnl1->setStyleSheet(
        QStringLiteral("color: red; font-weight: bold; font-size: 20px; background: #f0f0f0;"));
    m_pnl1->hide();
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    layout->addWidget(m_tabs);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);
    // The wait panel is a child of the MDI area and in no layout, so it can float over the windows
    // without moving them. showWait therefore has to place it by hand.
    m_pnl1->setParent(m_mdi);

    const int widths[3] = {250, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_stat[i] = new QLabel(this);
        m_stat[i]->setObjectName(QStringLiteral("stat1_%1").arg(i));
        m_stat[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(m_stat[i]);
    }
    m_stat[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setObjectName(QStringLiteral("stat1"));

    // The callback keeps a bare this, which is why the destructor must clear it.
    m_catalog->tabHost = [this](TFrmBase *child) { AddMdiChild(child); };
    buildMenus();
    connect(m_tabs, &QTabBar::currentChanged, this, &TFrmZuCuangKou::RPgc1Change);
    connect(m_tabs, &QTabBar::tabCloseRequested, this, &TFrmZuCuangKou::RPgc1Close);
    TFrmBase::SetMdiHost(this);

    // The short delay lets the show event finish first; the start-up opens modal dialogs and must
    // not run inside showEvent.
    m_tmr1.setSingleShot(true);
    m_tmr1.setInterval(1);
    connect(&m_tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
}

// The child windows are deleted later, by the base class destructor. The host pointers are cleared
// here first so that nothing reaches a half-destroyed main window through them.
TFrmZuCuangKou::~TFrmZuCuangKou()
{
    if (m_catalog)
        m_catalog->tabHost = nullptr;
    // Another window may have registered itself as host since, and its registration must stay.
    if (TFrmBase::MdiHost() == this)
        TFrmBase::SetMdiHost(nullptr);
    CurUser = TUser{};
}

namespace {

// The main menu.  A row names the window it opens (through the catalog) or the main
// window's own handler; "-" is a separator.  Rows whose window no library registered stay
// disabled until one does.
struct MenuRow
{
    // Only the last "/" splits parent and submenu at each step, so deeper paths would work too.
    const char16_t *menu; // top menu, "/" before a submenu
    const char16_t *caption;
    // Null for rows with a handler and for separators. It must equal the name registered in the
    // catalog exactly, or the row stays disabled.
    const char *className;
    // Tested before className, so a row with a handler never asks the catalog.
    void (TFrmZuCuangKou::*handler)();
};

const MenuRow kMenuRows[] = {
    {u"系统维护/相关设置", u"系统设置", "TFrmXiTonSeZhi", nullptr},
    {u"系统维护/相关设置", u"杂项设置", "TFrmPuTonSeZhi", nullptr},
    {u"系统维护", u"操作员管理", "TFrmCaoZuoYuanGuanLi", nullptr},
    {u"系统维护", u"修改当前用户密码", nullptr, &TFrmZuCuangKou::XiuGaiMiMaClick},
    {u"系统维护", u"单据编号规则设置", "TFrmBianHaoBuiZe", nullptr},
    {u"系统维护", u"-", nullptr, nullptr},
    {u"系统维护", u"清除所有数据", nullptr, &TFrmZuCuangKou::QingChuSuJuClick},
    {u"系统维护", u"-", nullptr, nullptr},
    {u"系统维护", u"退出系统", nullptr, &TFrmZuCuangKou::TuiChuClick},
    {u"业务管理", u"送货单据管理", "TFrmSonHuoDanGuanLi", nullptr},
    {u"业务管理", u"-", nullptr, nullptr},
    {u"业务管理", u"商品资料管理", "TFrmSangPinZiLiaoGuanLi", nullptr},
    {u"业务管理", u"客户资料管理", "TFrmWangLaiDanWeiGuanLi", nullptr},
    {u"业务管理", u"员工资料管理", "TFrmYuanGonZiLiaoGuanLi", nullptr},
    {u"送货对账", u"送货明细对账", "TFrmSonHuoMinXiTonJi", nullptr},
    {u"送货对账", u"送货单据对账", "TFrmSonHuoDanJuTonJi", nullptr},
    {u"整体统计", u"日报表", "TFrmXiaoSouZenTiTonJiAnRi", nullptr},
    {u"整体统计", u"月报表", "TFrmXiaoSouZenTiTonJiAnYue", nullptr},
    {u"整体统计", u"年报表", "TFrmXiaoSouZenTiTonJiAnNian", nullptr},
    {u"整体统计", u"-", nullptr, nullptr},
    {u"整体统计", u"客户报表", "TFrmXiaoSouZenTiTonJiAnKeHu", nullptr},
    {u"整体统计", u"经手人报表", "TFrmXiaoSouZenTiTonJiAnJinSouRen", nullptr},
    {u"明细统计", u"日报表", "TFrmXiaoSouMinXiTonJiAnRi", nullptr},
    {u"明细统计", u"月报表", "TFrmXiaoSouMinXiTonJiAnYue", nullptr},
    {u"明细统计", u"年报表", "TFrmXiaoSouMinXiTonJiAnNian", nullptr},
    {u"明细统计", u"-", nullptr, nullptr},
    {u"明细统计", u"客户报表", "TFrmXiaoSouMinxiTonJiAnKeHu", nullptr},
    {u"明细统计", u"经手人报表", "TFrmXiaoSouMinxiTonJiAnJinSouRen", nullptr},
    {u"明细统计", u"-", nullptr, nullptr},
    {u"明细统计", u"商品报表", "TFrmXiaoSouMinxiTonJiAnSangPin", nullptr},
    {u"联系我们", u"Velmora网站", nullptr, &TFrmZuCuangKou::WangZhanClick},
    {u"联系我们", u"-", nullptr, nullptr},
    {u"联系我们", u"在线QQ（要求本机装有QQ)", nullptr, &TFrmZuCuangKou::QQClick},
    {u"联系我们", u"联系我们", "TFrmLianXiWoMen", nullptr},
};

} // namespace

// Turns kMenuRows into menus in one pass. Rows with the same path share a menu, window rows are
// enabled by what the catalog holds now, and the entryAdded connection at the end enables the rest
// as their windows get registered.
void TFrmZuCuangKou::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mm1"));
    QHash<QString, QMenu *> menus;
    // Menus in the order the rows first name them; a submenu's parent comes first.
    std::function<QMenu *(const QString &)> menuOf = [&](const QString &path) -> QMenu * {
        if (QMenu *menu = menus.value(path))
            return menu;
        // For the first row, "系统维护/相关设置", the slash is at 4: left(4) names the parent, which the
        // recursive call creates and stores, and mid(5) is the submenu's caption. The later row
        // "系统维护" then finds that parent in the hash instead of adding a second one.
        const qsizetype slash = path.lastIndexOf(u'/');
        QMenu *menu =
            slash < 0 ? bar->addMenu(path) : menuOf(path.left(slash))->addMenu(path.mid(slash + 1));
        menus.insert(path, menu);
        return menu;
    };
    for (const MenuRow &row : kMenuRows) {
        QMenu *menu = menuOf(QString::fromUtf16(row.menu));
        const QString caption = QString::fromUtf16(row.caption);
        if (caption == u"-") {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(caption);
        if (row.handler) {
            connect(action, &QAction::triggered, this, row.handler);
            continue;
        }
        const QString className = QString::fromLatin1(row.className);
        // The class name is kept on the action so that the entryAdded handler below can find the
        // row again.
        action->setData(className);
        action->setEnabled(m_catalog->contains(className));
        // className is captured by value because the action fires long after this loop has ended.
        connect(action, &QAction::triggered, this, [this, className] {
            OpenOptions options;
            options.owner = this;
            m_catalog->open(className, options);
        });
        m_windowActions.append(action);
    }
    connect(m_catalog, &WindowCatalog::entryAdded, this, [this](const QString &className) {
        for (QAction *action : std::as_const(m_windowActions)) {
            if (action->data().toString() == className)
                action->setEnabled(true);
        }
    });
}

void TFrmZuCuangKou::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Together with m_started this keeps the start-up to a single run per window.
    if (m_autoStart && !m_started && !event->spontaneous()) {
        m_started = true;
        m_tmr1.start();
    }
}

// Replaces the whole of AppInfo, so it has to come before anything that reads a path from it.
// Folders that exist already are left as they are.
void TFrmZuCuangKou::SetAppInfo()
{
    AppInfo = MakeAppInfo(QFileInfo(m_programFile).absolutePath(), m_root);
    QDir().mkpath(AppInfo.SetPath);
    QDir().mkpath(AppInfo.DataPath);
}

// Disables the whole main window until hideWait is called, so each caller must make sure that it
// is, on failure too.
void TFrmZuCuangKou::showWait(const QString &text)
{
    m_pnl1->setText(text);
    // Multiplying before dividing keeps the integer result close: a height of 690 puts the panel
    // at 300, a height of 500 at 217.
    m_pnl1->setGeometry(0, height() * 10 / 23, m_mdi->width(), 45);
    m_pnl1->show();
    m_pnl1->raise();
    setEnabled(false);
    // Lets the panel be painted before the caller blocks in a server call; user input is held back
    // so that no click starts something in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Calls are not counted: one hideWait ends the wait, however many showWait calls came before it.
void TFrmZuCuangKou::hideWait()
{
    m_pnl1->hide();
    setEnabled(true);
}

// The common end of a failed start-up. AskOnClose is cleared so that closeEvent does not ask, and
// the close is queued so that tmr1Timer can still return its result and listeners get the signal
// first.
void TFrmZuCuangKou::stopStart(StartResult result)
{
    m_lastStart = result;
    AskOnClose = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    emit startUpFinished(result);
}

// Can also be called directly, without the timer. The result is returned, kept in m_lastStart and
// sent with startUpFinished, on success as well as on failure.
StartResult TFrmZuCuangKou::tmr1Timer()
{
    // A direct call may come while the timer is still pending; stopping it prevents a second
    // start-up.
    m_tmr1.stop();
    SetAppInfo();
    QFile::remove(AppInfo.AppPath + QStringLiteral("app.tmp4"));
    // Must follow SetAppInfo: a relative program path or root would otherwise be resolved against
    // the settings folder.
    QDir::setCurrent(AppInfo.SetPath);
    setWindowTitle(AppInfo.Name + QStringLiteral(" V") + AppInfo.Version);
    // The first tab, there before the connection and for the whole run.
    if (m_catalog->contains(QString::fromLatin1(GraphicMenuClass)))
        m_catalog->open(QString::fromLatin1(GraphicMenuClass));

    if (!Dm1) {
        stopStart(StartResult::NoConnection);
        return m_lastStart;
    }
    TUpdatePaths paths;
    paths.AppPath = AppInfo.AppPath;
    paths.SetPath = AppInfo.SetPath;
    paths.ProgramFile = m_programFile;
    // A missing key reads as an empty text, which is passed on to PublisherKeyFromHex like any
    // other value.
    paths.PublisherKey = PublisherKeyFromHex(IniReadString(QString::fromLatin1(UpdateKeyName),
                                                           QString::fromLatin1(UpdateKeySection),
                                                           AppInfo.IniFile, QString()));
    // This and the callbacks below are set before dmConToServer so that they are in place while it
    // connects. paths is copied into the callback because the local variable is gone once the
    // start-up returns.
    Dm1->CheckClientVersion = [paths] { return ::CheckClientVersion(*Dm1, paths); };
    Dm1->LoginDialog = [this] {
        TFrmDenLu login(this);
        platform::prompts().execDialog(&login);
        return login.CanLogin;
    };
    // Queued, so that the code in Dm1 that asks for the close can finish before closeEvent calls
    // CloseDm on it.
    Dm1->CloseMainWindow = [this] {
        AskOnClose = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    Dm1->AccountSetDialog = [this] {
        // Open windows and the local template store belong to the account set that is gone.
        closeChild();
        Dm1->SqlConXiangGuanSeZhi().detach();
        return chooseAccountSet();
    };
    // Repeats the load step of the start-up for a newly chosen account set; the kind of failure is
    // reduced to false.
    Dm1->ReloadAccountSet = [this] { return loadAccountSet() == StartResult::Ok; };

    Dm1->Connecting = [this](bool busy) {
        if (busy)
            showWait(QStringLiteral("正在连接到服务器。。。"));
        else
            hideWait();
    };
    Dm1->DialogOwner = [this]() -> QWidget * { return this; };
    const bool connected = Dm1->dmConToServer();
    if (!connected) {
        stopStart(StartResult::NoConnection);
        return m_lastStart;
    }
    if (!chooseAccountSet()) {
        stopStart(StartResult::NoAccountSet);
        return m_lastStart;
    }
    {
        // The block ends the dialog's life before the account set is loaded.
        TFrmDenLu login(this);
        platform::prompts().execDialog(&login);
        if (!login.CanLogin) {
            stopStart(StartResult::NoLogin);
            return m_lastStart;
        }
    }
    // Comes after the login because SetState shows CurUser.Name.
    const StartResult loaded = loadAccountSet();
    if (loaded != StartResult::Ok) {
        stopStart(loaded);
        return m_lastStart;
    }
    m_lastStart = StartResult::Ok;
    emit startUpFinished(m_lastStart);
    return m_lastStart;
}

// HadSelect starts as false, so closing the chooser without a choice counts as none.
bool TFrmZuCuangKou::chooseAccountSet()
{
    TFrmZangTaoXuanZe chooser(this);
    chooser.ChuShiZhi();
    platform::prompts().execDialog(&chooser);
    return chooser.HadSelect;
}

// Shared by the start-up and by ReloadAccountSet. The schema is settled before any settings are
// read, and the status bar is filled only when both steps succeeded.
StartResult TFrmZuCuangKou::loadAccountSet()
{
    if (!CheckDbStruct()) {
        AskOnClose = false;
        // CheckDbStruct logs a failed upgrade under this same number, which ties the message to
        // its log entry.
        InfoBox(QStringLiteral("意外错误201610091455"));
        return StartResult::SchemaFailed;
    }
    if (!GetXtSz())
        return StartResult::SettingsFailed;
    SetState();
    return StartResult::Ok;
}

// Decides by one column: when spzl has a field txm, the account set counts as up to date and
// nothing is run. Otherwise the upgrade statements are executed, and their success is taken as the
// answer without a second probe.
bool TFrmZuCuangKou::CheckDbStruct()
{
    OleVariant results;
    // The condition is never true, so the reply carries the field definitions but no rows, however
    // large the table is.
    if (!Dm1->dmGetSj2(stringArray({QStringLiteral("select * from spzl where 3 < 2")}), results,
                       QxNoneNeeded))
        return false;
    if (!results.isArray() || results.elementCount() < 1)
        return false;
    QString error;
    const auto packet =
        platform::db::DataPacket::fromXml(results.at(results.lowBound()).toString(), &error);
    if (!packet)
        return false;
    for (const platform::db::FieldDef &f : packet->fields) {
        if (f.name.toLower() == QStringLiteral("txm"))
            return true;
    }
    QString reStr;
    if (Dm1->dmExcSql(stringArray(DbStructUpgradeSqls()), OleVariant(QString()), QxNoneNeeded,
                      TCommandInfo{}, reStr))
        return true;
    // The user sees only the number; the reason goes to the log.
    WriteErrLog(reStr, AppInfo.LogFile, 201610091455);
    return false;
}

// Loads the system settings into XtszInfo and refills the local dymb table from the server. It can
// run again for another account set, so both are reset before they are filled.
bool TFrmZuCuangKou::GetXtSz()
{
    showWait(QStringLiteral("正在载入用户配置。。。"));
    // Calls hideWait on every return below. Without it, an early return would leave the main
    // window disabled.
    struct Restore
    {
        TFrmZuCuangKou *w;
        ~Restore() { w->hideWait(); }
    } restore{this};

    OleVariant results;
    if (!Dm1->dmGetSj1(stringArray({QStringLiteral("select * from xtsz"),
                                    QStringLiteral("select * from dymb")}),
                       results, QxNoneNeeded))
        return false;
    if (!results.isArray() || results.elementCount() < 2)
        return false;
    QString error;
    // The results lie in the order of the statements: xtsz first, dymb next. Counting from
    // lowBound avoids assuming that the array starts at 0.
    const int low = results.lowBound();
    const auto xtsz = platform::db::DataPacket::fromBinary(results.at(low).toBytes(), &error);
    const auto dymb = platform::db::DataPacket::fromBinary(results.at(low + 1).toBytes(), &error);
    if (!xtsz || !dymb) {
        ShowErrorAndLog(QStringLiteral("结果集转换失败！"), error, AppInfo.LogFile, 201103211626);
        return false;
    }
    // Defaults for an account set whose xtsz table is empty. Assigning the whole structure also
    // drops what a previous account set left behind; a stored row is applied on top.
    TXtszInfo s;
    s.DanJiaXiaoSu = s.SuLiangXiaoSu = s.JinEXiaoSu = 2;
    s.ZiDonJiXinSangPin = s.ZiDonJiXinYuanGon = s.ZiDonJiXinDanWei = true;
    XtszInfo = s;
    if (xtsz->rowCount() > 0)
        Dm1->ApplyXtszCommand(OleVariant::array({OleVariant(xtsz->toXml())}));

    if (!Dm1->ConToDyMbDb())
        return false;
    platform::db::Database &store = Dm1->SqlConXiangGuanSeZhi();
    // Old rows go first, so templates that are no longer on the server, or that belong to another
    // account set, do not survive the refill.
    if (!store.execute(QStringLiteral("delete from dymb"), {}, &error)) {
        ShowErrorAndLog(QStringLiteral("从服务器取回打印模板时出错！"), error, AppInfo.LogFile,
                        201104140920);
        return false;
    }
    // A column that is absent gives a negative index. The loop then stores an empty text for mblx
    // and mbm, and null for mb.
    const int lx = dymb->fieldIndex(u"mblx");
    const int nm = dymb->fieldIndex(u"mbm");
    const int mb = dymb->fieldIndex(u"mb");
    for (int r = 0; r < dymb->rowCount(); ++r) {
        // Values are bound, never pasted into the statement.
        const QList<OleVariant> params{
            lx >= 0 ? OleVariant(dymb->value(r, lx).toString()) : OleVariant(QString()),
            nm >= 0 ? OleVariant(dymb->value(r, nm).toString()) : OleVariant(QString()),
            mb >= 0 && !dymb->value(r, mb).isNull() ? dymb->value(r, mb) : OleVariant::null()};
        if (!store.execute(QStringLiteral("insert into dymb(mblx, mbm, mb) values (?, ?, ?)"),
                           params, &error)) {
            ShowErrorAndLog(QStringLiteral("从服务器取回打印模板时出错！"), error, AppInfo.LogFile,
                            201104140936);
            return false;
        }
    }
    // Has to come last: the assignment of the defaults above would wipe these values out again.
    TFrmPuTonSeZhi::ReadLookupSettings(ZtInfo.IniFile, &XtszInfo);
    return true;
}

// A snapshot: the labels do not follow later changes of ZtInfo or CurUser until this is called
// again.
void TFrmZuCuangKou::SetState()
{
    m_stat[0]->setText(QStringLiteral("当前账套： ") + ZtInfo.Name);
    m_stat[1]->setText(QStringLiteral("登录操作员： ") + CurUser.Name);
    m_stat[2]->setText(QStringLiteral("V") + AppInfo.Version);
}

void TFrmZuCuangKou::tsAdd(const QString &vName, const QString &tsCaption)
{
    const int index = m_tabs->addTab(tsCaption);
    // The name stored here is the key that TsActive, TsFree, RPgc1Change and RPgc1Close search by.
    // The caption is for display only, and positions shift when a tab is removed.
    m_tabs->setTabData(index, vName);
    // The graphic menu stays for the whole run: its tab has no close button.
    for (const QPointer<TFrmBase> &w : TFrmBase::OpenWindows()) {
        if (w && w->TabSheetName == vName &&
            QLatin1String(w->metaObject()->className()) == QLatin1String(GraphicMenuClass)) {
            // Which side carries the close button depends on the style, so both are cleared.
            m_tabs->setTabButton(index, QTabBar::LeftSide, nullptr);
            m_tabs->setTabButton(index, QTabBar::RightSide, nullptr);
        }
    }
    m_tabs->setCurrentIndex(index);
}

// An unknown name changes nothing. When the current tab does change, the bar's signal leads to
// RPgc1Change, which brings the window forward.
void TFrmZuCuangKou::TsActive(const QString &Name)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toString() == Name) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
}

void TFrmZuCuangKou::TsFree(const QString &TsName)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toString() == TsName) {
            // Removing the current tab makes the bar choose another one, and RPgc1Change then
            // activates that tab's window. The loop stops here because the remaining indexes have
            // moved.
            m_tabs->removeTab(i);
            return;
        }
    }
}

QSize TFrmZuCuangKou::ClientAreaSize() const
{
    // The viewport is the part left for child windows, without the area's frame and scroll bars.
    return m_mdi->viewport()->size();
}

void TFrmZuCuangKou::RPgc1Change(int index)
{
    // The bar reports -1 when its last tab is gone.
    if (index < 0)
        return;
    const QString name = m_tabs->tabData(index).toString();
    setUpdatesEnabled(false);
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // The cast gives null for a sub-window that is empty or holds some other kind of widget,
        // and such a sub-window is skipped.
        auto *child = qobject_cast<TFrmBase *>(sub->widget());
        if (child && child->TabSheetName == name)
            m_mdi->setActiveSubWindow(sub);
    }
    setUpdatesEnabled(true);
}

// Closes the window and leaves the tab alone; removing it is the work of TsFree. A window that
// refuses to close thus keeps its tab.
void TFrmZuCuangKou::RPgc1Close(int index)
{
    const QString name = m_tabs->tabData(index).toString();
    try {
        for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
            auto *child = qobject_cast<TFrmBase *>(sub->widget());
            if (child && child->TabSheetName == name) {
                child->close();
                return;
            }
        }
    } catch (...) {
        InfoBox(QStringLiteral("关闭子窗体时出错，但不影响程序使用，错误号：201010141743"));
    }
}

// Takes over child in either case: a refused window is deleted here, so the caller must not use
// the pointer after false. An accepted one is initialised before it is embedded and shown.
bool TFrmZuCuangKou::ShowMdiChild(TFrmBase *child, int Index)
{
    if (!CurUser.GetQuanXian(Index)) {
        InfoBox(RefusalText(Refusal::Tab, Index));
        delete child;
        return false;
    }
    child->fIsShowModal = false;
    child->ChuShiZhi();
    AddMdiChild(child);
    return true;
}

void TFrmZuCuangKou::AddMdiChild(TFrmBase *child)
{
    // Drops the flags of a top-level window or dialog so that the form can live inside a
    // sub-window. Changing flags can hide a widget, hence the explicit show below.
    child->setWindowFlags(Qt::Widget);
    QMdiSubWindow *sub = m_mdi->addSubWindow(child);
    // Closing the sub-window deletes it together with the form inside, so pointers to a child
    // should not be kept past its close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    child->show();
}

void TFrmZuCuangKou::XiuGaiMiMaClick()
{
    if (Dm1)
        ChangeOwnPassword(*Dm1,
                          {QStringLiteral("先输入旧密码!"), QStringLiteral("密码修改成功！"),
                           QStringLiteral("修改用户密码错误!错误：")},
                          TCommandInfo{});
}

void TFrmZuCuangKou::QingChuSuJuClick()
{
    // Anything but an explicit yes leaves the data alone, whereas closeEvent stops only on an
    // explicit no.
    if (YesNoBox(QStringLiteral(
            "此操作将清除所有单据记录和基本资料，不可挽回，请谨慎使用！！！")) != IDYES)
        return;
    TCommandInfo cmd;
    cmd.MessageID = -1;
    QString reStr;
    // Without Dm1 this takes the failure branch too, with an empty reason after the message.
    if (Dm1 && Dm1->dmExcSql(stringArray(GetEmptyDbSqls()), OleVariant(), 40, cmd, reStr)) {
        InfoBox(QStringLiteral("数据清除成功，软件将自动关闭！"));
        // The operator has already been told that the program will close, so closeEvent must not
        // ask again.
        AskOnClose = false;
        close();
    } else {
        InfoBox(QStringLiteral("清除数据失败！") + reStr);
    }
}

void TFrmZuCuangKou::TuiChuClick()
{
    close();
}

void TFrmZuCuangKou::WangZhanClick()
{
    OpenContactUrl(TContactInfo::Read(AppInfo.IniFile).WangZhi);
}

void TFrmZuCuangKou::QQClick()
{
    OpenContactUrl(TContactInfo::Read(AppInfo.IniFile).QQLianJie);
}

void TFrmZuCuangKou::closeChild()
{
    // subWindowList returns a copy, so sub-windows may disappear while the loop runs.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // Closes the form rather than its frame, so the form's own close handling runs.
        if (QWidget *child = sub->widget())
            child->close();
    }
}

void TFrmZuCuangKou::closeEvent(QCloseEvent *event)
{
    // AskOnClose is false after a failed start-up, after the data was cleared and when Dm1 asks
    // for the close; the window then goes without a question.
    if (AskOnClose && YesNoBox(QStringLiteral("确认要关闭软件吗？")) == IDNO) {
        event->ignore();
        return;
    }
    if (!m_closing) {
        // Set before the work starts, so a further close event arriving during CloseDm or
        // closeChild is accepted without running them twice.
        m_closing = true;
        if (Dm1)
            Dm1->CloseDm();
        closeChild();
    }
    event->accept();
}
