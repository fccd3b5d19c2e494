/*
 * Builds the delivery-note entry window in its constructor. The edits listed in kEdits are created
 * first and kept in m_ui under their object names; small helpers then place them with their labels
 * in rows and group boxes under the base class's client layout, and the price-mode box goes into
 * the bottom extras. Qt's parent chain owns the widgets while m_ui keeps the pointers to them, and
 * wireControls runs once everything is there.
 */
#include "client/documents/SonHuoDanXinXi.h"

#include "client/documents/SonHuoDanXinXiUi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/MyStringGrid2.h"
#include "shared/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Currency;
using platform::db::DataPacket;

using namespace shdui;
namespace {} // namespace

TFrmSonHuoDanXinXi::TFrmSonHuoDanXinXi(TDm1 &dm, QWidget *parent)
    : TFrmDanJuXinXiBase(dm, parent), m_ui(std::make_unique<Ui>())
{
    setWindowTitle(QStringLiteral("送货单信息"));
    setMinimumSize(860, 510);
    resize(852, 483);
    // All edits must exist before the layout starts, because labelled fetches them from m_ui by
    // name.
    for (const Binding &b : kEdits) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(b.name));
        // An entry without a positive maxLength keeps Qt's own limit.
        if (b.maxLength > 0)
            e->setMaxLength(b.maxLength);
        if (isAmount(b.name))
            e->setText(QStringLiteral("0"));
        m_ui->edits.insert(e->objectName(), e);
    }
    // Created apart from kEdits and not put into m_ui->edits, so labelled cannot place it; its
    // label 本单应收 is added by hand in grp5.
    m_ui->EdtYinSouJinE = new QLineEdit(this);
    m_ui->EdtYinSouJinE->setObjectName(QStringLiteral("EdtYinSouJinE"));
    for (const char *n : {"EdtDanJuJinE"})
        m_ui->edit(n)->setReadOnly(true);
    m_ui->EdtYinSouJinE->setReadOnly(true);
    for (const char *n : {"EdtJinSouRen", "EdtWangLaiDanWei"})
        m_ui->edit(n)->setProperty("tag", 50);
    m_ui->dtpYeWuRiQi = new QDateEdit(QDate::currentDate(), this);
    m_ui->dtpYeWuRiQi->setObjectName(QStringLiteral("dtpYeWuRiQi"));
    m_ui->dtpYeWuRiQi->setCalendarPopup(true);
    m_ui->dtpYeWuRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    // Puts the label in col and the edit in col + 1, so a call with column 4 fills 4 and 5 and the
    // next free column is 6, where btn5 goes. The name must be in kEdits: b stays null otherwise
    // and is read right after the loop.
    const auto labelled = [this](QGridLayout *g, int row, int col, const char *name) {
        const Binding *b = nullptr;
        for (const Binding &x : kEdits)
            if (QByteArray(x.name) == name)
                b = &x;
        g->addWidget(new QLabel(QString::fromUtf8(b->label), this), row, col);
        g->addWidget(m_ui->edit(name), row, col + 1);
    };
    // Only builds and names the button; the caller has to add it to a layout, and nothing is
    // connected here.
    const auto pickButton = [this](const char *name) {
        auto *b = new QPushButton(QStringLiteral(">>"), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(30);
        return b;
    };
    QVBoxLayout *client = clientLayout();
    // Has no parent until addLayout joins it to client below, so that call both shows the row and
    // gives the layout an owner.
    auto *line1 = new QGridLayout;
    labelled(line1, 0, 0, "EdtDjbh");
    line1->addWidget(new QLabel(QStringLiteral("业务日期"), this), 0, 2);
    line1->addWidget(m_ui->dtpYeWuRiQi, 0, 3);
    labelled(line1, 0, 4, "EdtJinSouRen");
    line1->addWidget(pickButton("btn5"), 0, 6);
    m_ui->chkScan = new QCheckBox(QStringLiteral("使用扫码录入"), this);
    m_ui->chkScan->setObjectName(QStringLiteral("chkScan"));
    m_ui->ChkWuLiuXinXi = new QCheckBox(QStringLiteral("使用物流信息"), this);
    m_ui->ChkWuLiuXinXi->setObjectName(QStringLiteral("ChkWuLiuXinXi"));
    line1->addWidget(m_ui->chkScan, 0, 7);
    line1->addWidget(m_ui->ChkWuLiuXinXi, 0, 8);
    client->addLayout(line1);

    m_ui->grp2 = new QGroupBox(this);
    m_ui->grp2->setObjectName(QStringLiteral("grp2"));
    auto *g2 = new QGridLayout(m_ui->grp2);
    g2->setContentsMargins(4, 2, 4, 2);
    labelled(g2, 0, 0, "EdtWangLaiDanWei");
    g2->addWidget(pickButton("btn6"), 0, 2);
    labelled(g2, 0, 3, "EdtDinDanHao");
    m_ui->chkWangLaiDanWei = new QCheckBox(QStringLiteral("更多信息"), this);
    m_ui->chkWangLaiDanWei->setObjectName(QStringLiteral("chkWangLaiDanWei"));
    g2->addWidget(m_ui->chkWangLaiDanWei, 0, 5);
    // Address, contact and phone share one container. Adding them to its layout makes them and
    // their labels its children, so showing or hiding this widget covers all of them. It sits in
    // the second row across the six columns 0 to 5.
    m_ui->consignee = new QWidget(m_ui->grp2);
    auto *cl = new QGridLayout(m_ui->consignee);
    cl->setContentsMargins(0, 0, 0, 0);
    labelled(cl, 0, 0, "EdtDuiFangDiZhi");
    labelled(cl, 0, 2, "EdtDuiFangLianXiRen");
    labelled(cl, 0, 4, "EdtDuiFangDianHua");
    g2->addWidget(m_ui->consignee, 1, 0, 1, 6);
    client->addWidget(m_ui->grp2);

    m_ui->grp3 = new QGroupBox(this);
    m_ui->grp3->setObjectName(QStringLiteral("grp3"));
    auto *g3 = new QGridLayout(m_ui->grp3);
    g3->setContentsMargins(4, 2, 4, 2);
    labelled(g3, 0, 0, "EdtCenYunDanWei");
    g3->addWidget(pickButton("btn7"), 0, 2);
    labelled(g3, 0, 3, "EdtCenYunRen");
    labelled(g3, 0, 5, "EdtCenYunDianHua");
    labelled(g3, 0, 7, "EdtYunDanHao");
    labelled(g3, 0, 9, "EdtYuSuFeiYon");
    client->addWidget(m_ui->grp3);

    // Kept in a local pointer, as is grp5, so later code can reach it only by its object name,
    // unlike grp2 and grp3.
    auto *grp4 = new QGroupBox(this);
    grp4->setObjectName(QStringLiteral("grp4"));
    auto *g4 = new QGridLayout(grp4);
    g4->setContentsMargins(4, 2, 4, 2);
    labelled(g4, 0, 0, "EdtFaPiaoHaoMa");
    labelled(g4, 0, 2, "EdtBeiZu");
    client->addWidget(grp4);

    m_ui->grpScan = new QGroupBox(QStringLiteral("扫码录入"), this);
    m_ui->grpScan->setObjectName(QStringLiteral("grpScan"));
    auto *gs = new QHBoxLayout(m_ui->grpScan);
    m_ui->EdtBarCode = new QLineEdit(this);
    m_ui->EdtBarCode->setObjectName(QStringLiteral("EdtBarCode"));
    m_ui->EdtBarCode->setProperty("tag", 50);
    m_ui->scanHint = new QLabel(this);
    m_ui->scanHint->setObjectName(QStringLiteral("scanHint"));
    m_ui->scanHint->setStyleSheet(QStringLiteral("color: red"));
    gs->addWidget(m_ui->EdtBarCode);
    // The stretch of 1 gives the hint the larger share of the row as the window widens.
    gs->addWidget(m_ui->scanHint, 1);
    client->addWidget(m_ui->grpScan);

    auto *gridRow = new QHBoxLayout;
    m_ui->StrGrd1 = new TMyStringGrid2(this);
    m_ui->StrGrd1->setObjectName(QStringLiteral("StrGrd1"));
    m_ui->StrGrd1->setProperty("tag", 50);
    gridRow->addWidget(m_ui->StrGrd1, 1);
    auto *rowButtons = new QVBoxLayout;
    for (const char *n : {"btn10", "btn9", "btn8"}) {
        // Comparing with a QByteArray compares the characters; two bare char pointers would be
        // compared by address. The buttons stand from top to bottom as >, + and -.
        auto *b = new QPushButton(QString::fromUtf8(n == QByteArray("btn10")  ? ">"
                                                    : n == QByteArray("btn9") ? "+"
                                                                              : "-"),
                                  this);
        b->setObjectName(QString::fromLatin1(n));
        b->setFixedWidth(24);
        rowButtons->addWidget(b);
    }
    // Takes up the space below the buttons, so they stay at the top beside the grid.
    rowButtons->addStretch();
    gridRow->addLayout(rowButtons);
    // The stretch of 1 lets the grid take the spare height ahead of the group boxes, which are
    // added without one.
    client->addLayout(gridRow, 1);

    auto *grp5 = new QGroupBox(this);
    grp5->setObjectName(QStringLiteral("grp5"));
    auto *g5 = new QGridLayout(grp5);
    g5->setContentsMargins(4, 2, 4, 2);
    labelled(g5, 0, 0, "EdtDanJuJinE");
    labelled(g5, 0, 2, "EdtYouHuiJinE");
    g5->addWidget(new QLabel(QStringLiteral("本单应收"), this), 0, 4);
    g5->addWidget(m_ui->EdtYinSouJinE, 0, 5);
    labelled(g5, 0, 6, "EdtYiSouJinE");
    client->addWidget(grp5);

    auto *price = new QHBoxLayout;
    price->addWidget(new QLabel(QStringLiteral("自动填入单价"), this));
    m_ui->CbbZiDonDanJia = new QComboBox(this);
    m_ui->CbbZiDonDanJia->setObjectName(QStringLiteral("CbbZiDonDanJia"));
    // The items come in PriceMode order, so an item's index is its enum value, and the first one,
    // 单价为0, is current after filling. Changed texts must still match those priceModeFromText looks
    // up.
    m_ui->CbbZiDonDanJia->addItems(shd::priceModeTexts());
    price->addWidget(m_ui->CbbZiDonDanJia);
    bottomExtras()->addLayout(price);

    // Stays last, since the grid, the scan field and the price box get their m_ui pointers only in
    // the steps above.
    wireControls(); // grid, buttons and edits
}

// Defined here and not inline because destroying m_ui deletes a Ui, which std::unique_ptr can do
// only where that type is complete.
TFrmSonHuoDanXinXi::~TFrmSonHuoDanXinXi() = default;
