#pragma once

#include "client/shell/BaseForm.h"

#include <memory>

class QCheckBox;
class TDm1;

// "操作员权限设置": the permission string of one operator, one box per permission.
class TFrmCaoZuoYuanQuanXianGuanLi final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmCaoZuoYuanQuanXianGuanLi(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmCaoZuoYuanQuanXianGuanLi() override;

    QString CtrlMemberName; // the operator edited; set before showing

    void tmr1Timer(); // loads the operator's rights once the dialog is shown
    void btnSaveClick();

    QCheckBox *Box(int position) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
    bool m_loaded = false;
};
