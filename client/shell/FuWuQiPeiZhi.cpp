/*
 * Edits the server connection settings and keeps them in one section of the ini file. FormShow
 * loads the file into LjInfo and the edits, and must run before each showing because the
 * constructor leaves the edits empty. btn1Click checks the input, writes the keys and only then
 * updates LjInfo and HadSave. The opener learns from HadSave whether new settings were stored.
 * ReadSettings is static, so the settings can also be read without building the dialog.
 */
#include "client/shell/FuWuQiPeiZhi.h"

#include "client/shell/SuJuMuKuai.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/StrUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The key names are shared by the reading and the writing code, so the two cannot drift apart.
const QString kLianJieLeiXin = QStringLiteral("LianJieLeiXin");
const QString kHostName = QStringLiteral("HostName");
const QString kPort = QStringLiteral("SuJuFuWuDuanKou");
// The name comes from TDm1, so this form and the data module use the same password entry.
const QString kPassword = QString::fromLatin1(TDm1::ConnectionPasswordKey);

} // namespace

TfrmFuWuQiPeiZhi::TfrmFuWuQiPeiZhi(QString iniFile, QWidget *parent)
    : QDialog(parent), m_iniFile(std::move(iniFile))
{
    setObjectName(QStringLiteral("frmFuWuQiPeiZhi"));
    setWindowTitle(QStringLiteral("服务器信息配置"));
    // Kept on top of its own program (its owner), not of every program on the desktop.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *header = new QLabel(QStringLiteral("服务器信息配置"), this);
    header->setObjectName(QStringLiteral("lblTitle"));

    auto *group = new QGroupBox(QStringLiteral("自建服务器配置"), this);
    group->setObjectName(QStringLiteral("grp1"));
    // Both radio buttons have the group box as parent, which makes them exclusive. btn1Click
    // relies on this when it takes "not IP" to mean a domain name.
    m_rbIp = new QRadioButton(QStringLiteral("IP地址"), group);
    m_rbIp->setObjectName(QStringLiteral("rbIP"));
    m_rbYuMin = new QRadioButton(QStringLiteral("域名"), group);
    m_rbYuMin->setObjectName(QStringLiteral("rbYuMin"));
    EdtIP = new QLineEdit(group);
    EdtIP->setObjectName(QStringLiteral("EdtIP"));
    EdtYuMin = new QLineEdit(group);
    EdtYuMin->setObjectName(QStringLiteral("EdtYuMin"));
    auto *portLabel = new QLabel(QStringLiteral("数据服务端口"), group);
    portLabel->setObjectName(QStringLiteral("lblSuJuFuWu"));
    EdtSuJuFuWu = new QLineEdit(group);
    EdtSuJuFuWu->setObjectName(QStringLiteral("EdtSuJuFuWu"));
    auto *passwordLabel = new QLabel(QStringLiteral("连接密码"), group);
    passwordLabel->setObjectName(QStringLiteral("lblLianJieMiMa"));
    EdtLianJieMiMa = new QLineEdit(group);
    EdtLianJieMiMa->setObjectName(QStringLiteral("EdtLianJieMiMa"));
    EdtLianJieMiMa->setEchoMode(QLineEdit::Password);

    auto *grid = new QGridLayout(group);
    grid->addWidget(m_rbIp, 0, 0);
    grid->addWidget(EdtIP, 0, 1);
    grid->addWidget(m_rbYuMin, 1, 0);
    grid->addWidget(EdtYuMin, 1, 1);
    grid->addWidget(portLabel, 2, 0);
    grid->addWidget(EdtSuJuFuWu, 2, 1);
    grid->addWidget(passwordLabel, 3, 0);
    grid->addWidget(EdtLianJieMiMa, 3, 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn2"));
    connect(ok, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::btn1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::btn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Ties the dialog's size to its layout, so the user cannot resize it and it still fits its
    // contents when fonts differ.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TLianJieInfo TfrmFuWuQiPeiZhi::ReadSettings(const QString &iniFile)
{
    const QString section = QString::fromLatin1(Section);
    TLianJieInfo info;
    const int kind = IniReadInteger(kLianJieLeiXin, section, iniFile, 0);
    // Any stored number other than ConDomainname is read as ConIp, so callers have to handle just
    // these two kinds.
    info.LianJieLeiXin = kind == ConDomainname ? ConDomainname : ConIp;
    info.HostName = IniReadString(kHostName, section, iniFile, QString());
    info.SuJuFuWuDuanKou = IniReadInteger(kPort, section, iniFile, DefaultPort);
    return info;
}

void TfrmFuWuQiPeiZhi::FormShow()
{
    raise();
    activateWindow();
    LjInfo = ReadSettings(m_iniFile);
    // The form may be shown more than once, and a save from an earlier showing must not count for
    // this one.
    HadSave = false;
    // Just one of the two address edits is filled below. Without this step the other would keep
    // its text from the previous showing.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->clear();
    if (LjInfo.LianJieLeiXin == ConDomainname) {
        m_rbYuMin->setChecked(true);
        EdtYuMin->setText(LjInfo.HostName);
    } else {
        m_rbIp->setChecked(true);
        EdtIP->setText(LjInfo.HostName);
    }
    EdtSuJuFuWu->setText(QString::number(LjInfo.SuJuFuWuDuanKou));
    // The password is not carried in LjInfo; it passes directly between the ini file and the edit.
    EdtLianJieMiMa->setText(
        IniReadString(kPassword, QString::fromLatin1(Section), m_iniFile, QString()));
}

void TfrmFuWuQiPeiZhi::btn1Click()
{
    // The trimmed text goes back into the edits, so what is checked and saved is what the edits
    // hold. This covers the password as well: spaces at its ends are dropped.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setText(edit->text().trimmed());

    // Collected in a local first, so that LjInfo keeps its old values when a check or a write
    // fails.
    TLianJieInfo info;
    if (m_rbIp->isChecked()) {
        // Only the edit of the chosen kind is checked and saved; text in the other one is ignored.
        if (!IsIpStr(EdtIP->text())) {
            InfoBox(QStringLiteral("请输入合格的IP地址串！"));
            return;
        }
        info.LianJieLeiXin = ConIp;
        info.HostName = EdtIP->text();
    } else {
        if (EdtYuMin->text().isEmpty()) {
            InfoBox(QStringLiteral("域名不能为空！"));
            return;
        }
        info.LianJieLeiXin = ConDomainname;
        info.HostName = EdtYuMin->text();
    }
    bool isNumber = false;
    int port = EdtSuJuFuWu->text().toInt(&isNumber);
    // Empty text, letters and numbers too large for an int all become 0 and so fall under the
    // range check below. 1 and 65535 pass, 0 and 65536 do not.
    if (!isNumber)
        port = 0;
    if (port < 1 || port > 65535) {
        InfoBox(QStringLiteral("数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听"
                               "端口。"));
        EdtSuJuFuWu->setFocus();
        return;
    }
    info.SuJuFuWuDuanKou = port;

    const QString section = QString::fromLatin1(Section);
    QString error;
    // The chain stops at the first write that fails, so no later write can replace the reason in
    // error.
    if (!IniWriteInteger(kLianJieLeiXin, section, int(info.LianJieLeiXin), m_iniFile, &error) ||
        !IniWriteString(kHostName, section, info.HostName, m_iniFile, &error) ||
        !IniWriteInteger(kPort, section, info.SuJuFuWuDuanKou, m_iniFile, &error) ||
        !IniWriteString(kPassword, section, EdtLianJieMiMa->text(), m_iniFile, &error)) {
        // A settings file that cannot be written must not pass for saved settings.
        InfoBox(QStringLiteral("保存服务器配置失败！") + error);
        return;
    }
    LjInfo = info;
    HadSave = true;
    accept();
}

void TfrmFuWuQiPeiZhi::btn2Click()
{
    // Closing by the title bar button rejects the dialog without coming through here; that path
    // relies on the false set in FormShow.
    HadSave = false;
    reject();
}
