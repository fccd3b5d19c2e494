/*
 * Builds a template database once, then hands out a private writable copy for each round of
 * statements. build() must succeed before open(), because open() only copies the file at
 * templatePath(); template and copies share one temporary folder that lives as long as the object.
 * Statements go through refusal() and select(), and the free functions turn the resulting packets
 * into text, so that tests can compare plain strings.
 */
#include "tests/schema/SchemaFixture.h"

#include "tests/support/TestPaths.h"
#include "tools/MakeTemplateDb/TemplateBuilder.h"

#include <QFile>

using platform::db::DataPacket;

namespace {

QString valueText(const platform::OleVariant &value)
{
    if (value.isNull()) {
        return QStringLiteral("<null>");
    }
    // Bytes become lower-case hex, so x'01' reads as "01" and binary columns compare as text.
    if (value.type() == platform::VariantType::Bytes) {
        return QString::fromLatin1(value.toBytes().toHex());
    }
    return value.toString();
}

} // namespace

bool SchemaFixture::build(Kind kind, QString *error, const QString &adminPassword)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString schema = testsupport::sourceDir() + QStringLiteral("/schema/");
    switch (kind) {
    case Kind::Account:
        return tools::buildAccountTemplate(templatePath(), schema + "account.sql", QString(),
                                           error);
    case Kind::List:
        return tools::buildListTemplate(templatePath(), schema + "list.sql", adminPassword, error);
    case Kind::Store:
        return tools::buildTemplateStore(templatePath(), schema + "dymb.sql", error);
    }
    return false;
}

bool SchemaFixture::open(QString *error)
{
    // Opening twice in a row must not leave the earlier copy attached.
    close();
    // The counter rises before use, giving case1.mdb, then case2.mdb. QFile::copy does not
    // overwrite, so a repeated name would fail.
    const QString copy = m_dir.filePath(QStringLiteral("case%1.mdb").arg(++m_copies));
    if (!QFile::copy(templatePath(), copy)) {
        *error = QStringLiteral("cannot copy the template to ") + copy;
        return false;
    }
    // QFile::copy carries the permissions over, so a read-only template would otherwise give a
    // read-only copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return m_db.attach(copy, platform::db::ConnectOptions{}, error);
}

void SchemaFixture::close()
{
    if (m_db.isAttached()) {
        m_db.detach();
    }
}

QString SchemaFixture::refusal(const QString &sql)
{
    QString error;
    if (m_db.execute(sql, {}, &error)) {
        return QString();
    }
    // Callers read an empty string as success, so a failure without text still has to return
    // something.
    return error.isEmpty() ? QStringLiteral("(failed without a message)") : error;
}

std::optional<DataPacket> SchemaFixture::select(const QString &sql, QString *error)
{
    auto packet = m_db.query(sql, {}, error);
    if (!packet && error) {
        *error = sql + QStringLiteral(" -> ") + *error;
    }
    return packet;
}

QString cellText(const DataPacket &packet, int row, const QString &field)
{
    const int index = packet.fieldIndex(field);
    if (index < 0) {
        return QStringLiteral("<no field %1>").arg(field);
    }
    if (row >= packet.rowCount()) {
        return QStringLiteral("<no row %1>").arg(row);
    }
    return valueText(packet.value(row, index));
}

QStringList rowsText(const DataPacket &packet)
{
    QStringList lines;
    for (int row = 0; row < packet.rowCount(); ++row) {
        QStringList cells;
        for (int field = 0; field < packet.fieldCount(); ++field) {
            cells << valueText(packet.value(row, field));
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList fieldNames(const DataPacket &packet)
{
    QStringList names;
    for (const auto &field : packet.fields) {
        names << field.name.toUpper();
    }
    return names;
}
