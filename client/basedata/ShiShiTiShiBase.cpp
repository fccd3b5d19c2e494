/*
 * Runs a look-up for typed text and shows the answer in a grid. The descendant's ChuShiHua() has
 * to run first, because SetUi() and ShiShiTiShi() read the table, fields, path and column
 * procedure it sets. Lbzd is shared by all steps: it gives the query's select list, the grid's
 * columns and formats, and takes widths and sorting back for the layout file. Focus changes
 * anywhere in the application pass through focusMoved(), which decides whether the panel hides.
 */
#include "client/basedata/ShiShiTiShiBase.h"

#include "client/shell/ClientGlobals.h"
#include "client/shell/ColInfoSet.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataGridModel.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using platform::OleVariant;
using platform::db::DataPacket;

struct TFraShiShiTiShiBase::Ui
{
    QGroupBox *grp1 = nullptr;
    platform::grid::DataGrid *DbGrd1 = nullptr;
};

namespace {

// The runner keeps the bare `dm` pointer, so the data module has to outlive the panel. A null `dm`
// counts as a failed query.
TFraShiShiTiShiBase::QueryRunner serverQuery(TDm1 *dm)
{
    return [dm](const QString &sql, DataPacket &rows) {
        OleVariant answer;
        if (!dm || !dm->dmGetSj2(OleVariant::array({OleVariant(sql)}), answer, QxNoneNeeded))
            return false;
        // The first element of the answer array holds the packet as XML. `rows` is assigned only
        // after parsing succeeded, so a failed query leaves the caller's packet as it was.
        std::optional<DataPacket> packet =
            DataPacket::fromXml(answer.at(answer.lowBound()).displayText(), nullptr);
        if (!packet)
            return false;
        rows = std::move(*packet);
        return true;
    };
}

} // namespace

TFraShiShiTiShiBase::TFraShiShiTiShiBase(TDm1 *dm, QWidget *parent)
    : QFrame(parent), RunQuery(serverQuery(dm)), m_ui(std::make_unique<Ui>())
{
    resize(634, 170);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_ui->grp1 = new QGroupBox(this);
    m_ui->grp1->setObjectName(QStringLiteral("grp1"));
    m_ui->grp1->setStyleSheet(QStringLiteral("QGroupBox { background-color: #A6CAF0; }"));
    outer->addWidget(m_ui->grp1);
    auto *layout = new QVBoxLayout(m_ui->grp1);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *settings = new QPushButton(QStringLiteral(">>"), m_ui->grp1);
    settings->setObjectName(QStringLiteral("btnSet"));
    settings->setFixedSize(24, 18);
    auto *close = new QPushButton(QStringLiteral("×"), m_ui->grp1);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setFixedSize(24, 18);
    top->addWidget(settings);
    top->addWidget(close);
    layout->addLayout(top);
    m_ui->DbGrd1 = new platform::grid::DataGrid(m_ui->grp1);
    m_ui->DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    m_ui->DbGrd1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->DbGrd1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_ui->DbGrd1, 1);

    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(settings, &QPushButton::clicked, this, &TFraShiShiTiShiBase::openColumnSettings);
    // A double click acts as Enter: the key goes on to the owning window's key handling.
    connect(m_ui->DbGrd1, &platform::grid::DataGrid::rowDoubleClicked, this, [this] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(this, &enter);
    });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

TFraShiShiTiShiBase::~TFraShiShiTiShiBase()
{
    // Without SetUi() the grid never received its columns, and saving it would replace the stored
    // layout. An empty sName would give a file called just "_db1.db".
    if (!m_uiSet || sName.isEmpty())
        return;
    Lbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrd1);
    Lbzd.SaveToFile(LayoutFile());
}

bool TFraShiShiTiShiBase::SetUi()
{
    if (LbzdPro)
        LbzdPro(Lbzd);
    Lbzd.SetFromFile(LayoutFile());
    Lbzd.FillDbgrdCol(m_ui->DbGrd1);
    m_uiSet = true;
    return true;
}

bool TFraShiShiTiShiBase::ShiShiTiShi(const QString &Str1)
{
    // The ticket is taken before the query, since another look-up can begin while this one waits.
    // If "a" gets ticket 1 and "ab" then gets 2, the answer for "a" fails isLatest(1). The test
    // comes before the one of `ok`, so an outdated failure shows no message either.
    const int ticket = m_sequence.begin();
    const QString sql = ssts::LookupSql(Lbzd, Stm, fdNames, Str1, XtszInfo.ShiShiTiShiHs);
    DataPacket rows;
    const bool ok = RunQuery && RunQuery(sql, rows);
    if (!m_sequence.isLatest(ticket))
        return false; // a later look-up began while this one waited; its rows stand
    if (!ok) {
        InfoBox(QStringLiteral("实时提示失败！"));
        return false;
    }
    m_ui->DbGrd1->setDataPacket(std::move(rows));
    Lbzd.FormatCds(m_ui->DbGrd1->model());
    // Stays set after the first success: when a later look-up fails, the old rows remain and
    // Next() and prior() still move through them.
    m_open = true;
    if (m_ui->DbGrd1->model()->rowCount() > 0)
        m_ui->DbGrd1->setCurrentRow(0);
    return true;
}

void TFraShiShiTiShiBase::Next()
{
    const int count = m_ui->DbGrd1->model()->rowCount();
    // Stops at the last row without wrapping: with 3 rows and row 2 current, 3 < 3 is false.
    if (m_open && m_ui->DbGrd1->currentRow() + 1 < count)
        m_ui->DbGrd1->setCurrentRow(m_ui->DbGrd1->currentRow() + 1);
}

void TFraShiShiTiShiBase::prior()
{
    if (m_open && m_ui->DbGrd1->currentRow() > 0)
        m_ui->DbGrd1->setCurrentRow(m_ui->DbGrd1->currentRow() - 1);
}

bool TFraShiShiTiShiBase::IsFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    // isAncestorOf() does not count the widget itself, so this is true only when a child has the
    // focus.
    return focus && isAncestorOf(focus);
}

platform::grid::DataGridModel *TFraShiShiTiShiBase::Cds1() const
{
    return m_ui->DbGrd1->model();
}

platform::grid::DataGrid *TFraShiShiTiShiBase::DbGrd1() const
{
    return m_ui->DbGrd1;
}

void TFraShiShiTiShiBase::openColumnSettings()
{
    // Takes over the widths and sorting the user has dragged before the dialog opens; otherwise
    // refilling the grid would lose them.
    Lbzd.SetColSortandWidthFromDbGrd(m_ui->DbGrd1);
    if (ShowColInfoSet(Lbzd, Xs, window()))
        Lbzd.FillDbgrdCol(m_ui->DbGrd1);
}

void TFraShiShiTiShiBase::focusMoved(QWidget *now)
{
    // Focus on the panel or one of its children keeps it open, so the user can click into the
    // grid.
    if (!isVisible() || (now && (now == this || isAncestorOf(now))))
        return;
    // Fownered is a QPointer and turns null when the field is deleted, hence the test before
    // hasFocus().
    if (Fownered && Fownered->hasFocus())
        return;
    // Focus went to a window of its own (the column dialog) or nowhere: stay.
    if (!now || now->window() != window())
        return;
    hide();
}
