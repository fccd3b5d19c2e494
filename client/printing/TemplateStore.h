#pragma once

#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class TDm1;

namespace platform::db {
class Database;
}

// The print templates: the server's table dymb and the workstation's copy of it in dymb.mdb.
// Every change goes to the server first and to the local copy only after the server took it,
// so a refusal leaves both as they were.

// Right "打印模板管理": every change of a template needs it (the server checks).
inline constexpr std::uint8_t QxMuBanGuanLi = 39;
// A rename typed in the chooser is cut to this many characters.
inline constexpr int MuBanMinMaxLength = 10;

namespace templatesql {
QString list(const QString &type);
QString get(const QString &type, const QString &name);
QString insert(const QString &type, const QString &name); // blob parameter :mbb
QString updateBody(const QString &type, const QString &name);
QString rename(const QString &type, const QString &oldName, const QString &newName);
QString remove(const QString &type, const QString &name);
} // namespace templatesql

// The name an imported file gets: `base`, or the first of base(1), base(2), ... that
// `existing` does not hold (compared as the store compares: without regard to case).
QString FreeTemplateName(const QString &base, const QStringList &existing);
// Whether `existing` holds `name` as the store compares names.
bool HasTemplateName(const QStringList &existing, const QString &name);

// The workstation's copy, on the data module's local connection.
class TLocalTemplates final
{
public:
    explicit TLocalTemplates(platform::db::Database &db) : m_db(db) {}

    bool names(const QString &type, QStringList *out, QString *error) const;
    // The template's bytes; false with `*rows` = 0 or > 1 when there is not exactly one.
    bool body(const QString &type, const QString &name, QByteArray *out, int *rows,
              QString *error) const;
    bool insert(const QString &type, const QString &name, const QByteArray &body, QString *error);
    bool updateBody(const QString &type, const QString &name, const QByteArray &body,
                    QString *error);
    bool execute(const QString &sql, QString *error);

private:
    platform::db::Database &m_db;
};

// What the server is asked; over TDm1 in the program, each call answering its ReStr.
class ITemplateServer
{
public:
    virtual ~ITemplateServer() = default;
    virtual bool add(const QString &type, const QString &name, const QByteArray &body,
                     QString &reStr) = 0;
    virtual bool replace(const QString &type, const QString &name, const QByteArray &body,
                         QString &reStr) = 0;
    virtual bool execute(const QString &sql, QString &reStr) = 0;
};

class TDm1TemplateServer final : public ITemplateServer
{
public:
    explicit TDm1TemplateServer(TDm1 &dm) : m_dm(dm) {}
    bool add(const QString &type, const QString &name, const QByteArray &body,
             QString &reStr) override;
    bool replace(const QString &type, const QString &name, const QByteArray &body,
                 QString &reStr) override;
    bool execute(const QString &sql, QString &reStr) override;

private:
    TDm1 &m_dm;
};

// A template's bytes as the one-row packet (blob field "mb") the server stores.
platform::OleVariant TemplatePacket(const QByteArray &body);

// How a change went: done, refused by the server (nothing changed), or taken by the server
// but not by the local copy.  `text` is the server's or the local database's message.
struct TemplateChange
{
    enum Step { Done, ServerRefused, LocalFailed };
    Step step = Done;
    QString text;
    bool ok() const { return step == Done; }
};

TemplateChange AddTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                           const QString &name, const QByteArray &body);
TemplateChange ReplaceTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                               const QString &name, const QByteArray &body);
TemplateChange RenameTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                              const QString &oldName, const QString &newName);
TemplateChange DeleteTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                              const QString &name);
