#pragma once

// Program state for a client test: a temporary program folder with its ini and log, the
// account set and operator globals, scripted prompts, and helpers that answer the server
// settings dialog.

#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/VmClasses.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace clienttest {

class ProgramState final
{
public:
    ProgramState()
    {
        const QString root = m_root.path() + QLatin1Char('/');
        QDir(root).mkpath(QStringLiteral("set"));
        QDir(root).mkpath(QStringLiteral("data/zt001"));
        AppInfo = TAppInfo_vm{};
        AppInfo.Name = QStringLiteral("TallyvanClient");
        AppInfo.AppPath = root;
        AppInfo.DataPath = root + QStringLiteral("data/");
        AppInfo.SetPath = root + QStringLiteral("set/");
        AppInfo.LogFile = AppInfo.SetPath + QStringLiteral("Log.txt");
        AppInfo.IniFile = AppInfo.SetPath + QStringLiteral("Set.Ini");
        AppInfo.Version = QString::fromLatin1(AppVersion);
        ZtInfo = TZtInfo{};
        ZtInfo.Name = QStringLiteral("演示账套");
        ZtInfo.DirName = QStringLiteral("zt001");
        ZtInfo.Path = AppInfo.DataPath + QStringLiteral("zt001/");
        ZtInfo.IniFile = ZtInfo.Path + QStringLiteral("Set.Ini");
        CurUser = TUser{};
        CurUser.Name = QStringLiteral("张三");
        CurUser.Pass = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        XtszInfo = TXtszInfo{};
        AskOnClose = true;
    }

    bool isValid() const { return m_root.isValid(); }
    testsupport::ScriptedPrompts &prompts() { return m_prompts; }

    // Every error number in the log, newest first.
    QStringList logNumbers() const
    {
        QFile file(AppInfo.LogFile);
        QStringList numbers;
        if (!file.open(QIODevice::ReadOnly))
            return numbers;
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression number(QStringLiteral("错误号：(\\d+)"));
        for (auto it = number.globalMatch(text); it.hasNext();)
            numbers.append(it.next().captured(1));
        return numbers;
    }
    QString logText() const
    {
        QFile file(AppInfo.LogFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void clearLog() const { QFile::remove(AppInfo.LogFile); }

    void setConnectionPassword(const QString &password) const
    {
        IniWriteString(QStringLiteral("LianJieMiMa"), QStringLiteral("FuWuSeZhi"), password,
                       AppInfo.IniFile);
    }

    // Answers the next settings dialog: kind 0 (IP) or 1 (domain), host and port text;
    // presses "确定" (or "取消" when cancel is set).
    void answerSettings(int kind, const QString &host, const QString &port, bool cancel = false)
    {
        m_prompts.dialogHandlers.push_back([=](QDialog *d) {
            auto *ip = d->findChild<QRadioButton *>(QStringLiteral("rbIP"));
            auto *dn = d->findChild<QRadioButton *>(QStringLiteral("rbYuMin"));
            (kind == 1 ? dn : ip)->setChecked(true);
            d->findChild<QLineEdit *>(kind == 1 ? QStringLiteral("EdtYuMin")
                                                : QStringLiteral("EdtIP"))
                ->setText(host);
            d->findChild<QLineEdit *>(QStringLiteral("EdtSuJuFuWu"))->setText(port);
            d->findChild<QPushButton *>(cancel ? QStringLiteral("btn2") : QStringLiteral("btn1"))
                ->click();
            return d->result();
        });
    }

    // Connects `dm` to 127.0.0.1:`port` through the settings dialog, with its dispatch timer
    // stopped so that the test drives the queue itself.
    bool connectOnLoopback(TDm1 &dm, quint16 port)
    {
        dm.tmr1().stop();
        answerSettings(0, QStringLiteral("127.0.0.1"), QString::number(port));
        return dm.dmConToServer();
    }

private:
    QTemporaryDir m_root;
    testsupport::ScriptedPrompts m_prompts;
    platform::ScopedPrompts m_scope{&m_prompts};
};

// A data module connected to 127.0.0.1:`port` as connectOnLoopback does and logged in as
// `who` with the empty password; null when either fails, `text` then holding the server's
// answer to the login.
inline std::unique_ptr<TDm1> loggedIn(ProgramState &state, quint16 port,
                                      const QString &who = QStringLiteral("默认员工"),
                                      QString *text = nullptr)
{
    auto dm = std::make_unique<TDm1>();
    QString answer;
    const bool in = state.connectOnLoopback(*dm, port) &&
                    dm->dmDenLuYanZen(who, MD5StringHex(QString()), answer);
    if (text)
        *text = answer;
    if (!in)
        return nullptr;
    return dm;
}

// What one wrapper call gave back: its result, the text it left in ReStr, and its out value.
struct Outcome
{
    bool result = false;
    QString reStr;
    QString out;
};

// Drains the queue and names the commands in it by number ("1129,1003").
inline QString queuedIds(TCommandList &list)
{
    QStringList ids;
    while (list.CmdCount() > 0) {
        ids << QString::number(list.PeekFirstCommand().MessageID);
        list.DelFirstCommand();
    }
    return ids.join(QLatin1Char(','));
}

inline QString infoText(const QString &text)
{
    return QStringLiteral("友情提示：|") + text;
}

inline QString errorText(const QString &text, qint64 number)
{
    return QStringLiteral("软件出错：|") + text + QStringLiteral("错误号为：") +
           QString::number(number);
}

} // namespace clienttest
