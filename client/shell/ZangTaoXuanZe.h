#pragma once

#include "client/shell/BaseForm.h"
#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

#include <QTimer>

#include <QString>
#include <QStringList>

// An account-set folder name as the server lists it becomes a local path only when it
// is a plain name: ASCII letters and digits, nothing else.
bool IsSafeZtDir(const QString &dirName);

// Deletes every sub-folder of dataPath whose name is not one of serverDirs (compared
// without regard to case).  Links are never followed and nothing outside dataPath is
// touched; a folder that cannot be deleted stays.  *deleted receives the names removed.
void PruneLocalZtFolders(const QString &dataPath, const QStringList &serverDirs,
                         QStringList *deleted = nullptr);

// Copies the template folder with its contents into target (which must not exist yet).
// Links inside the template are not copied.  On failure the half-made target is removed.
bool CopyTemplateFolder(const QString &source, const QString &target, QString *error);

// Fills *zt for the chosen row and makes its local folder from appPath + "defzt" when it
// is missing.  False with the user's message in *error when the folder name is not safe
// or the folder cannot be made.
bool EnterZt(const QString &dataPath, const QString &appPath, const QString &ztm,
             const QString &ztDir, TZtInfo *zt, QString *error);

namespace platform::grid {
class DataGrid;
}

// "账套选择": the server's account sets; the chosen one becomes ZtInfo.
class TFrmZangTaoXuanZe final : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmZangTaoXuanZe(QWidget *parent = nullptr);

    void ChuShiZhi() override;
    bool FillDbGrd1();
    void btn1Click();
    void btn5Click();

    platform::grid::DataGrid *DbGrd1() const { return m_grid; }
    bool HadSelect = false;
    TCols_vm Lbzd;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString layoutFile() const;
    void fitDateColumns();

    platform::grid::DataGrid *m_grid = nullptr;
    QTimer m_tmr1;
    bool m_loaded = false;
};
