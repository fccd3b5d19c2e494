#pragma once

#include "platform/db/DataPacket.h"
#include "platform/report/ReportData.h"
#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

#include <QString>
#include <QStringList>

// The datasets print windows hand to their templates, with the field aliases ("DJBH=单据编号")
// that templates name fields by.  The report engine takes plain alias lines; this is where
// the client's column sets and records become them.

// "Field=Caption" (DbZdm, CxXsm) for every column a print may show: all but lxsBiYin.
QStringList ColsAliasLines(const TCols_vm &cols);
// A list dataset ("主表", "从表", "明细表") over a data packet, aliased by its column set.
platform::report::ReportDataset ColsDataset(const QString &userName,
                                            platform::db::DataPacket packet, const TCols_vm &cols);

// "系统设置": one row with the company data of the system settings and the operator's name.
platform::report::ReportDataset XiTonSeZhiDataset(const TXtszInfo &xtsz,
                                                  const QString &operatorName);

// The condition record's aliases.  The overall sales statistics spell two of them their own
// way, and their templates use those spellings.
enum class TiaoJianAliases { Standard, XiaoSouZenTi };
// Alias lines of the declared condition fields, in the order given ("QiRi=起日", ...); a
// field without a known alias keeps its own name.
QStringList TonJiTiaoJianAliasLines(const QStringList &fields,
                                    TiaoJianAliases set = TiaoJianAliases::Standard);
// "统计条件": the condition record as it arrived, showing only the declared fields.
platform::report::ReportDataset
TonJiTiaoJianDataset(platform::db::DataPacket record, const QStringList &fields,
                     TiaoJianAliases set = TiaoJianAliases::Standard);
