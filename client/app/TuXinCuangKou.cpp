/*
 * Shows the graphic menu: a header, five panels on the left and a tabbed page of buttons for each
 * panel. One static table describes the buttons, and its order ties everything together: a
 * button's index there is also its index in the widget list, and its page number picks the tab and
 * the panel. Panel clicks and tab changes meet in ActivePage, which keeps the tab and the panel
 * colours in step. A button click goes to clicked(), which opens the window through the catalog
 * directly or by way of one of the two Create methods. Buttons of windows not yet registered stay
 * disabled until the catalog announces them.
 */
#include "client/app/TuXinCuangKou.h"

#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/documents/DanJuXinXiBase.h"
#include "client/documents/SonHuoDanLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/LianXiWoMen.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "tools/IconGen/Icons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tuxin {

// The position is the page number used in Buttons(). There must be five captions, because the
// constructor reads indexes 0 to 4.
QStringList PageCaptions()
{
    return {QStringLiteral("系统维护"), QStringLiteral("业务管理"), QStringLiteral("送货对账"),
            QStringLiteral("整体统计"), QStringLiteral("明细统计")};
}

// Buttons of one group must stand next to each other, since buildPage starts a new box whenever
// the group changes. The list is static, so its elements keep their addresses, which button()
// relies on. A window class can appear twice, as the two reconciliation windows do on pages 1 and
// 2, so the class name does not identify a button.
const QList<Button> &Buttons()
{
    using A = Act;
    using R = Refusal;
    static const QList<Button> buttons = {
        {0, u"", u"系统设置", "xitonsezhi", "TFrmXiTonSeZhi", A::Window, 3, R::Dialog},
        {0, u"", u"操作员管理", "caozuoyuan", "TFrmCaoZuoYuanGuanLi", A::Window, 4, R::Dialog},
        {0, u"", u"编号规则设置", "bianhaoguize", "TFrmBianHaoBuiZe", A::Window, 5, R::Dialog},
        {0, u"", u"杂项设置", "zaxiangsezhi", "TFrmPuTonSeZhi", A::Window, 2, R::Dialog},
        {1, u"", u"新增客户", "xinzengkehu", "TFrmWangLaiDanWeiXinXi", A::Record, 27, R::NewRecord},
        {1, u"", u"新增商品", "xinzengsangpin", "TFrmSangPinZiLiaoXinXi", A::Record, 21,
         R::NewRecord},
        {1, u"", u"新增员工", "xinzengyuangon", "TFrmYuanGonZiLiaoXinXi", A::Record, 33,
         R::NewRecord},
        {1, u"", u"新增送货单", "xinzengsonhuodan", "TFrmSonHuoDanXinXi", A::Document, 8,
         R::NewRecord},
        {1, u"历史单据管理", u"送货单管理", "sonhuodanguanli", "TFrmSonHuoDanGuanLi", A::Window, 2,
         R::Tab},
        {1, u"往来对账", u"送货单据对账单", "danjuduizhang", "TFrmSonHuoDanJuTonJi", A::Window, 37,
         R::Tab},
        {1, u"往来对账", u"送货明细对账单", "minxiduizhang", "TFrmSonHuoMinXiTonJi", A::Window, 37,
         R::Tab},
        {1, u"基础资料管理", u"员工资料管理", "yuangonguanli", "TFrmYuanGonZiLiaoGuanLi", A::Window,
         2, R::Tab},
        {1, u"基础资料管理", u"客户资料管理", "kehuguanli", "TFrmWangLaiDanWeiGuanLi", A::Window, 2,
         R::Tab},
        {1, u"基础资料管理", u"商品资料管理", "sangpinguanli", "TFrmSangPinZiLiaoGuanLi", A::Window,
         2, R::Tab},
        {2, u"", u"送货明细对账", "minxiduizhang", "TFrmSonHuoMinXiTonJi", A::Window, 37, R::Tab},
        {2, u"", u"送货单据对账", "danjuduizhang", "TFrmSonHuoDanJuTonJi", A::Window, 37, R::Tab},
        {3, u"", u"按日统计", "zenti_ri", "TFrmXiaoSouZenTiTonJiAnRi", A::Window, 38, R::Tab},
        {3, u"", u"按月统计", "zenti_yue", "TFrmXiaoSouZenTiTonJiAnYue", A::Window, 38, R::Tab},
        {3, u"", u"按年统计", "zenti_nian", "TFrmXiaoSouZenTiTonJiAnNian", A::Window, 38, R::Tab},
        {3, u"", u"按客户统计", "zenti_kehu", "TFrmXiaoSouZenTiTonJiAnKeHu", A::Window, 38, R::Tab},
        {3, u"", u"按经手人统计", "zenti_jinsouren", "TFrmXiaoSouZenTiTonJiAnJinSouRen", A::Window,
         38, R::Tab},
        {4, u"", u"按日统计", "minxi_ri", "TFrmXiaoSouMinXiTonJiAnRi", A::Window, 38, R::Tab},
        {4, u"", u"按月统计", "minxi_yue", "TFrmXiaoSouMinXiTonJiAnYue", A::Window, 38, R::Tab},
        {4, u"", u"按年统计", "minxi_nian", "TFrmXiaoSouMinXiTonJiAnNian", A::Window, 38, R::Tab},
        {4, u"", u"按客户统计", "minxi_kehu", "TFrmXiaoSouMinxiTonJiAnKeHu", A::Window, 38, R::Tab},
        {4, u"", u"按经手人统计", "minxi_jinsouren", "TFrmXiaoSouMinxiTonJiAnJinSouRen", A::Window,
         38, R::Tab},
        {4, u"", u"按商品统计", "minxi_sangpin", "TFrmXiaoSouMinxiTonJiAnSangPin", A::Window, 38,
         R::Tab},
    };
    return buttons;
}

