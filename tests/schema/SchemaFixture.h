#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A template database built once from a schema file with the real builder, and a fresh copy
// of it attached for each test function, all in a temporary folder.
class SchemaFixture final
{
public:
    enum class Kind { Account, List, Store };

    // Builds the template; false with the builder's message on failure.
    bool build(Kind kind, QString *error, const QString &adminPassword = QString());
    // Attaches a fresh copy of the template.
    bool open(QString *error);
    void close();

    QString templatePath() const { return m_dir.filePath(QStringLiteral("template.mdb")); }
    QString folder() const { return m_dir.path(); }
    platform::db::Database &db() { return m_db; }

    // Runs one statement in its own transaction; the engine's text on failure, else empty.
    QString refusal(const QString &sql);
    std::optional<platform::db::DataPacket> select(const QString &sql, QString *error);

private:
    QTemporaryDir m_dir;
    platform::db::Database m_db;
    int m_copies = 0;
};

// A value as text for comparisons: "<null>" for NULL, numbers without trailing zeros.
QString cellText(const platform::db::DataPacket &packet, int row, const QString &field);
// Every row of a packet as "a|b|c" lines, for comparing whole tables.
QStringList rowsText(const platform::db::DataPacket &packet);
// The field names of a packet, upper-cased.
QStringList fieldNames(const platform::db::DataPacket &packet);

#define RUN_SQL(fixture, sql)                                                                      \
    do {                                                                                           \
        const QString runSqlText_ = (sql);                                                         \
        const QString runSqlError_ = (fixture).refusal(runSqlText_);                               \
        QVERIFY2(runSqlError_.isEmpty(), qPrintable(runSqlText_ + " -> " + runSqlError_));         \
    } while (false)

#define SELECT_SQL(var, fixture, sql)                                                              \
    QString var##Error_;                                                                           \
    const auto var##Opt_ = (fixture).select((sql), &var##Error_);                                  \
    QVERIFY2(var##Opt_.has_value(), qPrintable(var##Error_));                                      \
    const platform::db::DataPacket &var = *var##Opt_
