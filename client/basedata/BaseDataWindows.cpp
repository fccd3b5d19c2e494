#include "client/basedata/BaseDataWindows.h"

#include "client/basedata/SangPinZiLiaoGuanLi.h"
#include "client/basedata/WangLaiDanWeiGuanLi.h"
#include "client/basedata/YuanGonZiLiaoGuanLi.h"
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

} // namespace

void RegisterBaseDataWindows(WindowCatalog &catalog)
{
    addList<TFrmSangPinZiLiaoGuanLi>(catalog, SpzlGuanLiConfig());
    addList<TFrmWangLaiDanWeiGuanLi>(catalog, WldwGuanLiConfig());
    addList<TFrmYuanGonZiLiaoGuanLi>(catalog, YgzlGuanLiConfig());
}
