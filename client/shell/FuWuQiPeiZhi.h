#pragma once

#include "shared/VmClasses.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// The server settings: address or domain name, the data-service port and the connection
// password (typed hidden, kept with the other keys), in section "FuWuSeZhi" of the program's
// ini file.  The settings are saved before any connection is tried, so a failed attempt shows
// them again.
class TfrmFuWuQiPeiZhi final : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *Section = "FuWuSeZhi";
    static constexpr int DefaultPort = 1687;

    // iniFile: the program's "Set.Ini".
    explicit TfrmFuWuQiPeiZhi(QString iniFile, QWidget *parent = nullptr);

    // Reads the ini into LjInfo and the edits (the show handler; the opener calls it before
    // each showing).
    void FormShow();
    // "确定": checks and saves; closes only when everything is valid.
    void btn1Click();
    // "取消".
    void btn2Click();

    // Reads the three keys (defaults 0, empty, 1687).
    static TLianJieInfo ReadSettings(const QString &iniFile);

    TLianJieInfo LjInfo;
    bool HadSave = false;

private:
    QString m_iniFile;
    QRadioButton *m_rbIp = nullptr;
    QRadioButton *m_rbYuMin = nullptr;
    QLineEdit *EdtIP = nullptr;
    QLineEdit *EdtYuMin = nullptr;
    QLineEdit *EdtSuJuFuWu = nullptr;
    QLineEdit *EdtLianJieMiMa = nullptr;
};
