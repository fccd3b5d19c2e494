/*
 * Builds the filter pane and turns its controls into a TonJiTiaoJian and back. The owner calls
 * SetZu and SetRiQiLieBiao to fit the pane to a window, then ShowPane to set the dates and the
 * enabled states; tiaoJian() reads the conditions and setNames() writes the prepared names back.
 * Customer, handler and product share the Group struct, so buildGroup, groupState and
 * chooseCategory serve all three. Ticks and radio buttons lead through their toggled signals to
 * the matching state method. Names are picked through PickRow, categories through chooseCategory,
 * and both leave the pane unchanged when the user picks nothing.
 */
#include "client/reports/TonJiMianBan.h"

#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/shell/WindowCatalog.h"
#include "platform/prompts/Prompts.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"
#include "shared/TreeUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// The chosen text itself, not its index, goes into the conditions, so rewording an entry changes
// what the statement builder receives.
const QStringList kGuanXi = {QStringLiteral("包含"), QStringLiteral("不包含"),
                             QStringLiteral("等于"), QStringLiteral("不等于")};

template <class T> T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// The box is not editable, so current has to be one of items; any other text would leave the first
// entry selected.
QComboBox *list(QWidget *parent, const QString &name, const QStringList &items,
                const QString &current)
{
    auto *c = named(new QComboBox(parent), name);
    c->addItems(items);
    c->setCurrentText(current);
    return c;
}

QPushButton *pickButton(QWidget *parent, const QString &name)
{
    auto *b = named(new QPushButton(QStringLiteral(">"), parent), name);
    b->setFixedWidth(26);
    b->setAutoDefault(false);
    return b;
}

