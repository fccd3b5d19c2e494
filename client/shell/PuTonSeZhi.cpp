/*
 * Edits an on/off flag and a row count that live both in an ini file and in a settings object of
 * the caller. Opening fills the controls from the object, not from the ini; ReadLookupSettings is
 * the separate step that loads the ini into such an object. Saving writes the ini first and
 * changes the object only after both writes succeeded.
 */
#include "client/shell/PuTonSeZhi.h"

#include "client/shell/DialogParts.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The settings pointer is kept, not copied from, and is already read during construction, so it
// must not be null and must outlive the dialog.
TFrmPuTonSeZhi::TFrmPuTonSeZhi(QString iniFile, TXtszInfo *settings, QWidget *parent)
    : TFrmBase(parent), m_iniFile(std::move(iniFile)), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmPuTonSeZhi"));
    setWindowTitle(QStringLiteral("杂项设置"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    m_chk = new QCheckBox(QStringLiteral("启用实时提示"), page);
    m_chk->setObjectName(QStringLiteral("chk1"));
    auto *rowLine = new QHBoxLayout;
    m_rows = new QSpinBox(page);
    m_rows->setObjectName(QStringLiteral("se1"));
    m_rows->setRange(1, 100);
    m_rows->setToolTip(QStringLiteral("实时提示时显示的行数"));
    rowLine->addWidget(new QLabel(QStringLiteral("实时提示时显示的行数"), page));
    rowLine->addWidget(m_rows);
    rowLine->addStretch();
    m_note = new QLabel(QStringLiteral("如要启用该项，服务端和客户端应该有足够快网络接入，\r\n"
                                       "否则会造成界面反应迟缓。\r\n\r\n"
                                       "一般来说，局域网不会有问题，只是运行于互联网时应\r\n"
                                       "保证服务端至少4M接入，客户端至少1M接入。"),
                        page);
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setStyleSheet(QStringLiteral("color: red;"));
    pageLayout->addWidget(m_chk);
    pageLayout->addLayout(rowLine);
    pageLayout->addWidget(m_note);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("实时提示"));
    layout->addWidget(tabs);

    auto *save = AddSaveCancelRow(this, layout);

    connect(save, &QPushButton::clicked, this, &TFrmPuTonSeZhi::btnSaveClick);
    connect(m_chk, &QCheckBox::clicked, this, &TFrmPuTonSeZhi::chkClick);
    FormShow();
}

void TFrmPuTonSeZhi::ReadLookupSettings(const QString &iniFile, TXtszInfo *settings)
{
    settings->QiYonShiShiTiShi =
        IniReadBool(QString::fromLatin1(KeyOn), QString::fromLatin1(Section), iniFile, false);
    settings->ShiShiTiShiHs = IniReadInteger(QString::fromLatin1(KeyRows),
                                             QString::fromLatin1(Section), iniFile, DefaultRows);
}

void TFrmPuTonSeZhi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // Refilling at each show drops edits that were left unsaved at an earlier one.
    FormShow();
}

void TFrmPuTonSeZhi::FormShow()
{
    // The networked client is the only mode, so its note always shows.
    m_note->setVisible(true);
    m_chk->setChecked(m_settings->QiYonShiShiTiShi);
    // An ini edited by hand may hold any number: 500 shows as 100, while the settings object keeps
    // 500 until the user saves.
    m_rows->setValue(std::clamp(m_settings->ShiShiTiShiHs, 1, 100));
    // setChecked does not emit clicked, so the row count would keep its old enabled state without
    // this call.
    chkClick();
}

void TFrmPuTonSeZhi::chkClick()
{
    m_rows->setEnabled(m_chk->isChecked());
}

void TFrmPuTonSeZhi::btnSaveClick()
{
    const QString section = QString::fromLatin1(Section);
    QString error;
    // Either failed write leaves the dialog open with HasSave and the settings object unchanged.
    if (!IniWriteBool(QString::fromLatin1(KeyOn), section, m_chk->isChecked(), m_iniFile, &error) ||
        !IniWriteInteger(QString::fromLatin1(KeyRows), section, m_rows->value(), m_iniFile,
                         &error)) {
        InfoBox(QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！"));
        return;
    }
    HasSave = true;
    m_settings->QiYonShiShiTiShi = m_chk->isChecked();
    m_settings->ShiShiTiShiHs = m_rows->value();
    accept();
}
