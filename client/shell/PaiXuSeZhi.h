#pragma once

#include "client/shell/BaseForm.h"
#include "client/shell/PaiXuSeZhiLogic.h"

#include <memory>

class TCols_vm;

// "排序设置": single-column sorting (by a click on a title) or a multi-column sort with its
// columns and directions, stored into the caller's own column list.
class TFrmPaiXuSeZhi final : public TFrmBase
{
    Q_OBJECT

public:
    static constexpr int MultiHeight = 540;
    static constexpr int SingleHeight = 275;

    explicit TFrmPaiXuSeZhi(TCols_vm &lbzd, QWidget *parent = nullptr);
    ~TFrmPaiXuSeZhi() override;

    TCols_vm &Lbzd;
    bool HadSave = false;

    // The show checks: an unknown sort type is refused and the dialog closes (false).
    bool CheckSortType();
    void btnAddClick();
    void btnRemoveClick();
    void btnUpClick();
    void btnDownClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyState();
    void fillRows(int selectRow);
    int currentRow() const;
    void readDirections();

    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TPaiXuRows m_rows;
};

// Shows the sort dialog modally over `parent`; true when the user saved.
bool ShowPaiXuSeZhi(TCols_vm &cols, QWidget *parent);
