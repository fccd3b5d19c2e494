/*
 * Holds the widget pointers and tree captions that the parts of the document management window
 * work with. The window's nested Ui structure is defined here, outside the class header, so that
 * code including that header needs no widget details. Customer and handler controls share one
 * structure, which lets the same code serve both groups.
 */
#pragma once

// The widgets of TFrmDanJuGuanLiBase, shared by its three source files.  Object names are
// the window's component names.

#include "client/documents/DanJuGuanLiBase.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>

// One of the customer and handler groups of the left panel.
struct PersonGroup
{
    // These pointers have no initial values, so they must be set before anything reads them.
    QCheckBox *box;
    QPushButton *change; // "更改"
    QWidget *panel;
    QRadioButton *byName, *byClass;
    QLineEdit *name, *path;
    QCheckBox *withSub;
    QLineEdit *code, *codeList; // hidden
};

struct TFrmDanJuGuanLiBase::Ui
{
    // Has to fill every pointer below, since none has a default; the pointers do not own, so
    // destroying Ui deletes no widget through them.
    explicit Ui(TFrmDanJuGuanLiBase *form);

    QPushButton *btnChaKan, *btnTianJia, *btnXiuGai, *btnShuaXin, *btnShanChu, *btnShenHe,
        *btnFanShen, *btnPiLiangJieZang, *btnShouKuan, *btnDaYin, *btnSheZhi;
    QComboBox *cbb1, *cbb2;
    QLineEdit *Edt1;
    QDateTimeEdit *dtp1;
    QPushButton *btn12;
    QMenu *pmSheZhi;
    QAction *NZbLie, *NCbLie;

    QSplitter *splLeft;
    QWidget *pnlLeft;
    QPushButton *btnLeft; // "<" / ">"
    QCheckBox *chkShenHe, *chkZhangKuan;
    QRadioButton *rbYsh, *rbWsh, *rbYjq, *rbWjq;
    PersonGroup keHu, jinSouRen;
    QTreeWidget *tvYeWuRiQi;

    QPushButton *btn19, *btn20, *btn17, *btn16, *btn15, *btn18, *btn22;
    QTextEdit *REdt1;
    QSplitter *splCb;
    platform::grid::DataGrid *DbGrdEhZb, *DbGrdEhCb;
    QPushButton *btnCb; // "∨" / "∧"
    QMenu *pmZb;
    QAction *NChaKan, *NTianJia, *NXiuGai, *NShanChu, *NShenHe, *NFanShen, *NPiLiang, *NShouKuan,
        *NYouHui, *NDaYin;
};

// Neither caption ends in 年 or 月, so djgl::nodeNumber() reads both as 0 for those units. As inline
// constants they are one object each across all including sources.
inline const QString kAllDates = QStringLiteral("(所有日期)");
inline const QString kFindNode = QStringLiteral("(查找结果)");
