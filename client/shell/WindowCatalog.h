#pragma once

#include "shared/VmClasses.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TFrmBase;

enum class OpenAs { Tab, Modal };

// The wording of a refused permission: a tab ("该操作需要“x”权限"), a dialog
// ("此操作需要：“x”权限") or a new record or document from the graphic menu
// ("当前用户没有“x”权限！").
enum class Refusal { Tab, Dialog, NewRecord };
QString RefusalText(Refusal kind, int index);

// One window the program can open by class name.
struct WindowEntry
{
    QString className;             // "TFrmSangPinZiLiaoGuanLi"
    QString caption;               // as the menus show it
    int permission = QxNoneNeeded; // index into QuanXianMinCen; 2 needs none
    OpenAs openAs = OpenAs::Tab;
    // Non-empty: the Boolean "IsShowModal" of this section of the account set's ini file
    // (default True) decides instead of openAs.
    QString modalSection;
    // Creates the window; owner is the opener for a modal window, null for a tab.
    std::function<TFrmBase *(QWidget *owner)> create;
};

struct OpenOptions
{
    QWidget *owner = nullptr;                  // a modal window's owner
    std::optional<OpenAs> openAs;              // overrides the entry (e.g. a forced modal open)
    std::optional<Refusal> refusal;            // default: Tab or Dialog by how it opens
    std::optional<int> permission;             // overrides the entry's (a view needs none)
    std::function<void(TFrmBase *)> configure; // runs before ChuShiZhi
    std::function<void(TFrmBase *)> closed;    // a modal window, after exec, before it is freed
};

struct OpenResult
{
    bool opened = false;       // false: unknown class or permission refused
    QPointer<TFrmBase> window; // the tab's window; null for a modal one (already freed)
    int dialogResult = 0;      // QDialog::Accepted or Rejected for a modal window
};

// The table of every window the libraries registered.  The main window's menus and the
// graphic menu open windows through it; so does any window that opens another.
class WindowCatalog final : public QObject
{
    Q_OBJECT

public:
    // An entry of a class already present replaces it.
    void add(WindowEntry entry);
    const WindowEntry *find(const QString &className) const;
    bool contains(const QString &className) const { return find(className) != nullptr; }
    QStringList classNames() const;

    // Tests the permission (the refusal goes through InfoBox), creates the window, runs
    // configure and ChuShiZhi, then shows it modally (and frees it) or hands it to the tab
    // host (or, with no host, shows it on its own).  An unknown class opens nothing.
    OpenResult open(const QString &className, const OpenOptions &options = {});
    // Whether an entry opens modally now (its ini key read for the current account set).
    bool opensModal(const WindowEntry &entry, const OpenOptions &options = {}) const;

    // Makes a window a tab of the main window; set by the main window.
    std::function<void(TFrmBase *)> tabHost;

signals:
    void entryAdded(const QString &className);

private:
    QList<WindowEntry> m_entries;
};

// The catalog in force: the program's own unless a test installed another.
WindowCatalog &Windows();

class ScopedWindowCatalog final
{
public:
    explicit ScopedWindowCatalog(WindowCatalog *replacement);
    ~ScopedWindowCatalog();
    ScopedWindowCatalog(const ScopedWindowCatalog &) = delete;
    ScopedWindowCatalog &operator=(const ScopedWindowCatalog &) = delete;

private:
    WindowCatalog *m_previous = nullptr;
};

// The shell's own windows: system settings, lookup settings, contact, operators.
void RegisterShellWindows(WindowCatalog &catalog);
