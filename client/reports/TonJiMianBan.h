#pragma once

#include "client/reports/TonJiRiQi.h"
#include "client/reports/TonJiTiaoJian.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class TDm1;
class QComboBox;
class QDateEdit;

// "查询条件": the filter pane of the reconciliation and statistics windows.  Its controls
// keep the names the windows have always used (dtpQ, cbb3, EdtDanWeiMin, ...); what it
// says is read out as a TonJiTiaoJian, from which the plain units make SQL and texts.
class TFraTonJiTiaoJian final : public QWidget
{
    Q_OBJECT

public:
    explicit TFraTonJiTiaoJian(TDm1 &dm, QWidget *parent = nullptr);
    ~TFraTonJiTiaoJian() override;

    // The groups the window shows; a hidden group's ticks are cleared.
    void SetZu(const TiaoJianZu &zu);
    const TiaoJianZu &Zu() const { return m_zu; }
    // The preset list and its default; the overall month window also snaps on every change.
    void SetRiQiLieBiao(RiQiLieBiao lieBiao, const QString &moRen, bool snapWhileChanging);

    // What the window's show does for the pane: fixed relation boxes, the current preset,
    // the enabling rules.
    void ShowPane();
    void Cbb3Change(); // applies the chosen preset

    TonJiTiaoJian tiaoJian() const;
    // Writes the prepared names (trimmed, in the overall statistics upper-cased) back.
    void setNames(const TonJiTiaoJian &t);

    // Enabling rules of the three name groups.
    void SetWangLaiDanWeiCtrlState();
    void SetJinSouRenCtrlState();
    void SetSangPinZiLiaoCtrlState();
    void SetZangKuanSenHeCtrlState();

    // The name pickers and category choosers.
    void BtnDanWeiMinClick();
    void BtnYuanGonXinMinClick();
    void btnSangPinZiLiaoClick();
    void btnDanWeiFenLeiClick();
    void BtnYuanGonFenLeiClick();
    void BtnSangPinFenLeiClick();

    // The clock the presets use; today's date unless a test sets another.
    std::function<QDate()> Today;
    // Picks fields of a row from a base-data list opened as picker (class name, fields);
    // by default through the window catalog.
    std::function<std::optional<QStringList>(const QString &, const QStringList &)> PickRow;

private:
    struct Group;
    struct Ui;
    void buildGroup(Group &g, const QString &title, const char *stem, const QString &nameRadio,
                    const QString &classRadio);
    void groupState(Group &g);
    bool chooseCategory(const QString &flTb, Group &g);
    void snapQ();
    void snapZ();
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
    TiaoJianZu m_zu;
    RiQiLieBiao m_lieBiao = RiQiLieBiao::ChanYong;
};
