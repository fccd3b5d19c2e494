#include "client/shell/WindowCatalog.h"

#include "client/shell/BaseForm.h"
#include "client/shell/BianHaoBuiZe.h"
#include "client/shell/CaoZuoYuanGuanLi.h"
#include "client/shell/CaoZuoYuanLogic.h"
#include "client/shell/CaoZuoYuanQuanXianGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/LianXiWoMen.h"
#include "client/shell/PuTonSeZhi.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/XiTonSeZhi.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"

#include <QtGlobal>

#include <memory>

namespace {

WindowCatalog *g_current = nullptr;

} // namespace

QString RefusalText(Refusal kind, int index)
{
    switch (kind) {
    case Refusal::Tab:
        return QxXuYaoText(index);
    case Refusal::Dialog:
        return QxCiXuYaoText(index);
    case Refusal::NewRecord:
        break;
    }
    return QxMeiYouText(index);
}

void WindowCatalog::add(WindowEntry entry)
{
    const QString name = entry.className;
    for (WindowEntry &e : m_entries) {
        if (e.className == name) {
            e = std::move(entry);
            emit entryAdded(name);
            return;
        }
    }
    m_entries.append(std::move(entry));
    emit entryAdded(name);
}

const WindowEntry *WindowCatalog::find(const QString &className) const
{
    for (const WindowEntry &e : m_entries) {
        if (e.className == className)
            return &e;
    }
    return nullptr;
}

QStringList WindowCatalog::classNames() const
{
    QStringList names;
    for (const WindowEntry &e : m_entries)
        names << e.className;
    return names;
}

bool WindowCatalog::opensModal(const WindowEntry &entry, const OpenOptions &options) const
{
    if (options.openAs)
        return *options.openAs == OpenAs::Modal;
    if (!entry.modalSection.isEmpty())
        return IniReadBool(QStringLiteral("IsShowModal"), entry.modalSection, ZtInfo.IniFile, true);
    return entry.openAs == OpenAs::Modal;
}

OpenResult WindowCatalog::open(const QString &className, const OpenOptions &options)
{
    OpenResult result;
    const WindowEntry *entry = find(className);
    if (!entry || !entry->create) {
        qWarning("No window of class %s is registered", qPrintable(className));
        return result;
    }
    const bool modal = opensModal(*entry, options);
    const int permission = options.permission.value_or(entry->permission);
    if (!CurUser.GetQuanXian(permission)) {
        const Refusal kind = options.refusal.value_or(modal ? Refusal::Dialog : Refusal::Tab);
        InfoBox(RefusalText(kind, permission));
        return result;
    }
    // Copies: the window's own code may register or replace entries while it runs.
    const auto create = entry->create;
    if (modal) {
        std::unique_ptr<TFrmBase> window(create(options.owner));
        if (!window)
            return result;
        window->fIsShowModal = true;
        if (options.configure)
            options.configure(window.get());
        window->ChuShiZhi();
        result.opened = true;
        result.dialogResult = platform::prompts().execDialog(window.get());
        if (options.closed)
            options.closed(window.get());
        return result;
    }
    TFrmBase *window = create(nullptr);
    if (!window)
        return result;
    window->fIsShowModal = false;
    if (options.configure)
        options.configure(window);
    window->ChuShiZhi();
    result.opened = true;
    result.window = window;
    if (tabHost) {
        tabHost(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return result;
}

WindowCatalog &Windows()
{
    static WindowCatalog program;
    return g_current ? *g_current : program;
}

ScopedWindowCatalog::ScopedWindowCatalog(WindowCatalog *replacement) : m_previous(g_current)
{
    g_current = replacement;
}

ScopedWindowCatalog::~ScopedWindowCatalog()
{
    g_current = m_previous;
}

void RegisterShellWindows(WindowCatalog &catalog)
{
    catalog.add({QStringLiteral("TFrmXiTonSeZhi"),
                 QStringLiteral("系统设置"),
                 3,
                 OpenAs::Modal,
                 {},
                 [](QWidget *owner) { return new TFrmXiTonSeZhi(&XtszInfo, owner); }});
    catalog.add(
        {QStringLiteral("TFrmPuTonSeZhi"),
         QStringLiteral("杂项设置"),
         QxNoneNeeded,
         OpenAs::Modal,
         {},
         [](QWidget *owner) { return new TFrmPuTonSeZhi(ZtInfo.IniFile, &XtszInfo, owner); }});
    catalog.add({QStringLiteral("TFrmBianHaoBuiZe"),
                 QStringLiteral("单据编号规则设置"),
                 5,
                 OpenAs::Modal,
                 {},
                 [](QWidget *owner) {
                     auto *dlg = new TFrmBianHaoBuiZe(Dm1, owner);
                     dlg->SetHeader(QStringLiteral("送货单编号规则设置"));
                     dlg->RuleName = QStringLiteral("shdzbst");
                     return dlg;
                 }});
    catalog.add({QStringLiteral("TFrmLianXiWoMen"),
                 QStringLiteral("联系我们"),
                 QxNoneNeeded,
                 OpenAs::Modal,
                 {},
                 [](QWidget *owner) {
                     return new TFrmLianXiWoMen(AppInfo, TContactInfo::Read(AppInfo.IniFile),
                                                owner);
                 }});
    catalog.add({QStringLiteral("TFrmCaoZuoYuanGuanLi"),
                 QStringLiteral("操作员管理"),
                 QxCzygl,
                 OpenAs::Modal,
                 {},
                 [](QWidget *owner) -> TFrmBase * {
                     return Dm1 ? new TFrmCaoZuoYuanGuanLi(*Dm1, owner) : nullptr;
                 }});
    catalog.add({QStringLiteral("TFrmCaoZuoYuanQuanXianGuanLi"),
                 QStringLiteral("操作员权限设置"),
                 QxCzygl,
                 OpenAs::Modal,
                 {},
                 [](QWidget *owner) -> TFrmBase * {
                     return Dm1 ? new TFrmCaoZuoYuanQuanXianGuanLi(*Dm1, owner) : nullptr;
                 }});
}
