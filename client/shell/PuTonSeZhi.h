#pragma once

#include "client/shell/BaseForm.h"
#include "shared/VmClasses.h"

#include <QString>

class QCheckBox;
class QLabel;
class QSpinBox;

// "杂项设置": the type-ahead lookup of this workstation, kept in section "sys" of the
// account set's ini file; nothing goes to the server.
class TFrmPuTonSeZhi final : public TFrmBase
{
    Q_OBJECT

public:
    static constexpr const char *Section = "sys";
    static constexpr const char *KeyOn = "QiYonShiShiTiShi";
    static constexpr const char *KeyRows = "ShiShiTiShiHangSu";
    static constexpr int DefaultRows = 10;

    // iniFile: the account set's "Set.Ini"; settings: the current settings, updated on save.
    TFrmPuTonSeZhi(QString iniFile, TXtszInfo *settings, QWidget *parent = nullptr);

    // Reads both values from the ini into settings (defaults off and 10 rows).
    static void ReadLookupSettings(const QString &iniFile, TXtszInfo *settings);

    void FormShow();
    void btnSaveClick();
    void chkClick();

    bool HasSave = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_iniFile;
    TXtszInfo *m_settings = nullptr;
    QCheckBox *m_chk = nullptr;
    QSpinBox *m_rows = nullptr;
    QLabel *m_note = nullptr;
};