// Looks for the page caption inside the panel's text because the panel puts "◆ " in front of it:
// "◆ 业务管理" contains "业务管理" and turns yellow, the others grey. No page caption may be part of
// another, or two panels would light up; an empty one would match them all.
QColor PanelColour(const QString &panelCaption, const QString &pageCaption)
{
    return panelCaption.contains(pageCaption) ? QColor(0xFF, 0xFF, 0x80) : QColor(0xE4, 0xE4, 0xE4);
}

} // namespace tuxin

using tuxin::Act;

// Pointers for later access only: the widgets belong to their Qt parents and are not deleted from
// here.
struct TFrmTuXinCanDan::Ui
{
    QLabel *lblVersion = nullptr;
    QLabel *panels[5] = {};
    QTabWidget *pgc1 = nullptr;
    QList<QToolButton *> buttons; // in the order of tuxin::Buttons()
};

// Ui is created in the initializer list because buildHeader and buildPage already store widgets in
// it.
TFrmTuXinCanDan::TFrmTuXinCanDan(QWidget *parent) : TFrmBase(parent), m_ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmTuXinCanDan"));
    setWindowTitle(QStringLiteral("图形菜单"));
    sName = QStringLiteral("TuXinCanDan");
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlTop"));
    buildHeader(header);
    root->addWidget(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    const QStringList pages = tuxin::PageCaptions();
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(QStringLiteral("◆ ") + pages[i], this);
        panel->setObjectName(QStringLiteral("pnlM%1").arg(i));
        panel->setFixedSize(150, 44);
        panel->setAlignment(Qt::AlignCenter);
        panel->setCursor(Qt::PointingHandCursor);
        // Needed for the colour ActivePage puts in the palette to be painted, as a label does not
        // fill its background by default.
        panel->setAutoFillBackground(true);
        QFont f = panel->font();
        f.setPointSize(11);
        f.setBold(true);
        panel->setFont(f);
        // A QLabel has no clicked signal, so eventFilter turns mouse releases on the panels into
        // page changes.
        panel->installEventFilter(this);
        m_ui->panels[i] = panel;
        left->addWidget(panel);
    }
    left->addStretch();
    body->addLayout(left);

    m_ui->pgc1 = new QTabWidget(this);
    m_ui->pgc1->setObjectName(QStringLiteral("pgc1"));
    m_ui->pgc1->tabBar()->setFixedHeight(20);
    // Sized before the pages are built, since buildPage stores each button at its table index and
    // not in the order of creation.
    m_ui->buttons.resize(tuxin::Buttons().size());
    for (int i = 0; i < 5; ++i) {
        // On a small screen a page scrolls rather than cutting off its last groups.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the page, which buildPage returns without a parent.
        scroll->setWidget(buildPage(i));
        m_ui->pgc1->addTab(scroll, pages[i]);
    }
    body->addWidget(m_ui->pgc1, 1);
    root->addLayout(body, 1);

    // Colours the panels for the first time. It runs before the connection below, so changing the
    // tab here does not call ActivePage a second time.
    ActivePage(1);
    connect(m_ui->pgc1, &QTabWidget::currentChanged, this, &TFrmTuXinCanDan::ActivePage);
    // A button whose window's library registers later becomes usable then.
    connect(&Windows(), &WindowCatalog::entryAdded, this, [this](const QString &className) {
        const QList<tuxin::Button> &all = tuxin::Buttons();
        // Goes on after a match, because two buttons may open the same class.
        for (int i = 0; i < all.size(); ++i)
            if (QString::fromLatin1(all[i].className) == className)
                m_ui->buttons[i]->setEnabled(true);
    });
}

