#pragma once

#include "client/shell/BaseForm.h"

#include <functional>
#include <memory>
#include <optional>

class TDm1;

// "查看方式选择": restricts a list to one name (a customer or a handler) or to one class,
// optionally with its sub-classes.  It queries nothing itself: the opener copies its filter
// into the controls (RBtnMinCen, EdtMinCen, RBtnFenLei, EdtLbPath, EdtLbbh, ChkHzfl,
// EdtFlQuan) before and out of them after, when HadSelect.
class TFrmCaKanXuanZeBase final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmCaKanXuanZeBase(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmCaKanXuanZeBase() override;

    bool HadSelect = false;
    QString GuaLiClass; // catalog name of the list opened as picker for the name
    QString ZlFdName;   // field of the picked row that becomes the name
    QString FlTb;       // classification table of the class choice

    // Picks a row's field ZlFdName from GuaLiClass; nullopt when nothing was chosen.  By
    // default it opens that list through the window catalog as a modal picker.
    std::function<std::optional<QString>()> PickName;

    void btn1Click(); // ">>" of the class
    void btn3Click(); // "确定"
    void btn5Click(); // ">>" of the name

private:
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
};
