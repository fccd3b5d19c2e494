/*
 * Declares the delivery-note window, which plugs into the document base class through overrides
 * for loading, checking, saving and placing the suggestion frames. The grid, the header edits and
 * the column configuration are the state its methods share. JiSuanJinE refreshes the amounts and
 * records overflows, and BeforeSaveCheck consults that record, so the recalculation has to run
 * over the lines before the save statements are built.
 */
#pragma once

#include "client/documents/DanJuXinXiBase.h"
#include "client/documents/SonHuoDanLogic.h"

#include <memory>

class TMyStringGrid2;

// "送货单信息": one delivery note with its header, customer, logistics and amount groups
// and its line grid (prices by price mode, barcode entry, row buttons).
class TFrmSonHuoDanXinXi final : public TFrmDanJuXinXiBase
{
    Q_OBJECT
public:
    explicit TFrmSonHuoDanXinXi(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmSonHuoDanXinXi() override;
    void ChuShiZhi() override;

    TMyStringGrid2 *StrGrd1() const;
    void JiSuanJinE(int row);
    platform::Currency GetLastJiaGe(int Row);
    bool SangPinZiDonSangPin();
    void EdtBarCodeEnter();
    void btn5Click();  // employee picker
    void btn6Click();  // customer picker
    void btn7Click();  // carrier picker
    void btn10Click(); // column settings

protected:
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    QStringList SetSaveSql() override;
    QStringList SetCmdSql() override;
    bool ChuShiUi() override;
    void SetSelfReadOnly() override;
    void DelSelfText() override;
    bool GetGrpSangPinNeedTiShi(QString &Str1, int &vLeft, int &vTop, int &vWidth) override;
    bool GetGrpWangLaiDanWeiNeedTiShi(QString &Str1, int &vLeft, int &vTop, int &vWidth) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    shd::Header header() const;
    shd::Decimals decimals() const;
    void setGroups();
    void wireControls();
    void scanClicked();
    void priceButton(int row);
    void productPicker(int row);
    void partnerEnter(int tag);
    void gridKey(QChar &key);
    bool isMode(int mode) const;
    QString currentCellText() const;
    void buildGridColumns();
    QList<shd::SaveColumn> saveColumns() const;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    // Grid rows whose amount overflowed at their last recalculation. JiSuanJinE removes a row
    // before adding it again, so a row is listed at most once.
    QList<int> m_overflowRows;
    bool m_totalOverflow = false;
};