// Defined here, where Ui is a complete type, as the unique_ptr needs to delete it.
TFrmTuXinCanDan::~TFrmTuXinCanDan() = default;

void TFrmTuXinCanDan::buildHeader(QWidget *header)
{
    header->setAutoFillBackground(true);
    // The selectors match the object name the constructor gives the header, so renaming it would
    // lose the gradient and the white text.
    header->setStyleSheet(
        QStringLiteral("#pnlTop { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 #1f5fa8, stop:1 #6fa8dc); } #pnlTop QLabel { color: white; }"));
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 8, 16, 8);
    auto *picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("img1"));
    picture->setPixmap(TallyvanIcon(QStringLiteral("logo")).pixmap(64, 64));
    layout->addWidget(picture);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("Tallyvan 送货单管理系统"), header);
    name->setObjectName(QStringLiteral("lblName"));
    QFont big = name->font();
    big.setPointSize(18);
    big.setBold(true);
    name->setFont(big);
    texts->addWidget(name);
    // Read once while the window is built; later changes to the ini file do not reach this label.
    const TContactInfo contact = TContactInfo::Read(AppInfo.IniFile);
    // The three texts are filled in by one arg() call, so a percent sign inside one of them is not
    // taken for a placeholder.
    auto *lines = new QLabel(QStringLiteral("网站：%1    电话：%2    邮件：%3")
                                 .arg(contact.WangZhi, contact.ShouJi, contact.YouJian),
                             header);
    lines->setObjectName(QStringLiteral("lblLianXi"));
    texts->addWidget(lines);
    layout->addLayout(texts);
    layout->addStretch();
    // Left empty here; showEvent writes the version.
    m_ui->lblVersion = new QLabel(header);
    m_ui->lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont v = m_ui->lblVersion->font();
    v.setPointSize(12);
    v.setBold(true);
    m_ui->lblVersion->setFont(v);
    layout->addWidget(m_ui->lblVersion, 0, Qt::AlignBottom);
}

