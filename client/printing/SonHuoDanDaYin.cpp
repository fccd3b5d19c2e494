/*
 * Fits the shared print base to delivery notes: window names, field settings and the file name
 * offered for an export.
 */
#include "client/printing/SonHuoDanDaYin.h"

#include "client/printing/PrintSettings.h"
#include "client/shell/ClientGlobals.h"
#include "shared/IniUtils.h"

TFrmSonHuoDanDaYin::TFrmSonHuoDanDaYin(QWidget *owner, int dyfs) : TFrmDanJuDaYinBase(owner, dyfs)
{
    setObjectName(QStringLiteral("FrmSonHuoDanDaYin"));
    sName = objectName();
    setWindowTitle(QStringLiteral("送货单打印"));
    FormCreate();
}

void TFrmSonHuoDanDaYin::FuChuZhi()
{
    ZbzdSetPro = ShdZbzdSetPro;
    CbzdSetPro = ShdCbzdSetPro;
    HasConBiao = true;
}

QString TFrmSonHuoDanDaYin::ExportPresetName() const
{
    // One string serves as both key and section. Without an entry the field name is empty, and so
    // is the preset.
    const QString key = QStringLiteral("ShdExpfdName");
    return ExportNameFromField(CdsZb, IniReadString(key, key, AppInfo.IniFile, QString()));
}
