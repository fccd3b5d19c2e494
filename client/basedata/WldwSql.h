#pragma once

#include "client/basedata/XinXiLogic.h"

#include <QString>

#include <span>

// One customer (wldwzl) as the record dialog edits it.
struct WldwRecord
{
    QString id, dwmc, jm, lbbh, lbpath, lxr, lxdh, cz, lxdz, khh, dzyx, zh, sh, bz;
};

// Checks, statements and queries of the customer dialog.
namespace wldw {

// The dialog's text fields in display order (the class fields apart).
std::span<const jbxx::Binding<WldwRecord>> bindings();

// "" when the record may be saved, else what to tell the user.
QString check(const WldwRecord &r);

// The record with its class path under "(所有)".
QString readSql(const QString &id);
WldwRecord fromPacket(const platform::db::DataPacket &packet);

// The one insert (modes 2, 3; r.id is the new key) or update (mode 4) statement.
QString saveSql(const WldwRecord &r, int mode);

} // namespace wldw
