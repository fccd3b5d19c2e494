#pragma once

#include "client/documents/DanJuXinXiLogic.h"
#include "client/printing/DanJuDaYin.h"
#include "client/shell/BaseForm.h"
#include "platform/variant/OleVariant.h"
#include "shared/Cols_vm.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;
class TDm1;
class TFraShiShiTiShiBase;
class TFrmSangPinShiShiTiShi;
class TFrmWangLaiDanWeiShiShiTiShi;
class TMyStringGrid2;

using TLbzdSetProcedure = void (*)(TCols_vm &);

// "单据信息基础窗口": view (1), add (2), copy-add (3) or modify (4) one document.  The base
// owns the modes, the number preview, the save / save-approve / save-approve-print flow, the
// registrations, the two type-ahead frames and the refusal texts; a descendant gives its
// tables, controls and statements.
//
// An opener (the management window, the graphic menu) opens it through the window catalog
// and sets the public fields in OpenOptions::configure, before ChuShiZhi (see
// OpenSonHuoDanXinXi in DocumentWindows.h).
class TFrmDanJuXinXiBase : public TFrmBase
{
    Q_OBJECT
public:
    explicit TFrmDanJuXinXiBase(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmDanJuXinXiBase() override;

    std::uint8_t DanJuXianShiFangShi = shd::Add;
    QString fLSH;
    std::uint32_t CmdFormHwnd = 0;

    bool SaveToDb();
    bool DanJuSenHe(QString &ErStr);
    // Chooser, right, read, checks, print window; always False (a view window stays open).
    bool DanJuDaYin(const QString &ErrStr);
    QPushButton *button(int n) const; // btn1..btn4
    TFrmWangLaiDanWeiShiShiTiShi *WldwSsTs() const { return m_wldwSsTs; }
    TFrmSangPinShiShiTiShi *SpSsTs() const { return m_spSsTs; }

protected:
    virtual bool FillCtrls() = 0;
    virtual bool BeforeSaveCheck() = 0;
    virtual QStringList SetSaveSql() = 0;
    virtual QStringList SetCmdSql() = 0;
    virtual bool ChuShiUi();
    virtual void SetSelfReadOnly();
    virtual void DelSelfText();
    // Whether a lookup is to show now: the text, and the frame's place in window coordinates.
    virtual bool GetGrpSangPinNeedTiShi(QString &Str1, int &vLeft, int &vTop, int &vWidth) = 0;
    virtual bool GetGrpWangLaiDanWeiNeedTiShi(QString &Str1, int &vLeft, int &vTop,
                                              int &vWidth) = 0;
    // The lookups run after the key that asked for them has changed the text (posted).
    void PostSangPinShiShiTiShi();
    void PostWangLaiDanWeiShiShiTiShi();
    void CuLiStrGrdSangPinShiShiTiShi();
    void CuLiStrGrdWangLaiDanWeiShiShiTiShi();
    void SetVisibleTrue(TFraShiShiTiShiBase *Grpt);

    bool JianCaJinSouRen(QLineEdit *EdtJinSouRen, QLineEdit *EdtJinSouRenId);
    bool JianCaWangLaiDanWei(TWldwInfo &Wldw, const QString &LeiXin);
    bool JianCaSangPin(TMyStringGrid2 *grid);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Up and Down move the visible frame's row and never reach the focused control.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Closing a window whose entry changed since it was filled (or last saved) asks first;
    // False when the user keeps it.  Asked once per close: a descendant's closeEvent calls
    // it before its own work, the base's again without a second question.
    bool mayDiscard();

    QVBoxLayout *clientLayout() const; // pnl3, filled by the descendant
    QVBoxLayout *bottomExtras() const; // room on pnl2 beside the buttons
    danju::Target target() const;

    TDm1 &m_dm;
    QLineEdit *fDjBhEdt = nullptr;
    TLbzdSetProcedure ZbzdSetPro = nullptr, CbzdSetPro = nullptr;
    TCols_vm Zbzd, Cbzd;
    QString zTbName, zStName, cTbName, cStName, DanJuMuBanName;
    QString WldwSsTsSName, SpSsTsSname;
    std::uint8_t DjShQx = 0, DjDyQx = 0, DjTjQx = 0, DjXgQx = 0;
    DanJuDaYinFactory DanJuDaYinClass;

private:
    void Timer1Timer();
    void saveClicked(int which);
    void afterSave();
    bool newNumber();
    QString layoutFile() const;
    QString entryState() const;
    void markClean();
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TFrmWangLaiDanWeiShiShiTiShi *m_wldwSsTs = nullptr;
    TFrmSangPinShiShiTiShi *m_spSsTs = nullptr;
    bool m_shown = false;
    bool m_closed = false;
    std::optional<QString> m_cleanState; // set once the window is filled
    bool m_discardAgreed = false;
};
