#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TDm1;

// "分类选择": picks one class of a classification table (spfl, wldwfl, ygfl) from its tree
// and, with a permission index set, adds classes on the spot.  The opener sets FlTb,
// SelectedFenLei and FlTjQx, runs the dialog and, when HadSelected, reads the selected node.
class TfrmFenLeiXuanZe final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFenLeiXuanZe(TDm1 &dm, QWidget *parent = nullptr);
    ~TfrmFenLeiXuanZe() override;

    QString FlTb;
    bool HadSelected = false;
    QString SelectedFenLei;  // key selected when shown; empty: the root
    std::uint8_t FlTjQx = 0; // 0 hides the add buttons

    void Tv1Fill();
    QTreeWidget *tv1() const;
    QTreeWidgetItem *selectedNode() const;
    // The chosen node's path ("(所有)\A\B") and key ("" for the root).
    QString selectedPath() const;
    QString selectedKey() const;

    void btn1Click(); // "选择当前分类"
    void btn3Click(); // "新增同级分类"
    void btn4Click(); // "新增下级分类"

    // Fills the tree once the window is on screen, so that the progress panel shows.
    void setVisible(bool visible) override;

private:
    void addClass(bool sibling);
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    TDm1 &m_dm;
    std::uint32_t m_handle = 0; // CtrlFormHandle of its additions: no list's own
};
