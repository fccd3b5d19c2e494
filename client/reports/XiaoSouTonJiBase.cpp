#include "client/reports/XiaoSouTonJiBase.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase(TDm1 &dm, const QString &className, QWidget *parent)
    : TFrmTonJiChuangKouBase(dm, *TonJiChuangKouOf(className), parent)
{
    for (const char *name : {"btn1", "btn2", "btn22"})
        toolButton(name)->hide();
    ReportPage()->tabBar()->show();
    setMinimumSize(1024, 600);
}

TFrmXiaoSouTonJiBase::~TFrmXiaoSouTonJiBase() = default;

bool TFrmXiaoSouTonJiBase::OpenDb()
{
    return FillFrom(XiaoSouTonJiSql(Row(), fSqlTiaoJian));
}

bool TFrmXiaoSouTonJiBase::LoadList()
{
    if (!OpenDb())
        return false;
    ReportPage()->setCurrentIndex(0);
    return true;
}