QFrame *panel(QWidget *parent, const QString &name)
{
    auto *f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

// A customer, handler or product group: the name part and the category part.
struct TFraTonJiTiaoJian::Group
{
    QFrame *panel = nullptr;
    QCheckBox *tick = nullptr;
    // Both are children of panel, and Qt makes radio buttons exclusive among siblings. In the
    // product group too they must stay outside box, or both could be on at once.
    QRadioButton *rbName = nullptr, *rbClass = nullptr;
    QComboBox *gx = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *pick = nullptr;
    QComboBox *classGx = nullptr; // fixed at "等于", never enabled
    QLineEdit *path = nullptr;
    QPushButton *choose = nullptr;
    QCheckBox *hanZi = nullptr;
    QLineEdit *code = nullptr; // hidden: code of the chosen category
    QLineEdit *quan = nullptr; // hidden: its quoted subtree, as shown to nobody
    QStringList subtree;       // codes of the category and its sub-categories
    // The product group only.
    QGroupBox *box = nullptr;
    // Null in the customer and handler groups, so shared code has to test these pointers, or box,
    // before using them.
    QCheckBox *chkPinMin = nullptr, *chkXinHao = nullptr;
    QComboBox *gxXinHao = nullptr;
    QLineEdit *xinHao = nullptr;
};

struct TFraTonJiTiaoJian::Ui
{
    QDateEdit *dtpQ = nullptr, *dtpZ = nullptr;
    QComboBox *cbb3 = nullptr;
    QFrame *pnlZangKuan = nullptr;
    QCheckBox *ChkZangKuanZuangTai = nullptr, *chkSenHeZuangTai = nullptr;
    QComboBox *CbbZangKuanZuangTai = nullptr, *cbbSenHe = nullptr;
    Group danWei, jinSouRen, sangPin;
    // When set, a date is aligned on each change, not just when editing ends. SetRiQiLieBiao sets
    // it.
    bool snapWhileChanging = false;
};

TFraTonJiTiaoJian::TFraTonJiTiaoJian(TDm1 &dm, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui>()), m_dm(dm)
{
    setObjectName(QStringLiteral("FraTonJiTiaoJian"));
    // A replaceable clock: Cbb3Change asks it afresh each time, so the presets follow the current
    // day in a window left open overnight, and a caller can set a fixed day.
    Today = [] { return QDate::currentDate(); };
    Ui &ui = *m_ui;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(4);

    QFrame *period = panel(this, QStringLiteral("pnlRiQi"));
    auto *pg = new QGridLayout(period);
    pg->addWidget(new QLabel(QStringLiteral("业务日期"), period), 0, 0, 1, 2);
    ui.dtpQ = named(new QDateEdit(period), QStringLiteral("dtpQ"));
    ui.dtpZ = named(new QDateEdit(period), QStringLiteral("dtpZ"));
    for (QDateEdit *d : {ui.dtpQ, ui.dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    pg->addWidget(new QLabel(QStringLiteral("起日"), period), 1, 0);
    pg->addWidget(ui.dtpQ, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("止日"), period), 2, 0);
    pg->addWidget(ui.dtpZ, 2, 1);
    ui.cbb3 = named(new QComboBox(period), QStringLiteral("cbb3"));
    ui.cbb3->setMaxVisibleItems(12);
    pg->addWidget(ui.cbb3, 3, 0, 1, 2);
    outer->addWidget(period);

    ui.pnlZangKuan = panel(this, QStringLiteral("pnlZangKuan"));
    auto *zg = new QGridLayout(ui.pnlZangKuan);
    ui.ChkZangKuanZuangTai = named(new QCheckBox(QStringLiteral("账款状态"), ui.pnlZangKuan),
                                   QStringLiteral("ChkZangKuanZuangTai"));
    ui.CbbZangKuanZuangTai =
        list(ui.pnlZangKuan, QStringLiteral("CbbZangKuanZuangTai"),
             {QStringLiteral("已结清"), QStringLiteral("未结清")}, QStringLiteral("已结清"));
    ui.chkSenHeZuangTai = named(new QCheckBox(QStringLiteral("审核状态"), ui.pnlZangKuan),
                                QStringLiteral("chkSenHeZuangTai"));
    ui.cbbSenHe =
        list(ui.pnlZangKuan, QStringLiteral("cbbSenHe"),
             {QStringLiteral("已审核"), QStringLiteral("未审核")}, QStringLiteral("已审核"));
    zg->addWidget(ui.ChkZangKuanZuangTai, 0, 0);
    zg->addWidget(ui.CbbZangKuanZuangTai, 0, 1);
    zg->addWidget(ui.chkSenHeZuangTai, 1, 0);
    zg->addWidget(ui.cbbSenHe, 1, 1);
    outer->addWidget(ui.pnlZangKuan);

    buildGroup(ui.danWei, QStringLiteral("客户信息"), "DanWei", QStringLiteral("客户名称"),
               QStringLiteral("客户分类"));
    buildGroup(ui.jinSouRen, QStringLiteral("经手人"), "YuanGon", QStringLiteral("员工姓名"),
               QStringLiteral("员工分类"));
    buildGroup(ui.sangPin, QStringLiteral("商品资料"), "SangPin", QStringLiteral("商品"),
               QStringLiteral("商品分类"));
    for (Group *g : {&ui.danWei, &ui.jinSouRen, &ui.sangPin})
        outer->addWidget(g->panel);
    outer->addStretch(1);

    // activated comes from the user's choice alone, not from setCurrentText. Filling the list in
    // code thus leaves the dates as they are until Cbb3Change is called.
    connect(ui.cbb3, &QComboBox::activated, this, &TFraTonJiTiaoJian::Cbb3Change);
    connect(ui.ChkZangKuanZuangTai, &QCheckBox::toggled, this,
            &TFraTonJiTiaoJian::SetZangKuanSenHeCtrlState);
    connect(ui.chkSenHeZuangTai, &QCheckBox::toggled, this,
            &TFraTonJiTiaoJian::SetZangKuanSenHeCtrlState);
    // Connects the switches of one group to the state method given. toggled also fires when code
    // changes a tick, so SetZu and the product picker refresh the controls through the same path.
    const auto hook = [this](Group &g, void (TFraTonJiTiaoJian::*state)()) {
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
                 g.tick, g.rbName, g.rbClass, g.chkPinMin, g.chkXinHao}) {
            // The two product ticks are null in the other groups.
            if (b)
                connect(b, &QAbstractButton::toggled, this, state);
        }
    };
    hook(ui.danWei, &TFraTonJiTiaoJian::SetWangLaiDanWeiCtrlState);
    hook(ui.jinSouRen, &TFraTonJiTiaoJian::SetJinSouRenCtrlState);
    hook(ui.sangPin, &TFraTonJiTiaoJian::SetSangPinZiLiaoCtrlState);
    connect(ui.danWei.pick, &QPushButton::clicked, this, &TFraTonJiTiaoJian::BtnDanWeiMinClick);
    connect(ui.jinSouRen.pick, &QPushButton::clicked, this,
            &TFraTonJiTiaoJian::BtnYuanGonXinMinClick);
    connect(ui.sangPin.pick, &QPushButton::clicked, this,
            &TFraTonJiTiaoJian::btnSangPinZiLiaoClick);
    connect(ui.danWei.choose, &QPushButton::clicked, this,
            &TFraTonJiTiaoJian::btnDanWeiFenLeiClick);
    connect(ui.jinSouRen.choose, &QPushButton::clicked, this,
            &TFraTonJiTiaoJian::BtnYuanGonFenLeiClick);
    connect(ui.sangPin.choose, &QPushButton::clicked, this,
            &TFraTonJiTiaoJian::BtnSangPinFenLeiClick);
    // Typed dates are aligned when the field is left or Enter is pressed, so a half-typed date is
    // not moved under the user's hands.
    connect(ui.dtpQ, &QDateEdit::editingFinished, this, &TFraTonJiTiaoJian::snapQ);
    connect(ui.dtpZ, &QDateEdit::editingFinished, this, &TFraTonJiTiaoJian::snapZ);
    // The flag is read at the time of the change and not when connecting, because SetRiQiLieBiao
    // may set it later.
    connect(ui.dtpQ, &QDateEdit::dateChanged, this, [this] {
        if (m_ui->snapWhileChanging)
            snapQ();
    });
    connect(ui.dtpZ, &QDateEdit::dateChanged, this, [this] {
        if (m_ui->snapWhileChanging)
            snapZ();
    });

    // Opens a base data window and returns the chosen row's values in the order of fields, or
    // nothing when no row was selected. It is a replaceable function, so the click handlers depend
    // on its result and not on the window.
    PickRow = [this](const QString &className,
                     const QStringList &fields) -> std::optional<QStringList> {
        std::optional<QStringList> picked;
        OpenOptions options;
        options.owner = window();
        // Has to be modal: closed writes to picked, a local captured by reference, and picked is
        // returned as soon as open() comes back.
        options.openAs = OpenAs::Modal;
        options.configure = [](TFrmBase *w) {
            if (auto *l = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w))
                l->ShowSelectButton();
        };
        options.closed = [&picked, &fields](TFrmBase *w) {
            auto *l = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
            // Closing without the select button, or with no current row, leaves picked empty,
            // which callers take as a cancel.
            if (!l || !l->HadSelect || l->CurrentRow() < 0)
                return;
            QStringList values;
            for (const QString &f : fields)
                values << l->CurrentValue(f).displayText();
            picked = values;
        };
        Windows().open(className, options);
        return picked;
    };
    // Gives a pane whose owner has set no list yet a usable one.
    SetRiQiLieBiao(RiQiLieBiao::ChanYong, QStringLiteral("前1月"), false);
}

