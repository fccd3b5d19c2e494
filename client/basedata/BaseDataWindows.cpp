/*
 * Fills the window catalog with three list windows and three record dialogs, and sets the picker
 * that returns field ygxm of a chosen employee. Each entry carries a factory that dereferences the
 * global Dm1 only when the window is built, so registering needs no Dm1 yet; main in fact
 * registers before it constructs its TDm1. The picker goes back through the same catalog, so the
 * employee list has to be registered under the class name its config gives.
 */
#include "client/basedata/BaseDataWindows.h"

#include "client/basedata/SangPinZiLiaoGuanLi.h"
#include "client/basedata/SangPinZiLiaoXinXi.h"
#include "client/basedata/WangLaiDanWeiGuanLi.h"
#include "client/basedata/WangLaiDanWeiXinXi.h"
#include "client/basedata/YuanGonZiLiaoGuanLi.h"
#include "client/basedata/YuanGonZiLiaoXinXi.h"
#include "client/shell/CaoZuoYuanGuanLi.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"

namespace {

template <class Window> void addList(WindowCatalog &catalog, const GuanLiConfig &config)
{
    // Opened as a tab by the menus; pickers open the same entry modally.
    catalog.add({config.className,
                 config.caption,
                 QxNoneNeeded,
                 OpenAs::Tab,
                 {},
                 [](QWidget *owner) -> TFrmBase * { return new Window(*Dm1, owner); }});
}

template <class Dialog> WindowEntry recordDialog(const char *className, const char *caption)
{
    // Opened modally by the lists and the graphic menu, which test the permissions of the
    // mode they open it in.
    return WindowEntry{QString::fromLatin1(className),
                       QString::fromUtf8(caption),
                       QxNoneNeeded,
                       OpenAs::Modal,
                       QString(),
                       [](QWidget *owner) -> TFrmBase * { return new Dialog(*Dm1, owner); }};
}

// The employee list as the operator window's picker: ygxm of the chosen row.
std::optional<QString> pickEmployee(QWidget *owner)
{
    std::optional<QString> picked;
    OpenOptions options;
    options.owner = owner;
    options.openAs = OpenAs::Modal;
    // The cast is unchecked: the window registered under this class name has to derive from
    // TFrmJiBenZiLiaoGuanLiBase.
    options.configure = [](TFrmBase *w) {
        static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w)->ShowSelectButton();
    };
    // Reads the row while the list window still exists and keeps its text. The local is captured
    // by reference, so this relies on the modal open returning only after the callback has run.
    // Without a selection or a current row, picked stays empty.
    options.closed = [&picked](TFrmBase *w) {
        const auto *list = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
        if (list->HadSelect && list->CurrentRow() >= 0)
            picked = list->CurrentValue(QStringLiteral("ygxm")).displayText();
    };
    Windows().open(YgzlGuanLiConfig().className, options);
    return picked;
}

} // namespace

void RegisterBaseDataWindows(WindowCatalog &catalog)
{
    addList<TFrmSangPinZiLiaoGuanLi>(catalog, SpzlGuanLiConfig());
    addList<TFrmWangLaiDanWeiGuanLi>(catalog, WldwGuanLiConfig());
    addList<TFrmYuanGonZiLiaoGuanLi>(catalog, YgzlGuanLiConfig());
    catalog.add(recordDialog<TFrmSangPinZiLiaoXinXi>("TFrmSangPinZiLiaoXinXi", "商品资料信息"));
    catalog.add(recordDialog<TFrmWangLaiDanWeiXinXi>("TFrmWangLaiDanWeiXinXi", "客户资料信息"));
    catalog.add(recordDialog<TFrmYuanGonZiLiaoXinXi>("TFrmYuanGonZiLiaoXinXi", "员工资料"));
    EmployeePicker() = pickEmployee;
}
