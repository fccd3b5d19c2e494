#include "client/shell/XiTonSeZhi.h"

#include "client/shell/DialogParts.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/CommandNumbers.h"
#include "shared/FormUtils.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

QStringList XtszSaveSqls(const TXtszInfo &s)
{
    const QStringList values{QString::number(s.DanJiaXiaoSu),
                             QString::number(s.SuLiangXiaoSu),
                             QString::number(s.JinEXiaoSu),
                             SqlQuoted(s.GonSiMin),
                             SqlQuoted(s.GonSiDiZhi),
                             SqlQuoted(s.LianXiRen),
                             SqlQuoted(s.DianHua),
                             SqlQuoted(s.CuanZen),
                             SqlQuoted(s.YouBian),
                             SqlQuoted(s.WangZan),
                             SqlQuoted(s.YouJian),
                             s.ZiDonJiXinSangPin ? QStringLiteral("1") : QStringLiteral("0"),
                             s.ZiDonJiXinYuanGon ? QStringLiteral("1") : QStringLiteral("0"),
                             s.ZiDonJiXinDanWei ? QStringLiteral("1") : QStringLiteral("0")};
    return {QStringLiteral("delete from xtsz"),
            QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, "
                           "yj, ZDJXSP, ZDJXYG, ZDJXWLDW) values (") +
                values.join(u',') + u')'};
}

TFrmXiTonSeZhi::TFrmXiTonSeZhi(TXtszInfo *settings, QWidget *parent)
    : TFrmBase(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmXiTonSeZhi"));
    setWindowTitle(QStringLiteral("系统设置"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));

    auto *digits = new QWidget(tabs);
    auto *digitsForm = new QFormLayout(digits);
    auto spin = [digits](const char *name) {
        auto *s = new QSpinBox(digits);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 4);
        return s;
    };
    m_dj = spin("seDj");
    m_sl = spin("seSl");
    m_je = spin("seJe");
    digitsForm->addRow(QStringLiteral("单价小数位"), m_dj);
    digitsForm->addRow(QStringLiteral("数量小数位"), m_sl);
    digitsForm->addRow(QStringLiteral("金额小数位"), m_je);
    auto *note =
        new QLabel(QStringLiteral("1、建议只在账套初建时修改小数位数，如在账套内已有单据记录\r\n"
                                  "的情况下修改小数位数，将会影响已存在单据的计算精度。\r\n\r\n"
                                  "2、本处所设置小数位影响的只是软件内的计算精度，并不影响打\r\n"
                                  "印输出时的小数位数，打印输出时的小数位请在打印模板编辑中\r\n"
                                  "根据实际需要另行设置。"),
                   digits);
    note->setStyleSheet(QStringLiteral("color: red;"));
    digitsForm->addRow(note);
    tabs->addTab(digits, QStringLiteral("数字精度设置"));

    auto *user = new QWidget(tabs);
    auto *userLayout = new QVBoxLayout(user);
    auto *group = new QGroupBox(QStringLiteral("使用单位信息"), user);
    auto *groupForm = new QFormLayout(group);
    const struct
    {
        const char *name;
        const char *caption;
        int length;
    } texts[8] = {{"edtGsm", "公司名称", 50}, {"edtGsdz", "联系地址", 60}, {"edtLxr", "联系人", 10},
                  {"edtDh", "联系电话", 30},  {"edtCz", "传真", 20},       {"edtYb", "邮编", 6},
                  {"edtWz", "公司网站", 50},  {"edtYj", "电子邮件", 30}};
    for (int i = 0; i < 8; ++i) {
        m_texts[i] = new QLineEdit(group);
        m_texts[i]->setObjectName(QString::fromLatin1(texts[i].name));
        m_texts[i]->setMaxLength(texts[i].length);
        groupForm->addRow(QString::fromUtf8(texts[i].caption), m_texts[i]);
    }
    userLayout->addWidget(group);
    tabs->addTab(user, QStringLiteral("用户信息设置"));

    auto *memory = new QWidget(tabs);
    auto *memoryLayout = new QVBoxLayout(memory);
    m_sp = new QCheckBox(QStringLiteral("自动记住新商品"), memory);
    m_sp->setObjectName(QStringLiteral("chkSp"));
    m_dw = new QCheckBox(QStringLiteral("自动记住新往来单位"), memory);
    m_dw->setObjectName(QStringLiteral("chkDw"));
    m_yg = new QCheckBox(QStringLiteral("自动记住新员工"), memory);
    m_yg->setObjectName(QStringLiteral("chkYg"));
    memoryLayout->addWidget(m_sp);
    memoryLayout->addWidget(m_dw);
    memoryLayout->addWidget(m_yg);
    memoryLayout->addStretch();
    tabs->addTab(memory, QStringLiteral("自动记忆"));
    layout->addWidget(tabs);

    auto *save = AddSaveCancelRow(this, layout);
    connect(save, &QPushButton::clicked, this, &TFrmXiTonSeZhi::btnSaveClick);
    FormShow();
    tabs->setCurrentIndex(0);
}

void TFrmXiTonSeZhi::FormShow()
{
    HasSave = false;
    const TXtszInfo &s = *m_settings;
    m_dj->setValue(s.DanJiaXiaoSu);
    m_sl->setValue(s.SuLiangXiaoSu);
    m_je->setValue(s.JinEXiaoSu);
    const QString values[8] = {s.GonSiMin, s.GonSiDiZhi, s.LianXiRen, s.DianHua,
                               s.CuanZen,  s.YouBian,    s.WangZan,   s.YouJian};
    for (int i = 0; i < 8; ++i)
        m_texts[i]->setText(values[i]);
    m_sp->setChecked(s.ZiDonJiXinSangPin);
    m_dw->setChecked(s.ZiDonJiXinDanWei);
    m_yg->setChecked(s.ZiDonJiXinYuanGon);
}

TXtszInfo TFrmXiTonSeZhi::fromControls() const
{
    TXtszInfo s = *m_settings;
    s.DanJiaXiaoSu = m_dj->value();
    s.SuLiangXiaoSu = m_sl->value();
    s.JinEXiaoSu = m_je->value();
    QString *targets[8] = {&s.GonSiMin, &s.GonSiDiZhi, &s.LianXiRen, &s.DianHua,
                           &s.CuanZen,  &s.YouBian,    &s.WangZan,   &s.YouJian};
    for (int i = 0; i < 8; ++i)
        *targets[i] = m_texts[i]->text();
    s.ZiDonJiXinSangPin = m_sp->isChecked();
    s.ZiDonJiXinDanWei = m_dw->isChecked();
    s.ZiDonJiXinYuanGon = m_yg->isChecked();
    return s;
}

void TFrmXiTonSeZhi::btnSaveClick()
{
    TrimFormTexts(this);
    const TXtszInfo s = fromControls();
    QList<platform::OleVariant> exe;
    for (const QString &sql : XtszSaveSqls(s))
        exe << platform::OleVariant(sql);
    TCommandInfo cmd;
    cmd.MessageID = cmd::SettingsChanged;
    QString reStr;
    const bool saved =
        Dm1 && Dm1->dmExcSql(platform::OleVariant::array(exe),
                             platform::OleVariant::array({QStringLiteral("select * from xtsz")}), 3,
                             cmd, reStr);
    if (!saved) {
        InfoBox(QStringLiteral("系统设置保存失败!") + reStr);
        return;
    }
    HasSave = true;
    *m_settings = s;
    accept();
}