TFraTonJiTiaoJian::~TFraTonJiTiaoJian() = default;

// Creates the controls of one group and names them from stem: DanWei gives ChkDanWei, RbDanWeiMin,
// EdtDanWeiMin and RbDanWeiFenLei. The signals are connected later in the constructor, so setting
// the first radio button here triggers no state method.
void TFraTonJiTiaoJian::buildGroup(Group &g, const QString &title, const char *stem,
                                   const QString &nameRadio, const QString &classRadio)
{
    const QString s = QString::fromLatin1(stem);
    const bool product = s == u"SangPin";
    // The handler's name controls do not follow the pattern: YuanGon gives EdtYuanGonXinMin where
    // the rule would give EdtYuanGonMin. The category controls keep the plain stem.
    const QString nameStem =
        s == u"YuanGon" ? QStringLiteral("YuanGonXinMin") : s + QStringLiteral("Min");
    g.panel = panel(this, QStringLiteral("pnl") + s);
    auto *grid = new QGridLayout(g.panel);
    grid->setColumnStretch(1, 1);
    g.tick = named(new QCheckBox(title, g.panel), QStringLiteral("Chk") + s);
    grid->addWidget(g.tick, 0, 0, 1, 3);
    g.rbName = named(new QRadioButton(nameRadio, g.panel), QStringLiteral("Rb") + nameStem);
    g.rbName->setChecked(true);
    grid->addWidget(g.rbName, 1, 0);
    // Both branches fill row 2, the product group with its box and the others with the name field.
    // The shared part then takes rows 3 to 5: category radio, path, and the tick for
    // sub-categories.
    int row = 2;
    if (product) {
        g.box = named(new QGroupBox(g.panel), QStringLiteral("GrpSangPin"));
        auto *bg = new QGridLayout(g.box);
        g.chkPinMin =
            named(new QCheckBox(QStringLiteral("品名"), g.box), QStringLiteral("ChkPinMin"));
        g.gx = list(g.box, QStringLiteral("CbbSangPinMinGx"), kGuanXi, QStringLiteral("等于"));
        g.name = named(new QLineEdit(g.box), QStringLiteral("EdtSangPinMin"));
        g.chkXinHao =
            named(new QCheckBox(QStringLiteral("型号"), g.box), QStringLiteral("ChkXinHao"));
        g.gxXinHao =
            list(g.box, QStringLiteral("CbbSangPinXinHaoGx"), kGuanXi, QStringLiteral("等于"));
        g.xinHao = named(new QLineEdit(g.box), QStringLiteral("EdtSangPinXinHao"));
        bg->addWidget(g.chkPinMin, 0, 0);
        bg->addWidget(g.gx, 0, 1);
        bg->addWidget(g.name, 1, 0, 1, 2);
        bg->addWidget(g.chkXinHao, 2, 0);
        bg->addWidget(g.gxXinHao, 2, 1);
        bg->addWidget(g.xinHao, 3, 0, 1, 2);
        g.pick = pickButton(g.panel, QStringLiteral("btnSangPinZiLiao"));
        grid->addWidget(g.box, row, 0, 1, 2);
        grid->addWidget(g.pick, row, 2);
    } else {
        g.gx = list(g.panel, QStringLiteral("Cbb") + nameStem + QStringLiteral("Gx"), kGuanXi,
                    QStringLiteral("等于"));
        g.gx->setToolTip(QStringLiteral("查询条件"));
        grid->addWidget(g.gx, 1, 1, 1, 2);
        g.name = named(new QLineEdit(g.panel), QStringLiteral("Edt") + nameStem);
        g.pick = pickButton(g.panel, QStringLiteral("Btn") + nameStem);
        grid->addWidget(g.name, row, 0, 1, 2);
        grid->addWidget(g.pick, row, 2);
    }
    ++row;
    g.rbClass = named(new QRadioButton(classRadio, g.panel),
                      QStringLiteral("Rb") + s + QStringLiteral("FenLei"));
    g.classGx = list(g.panel, QStringLiteral("Cbb") + s + QStringLiteral("FenLeiGx"),
                     {QStringLiteral("等于")}, QStringLiteral("等于"));
    // groupState leaves this box alone, so it stays disabled.
    g.classGx->setEnabled(false);
    grid->addWidget(g.rbClass, row, 0);
    grid->addWidget(g.classGx, row, 1, 1, 2);
    ++row;
    g.path = named(new QLineEdit(g.panel), QStringLiteral("Edt") + s + QStringLiteral("FenLei"));
    // The path is display text belonging to code and subtree; typing here would separate it from
    // them, so it changes through chooseCategory.
    g.path->setReadOnly(true);
    g.choose = pickButton(g.panel, QStringLiteral("Btn") + s + QStringLiteral("FenLei"));
    grid->addWidget(g.path, row, 0, 1, 2);
    grid->addWidget(g.choose, row, 2);
    ++row;
    g.hanZi = named(new QCheckBox(QStringLiteral("含子分类"), g.panel),
                    QStringLiteral("Chk") + s + QStringLiteral("HanZiFenLei"));
    grid->addWidget(g.hanZi, row, 0, 1, 3);
    g.code = named(new QLineEdit(g.panel), QStringLiteral("Edt") + s + QStringLiteral("Lbbh"));
    g.quan =
        named(new QLineEdit(g.panel), QStringLiteral("Edt") + s + QStringLiteral("FenLeiQuan"));
    // Neither field is in the layout. Without hide() they would appear with the panel, on top of
    // its other controls.
    g.code->hide();
    g.quan->hide();
}

