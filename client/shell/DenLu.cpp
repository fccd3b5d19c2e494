/*
 * Asks for a user name and password and turns them into one login call on the data module Dm1. The
 * first showing runs FormShow, which fills the name box from a packet that Dm1 delivers as XML and
 * preselects the name remembered in the ini file. OK sends the name with the MD5 text of the
 * password. Success remembers the user, sets CanLogin and accepts the dialog, while a refusal
 * shows the text from reStr and leaves the dialog open for another try.
 */
#include "client/shell/DenLu.h"

#include "client/shell/ClientGlobals.h"
#include "client/shell/DialogParts.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmDenLu::TFrmDenLu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDenLu"));
    setWindowTitle(QStringLiteral("登录到系统"));
    setFixedSize(360, 210);
    auto *layout = new QVBoxLayout(this);
    AddDialogHeader(this, layout, QStringLiteral("登录到系统"));
    auto *form = new QFormLayout;
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("cbb1"));
    m_names->setEditable(true);
    // Pressing Enter on a typed name must not add it to the list, which holds just the names from
    // the server.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_pass = new QLineEdit(this);
    m_pass->setObjectName(QStringLiteral("edt1"));
    m_pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名"), m_names);
    form->addRow(QStringLiteral("密码"), m_pass);
    layout->addLayout(form);
    auto *hint = new QLabel(QStringLiteral("默认密码为空。"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmDenLu::btn1Click);
    connect(cancel, &QPushButton::clicked, this, &TFrmDenLu::btn2Click);
}

void TFrmDenLu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous show event, and a hidden dialog may be
    // shown again. Neither may refill the list and wipe what has been typed.
    if (!m_filled && !event->spontaneous())
        FormShow();
}

void TFrmDenLu::FormShow()
{
    // Set before the fetch, so a failed fetch is not repeated by the next show event. The name box
    // is editable, so a name can still be typed without the list.
    m_filled = true;
    m_names->clear();
    QString xml;
    if (!Dm1 || !Dm1->dmGetUserNameList(xml)) {
        InfoBox(QStringLiteral("取得用户列表失败！"));
        return;
    }
    QString error;
    const std::optional<platform::db::DataPacket> packet =
        platform::db::DataPacket::fromXml(xml, &error);
    if (!packet) {
        InfoBox(QStringLiteral("取得用户列表失败！"));
        return;
    }
    const int field = packet->fieldIndex(u"ygxm");
    // A negative field index ends the loop before its first row and leaves the list empty.
    for (int r = 0; r < packet->rowCount() && field >= 0; ++r)
        m_names->addItem(packet->value(r, field).toString());
    const QString last =
        IniReadString(QStringLiteral("LastUser"), QStringLiteral("FrmDenLu"), ZtInfo.IniFile, {});
    const int index = m_names->findText(last, Qt::MatchExactly);
    m_names->setCurrentIndex(index);
    // When the remembered name is not in the list, index is -1 and the edit text is emptied too,
    // so no stale name is offered.
    m_names->setEditText(index >= 0 ? last : QString());
}

void TFrmDenLu::btn1Click()
{
    // An empty password is sent as the digest of the empty text.
    const QString userPass = MD5StringHex(m_pass->text());
    QString reStr;
    if (Dm1 && Dm1->dmDenLuYanZen(m_names->currentText(), userPass, reStr)) {
        // Uses the same key and section that FormShow reads, and FormShow accepts the name only on
        // an exact match with a list entry.
        IniWriteString(QStringLiteral("LastUser"), QStringLiteral("FrmDenLu"), CurUser.Name,
                       ZtInfo.IniFile);
        CanLogin = true;
        accept();
        return;
    }
    InfoBox(reStr);
}

void TFrmDenLu::btn2Click()
{
    reject();
}
