#pragma once

#include "client/documents/SonHuoDanLogic.h"
#include "platform/db/DataPacket.h"
#include "shared/VmClasses.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TDm1;
class ClockKeys;

// One partner a document names (customer or carrier).
struct TWldwInfo
{
    QString dwmc, id, lxdz, lxdh, lxr;
};

namespace danju {

// The queries through dmGetSj2 (permission 2 unless given) as packets; nullopt when the call
// failed (the wrapper showed why) or a packet did not read.
std::optional<QList<platform::db::DataPacket>> query(TDm1 &dm, const QStringList &sql,
                                                     std::uint8_t qx = 2);

// Registration of the employees, partners and products a document names but the account set
// lacks, when the system settings ask for it.  Messages go through the message box; keys come
// from the one process-wide clock-key generator.
class Registration final
{
public:
    Registration(TDm1 &dm, const TXtszInfo &settings, ClockKeys &keys, QString logFile);

    // Handler: *id (when given) receives the found or new key.  Always True.
    bool JianCaJinSouRen(const QString &name, QString *id);
    // Partner: w.id receives the found or new key.  Always True.
    bool JianCaWangLaiDanWei(TWldwInfo &w, const QString &leiXin);
    // Lines: the local refusals of shd::productLineRefusal (shown, False), then registration
    // of the missing products; a refused registration goes to the error log with the
    // server's reason.  True unless refused locally.
    bool JianCaSangPin(const QList<shd::ProductLine> &lines);

    // Error number of a refused product registration in the log.
    static constexpr qint64 ProductRegistrationErr = 202612311402;

private:
    TDm1 &m_dm;
    const TXtszInfo &m_settings;
    ClockKeys &m_keys;
    QString m_logFile;
};

// What a save or approval needs of the document kind.
struct Target
{
    QString zTbName, zStName;
    std::uint32_t cmdFormHwnd = 0;
    std::uint8_t tjQx = 0, xgQx = 0, shQx = 0;
};

// Saves one document (dmDjbcA in the add modes, dmDjBcU otherwise); shows "保存成功！" or the
// mapped refusal.  An add save sets lsh to the server's serial.
bool SaveToDb(TDm1 &dm, int mode, const QStringList &exeSql, const QStringList &openSql,
              const Target &t, QString &lsh);
// Approves the saved document; False with the server's text in erStr, or with the missing
// right shown and erStr empty.
bool DanJuSenHe(TDm1 &dm, const Target &t, const QString &zbSelect, const QString &lsh,
                QString &erStr);

// The queries that read a document for printing: its master row from zStName and, with a
// detail source, its lines in line order.
QStringList printSql(const QString &zbSelect, const QString &zStName, const QString &cbSelect,
                     const QString &cStName, const QString &lsh);
// Why a read master result cannot be printed ("此单据不存在！" unless exactly one row,
// "此单据未审核，不能打印！" unless approved), or "".
QString printRefusal(const platform::db::DataPacket &zb);

} // namespace danju