// Shows the condition groups a window uses and clears the ticks of the others. tiaoJian() reads
// the groups whether visible or not, so a tick left in a hidden one would still count as a chosen
// condition that the user cannot see. Groups that stay visible keep their ticks.
void TFraTonJiTiaoJian::SetZu(const TiaoJianZu &zu)
{
    m_zu = zu;
    Ui &ui = *m_ui;
    const auto apply = [](QWidget *p, bool shown, std::initializer_list<QCheckBox *> ticks) {
        p->setVisible(shown);
        if (!shown) {
            for (QCheckBox *c : ticks)
                c->setChecked(false);
        }
    };
    apply(ui.pnlZangKuan, zu.zangKuanSenHe, {ui.ChkZangKuanZuangTai, ui.chkSenHeZuangTai});
    apply(ui.danWei.panel, zu.danWei, {ui.danWei.tick});
    apply(ui.jinSouRen.panel, zu.jinSouRen, {ui.jinSouRen.tick});
    apply(ui.sangPin.panel, zu.sangPin, {ui.sangPin.tick});
}

// Replaces the preset list and its alignment rule without touching the dates; those follow at the
// next Cbb3Change, which ShowPane makes. moRen should be an entry of the new list, as an unknown
// text leaves the first entry selected.
void TFraTonJiTiaoJian::SetRiQiLieBiao(RiQiLieBiao lieBiao, const QString &moRen,
                                       bool snapWhileChanging)
{
    m_lieBiao = lieBiao;
    m_ui->snapWhileChanging = snapWhileChanging;
    const QSignalBlocker quiet(m_ui->cbb3);
    m_ui->cbb3->clear();
    m_ui->cbb3->addItems(RiQiYuSheXiang(lieBiao));
    m_ui->cbb3->setCurrentText(moRen);
}

