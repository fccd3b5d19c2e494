#pragma once

#include <QIcon>
#include <QString>

// The programs' own pictures (drawn by IconGen at build time) under ":/icons/": "client",
// "server", "logo" and one per graphic-menu button.
void InitIcons(); // registers the resource; call before the first picture is used
QIcon TallyvanIcon(const QString &name);
