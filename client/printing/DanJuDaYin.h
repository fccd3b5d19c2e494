#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDm1;
class TFrmDanJuDaYinBase;

// What the entry and management windows call to print: the chooser, then the print window
// with the document's data, previewed modally or printed at once.

using DanJuDaYinFactory =
    std::function<std::unique_ptr<TFrmDanJuDaYinBase>(QWidget *owner, int copies)>;

// True when a printout was previewed or printed; false when the operator cancelled or
// something failed (the message was shown).
bool DaYinDanJu(QWidget *owner, const QString &muBanLeiXin, const DanJuDaYinFactory &create,
                const platform::db::DataPacket &zb, const platform::db::DataPacket &cb,
                TDm1 *dm = nullptr);

// The statements that read a delivery note for printing: master row, then its lines.
QString ShdZbSql(const QString &lsh);
QString ShdCbSql(const QString &lsh);

// The delivery note with serial `lsh`, read from the server, through a "ShdMb" template.
bool DaYinSonHuoDan(QWidget *owner, const QString &lsh, TDm1 *dm = nullptr);