// Brings the dates and the enabled states in line with the current settings. The explicit calls
// are needed because toggled reports changes only: in a fresh pane nothing has been toggled, and
// the fields of unticked groups would still be open for input. Calling it again sets the dates
// back to the selected preset.
void TFraTonJiTiaoJian::ShowPane()
{
    for (Group *g : {&m_ui->danWei, &m_ui->jinSouRen, &m_ui->sangPin})
        g->classGx->setCurrentText(QStringLiteral("等于"));
    Cbb3Change();
    SetZangKuanSenHeCtrlState();
    SetWangLaiDanWeiCtrlState();
    SetJinSouRenCtrlState();
    SetSangPinZiLiaoCtrlState();
}

void TFraTonJiTiaoJian::Cbb3Change()
{
    const auto period = RiQiYuShe(m_lieBiao, m_ui->cbb3->currentText(), Today());
    // An entry that yields no period leaves both dates as they are.
    if (!period)
        return;
    // Both edits are silenced, or a pane that snaps while changing would run snapQ and snapZ on
    // the preset dates as they are set.
    const QSignalBlocker q(m_ui->dtpQ), z(m_ui->dtpZ);
    m_ui->dtpQ->setDate(period->qiRi);
    m_ui->dtpZ->setDate(period->zhiRi);
}

// Moves the start date to the day the current list allows and writes it only if it differs. Start
// and end are aligned separately; neither changes the other.
void TFraTonJiTiaoJian::snapQ()
{
    const QDate moved = QiRiDuiQi(m_lieBiao, m_ui->dtpQ->date());
    const QSignalBlocker quiet(m_ui->dtpQ); // its own change handler stays out
    if (moved != m_ui->dtpQ->date())
        m_ui->dtpQ->setDate(moved);
}

void TFraTonJiTiaoJian::snapZ()
{
    const QDate moved = ZhiRiDuiQi(m_lieBiao, m_ui->dtpZ->date());
    // Keeps dateChanged from calling this method again from within its own setDate.
    const QSignalBlocker quiet(m_ui->dtpZ);
    if (moved != m_ui->dtpZ->date())
        m_ui->dtpZ->setDate(moved);
}

// Disabling a box does not clear it: tiaoJian() still reads its text, and the tick beside it tells
// whether the condition counts.
void TFraTonJiTiaoJian::SetZangKuanSenHeCtrlState()
{
    m_ui->CbbZangKuanZuangTai->setEnabled(m_ui->ChkZangKuanZuangTai->isChecked());
    m_ui->cbbSenHe->setEnabled(m_ui->chkSenHeZuangTai->isChecked());
}

