#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Saves a picture of `w` as `name` in $TALLYVAN_SCREENSHOT_DIR when that is set (run under a
// real display); nothing otherwise.
inline void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    w->grab().save(QDir(dir).filePath(name));
}

} // namespace testsupport
