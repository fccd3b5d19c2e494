/*
 * Modal choice among three reference prices of one product. The caller sets sName, Wldw and Spzl
 * before showing the dialog; showEvent displays them and starts a timer, and tmr1Timer then runs
 * the two rounds of queries and fills the price edits. btn1Click hands the chosen price back
 * through SelDanJia and HadSelect. The statements and the reading of prices come from ckdj, so
 * this code holds only widgets and control flow.
 */
#include "client/documents/CanKaoDanJia.h"

#include "client/documents/CanKaoDanJiaLogic.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/shell/ClientGlobals.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Section of the ini file that holds one remembered index per caller, with sName as the key.
const QString kSection = QStringLiteral("LastSelectDanJia");
}

// The arrays run parallel: edits[i] shows the price that radios[i] selects, in the order yuShe,
// moCi, dangQian of ckdj::Prices.
struct TFrmCanKaoDanJia::Ui
{
    QLineEdit *EdtDanWei = nullptr, *EdtSangPin = nullptr;
    QLineEdit *edits[3] = {};
    QRadioButton *radios[3] = {};
    QLabel *pnl14 = nullptr;
    QTimer tmr1;
};

TFrmCanKaoDanJia::TFrmCanKaoDanJia(TDm1 &dm, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>()), m_dm(dm)
{
    setWindowTitle(QStringLiteral("参考价格"));
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("商品参考价格"), this);
    QFont f = title->font();
    f.setPointSize(14);
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);
    auto *info = new QGridLayout;
    m_ui->EdtDanWei = new QLineEdit(this);
    m_ui->EdtDanWei->setObjectName(QStringLiteral("EdtDanWei"));
    m_ui->EdtSangPin = new QLineEdit(this);
    m_ui->EdtSangPin->setObjectName(QStringLiteral("EdtSangPin"));
    info->addWidget(new QLabel(QStringLiteral("当前单位"), this), 0, 0);
    info->addWidget(m_ui->EdtDanWei, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("当前商品"), this), 1, 0);
    info->addWidget(m_ui->EdtSangPin, 1, 1);
    root->addLayout(info);
    const char *edits[] = {"EdtYuSeSouJia", "EdtMoCiSouJia", "EdtDangQianMoCiSouJia"};
    const char *radios[] = {"RBtnYuSeSouJia", "RBtnMociSouJia", "RBtnDangQianMoCiSouJia"};
    const char *labels[] = {"预设售价", "末次售价", "当前单位\n末次售价"};
    auto *prices = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QWidget(this); // each on its own panel: the handler unchecks the rest
        auto *v = new QVBoxLayout(panel);
        m_ui->radios[i] = new QRadioButton(QString::fromUtf8(labels[i]), panel);
        m_ui->radios[i]->setObjectName(QString::fromLatin1(radios[i]));
        m_ui->radios[i]->setAutoExclusive(false);
        m_ui->edits[i] = new QLineEdit(panel);
        m_ui->edits[i]->setObjectName(QString::fromLatin1(edits[i]));
        m_ui->edits[i]->setAlignment(Qt::AlignCenter);
        m_ui->edits[i]->setReadOnly(true);
        v->addWidget(m_ui->radios[i]);
        v->addWidget(m_ui->edits[i]);
        prices->addWidget(panel);
        connect(m_ui->radios[i], &QRadioButton::clicked, this, [this, i] {
            // With auto-exclusion off, a click on the checked button unchecks it. Checking exactly
            // k == i puts it back, so one button stays chosen.
            for (int k = 0; k < 3; ++k)
                m_ui->radios[k]->setChecked(k == i);
        });
    }
    root->addLayout(prices);
    m_ui->EdtDanWei->setReadOnly(true);
    m_ui->EdtSangPin->setReadOnly(true);
    m_ui->pnl14 = new QLabel(QStringLiteral("正在取得相关信息。。。"), this);
    m_ui->pnl14->setObjectName(QStringLiteral("pnl14"));
    m_ui->pnl14->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    m_ui->pnl14->hide();
    root->addWidget(m_ui->pnl14);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    auto *btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    root->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &TFrmCanKaoDanJia::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
    // Single shot: the prices are fetched once for each start() in showEvent.
    m_ui->tmr1.setSingleShot(true);
    connect(&m_ui->tmr1, &QTimer::timeout, this, &TFrmCanKaoDanJia::tmr1Timer);
}

// Defined here because Ui is only declared in the header, and unique_ptr needs the complete type
// to delete it.
TFrmCanKaoDanJia::~TFrmCanKaoDanJia() = default;

void TFrmCanKaoDanJia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimized
    // window, and must not query again or reset the choice.
    if (event->spontaneous())
        return;
    m_ui->EdtDanWei->setText(Wldw);
    m_ui->EdtSangPin->setText(Spzl.Spmc + u'\\' + Spzl.Xhgg + u'\\' + Spzl.Dw);
    const int index = ckdj::rememberedIndex(IniReadInteger(sName, kSection, ZtInfo.IniFile, 1));
    for (int k = 0; k < 3; ++k)
        m_ui->radios[k]->setChecked(k == index);
    // The queries wait for the timer so that the dialog can appear before they block it.
    m_ui->tmr1.start(1);
}

void TFrmCanKaoDanJia::tmr1Timer()
{
    m_ui->pnl14->show();
    // Disabled while the queries run, so the user cannot accept a price that is not there yet.
    setEnabled(false);
    // Lets the notice be painted before the blocking calls, while mouse and keyboard events are
    // held back.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto first = danju::query(m_dm, ckdj::firstQueries(Spzl.Spmc, Spzl.Xhgg, Wldw));
    // After a failed first round the second is not sent; the empty first result stands in for it,
    // and the test below closes the dialog.
    const auto second =
        first ? danju::query(m_dm, ckdj::secondQueries(Spzl.Spmc, Spzl.Xhgg, Wldw)) : first;
    // Undone before the failure test, so both ways out leave the dialog enabled.
    setEnabled(true);
    m_ui->pnl14->hide();
    if (!first || !second) {
        reject();
        return;
    }
    const ckdj::Prices p = ckdj::fromResults(*first, *second, Wldw, XtszInfo.DanJiaXiaoSu);
    // p.dw is filled only when exactly one product matched. Otherwise the unit given by the caller
    // stays in Spzl and on display.
    if (!p.dw.isEmpty()) {
        Spzl.Dw = p.dw;
        m_ui->EdtSangPin->setText(Spzl.Spmc + u'\\' + Spzl.Xhgg + u'\\' + Spzl.Dw);
    }
    m_ui->edits[0]->setText(p.yuShe);
    m_ui->edits[1]->setText(p.moCi);
    m_ui->edits[2]->setText(p.dangQian);
}

void TFrmCanKaoDanJia::btn1Click()
{
    // Index 1 applies if no button is checked, the same fallback as rememberedIndex.
    int index = 1;
    for (int k = 0; k < 3; ++k) {
        if (m_ui->radios[k]->isChecked()) {
            index = k;
            break;
        }
    }
    const auto price = ckdj::accepted(m_ui->edits[index]->text());
    // A refused price leaves the dialog open, with neither the result nor the remembered choice
    // touched.
    if (!price) {
        InfoBox(QStringLiteral("所选择的单价无效！"));
        return;
    }
    SelDanJia = *price;
    // Stored only on acceptance; cancelling keeps the earlier choice.
    IniWriteInteger(sName, kSection, index, ZtInfo.IniFile);
    HadSelect = true;
    accept();
}