// Derives the enabled state of a whole group from its ticks, so it can be called at any time and
// in any order. Example for products: with the group ticked, rbName on and only chkPinMin ticked,
// gx and name are open, gxXinHao and xinHao are closed, and so are path, choose and hanZi.
void TFraTonJiTiaoJian::groupState(Group &g)
{
    const bool on = g.tick->isChecked();
    const bool byName = on && g.rbName->isChecked();
    const bool byClass = on && g.rbClass->isChecked();
    g.rbName->setEnabled(on);
    g.rbClass->setEnabled(on);
    // The product picker is available whenever its group is ticked, the other two only while
    // searching by name.
    g.pick->setEnabled(g.box ? on : byName);
    g.path->setEnabled(byClass);
    g.choose->setEnabled(byClass);
    g.hanZi->setEnabled(byClass);
    // The simple groups end here; the lines after the return use controls that exist for products
    // alone.
    if (!g.box) {
        g.gx->setEnabled(byName);
        g.name->setEnabled(byName);
        return;
    }
    g.box->setEnabled(on);
    g.chkPinMin->setEnabled(byName);
    g.chkXinHao->setEnabled(byName);
    const bool pinMin = byName && g.chkPinMin->isChecked();
    const bool xinHao = byName && g.chkXinHao->isChecked();
    g.gx->setEnabled(pinMin);
    g.name->setEnabled(pinMin);
    g.gxXinHao->setEnabled(xinHao);
    g.xinHao->setEnabled(xinHao);
}

void TFraTonJiTiaoJian::SetWangLaiDanWeiCtrlState()
{
    groupState(m_ui->danWei);
}
void TFraTonJiTiaoJian::SetJinSouRenCtrlState()
{
    groupState(m_ui->jinSouRen);
}
void TFraTonJiTiaoJian::SetSangPinZiLiaoCtrlState()
{
    groupState(m_ui->sangPin);
}

void TFraTonJiTiaoJian::BtnDanWeiMinClick()
{
    // value(0) is the single field asked for. The relation in gx stays as chosen, unlike in the
    // product picker, which resets it to "等于".
    if (const auto row = PickRow(QStringLiteral("TFrmWangLaiDanWeiGuanLi"), {"dwmc"}))
        m_ui->danWei.name->setText(row->value(0));
}

void TFraTonJiTiaoJian::BtnYuanGonXinMinClick()
{
    if (const auto row = PickRow(QStringLiteral("TFrmYuanGonZiLiaoGuanLi"), {"ygxm"}))
        m_ui->jinSouRen.name->setText(row->value(0));
}

// Takes name and model from one product row, so both ticks are set and both relations become "等于";
// the row is then matched on the pair. The values arrive in the order the fields are listed, spmc
// first and xhgg second.
void TFraTonJiTiaoJian::btnSangPinZiLiaoClick()
{
    const auto row = PickRow(QStringLiteral("TFrmSangPinZiLiaoGuanLi"), {"spmc", "xhgg"});
    if (!row)
        return;
    Group &g = m_ui->sangPin;
    g.chkPinMin->setChecked(true);
    g.chkXinHao->setChecked(true);
    g.gx->setCurrentText(QStringLiteral("等于"));
    g.gxXinHao->setCurrentText(QStringLiteral("等于"));
    g.name->setText(row->value(0));
    g.xinHao->setText(row->value(1));
    // setChecked signals only when a tick changes, so the state is refreshed here in any case.
    SetSangPinZiLiaoCtrlState();
}

// Lets the user choose a category and stores its path, its code and the codes of its subtree
// together. The fields are written after the checks, so a cancelled or refused choice keeps the
// earlier category intact.
bool TFraTonJiTiaoJian::chooseCategory(const QString &flTb, Group &g)
{
    TfrmFenLeiXuanZe chooser(m_dm, window());
    chooser.FlTb = flTb;
    // Hands over the present code, so the chooser knows the earlier choice.
    chooser.SelectedFenLei = g.code->text();
    platform::prompts().execDialog(&chooser);
    QTreeWidgetItem *node = chooser.selectedNode();
    if (!chooser.HadSelected || !node)
        return false;
    // A node without a parent is the root that stands for all categories. It is refused, since
    // leaving out the category condition gives the same list.
    if (!node->parent()) {
        InfoBox(QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，"
                               "则无须选择按分类查看！"));
        return false;
    }
    g.path->setText(chooser.selectedPath());
    g.code->setText(chooser.selectedKey());
    // Without this the codes of the category chosen before would stay in the condition.
    g.subtree.clear();
    QStringList quoted;
    // The nodes belong to the chooser and vanish with it at the end of this method, so their codes
    // are copied. Category 3 with children 7 and 8 yields the codes 3, 7 and 8. They are collected
    // whether or not hanZi is ticked, so the tick can be changed later without choosing again.
    // Nodes without data are skipped.
    for (QTreeWidgetItem *n : CollectSubtreeNodes(node)) {
        if (const auto data = NodeData(n)) {
            g.subtree << data->ID;
            quoted << SqlQuoted(data->ID);
        }
    }
    g.quan->setText(quoted.join(u','));
    return true;
}

