#pragma once

// The widgets of TFrmJiBenZiLiaoGuanLiBase, shared by its three source files.  Object names
// are the window's component names.

#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>

struct TFrmJiBenZiLiaoGuanLiBase::Ui
{
    explicit Ui(TFrmJiBenZiLiaoGuanLiBase *form);

    QPushButton *btn1, *btn4, *btn5, *btn27, *btn6, *btn7, *btn13, *SpeedButton1, *btn9;
    QPushButton *btn10, *btn12, *btn29;
    QFrame *pnl3;
    QComboBox *cbb1, *cbb2;
    QLineEdit *Edt1;
    QDateTimeEdit *dtp1;
    QSplitter *spl1;
    QWidget *pnlLeft;
    QPushButton *btn21;
    QCheckBox *ChkZiFenLei;
    QTreeWidget *tv1;
    QMenu *pm1;
    QAction *N1, *N2, *N4, *N5;
    QFrame *pnl4;
    QPushButton *btn19, *btn20, *btn17, *btn16, *btn15, *btn18, *btn22;
    QTextEdit *REdt1;
    platform::grid::DataGrid *DbGrdEh1;
    QMenu *pm3;
    QAction *N9, *N10, *N15, *N11, *N12;
};

// The caption of the root and of the search node.
inline const QString kRootText = QStringLiteral("(所有)");
inline const QString kSearchText = QStringLiteral("(查找结果)");
