#pragma once

#include "client/documents/DanJuXinXiLogic.h"
#include "client/shell/BaseForm.h"
#include "platform/variant/OleVariant.h"
#include "shared/Cols_vm.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;
class TDm1;
class TMyStringGrid2;

using TLbzdSetProcedure = void (*)(TCols_vm &);

// "单据信息基础窗口": view (1), add (2), copy-add (3) or modify (4) one document.  The base
// owns the modes, the number preview, the save / save-approve / save-approve-print flow, the
// registrations and the refusal texts; a descendant gives its tables, controls and statements.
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
    bool DanJuDaYin(const QString &ErrStr);
    QPushButton *button(int n) const; // btn1..btn4

protected:
    virtual bool FillCtrls() = 0;
    virtual bool BeforeSaveCheck() = 0;
    virtual QStringList SetSaveSql() = 0;
    virtual QStringList SetCmdSql() = 0;
    virtual bool ChuShiUi();
    virtual void SetSelfReadOnly();
    virtual void DelSelfText();

    bool JianCaJinSouRen(QLineEdit *EdtJinSouRen, QLineEdit *EdtJinSouRenId);
    bool JianCaWangLaiDanWei(TWldwInfo &Wldw, const QString &LeiXin);
    bool JianCaSangPin(TMyStringGrid2 *grid);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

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

private:
    void Timer1Timer();
    void saveClicked(int which);
    void afterSave();
    bool newNumber();
    QString layoutFile() const;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    bool m_shown = false;
    bool m_closed = false;
};
