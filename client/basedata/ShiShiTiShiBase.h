#pragma once

#include "client/basedata/ShiShiTiShiSql.h"
#include "client/shell/DefaultColInfos.h"
#include "shared/Cols_vm.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDm1;
namespace platform::db {
class DataPacket;
}
namespace platform::grid {
class DataGrid;
class DataGridModel;
} // namespace platform::grid

// The panel under a field of an entry window that lists the base-data rows matching what is
// typed.  The frame owns the query, its grid and the grid's saved layout; the owning window
// places it, shows it, passes Up, Down and Enter, and takes the chosen row from Cds1().
class TFraShiShiTiShiBase : public QFrame
{
    Q_OBJECT

public:
    // Runs one query; false when it failed (the runner has told the user).
    using QueryRunner = std::function<bool(const QString &sql, platform::db::DataPacket &rows)>;

    explicit TFraShiShiTiShiBase(TDm1 *dm, QWidget *parent = nullptr);
    ~TFraShiShiTiShiBase() override;

    // The table, fields and default columns of the descendant; true.
    virtual bool ChuShiHua() = 0;
    // Default columns, the saved layout fConfigPath + sName + "_db1.db" over them, the grid.
    bool SetUi();
    // Looks up `Str1`; true when its rows are shown.  An answer that comes back after a later
    // look-up began is dropped and the later one's rows stay.
    bool ShiShiTiShi(const QString &Str1);
    void Next();
    void prior();

    QWidget *ownered() const { return Fownered; }
    void setOwnered(QWidget *edit) { Fownered = edit; }
    bool IsFocused() const;
    platform::grid::DataGridModel *Cds1() const;
    platform::grid::DataGrid *DbGrd1() const;
    QString LayoutFile() const { return fConfigPath + sName + QStringLiteral("_db1.db"); }

    QString sName;
    TCols_vm Lbzd;
    // Replaces the server query (tests); by default dmGetSj2 with rights index 2.
    QueryRunner RunQuery;

protected:
    TLbzdSetProcedure LbzdPro = nullptr;
    QString Stm;
    QString fConfigPath;
    QStringList fdNames;

private:
    void openColumnSettings();
    void focusMoved(QWidget *now);

    QPointer<QWidget> Fownered;
    ssts::LookupSequence m_sequence;
    bool m_open = false;
    bool m_uiSet = false;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