// Walks the whole table, takes the buttons of this page and lays them out group by group. The
// result has no parent, so the caller must hand it to an owner.
QWidget *TFrmTuXinCanDan::buildPage(int page)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("ts%1").arg(page));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // Buttons in rows of five; a group's buttons share a box captioned with its name.
    QString currentGroup;
    QGridLayout *grid = nullptr;
    int at = 0;
    const QList<tuxin::Button> &all = tuxin::Buttons();
    for (int i = 0; i < all.size(); ++i) {
        const tuxin::Button &b = all[i];
        if (b.page != page)
            continue;
        const QString group = QString::fromUtf16(b.group);
        // The test for a null grid covers the first button: an ungrouped one has the same empty
        // name as the initial currentGroup and would otherwise get no grid.
        if (!grid || group != currentGroup) {
            // Stays the page itself for ungrouped buttons. Their grid is nested in the page's
            // layout, because a widget can have only one layout of its own; a group box has none
            // yet and takes the grid directly.
            QWidget *holder = widget;
            if (!group.isEmpty()) {
                auto *box = new QGroupBox(group, widget);
                holder = box;
                layout->addWidget(box);
            }
            grid = new QGridLayout;
            grid->setHorizontalSpacing(18);
            grid->setColumnStretch(5, 1); // rows of five, packed to the left
            if (holder == widget)
                layout->addLayout(grid);
            else
                holder->setLayout(grid);
            currentGroup = group;
            at = 0;
        }
        auto *button = new QToolButton(widget);
        // Two buttons on different pages may share a picture and so an object name, as
        // "btn_minxiduizhang" does; use button() to find a particular one.
        button->setObjectName(QStringLiteral("btn_") + QString::fromLatin1(b.picture));
        button->setText(QString::fromUtf16(b.caption));
        button->setIcon(TallyvanIcon(QString::fromLatin1(b.picture)));
        button->setIconSize(QSize(48, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(120, 84);
        // Only tells whether the window class is registered. The user's rights are not looked at
        // here but when the button is clicked.
        button->setEnabled(Windows().contains(QString::fromLatin1(b.className)));
        connect(button, &QToolButton::clicked, this, [this, i] { clicked(tuxin::Buttons()[i]); });
        // Position 7 within a group lands in row 1, column 2. On the last page the sixth button
        // starts the second row. The layout also moves the button from the page into the group's
        // box.
        grid->addWidget(button, at / 5, at % 5);
        ++at;
        m_ui->buttons[i] = button;
    }
    layout->addStretch();
    return widget;
}

QTabWidget *TFrmTuXinCanDan::pgc1() const
{
    return m_ui->pgc1;
}

// Null for a page outside 0 to 4.
QLabel *TFrmTuXinCanDan::panel(int page) const
{
    return page >= 0 && page < 5 ? m_ui->panels[page] : nullptr;
}

// Compares addresses, not contents: `b` must refer to an element of Buttons(), and a copy of one
// gives null.
QToolButton *TFrmTuXinCanDan::button(const tuxin::Button &b) const
{
    const QList<tuxin::Button> &all = tuxin::Buttons();
    for (int i = 0; i < all.size(); ++i)
        if (&all[i] == &b)
            return m_ui->buttons.value(i);
    return nullptr;
}

void TFrmTuXinCanDan::ActivePage(int page)
{
    // Also covers the -1 that a tab widget reports when it has no current page.
    if (page < 0 || page >= 5)
        return;
    // Changing the tab emits currentChanged, which calls this method again with the same page;
    // this test ends the recursion there, and the outer call goes on to set the same colours.
    if (m_ui->pgc1->currentIndex() != page)
        m_ui->pgc1->setCurrentIndex(page);
    const QString caption = m_ui->pgc1->tabText(page);
    for (QLabel *panel : m_ui->panels) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, tuxin::PanelColour(panel->text(), caption));
        panel->setPalette(pal);
    }
}

void TFrmTuXinCanDan::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for instance when a minimized window is
    // restored, and do not count as the first show.
    TFrmBase::showEvent(event);
    // Only the first show chooses the page; later the tab shows the page the user left.
    if (!event->spontaneous() && !m_pageChosen) {
        m_pageChosen = true;
        ActivePage(1); // "业务管理"
    }
    // Written on every show, so the label follows the current AppInfo.Version.
    m_ui->lblVersion->setText(QStringLiteral("V") + AppInfo.Version);
}

