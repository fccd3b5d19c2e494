#pragma once

#include "shared/VmClasses.h"

#include <QDialog>
#include <QString>

#include <memory>

class TDm1;

// "请选择打印模板": the operator picks a template of one type (from the local store), a
// printer and the copies, then print or preview; the template is written to the account
// set's "temp.fr3" for the print window.  Adds, renames and deletes templates, on the server
// first and then locally.
class TfrmDanJuMuBanXuanZe final : public QDialog
{
    Q_OBJECT

public:
    static constexpr char Section[] = "frmDanJuMuBanXuanZe";

    explicit TfrmDanJuMuBanXuanZe(QWidget *parent = nullptr, TDm1 *dm = nullptr);
    ~TfrmDanJuMuBanXuanZe() override;

    TMuBanXuanZeJieGuo XuanZeJieGuo = TMuBanXuanZeJieGuo::MbXzQx;
    QString MubanFileName;
    QString MuBanLeiXin;
    QString MuBanMin;
    int Copies() const;

    // What the opening timer runs: the list, the last template, printers and copies.
    void LoadAll();
    bool GetMuBanList();
    bool GetDyMb();
    // The buttons.
    void DaYin();
    void YuLan();
    void QuXiao();
    void JiaRuMuBan();
    void XiuGaiMinCen();
    void ShanChuMuBan();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(TMuBanXuanZeJieGuo result);
    QString selected() const;
    bool noSelection();
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 *m_dm = nullptr;
    bool m_loaded = false;
};
