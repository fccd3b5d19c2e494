#include "client/shell/BianHaoBuiZe.h"

#include "client/shell/BianHaoBuiZeSql.h"
#include "client/shell/DialogParts.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "shared/BianHaoGuiZe.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using platform::OleVariant;

struct TFrmBianHaoBuiZe::Ui
{
    QLabel *lblHeader = nullptr;
    QLineEdit *edtQianZui = nullptr;
    QComboBox *cbbNian = nullptr;
    QComboBox *cbbYue = nullptr;
    QComboBox *cbbRi = nullptr;
    QComboBox *cbbSun = nullptr;
    QLineEdit *edtShiLi = nullptr;
    QTimer *tmr1 = nullptr;
};

namespace {

QComboBox *list(QWidget *owner, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// Selects the item equal to `value`; without one, the item `fallback`.
void select(QComboBox *box, int value, const QString &fallback)
{
    const int i = box->findText(QString::number(value));
    box->setCurrentIndex(i >= 0 ? i : qMax(0, box->findText(fallback)));
}

} // namespace

TFrmBianHaoBuiZe::TFrmBianHaoBuiZe(TDm1 *dm, QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmBianHaoBuiZe"));
    setWindowTitle(QStringLiteral("编号规则设置"));
    SetBorderSizeable(false);
    auto *layout = new QVBoxLayout(this);
    m_ui->lblHeader = AddDialogHeader(this, layout, QStringLiteral("编号规则设置"));
    auto *form = new QFormLayout;
    m_ui->edtQianZui = new QLineEdit(this);
    m_ui->edtQianZui->setObjectName(QStringLiteral("edtQianZui"));
    m_ui->edtQianZui->setMaxLength(6);
    m_ui->cbbNian = list(this, "cbbNian", {"0", "2", "4"});
    m_ui->cbbYue = list(this, "cbbYue", {"0", "2"});
    m_ui->cbbRi = list(this, "cbbRi", {"0", "2"});
    m_ui->cbbSun = list(this, "cbbSun", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    m_ui->edtShiLi = new QLineEdit(this);
    m_ui->edtShiLi->setObjectName(QStringLiteral("edtShiLi"));
    m_ui->edtShiLi->setReadOnly(true);
    form->addRow(QStringLiteral("编号前缀"), m_ui->edtQianZui);
    form->addRow(QStringLiteral("年位数"), m_ui->cbbNian);
    form->addRow(QStringLiteral("月位数"), m_ui->cbbYue);
    form->addRow(QStringLiteral("日位数"), m_ui->cbbRi);
    form->addRow(QStringLiteral("顺序号位数"), m_ui->cbbSun);
    form->addRow(QStringLiteral("示例"), m_ui->edtShiLi);
    layout->addLayout(form);
    connect(AddSaveCancelRow(this, layout), &QPushButton::clicked, this,
            &TFrmBianHaoBuiZe::btnSaveClick);

    m_ui->tmr1 = new QTimer(this);
    m_ui->tmr1->setObjectName(QStringLiteral("tmr1"));
    m_ui->tmr1->setInterval(1);
    m_ui->tmr1->setSingleShot(true);
    connect(m_ui->tmr1, &QTimer::timeout, this, [this] {
        if (!LoadRule())
            reject();
    });
    connect(m_ui->edtQianZui, &QLineEdit::textChanged, this, &TFrmBianHaoBuiZe::ShowPreview);
    for (QComboBox *box : {m_ui->cbbNian, m_ui->cbbYue, m_ui->cbbRi, m_ui->cbbSun})
        connect(box, &QComboBox::currentIndexChanged, this, &TFrmBianHaoBuiZe::ShowPreview);
}

TFrmBianHaoBuiZe::~TFrmBianHaoBuiZe() = default;

void TFrmBianHaoBuiZe::SetHeader(const QString &text)
{
    m_ui->lblHeader->setText(text);
}

void TFrmBianHaoBuiZe::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (!event->spontaneous())
        m_ui->tmr1->start();
}

bool TFrmBianHaoBuiZe::LoadRule()
{
    OleVariant answer;
    if (!m_dm || !m_dm->dmGetSj2(OleVariant::array({OleVariant(bhgz::ReadSql(RuleName))}), answer,
                                 QxNoneNeeded))
        return false;
    const std::optional<platform::db::DataPacket> rows =
        platform::db::DataPacket::fromXml(answer.at(answer.lowBound()).displayText(), nullptr);
    if (!rows)
        return false;
    showRule(bhgz::FromPacket(*rows, RuleName));
    return true;
}

void TFrmBianHaoBuiZe::showRule(const TBianHaoGuiZeInfo &rule)
{
    {
        const QSignalBlocker b1(m_ui->edtQianZui), b2(m_ui->cbbNian), b3(m_ui->cbbYue),
            b4(m_ui->cbbRi), b5(m_ui->cbbSun);
        m_ui->edtQianZui->setText(rule.QianZui);
        select(m_ui->cbbNian, rule.Nian, QStringLiteral("0"));
        select(m_ui->cbbYue, rule.Yue, QStringLiteral("0"));
        select(m_ui->cbbRi, rule.Ri, QStringLiteral("0"));
        select(m_ui->cbbSun, rule.Sun, QStringLiteral("3"));
    }
    ShowPreview();
}

TBianHaoGuiZeInfo TFrmBianHaoBuiZe::RuleFromControls()
{
    TBianHaoGuiZeInfo rule = bhgz::FromControls(
        m_ui->edtQianZui->text(), m_ui->cbbNian->currentText(), m_ui->cbbYue->currentText(),
        m_ui->cbbRi->currentText(), m_ui->cbbSun->currentIndex());
    rule.MinCen = RuleName;
    const QSignalBlocker b1(m_ui->cbbYue), b2(m_ui->cbbRi);
    if (rule.Yue == 0)
        m_ui->cbbYue->setCurrentIndex(0);
    if (rule.Ri == 0)
        m_ui->cbbRi->setCurrentIndex(0);
    return rule;
}

void TFrmBianHaoBuiZe::ShowPreview()
{
    m_ui->edtShiLi->setText(FirstBianHao(RuleFromControls(), Today()));
}

void TFrmBianHaoBuiZe::btnSaveClick()
{
    const TBianHaoGuiZeInfo rule = RuleFromControls();
    QList<OleVariant> exe;
    for (const QString &sql : bhgz::SaveSql(rule, RuleName))
        exe << OleVariant(sql);
    TCommandInfo cmd;
    cmd.MessageID = cmd::None;
    QString reStr;
    if (!m_dm || !m_dm->dmExcSql(OleVariant::array(exe), OleVariant::array({}), 5, cmd, reStr)) {
        InfoBox(bhgz::SaveFailureText(reStr));
        return;
    }
    InfoBox(QStringLiteral("单据编号规则修改成功！"));
    accept();
}