void TFrmTuXinCanDan::closeEvent(QCloseEvent *event)
{
    // Neither the tab's close button nor the main window's closing of its children takes the
    // graphic menu away.
    event->ignore();
}

bool TFrmTuXinCanDan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 5; ++i) {
            if (watched == m_ui->panels[i]) {
                ActivePage(i);
                // The release is used up here; other events and other widgets go on to the base
                // class.
                return true;
            }
        }
    }
    return TFrmBase::eventFilter(watched, event);
}

// Sends record and document buttons to their own methods, which prepare the entry window; the rest
// go to the catalog with options taken from the table.
void TFrmTuXinCanDan::clicked(const tuxin::Button &b)
{
    const QString className = QString::fromLatin1(b.className);
    switch (b.act) {
    case Act::Record:
        CreateZiLiaoXinXi(b.permission, className);
        return;
    case Act::Document:
        CreateDanJuXinXi(b.permission, QStringLiteral("ShdXxSname"), className, false);
        return;
    case Act::Window:
        break;
    }
    // The catalog tests the button's right and words the refusal the button's way.
    OpenOptions options;
    options.owner = this;
    // The refusal kind also decides how the window opens: the page 0 buttons, marked Dialog, open
    // modally, and the other plain windows open as tabs.
    options.openAs = b.refusal == Refusal::Dialog ? OpenAs::Modal : OpenAs::Tab;
    options.permission = b.permission;
    options.refusal = b.refusal;
    Windows().open(className, options);
}

// Opens a record window modally for a new entry. The right is tested by the catalog, from the
// permission passed in the options.
OpenResult TFrmTuXinCanDan::CreateZiLiaoXinXi(int Index, const QString &AClass)
{
    OpenOptions options;
    options.owner = this;
    options.openAs = OpenAs::Modal;
    options.permission = Index;
    options.refusal = Refusal::NewRecord;
    options.configure = [this](TFrmBase *w) {
        // A window of another class gives null in the cast and is left as it was created.
        if (auto *dialog = qobject_cast<TFrmJiBenZiLiaoXinXiBase *>(w)) {
            dialog->DanJuXianShiFangShi = 2;
            // The saved record's command points back here.
            dialog->CmdFormHwnd = Handle();
            dialog->CurentLbbh.clear();
            dialog->CurentLbPath = QStringLiteral("所有\\");
        }
    };
    return Windows().open(AClass, options);
}

// Opens a document entry window as a dialog or a tab, whichever the account set's ini file says
// for `Name`; ForceModal skips that reading and always gives a dialog.
OpenResult TFrmTuXinCanDan::CreateDanJuXinXi(int Index, const QString &Name, const QString &AClass,
                                             bool ForceModal)
{
    // Tested before the ini file is read: a user without the right sees the refusal and the caller
    // gets a default OpenResult. The permission still goes into the options below.
    if (!CurUser.GetQuanXian(Index)) {
        InfoBox(RefusalText(Refusal::NewRecord, Index));
        return {};
    }
    // The section named here decides, not the entry's own.
    const bool modal =
        ForceModal || IniReadBool(QStringLiteral("IsShowModal"), Name, ZtInfo.IniFile, true);
    OpenOptions options;
    options.owner = modal ? this : nullptr; // a tab belongs to the main window
    options.openAs = modal ? OpenAs::Modal : OpenAs::Tab;
    options.permission = Index;
    options.refusal = Refusal::NewRecord;
    options.configure = [this](TFrmBase *w) {
        if (auto *entry = qobject_cast<TFrmDanJuXinXiBase *>(w)) {
            entry->DanJuXianShiFangShi = shd::Add;
            // Handle() names this menu as the window the entry form reports to, as in
            // CreateZiLiaoXinXi.
            entry->CmdFormHwnd = Handle();
        }
    };
    return Windows().open(AClass, options);
}
