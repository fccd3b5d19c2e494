#pragma once

#include "client/shell/BaseForm.h"
#include "shared/VmClasses.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TDm1;

// "编号规则设置": prefix, date parts and serial width of one document kind's numbering rule
// (a row of bhgz), with a preview of the first number of a period as the server makes it.
class TFrmBianHaoBuiZe final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmBianHaoBuiZe(TDm1 *dm, QWidget *parent = nullptr);
    ~TFrmBianHaoBuiZe() override;

    QString RuleName; // the rule and document view name, set by the opener
    void SetHeader(const QString &text);
    // The date the preview uses; today unless a test sets another.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The deferred first load; false (and the dialog closes) when the query failed.
    bool LoadRule();
    // The rule the controls describe, after setting month and day back as the rule says.
    TBianHaoGuiZeInfo RuleFromControls();
    void ShowPreview();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRule(const TBianHaoGuiZeInfo &rule);

    TDm1 *m_dm = nullptr;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
