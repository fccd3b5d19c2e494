#pragma once

#include "client/shell/BaseForm.h"
#include "platform/db/DataPacket.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QString>

#include <functional>
#include <memory>

class TDm1;
class QComboBox;
namespace platform::report {
class ReportPreview;
}

// "打印基础窗口": one report with its embedded preview.  Loads the template file the chooser
// wrote, previews, prints, lets an operator with the right redesign the template (a changed
// design goes to the server, then to the local store) and exports.  A concrete window ends
// its constructor with FormCreate(), so that its own initialisers run.
class TFrmDaYinBase : public TFrmBase
{
    Q_OBJECT

public:
    TFrmDaYinBase(QWidget *owner, int dyfs);
    ~TFrmDaYinBase() override;

    QString MuBanLeiXin;
    QString MuBanMin;
    QString MuBanFile;
    platform::OleVariant fFunResult;

    bool ShowReport();
    bool ZhiJieDaYin();
    // The toolbar's actions.
    void DaYin();      // "打印"
    void SheJiMuBan(); // "设计模板"
    bool DaoChu(platform::report::ExportFormat format);
    virtual void ChongXianBaoBiao(); // "重显报表"
    void SetZoomText(const QString &text);

    int Copies() const { return fdyfs; }
    platform::report::Report &Report() { return m_report; }
    const platform::report::Report &Report() const { return m_report; }
    platform::report::ReportPreview *Preview() const;
    // The data module whose server and local store a design goes to; Dm1 unless set.
    void SetDataModule(TDm1 *dm) { m_dm = dm; }

protected:
    // The creation handler: FuChuZhi, FrxAddFunction, maximised, "系统设置".
    virtual void FormCreate();
    virtual void FuChuZhi() = 0;
    virtual void FrxAddFunction();
    virtual bool SetZhi() = 0;
    virtual platform::OleVariant FrxRpt1UserFunction(const QString &name,
                                                     const QList<platform::OleVariant> &args);
    // Runs before the first ShowReport of a preview.
    virtual void BeforeShowReport() {}
    // The file name exports offer (no folder, no extension).
    virtual QString ExportPresetName() const { return QString(); }
    // Reads an opener's XML data packet and hands it to `set`; false with the reason.
    static bool LoadPacket(const QString &xml, QString *error,
                           const std::function<void(platform::db::DataPacket)> &set);
    // Toolbar parts a descendant adds, after the base's own.
    void AddToolWidget(QWidget *widget);

    void showEvent(QShowEvent *event) override;

private:
    int fdyfs = 1;
    TDm1 *m_dm = nullptr;
    platform::report::Report m_report;
    bool m_shownOnce = false;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
