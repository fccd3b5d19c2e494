/*
 * Shows the batch settlement dialog and gathers the user's choice, but sends no statement itself.
 * The constructor builds and connects the controls, and each opening resets SelOk and the dates
 * through showEvent. Pressing the settle button runs settle, which trims the edits, checks
 * request() and asks for confirmation before it sets SelOk and accepts. The opener then reads
 * request() again from the same controls, so the dialog object must still exist at that point.
 */
#include "client/documents/PiLiangJieZang.h"

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/shell/WindowCatalog.h"
#include "shared/FormUtils.h"
#include "shared/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Returns the widget so that creating, naming and storing it fit in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A base-data list as a modal picker: `field` of the chosen row.
std::optional<QString> pickFromList(QWidget *owner, bool customer)
{
    // The closed callback writes to this local by reference, so the code relies on the modal
    // open() returning only after the list has closed.
    std::optional<QString> picked;
    const QString field = customer ? QStringLiteral("dwmc") : QStringLiteral("ygxm");
    OpenOptions o;
    o.owner = owner;
    o.openAs = OpenAs::Modal;
    o.configure = [](TFrmBase *w) {
        // The cast is unchecked: both list windows named below must derive from
        // TFrmJiBenZiLiaoGuanLiBase, and so must a replacement for either.
        static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w)->ShowSelectButton();
    };
    o.closed = [&picked, &field](TFrmBase *w) {
        const auto *list = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
        // Closing the list without a choice, or with no current row, leaves picked empty, which
        // pick() treats as no change.
        if (list->HadSelect && list->CurrentRow() >= 0)
            picked = list->CurrentValue(field).displayText();
    };
    Windows().open(customer ? QStringLiteral("TFrmWangLaiDanWeiGuanLi")
                            : QStringLiteral("TFrmYuanGonZiLiaoGuanLi"),
                   o);
    return picked;
}

} // namespace

// Holds plain pointers only. The widgets are children of the dialog, and Qt deletes them with it.
struct TFrmPiLiangJieZang::Ui
{
    QRadioButton *rb1, *rb2;
    QLineEdit *EdtDanJuBianHao;
    QCheckBox *chkKeHu, *chkJinSouRen;
    QLineEdit *EdtKeHuMin, *EdtJinSouRen;
    QPushButton *btnKeHu, *btnJinSouRen;
    QComboBox *cbb3;
    QDateEdit *dtpQ, *dtpZ;
    QPushButton *btnOk, *btnCancel;
};

TFrmPiLiangJieZang::TFrmPiLiangJieZang(QWidget *parent)
    : TFrmBase(parent), m_ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmPiLiangJieZang"));
    setWindowTitle(QStringLiteral("批量结账"));
    SetBorderSizeable(false);
    Ui &u = *m_ui;
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("单据批量结账"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    outer->addWidget(heading);
    u.rb1 =
        named(new QRadioButton(QStringLiteral("按单据编号结账（输入要结账的单据编号，多个编号请以"
                                              "单个空格分隔）"),
                               this),
              "rb1");
    u.EdtDanJuBianHao = named(new QLineEdit(this), "EdtDanJuBianHao");
    u.rb2 = named(new QRadioButton(QStringLiteral("按客户名和时间段结账"), this), "rb2");
    // Both radio buttons have the dialog as parent, so Qt makes them exclusive and checking one
    // clears the other. request() therefore needs to read only rb1.
    u.rb2->setChecked(true);
    outer->addWidget(u.rb1);
    outer->addWidget(u.EdtDanJuBianHao);
    outer->addWidget(u.rb2);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 0, 0);
    u.chkKeHu = named(new QCheckBox(QStringLiteral("客户名称"), this), "chkKeHu");
    u.chkKeHu->setChecked(true);
    u.EdtKeHuMin = named(new QLineEdit(this), "EdtKeHuMin");
    u.btnKeHu = named(new QPushButton(QStringLiteral(">>"), this), "btnKeHu");
    u.chkJinSouRen = named(new QCheckBox(QStringLiteral("经手人"), this), "chkJinSouRen");
    u.EdtJinSouRen = named(new QLineEdit(this), "EdtJinSouRen");
    u.btnJinSouRen = named(new QPushButton(QStringLiteral(">>"), this), "btnJinSouRen");
    // Matches the unchecked handler box by hand, since boxToggled runs only when a box changes.
    u.EdtJinSouRen->setEnabled(false);
    u.btnJinSouRen->setEnabled(false);
    u.cbb3 = named(new QComboBox(this), "cbb3");
    u.cbb3->addItems(pljz::periodNames());
    u.dtpQ = named(new QDateEdit(QDate::currentDate(), this), "dtpQ");
    u.dtpZ = named(new QDateEdit(QDate::currentDate(), this), "dtpZ");
    for (QDateEdit *d : {u.dtpQ, u.dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // Otherwise Qt could let Enter in an edit press one of these buttons and open a picker.
    for (QPushButton *b : {u.btnKeHu, u.btnJinSouRen}) {
        b->setAutoDefault(false);
        b->setFixedWidth(36);
    }
    grid->addWidget(u.chkKeHu, 0, 0);
    grid->addWidget(u.EdtKeHuMin, 0, 1, 1, 3);
    grid->addWidget(u.btnKeHu, 0, 4);
    grid->addWidget(u.chkJinSouRen, 1, 0);
    grid->addWidget(u.EdtJinSouRen, 1, 1, 1, 3);
    grid->addWidget(u.btnJinSouRen, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("业务日期范围"), this), 2, 0);
    grid->addWidget(u.cbb3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("起日"), this), 3, 0, Qt::AlignRight);
    grid->addWidget(u.dtpQ, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("止日"), this), 3, 2, Qt::AlignRight);
    grid->addWidget(u.dtpZ, 3, 3);
    outer->addLayout(grid);
    auto *note =
        new QLabel(QStringLiteral("批量结账将会使所有符合条件的单据的已收金额和应收金额相等。\n"
                                  "此操作仅对未作废的记录有效。"),
                   this);
    note->setStyleSheet(QStringLiteral("color: red"));
    outer->addWidget(note);
    auto *buttons = new QHBoxLayout;
    u.btnOk = named(new QPushButton(QStringLiteral("按条件结账"), this), "btnOk");
    u.btnCancel = named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    for (QPushButton *b : {u.btnOk, u.btnCancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(u.btnOk);
    buttons->addWidget(u.btnCancel);
    outer->addLayout(buttons);
    // Must follow the layout, whose size hint it uses. The width is at least 520 and the height is
    // the hint's own: a hint of 480 by 300 gives 520 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));

    // Set as a member so that it can be replaced after construction, for instance to supply a name
    // without opening a list.
    PickName = [this](bool customer) { return pickFromList(this, customer); };
    connect(u.rb1, &QRadioButton::clicked, this, &TFrmPiLiangJieZang::focusEntry);
    connect(u.rb2, &QRadioButton::clicked, this, &TFrmPiLiangJieZang::focusEntry);
    // activated fires for a user's choice only, not for setCurrentText, which is why showEvent
    // calls applyPeriod itself. Choosing the same preset again also restores its dates.
    connect(u.cbb3, &QComboBox::activated, this, &TFrmPiLiangJieZang::applyPeriod);
    connect(u.chkKeHu, &QCheckBox::toggled, this, [this] { boxToggled(true); });
    connect(u.chkJinSouRen, &QCheckBox::toggled, this, [this] { boxToggled(false); });
    connect(u.btnKeHu, &QPushButton::clicked, this, [this] { pick(true); });
    connect(u.btnJinSouRen, &QPushButton::clicked, this, [this] { pick(false); });
    connect(u.btnOk, &QPushButton::clicked, this, &TFrmPiLiangJieZang::settle);
    connect(u.btnCancel, &QPushButton::clicked, this, [this] {
        SelOk = false;
        reject();
    });
}

TFrmPiLiangJieZang::~TFrmPiLiangJieZang() = default;

void TFrmPiLiangJieZang::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not overwrite dates the user has entered.
    if (event->spontaneous())
        return;
    SelOk = false;
    m_ui->cbb3->setCurrentText(pljz::kDefaultPeriod);
    applyPeriod();
    focusEntry();
}