void TFraTonJiTiaoJian::btnDanWeiFenLeiClick()
{
    chooseCategory(QStringLiteral("wldwfl"), m_ui->danWei);
}

void TFraTonJiTiaoJian::BtnYuanGonFenLeiClick()
{
    chooseCategory(QStringLiteral("ygfl"), m_ui->jinSouRen);
}

void TFraTonJiTiaoJian::BtnSangPinFenLeiClick()
{
    chooseCategory(QStringLiteral("spfl"), m_ui->sangPin);
}

namespace {

// Copies name and category parts alike, even from disabled fields. xuanZe tells whether the group
// counts, and anMinCen which part applies: with the tick off and "abc" in the name field, minCen
// is "abc" but xuanZe is false.
void readGroup(MinFenLeiTiaoJian &t, const QCheckBox *tick, const QRadioButton *rbName,
               const QComboBox *gx, const QLineEdit *name, const QLineEdit *path,
               const QLineEdit *code, const QStringList &subtree, const QCheckBox *hanZi)
{
    t.xuanZe = tick->isChecked();
    t.anMinCen = rbName->isChecked();
    t.guanXi = gx->currentText();
    t.minCen = name->text();
    t.fenLeiLuJin = path->text();
    t.fenLeiBianHao = code->text();
    t.ziFenLeiBianHao = subtree;
    t.hanZiFenLei = hanZi->isChecked();
}

} // namespace

// Takes a snapshot of the pane without checking or altering anything. The texts are copied as they
// stand; the caller trims them beforehand and runs ZhunBeiTiaoJian on the result.
TonJiTiaoJian TFraTonJiTiaoJian::tiaoJian() const
{
    const Ui &ui = *m_ui;
    TonJiTiaoJian t;
    t.qiRi = ui.dtpQ->date();
    t.zhiRi = ui.dtpZ->date();
    t.zangKuanXuanZe = ui.ChkZangKuanZuangTai->isChecked();
    t.zangKuan = ui.CbbZangKuanZuangTai->currentText();
    t.senHeXuanZe = ui.chkSenHeZuangTai->isChecked();
    t.senHe = ui.cbbSenHe->currentText();
    // Each pair joins a target in t with its source group, through pointers so that readGroup
    // fills t itself and not a copy.
    for (auto [out, g] : {std::pair{&t.danWei, &ui.danWei}, std::pair{&t.jinSouRen, &ui.jinSouRen}})
        readGroup(*out, g->tick, g->rbName, g->gx, g->name, g->path, g->code, g->subtree, g->hanZi);
    // Products are read apart because they carry two texts, name and model, each with its own tick
    // and relation.
    const Group &p = ui.sangPin;
    SangPinTiaoJian &s = t.sangPin;
    s.xuanZe = p.tick->isChecked();
    s.anSangPin = p.rbName->isChecked();
    s.pinMinXuanZe = p.chkPinMin->isChecked();
    s.pinMinGuanXi = p.gx->currentText();
    s.pinMin = p.name->text();
    s.xinHaoXuanZe = p.chkXinHao->isChecked();
    s.xinHaoGuanXi = p.gxXinHao->currentText();
    s.xinHao = p.xinHao->text();
    s.fenLeiLuJin = p.path->text();
    s.fenLeiBianHao = p.code->text();
    s.ziFenLeiBianHao = p.subtree;
    s.hanZiFenLei = p.hanZi->isChecked();
    return t;
}

// Writes back the four name texts and nothing else; dates, ticks, relations and categories stay. t
// should come from tiaoJian(), since a text left empty in it would clear the field.
void TFraTonJiTiaoJian::setNames(const TonJiTiaoJian &t)
{
    m_ui->danWei.name->setText(t.danWei.minCen);
    m_ui->jinSouRen.name->setText(t.jinSouRen.minCen);
    m_ui->sangPin.name->setText(t.sangPin.pinMin);
    m_ui->sangPin.xinHao->setText(t.sangPin.xinHao);
}
