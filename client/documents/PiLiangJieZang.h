#pragma once

#include "client/documents/PiLiangJieZangLogic.h"
#include "client/shell/BaseForm.h"

#include <functional>
#include <memory>
#include <optional>

// "批量结账": chooses the documents to settle, by their numbers or by customer, handler and
// business-date range.  SelOk after a confirmed "按条件结账"; the opener then reads request()
// and sends the statement.
class TFrmPiLiangJieZang final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmPiLiangJieZang(QWidget *parent = nullptr);
    ~TFrmPiLiangJieZang() override;

    bool SelOk = false;
    pljz::Request request() const;

    // Picks a name from a base-data list ("dwmc" of the customers, "ygxm" of the employees);
    // by default the list opened through the window catalog as a picker.
    std::function<std::optional<QString>(bool customer)> PickName;
    // The day the period presets count from; today unless a test sets it.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    void applyPeriod(); // cbb3 chosen
    void settle();      // "按条件结账"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void focusEntry();
    void boxToggled(bool customer);
    void pick(bool customer);
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