void TFrmPiLiangJieZang::focusEntry()
{
    (m_ui->rb1->isChecked() ? m_ui->EdtDanJuBianHao : m_ui->EdtKeHuMin)->setFocus();
}

// Overwrites both dates, including any typed by hand. With the preset "上月" on 15 March of a leap
// year they become 1 and 29 February.
void TFrmPiLiangJieZang::applyPeriod()
{
    const auto [from, to] = pljz::periodRange(m_ui->cbb3->currentText(), Today());
    m_ui->dtpQ->setDate(from);
    m_ui->dtpZ->setDate(to);
}

// Clearing the edit when its box is unchecked keeps a stale name from coming back when the box is
// checked again.
void TFrmPiLiangJieZang::boxToggled(bool customer)
{
    QCheckBox *box = customer ? m_ui->chkKeHu : m_ui->chkJinSouRen;
    QLineEdit *edit = customer ? m_ui->EdtKeHuMin : m_ui->EdtJinSouRen;
    QPushButton *button = customer ? m_ui->btnKeHu : m_ui->btnJinSouRen;
    edit->setEnabled(box->isChecked());
    button->setEnabled(box->isChecked());
    if (box->isChecked())
        edit->setText(edit->text().trimmed());
    else
        edit->clear();
}

void TFrmPiLiangJieZang::pick(bool customer)
{
    // Calling an empty std::function would throw, so an unset picker makes the button do nothing.
    if (!PickName)
        return;
    if (const std::optional<QString> name = PickName(customer)) {
        (customer ? m_ui->EdtKeHuMin : m_ui->EdtJinSouRen)->setText(*name);
        // Focus goes to the customer edit after either pick, the handler's included.
        m_ui->EdtKeHuMin->setFocus();
    }
}

// Copies both halves of the dialog whichever radio button is checked; byNumbers tells check() and
// statement() which half counts. The texts are taken as they stand, and settle() has trimmed them
// by the time the opener reads them.
pljz::Request TFrmPiLiangJieZang::request() const
{
    const Ui &u = *m_ui;
    pljz::Request r;
    r.byNumbers = u.rb1->isChecked();
    r.numbers = u.EdtDanJuBianHao->text();
    r.byCustomer = u.chkKeHu->isChecked();
    r.customer = u.EdtKeHuMin->text();
    r.byHandler = u.chkJinSouRen->isChecked();
    r.handler = u.EdtJinSouRen->text();
    r.from = u.dtpQ->date();
    r.to = u.dtpZ->date();
    return r;
}

void TFrmPiLiangJieZang::settle()
{
    // Trimming comes before the check so that an entry of spaces alone is refused as empty.
    TrimFormTexts(this);
    const QString refusal = pljz::check(request());
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        return;
    }
    // Any answer other than yes leaves the dialog open with its entries intact and SelOk still
    // false.
    if (YesNoBox(pljz::kConfirm) != IDYES)
        return;
    // Set before accept() so that whatever runs on closing already sees the confirmed state.
    SelOk = true;
    accept();
}
