#pragma once

#include "client/shell/ColInfoSetLogic.h"

#include <QDialog>

#include <memory>

class TCols_vm;

// "列设置": order, alignment and show (or fill) state of a grid's columns and, for a data
// grid, the number of locked left columns.  Works on the caller's own column list.
class TFrmColInfoSet final : public QDialog
{
    Q_OBJECT

public:
    TFrmColInfoSet(TCols_vm &lbzd, TSetType showType, QWidget *parent = nullptr);
    ~TFrmColInfoSet() override;

    TCols_vm &Lbzd;
    const TSetType ShowType;
    bool HasSave = false;

    void btnUpClick();
    void btnDownClick();
    void btnAlignClick();
    void btnStateClick();
    void btnSaveClick();

private:
    int currentRow() const; // 0-based data row; -1 when none
    void fillGrid(int selectRow);

    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TColInfoSetRows m_rows;
};

// Shows the column dialog modally over `parent`; true when the user saved.
bool ShowColInfoSet(TCols_vm &cols, TSetType showType, QWidget *parent);
