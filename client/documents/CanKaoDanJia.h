#pragma once

#include "platform/variant/Currency.h"

#include <QDialog>
#include <QString>

#include <memory>

class TDm1;

// A product as the reference-price dialog reads it.
struct TSpInfo
{
    QString Spmc, Xhgg, Dw;
    platform::Currency dj;
};

// "参考价格": the preset price, the last sale price and the last sale price to the note's
// customer of one product; the choice is remembered per caller (sName).
class TFrmCanKaoDanJia final : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCanKaoDanJia(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmCanKaoDanJia() override;

    QString sName;
    QString Wldw;
    TSpInfo Spzl;
    bool HadSelect = false;
    platform::Currency SelDanJia;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tmr1Timer();
    void btn1Click();
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
};
