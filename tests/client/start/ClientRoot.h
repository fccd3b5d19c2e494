#pragma once

// A client program folder for the start-up tests: the template folder "defzt" with the built
// local template store, the paths of the program, and optionally the connection password.

#include "client/shell/ZuCuangKou.h"
#include "shared/IniUtils.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace clientroot {

// False when the folder could not be made; `app` receives the program's paths.
inline bool make(const QString &root, TAppInfo_vm *app, const QString &connectionPassword = {})
{
    if (!QDir(root).mkpath(QStringLiteral("defzt")) ||
        !QFile::copy(testsupport::binaryDir() + QStringLiteral("/data/dymb.mdb"),
                     QDir(root).filePath(QStringLiteral("defzt/dymb.mdb"))))
        return false;
    *app = MakeAppInfo(root, QString());
    if (!QDir().mkpath(app->SetPath))
        return false;
    return connectionPassword.isEmpty() ||
           IniWriteString(QStringLiteral("LianJieMiMa"), QStringLiteral("FuWuSeZhi"),
                          connectionPassword, app->IniFile);
}

} // namespace clientroot
