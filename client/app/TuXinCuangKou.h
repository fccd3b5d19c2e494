#pragma once

#include "client/shell/BaseForm.h"
#include "client/shell/WindowCatalog.h"

#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tuxin {

// What a button does: open a window of the catalog, a record dialog or an entry window in
// add mode.
enum class Act { Window, Record, Document };

// One acting button of the graphic menu.
struct Button
{
    int page;              // 0..4, in the order of PageCaptions()
    const char16_t *group; // the group box on its page, or empty
    const char16_t *caption;
    const char *picture;   // ":/icons/<picture>.png"; the object name is "btn_" + picture
    const char *className; // the window it opens, by catalog class name
    Act act;
    int permission;  // index into QuanXianMinCen; 2 needs none
    Refusal refusal; // the wording of a refusal
};

QStringList PageCaptions();
const QList<Button> &Buttons();
// The panel's colour for a page: light yellow when the page's caption occurs in the panel's
// caption, light grey otherwise.
QColor PanelColour(const QString &panelCaption, const QString &pageCaption);

} // namespace tuxin

// "图形菜单": the client's first tab, open for the whole run; five pages of picture buttons
// that open the windows of every library through the window catalog.
class TFrmTuXinCanDan final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmTuXinCanDan(QWidget *parent = nullptr);
    ~TFrmTuXinCanDan() override;

    void ActivePage(int page);
    // A base-data record dialog in add mode, modal, under the graphic menu.
    OpenResult CreateZiLiaoXinXi(int Index, const QString &AClass);
    // An entry window in add mode: modal when forced or when "IsShowModal" of section Name
    // says so (default True), else a tab.
    OpenResult CreateDanJuXinXi(int Index, const QString &Name, const QString &AClass,
                                bool ForceModal);

    QTabWidget *pgc1() const;
    QLabel *panel(int page) const; // pnlM0..pnlM4
    QToolButton *button(const tuxin::Button &b) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clicked(const tuxin::Button &b);
    void buildHeader(QWidget *header);
    QWidget *buildPage(int page);

    struct Ui;
    std::unique_ptr<Ui> m_ui;
    bool m_pageChosen = false;
};
