#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// "登录到系统": the operator's name and password for the chosen account set.
class TFrmDenLu final : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmDenLu(QWidget *parent = nullptr);

    void FormShow();
    void btn1Click();
    void btn2Click();

    bool CanLogin = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_names = nullptr;
    QLineEdit *m_pass = nullptr;
    bool m_filled = false;
};
