#pragma once

#include "client/shell/BaseForm.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDm1;

// The logged-in operator's own password: the old one is checked against CurUser.Pass before
// anything is sent, then the new one is asked twice; CurUser.Pass follows a stored change.
// An empty success text shows nothing on success.
struct OwnPasswordTexts
{
    QString oldPrompt;
    QString success;
    QString failure; // followed by the server's reason
};
void ChangeOwnPassword(TDm1 &dm, const OwnPasswordTexts &texts, const TCommandInfo &cmd);

// Picks an employee's name from the employee list opened as a modal picker; nullopt when
// nothing was chosen.  The list's library installs it when it registers its windows.
using EmployeePickerFn = std::function<std::optional<QString>(QWidget *owner)>;
EmployeePickerFn &EmployeePicker();
// The installed picker's answer; nullopt when none is installed.
std::optional<QString> PickEmployeeFromCatalog(QWidget *owner);

// "操作员管理": lists the operators (employees with kdl = 1), adds and removes them, sets
// passwords and opens the permission editor.
class TFrmCaoZuoYuanGuanLi final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmCaoZuoYuanGuanLi(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmCaoZuoYuanGuanLi() override;

    // The employee chooser of "添加"; PickEmployeeFromCatalog unless a caller sets another.
    std::function<std::optional<QString>(QWidget *)> PickEmployee = PickEmployeeFromCatalog;

    void tmr1Timer(); // the first load, run once after the window is shown
    void btnTjClick();
    void btnScClick();
    void btnQxClick();
    void btnMmClick();
    void ExecuteCmd(const TCommandInfo &Cmd) override;

    QStringList Names() const;
    QString CurrentName() const;
    void SetCurrentName(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void changeOtherPassword(const QString &name);
    int rowOf(const QString &name) const;

    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
    bool m_loaded = false;
};
