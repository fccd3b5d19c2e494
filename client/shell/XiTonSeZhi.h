#pragma once

#include "client/shell/BaseForm.h"
#include "shared/VmClasses.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The statements that store `s` as the one row of xtsz.
QStringList XtszSaveSqls(const TXtszInfo &s);

// "系统设置": the account set's shared settings (table xtsz), sent to every client of the
// account set when saved.
class TFrmXiTonSeZhi final : public TFrmBase
{
    Q_OBJECT

public:
    // settings: the current settings, updated after a successful save.
    explicit TFrmXiTonSeZhi(TXtszInfo *settings, QWidget *parent = nullptr);

    void FormShow();
    void btnSaveClick();

    bool HasSave = false;

private:
    TXtszInfo fromControls() const;

    TXtszInfo *m_settings = nullptr;
    QSpinBox *m_dj = nullptr;
    QSpinBox *m_sl = nullptr;
    QSpinBox *m_je = nullptr;
    QLineEdit *m_texts[8] = {};
    QCheckBox *m_sp = nullptr;
    QCheckBox *m_dw = nullptr;
    QCheckBox *m_yg = nullptr;
};
