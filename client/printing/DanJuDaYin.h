#pragma once

#include "platform/db/DataPacket.h"
#include "shared/VmClasses.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TDm1;
class TFrmDanJuDaYinBase;

// What the entry and management windows call to print: the chooser, then the print window
// with the document's data, previewed modally or printed at once.

// Creates a document's print window with its owner and copies (the class the opener names).
using DanJuDaYinFactory =
    std::function<std::unique_ptr<TFrmDanJuDaYinBase>(QWidget *owner, int copies)>;

// The delivery-note print window.
DanJuDaYinFactory SonHuoDanDaYinClass();

// What the chooser gave: print or preview, the template and the copies.
struct MuBanXuanZe
{
    TMuBanXuanZeJieGuo result = MbXzQx;
    QString muBanLeiXin, muBanMin, muBanFile;
    int copies = 1;
};

// Runs the template chooser for one template type; nullopt when the operator cancelled.
std::optional<MuBanXuanZe> XuanZeMuBan(QWidget *owner, const QString &muBanLeiXin,
                                       TDm1 *dm = nullptr);

// Opens the print window on the chosen template with the document's data: a modal preview,
// or a direct print.  True when previewed or printed.
bool DaYinChuangKou(QWidget *owner, const MuBanXuanZe &choice, const DanJuDaYinFactory &create,
                    const platform::db::DataPacket &zb, const platform::db::DataPacket &cb,
                    TDm1 *dm = nullptr);
