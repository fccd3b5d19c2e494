/*
 * Supplies the report with a document's master row, its lines and the blank rows that fill the
 * page up to a minimum. Any change of data passes through SetDbDsAliases, which registers the
 * datasets again and ends in buKonhang, so the number of blank rows follows the number of lines.
 * The minimum is read per template before the first preview or a direct print, and written back
 * when a previewed window is hidden. HasConBiao decides whether lines and their report functions
 * take part.
 */
#include "client/printing/DanJuDaYinBase.h"

#include "client/printing/DaYinFunctions.h"
#include "client/printing/PrintSettings.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/ReportAliases.h"
#include "platform/report/ReportData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::report::ReportDataset;
using platform::report::TableDataSource;

TFrmDanJuDaYinBase::TFrmDanJuDaYinBase(QWidget *owner, int dyfs) : TFrmDaYinBase(owner, dyfs)
{
    setWindowTitle(QStringLiteral("单据打印"));
    auto *part = new QWidget(this);
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("最少条目数"), part));
    m_minimum = new QSpinBox(part);
    m_minimum->setObjectName(QStringLiteral("SEdtedt1"));
    // The range goes first, because a spin box forces each value into its current range, which is
    // 0 to 99 at the start.
    m_minimum->setRange(MinLinesLow, MinLinesHigh);
    m_minimum->setValue(MinLinesDefault);
    row->addWidget(m_minimum);
    AddToolWidget(part);
}

TFrmDanJuDaYinBase::~TFrmDanJuDaYinBase() = default;

void TFrmDanJuDaYinBase::FormCreate()
{
    fIniFile = ZtInfo.IniFile;
    TFrmDaYinBase::FormCreate();
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    if (HasConBiao && CbzdSetPro)
        CbzdSetPro(Cbzd);
    // Registers the datasets even while the packets are still empty, now that Zbzd and Cbzd are
    // set up; the opener's SetZb and SetCb replace them later.
    SetDbDsAliases();
}

void TFrmDanJuDaYinBase::SetDbDsAliases()
{
    Report().setDataset(ColsDataset(QStringLiteral("主表"), CdsZb, Zbzd));
    if (HasConBiao)
        Report().setDataset(ColsDataset(QStringLiteral("从表"), CdsCb, Cbzd));
    // Has to follow each change of CdsCb, whose row count it uses.
    buKonhang();
}

bool TFrmDanJuDaYinBase::LoadZb(const QString &xml, QString *error)
{
    return LoadPacket(xml, error, [this](DataPacket p) { SetZb(std::move(p)); });
}

bool TFrmDanJuDaYinBase::LoadCb(const QString &xml, QString *error)
{
    return LoadPacket(xml, error, [this](DataPacket p) { SetCb(std::move(p)); });
}

void TFrmDanJuDaYinBase::SetZb(DataPacket packet)
{
    CdsZb = std::move(packet);
    SetDbDsAliases();
}

void TFrmDanJuDaYinBase::SetCb(DataPacket packet)
{
    CdsCb = std::move(packet);
    SetDbDsAliases();
}

bool TFrmDanJuDaYinBase::buKonhang()
{
    // A document without a lines table counts as 0 lines, so the whole minimum is left to blank
    // rows. With 3 lines and a minimum of 8, there are 5 rows left to fill.
    const int lines = HasConBiao ? CdsCb.rowCount() : 0;
    Report().setDataset(ReportDataset(QStringLiteral("空行"),
                                      TableDataSource::blankLines(lines, ZuiShaoTiaoMu()),
                                      {QStringLiteral("xh=序号")}));
    return true;
}

int TFrmDanJuDaYinBase::KongHangCount() const
{
    const auto *ds = Report().dataset(QStringLiteral("空行"));
    // The dataset is missing until buKonhang has run once; that counts as 0 rows.
    return ds ? ds->rowCount() : 0;
}

int TFrmDanJuDaYinBase::ZuiShaoTiaoMu() const
{
    return m_minimum->value();
}

void TFrmDanJuDaYinBase::SetZuiShaoTiaoMu(int value)
{
    // Changes the number only. The blank rows follow when buKonhang runs next, for example through
    // ChongXianBaoBiao.
    m_minimum->setValue(ClampMinLines(value));
}

void TFrmDanJuDaYinBase::readMinimum()
{
    // Looks the number up by template type and name, so both must be set by then. The blank rows
    // built earlier used the previous number and are therefore built again.
    m_minimum->setValue(ReadMinLines(ZtInfo.IniFile, sName, MuBanLeiXin, MuBanMin));
    buKonhang();
}

bool TFrmDanJuDaYinBase::SetZhi()
{
    readMinimum();
    return true;
}

void TFrmDanJuDaYinBase::BeforeShowReport()
{
    // Marks that the operator could see and change the minimum, which is the condition for
    // hideEvent to store it.
    m_previewed = true;
    readMinimum();
}

void TFrmDanJuDaYinBase::ChongXianBaoBiao()
{
    // Takes over a minimum changed in the spin box before the report is prepared again.
    buKonhang();
    ShowReport();
}

void TFrmDanJuDaYinBase::hideEvent(QHideEvent *event)
{
    TFrmDaYinBase::hideEvent(event);
    // A preview keeps the operator's minimum for this template; a direct print never shows.
    if (m_previewed)
        WriteMinLines(ZtInfo.IniFile, sName, MuBanLeiXin, MuBanMin, ZuiShaoTiaoMu());
}

void TFrmDanJuDaYinBase::FrxAddFunction()
{
    TFrmDaYinBase::FrxAddFunction();
    // Without lines the two document functions are not registered, and FrxRpt1UserFunction leaves
    // the answers to the base in the same case.
    if (HasConBiao)
        for (const auto &f : DanJuFunctions())
            Report().registerFunction(f);
}

OleVariant TFrmDanJuDaYinBase::FrxRpt1UserFunction(const QString &name,
                                                   const QList<OleVariant> &args)
{
    if (!HasConBiao)
        return TFrmDaYinBase::FrxRpt1UserFunction(name, args);
    // Collected anew on each call, so the answers come from the present lines and the present spin
    // box value.
    const DanJuFunctionValues values{CdsCb.rowCount(), ZuiShaoTiaoMu()};
    return DaYinFunctionValue(name, args, &values);
}
