/*
 * Builds the SQL for table dymb, runs it on the local database and carries each template change to
 * the server first, then to the local copy. The four change functions at the end pass two
 * callbacks to serverThenLocal, which fixes that order and records how far the change got. Adding
 * and replacing send the body as a packet to the server but as plain bytes to the local store;
 * renaming and deleting give one identical statement to both.
 */
#include "client/printing/TemplateStore.h"

#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Database.h"
#include "shared/CommandNumbers.h"
#include "shared/SqlText.h"

using platform::OleVariant;

namespace templatesql {

QString list(const QString &type)
{
    return QStringLiteral("select mbm from dymb where mblx = %1 order by mbm asc")
        .arg(SqlQuoted(type));
}

// Both values go into a single arg call, so a name that itself contains %1 or %2 is not
// substituted again. The other builders here with several values do the same.
QString get(const QString &type, const QString &name)
{
    return QStringLiteral("select * from dymb where mblx = %1 and mbm = %2")
        .arg(SqlQuoted(type), SqlQuoted(name));
}

QString insert(const QString &type, const QString &name)
{
    // The local engine binds positional parameters; "?" stands where the blob goes.
    return QStringLiteral("insert into dymb(mblx, mbm, mb) values (%1,%2, ?)")
        .arg(SqlQuoted(type), SqlQuoted(name));
}

QString updateBody(const QString &type, const QString &name)
{
    return QStringLiteral("update dymb set mb = ? where mblx = %1 and mbm = %2")
        .arg(SqlQuoted(type), SqlQuoted(name));
}

// The placeholders are numbered in statement order, so the new name is passed first and the old
// one last.
QString rename(const QString &type, const QString &oldName, const QString &newName)
{
    return QStringLiteral("update dymb set mbm = %1 where mblx = %2 and mbm = %3")
        .arg(SqlQuoted(newName), SqlQuoted(type), SqlQuoted(oldName));
}

QString remove(const QString &type, const QString &name)
{
    return QStringLiteral("delete from dymb where mblx = %1 and mbm = %2")
        .arg(SqlQuoted(type), SqlQuoted(name));
}

} // namespace templatesql

bool HasTemplateName(const QStringList &existing, const QString &name)
{
    return existing.contains(name, Qt::CaseInsensitive);
}

// The loop ends because the list is finite. With base "A" and existing "a" and "A(1)", both "A"
// and "A(1)" are taken and the result is "A(2)".
QString FreeTemplateName(const QString &base, const QStringList &existing)
{
    QString name = base;
    for (int n = 1; HasTemplateName(existing, name); ++n)
        name = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    return name;
}

bool TLocalTemplates::names(const QString &type, QStringList *out, QString *error) const
{
    const auto rows = m_db.query(templatesql::list(type), {}, error);
    if (!rows)
        return false;
    // Cleared only after the query succeeded, so a failure leaves the caller's list as it was.
    out->clear();
    for (int r = 0; r < rows->rowCount(); ++r)
        out->append(rows->value(r, 0).toString());
    return true;
}

// A failed query and a missing template both give false with rows at 0. Only the query is handed
// the error pointer, so a wrong row count adds no message of its own. On false the output bytes
// are not written.
bool TLocalTemplates::body(const QString &type, const QString &name, QByteArray *out, int *rows,
                           QString *error) const
{
    *rows = 0;
    const auto result = m_db.query(templatesql::get(type, name), {}, error);
    if (!result)
        return false;
    *rows = result->rowCount();
    if (*rows != 1)
        return false;
    // A result without the mb column, or with a null blob, still counts as a found template: the
    // body is empty and the call returns true.
    const int field = result->fieldIndex(u"mb");
    *out = field < 0 || result->value(0, field).isNull() ? QByteArray()
                                                         : result->value(0, field).toBytes();
    return true;
}

bool TLocalTemplates::insert(const QString &type, const QString &name, const QByteArray &body,
                             QString *error)
{
    // The body is the one bound parameter, matching the single "?" in the statement.
    return m_db.execute(templatesql::insert(type, name), {OleVariant(body)}, error);
}

bool TLocalTemplates::updateBody(const QString &type, const QString &name, const QByteArray &body,
                                 QString *error)
{
    return m_db.execute(templatesql::updateBody(type, name), {OleVariant(body)}, error);
}

// Binds nothing, so the statement must be complete in itself, as the rename and delete texts are.
bool TLocalTemplates::execute(const QString &sql, QString *error)
{
    return m_db.execute(sql, {}, error);
}

OleVariant TemplatePacket(const QByteArray &body)
{
    platform::db::DataPacket p;
    p.fields = {{QStringLiteral("mb"), platform::db::FieldType::Blob}};
    p.rows = {{OleVariant(body)}};
    return OleVariant(p.toXml());
}

bool TDm1TemplateServer::add(const QString &type, const QString &name, const QByteArray &body,
                             QString &reStr)
{
    return m_dm.dmMbJr(type, name, TemplatePacket(body), QxMuBanGuanLi, reStr);
}

bool TDm1TemplateServer::replace(const QString &type, const QString &name, const QByteArray &body,
                                 QString &reStr)
{
    return m_dm.dmMbXg(type, name, TemplatePacket(body), QxMuBanGuanLi, reStr);
}

bool TDm1TemplateServer::execute(const QString &sql, QString &reStr)
{
    // No window acts on a template change: the command the server returns is ignored.
    TCommandInfo ignored;
    ignored.MessageID = cmd::None;
    return m_dm.dmExcSql(OleVariant::array({OleVariant(sql)}), OleVariant::array({}), QxMuBanGuanLi,
                         ignored, reStr);
}

namespace {

// Both callbacks run before this returns, so the arguments they capture by reference are still
// alive. Each writes its message straight into the result's text.
template <class Server, class Local> TemplateChange serverThenLocal(Server &&server, Local &&local)
{
    TemplateChange c;
    if (!server(c.text)) {
        c.step = TemplateChange::ServerRefused;
        return c;
    }
    // Drops whatever the server said on success, so that the text can only hold the local
    // database's message from here on.
    c.text.clear();
    // The server's change stands when the local write fails; LocalFailed tells the caller that the
    // two copies now differ.
    if (!local(&c.text))
        c.step = TemplateChange::LocalFailed;
    return c;
}

} // namespace

TemplateChange AddTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                           const QString &name, const QByteArray &body)
{
    return serverThenLocal([&](QString &t) { return server.add(type, name, body, t); },
                           [&](QString *e) { return local.insert(type, name, body, e); });
}

TemplateChange ReplaceTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                               const QString &name, const QByteArray &body)
{
    return serverThenLocal([&](QString &t) { return server.replace(type, name, body, t); },
                           [&](QString *e) { return local.updateBody(type, name, body, e); });
}

TemplateChange RenameTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                              const QString &oldName, const QString &newName)
{
    const QString sql = templatesql::rename(type, oldName, newName);
    return serverThenLocal([&](QString &t) { return server.execute(sql, t); },
                           [&](QString *e) { return local.execute(sql, e); });
}

TemplateChange DeleteTemplate(ITemplateServer &server, TLocalTemplates &local, const QString &type,
                              const QString &name)
{
    const QString sql = templatesql::remove(type, name);
    return serverThenLocal([&](QString &t) { return server.execute(sql, t); },
                           [&](QString *e) { return local.execute(sql, e); });
}
