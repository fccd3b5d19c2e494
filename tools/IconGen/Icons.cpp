#include "tools/IconGen/Icons.h"

void InitIcons()
{
    // Referenced here so that the linker keeps the resource of the static library.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon TallyvanIcon(const QString &name)
{
    InitIcons();
    return QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".png"));
}
