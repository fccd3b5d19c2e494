#pragma once

#include "client/shell/WindowCatalog.h"

#include <QString>

class TFrmBase;

// Enters this library's windows into the catalog; client/app calls it at start-up.
void RegisterDocumentWindows(WindowCatalog &catalog);

// Opens the delivery-note window "TFrmSonHuoDanXinXi" on one note: mode 1 view, 2 add, 3 add
// as a copy of lsh, 4 modify lsh.  The right tested is the mode's (none for a view, 8 to add,
// 9 to modify; whether the note is approved is the opener's test); modal or tab by the
// window's "IsShowModal" unless `options` says otherwise.  A missing right shows
// "当前用户没有“x”权限！" unless `options.refusal` says otherwise (an opener with its own
// wording tests the right before calling).  `opener`'s id goes out as CtrlFormHandle
// of the save and approval commands, so the opener finds its own change.  `options.configure`, when
// given, runs after the mode and serial are set.
OpenResult OpenSonHuoDanXinXi(int mode, const QString &lsh, TFrmBase *opener,
                              OpenOptions options = {});
