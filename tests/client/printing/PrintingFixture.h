#pragma once

// A client with its local template store: the program folders of ProgramState, an
// unconnected data module attached to a fresh dymb.mdb, and templates put into it.

#include "client/printing/TemplateStore.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/PreparedReport.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace printingtest {

inline QByteArray defaultShd()
{
    return platform::report::defaults::templateFor(QStringLiteral("ShdMb")).toXml();
}

// Copies the empty store into the account set's folder and attaches `dm` to it.
inline bool attachStore(TDm1 &dm)
{
    const QString file = ZtInfo.Path + QStringLiteral("dymb.mdb");
    QFile::remove(file);
    if (!QFile::copy(testsupport::binaryDir() + QStringLiteral("/data/dymb.mdb"), file))
        return false;
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return dm.ConToDyMbDb();
}

inline bool putTemplate(TDm1 &dm, const QString &type, const QString &name, const QByteArray &body)
{
    QString error;
    return TLocalTemplates(dm.SqlConXiangGuanSeZhi()).insert(type, name, body, &error);
}

inline QStringList localNames(TDm1 &dm, const QString &type)
{
    QStringList names;
    QString error;
    TLocalTemplates(dm.SqlConXiangGuanSeZhi()).names(type, &names, &error);
    return names;
}

// Every text printed on the pages, in page order.
// Saves what `w` shows to $TALLYVAN_SCREENSHOT_DIR when it is set (run under a display).
inline void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->show();
    QTest::qWait(300);
    w->grab().save(QDir(dir).filePath(name));
}

inline QStringList printedTexts(const platform::report::PreparedReport &report)
{
    QStringList texts;
    for (const auto &page : report.pages)
        for (const auto &item : page.items)
            if (!item.text.isEmpty())
                texts.append(item.text);
    return texts;
}

// A delivery note's master row and `lines` lines, as the server's views give them.
inline platform::db::DataPacket noteMaster(const QString &number = QStringLiteral("SHD001"))
{
    using platform::OleVariant;
    using platform::db::FieldType;
    platform::db::DataPacket p;
    // Every field the default template names.
    p.fields = {
        {"LSH", FieldType::String},   {"DJBH", FieldType::String}, {"WLDW", FieldType::String},
        {"DJJE", FieldType::Numeric}, {"JSR", FieldType::String},  {"DFDZ", FieldType::String},
        {"DFLXR", FieldType::String}, {"DFDH", FieldType::String}, {"DDH", FieldType::String},
        {"YWRQ", FieldType::Date},    {"LRY", FieldType::String},  {"CYDW", FieldType::String},
        {"BZ", FieldType::String}};
    p.rows = {{OleVariant(u"L0001"), OleVariant(number), OleVariant(u"甲公司"),
               OleVariant(platform::Currency::fromInt(0)), OleVariant(u"默认员工"),
               OleVariant(u"北京路1号"), OleVariant(u"王五"), OleVariant(u"0574-1234567"),
               OleVariant(u"DD-7"), OleVariant(QDateTime(QDate(2016, 12, 3), QTime(0, 0))),
               OleVariant(u"张三"), OleVariant::null(), OleVariant::null()}};
    return p;
}

inline platform::db::DataPacket noteLines(int lines)
{
    using platform::OleVariant;
    using platform::db::FieldType;
    platform::db::DataPacket p;
    p.fields = {
        {"LSH", FieldType::String}, {"XH", FieldType::Integer},  {"SPMC", FieldType::String},
        {"DW", FieldType::String},  {"DJ", FieldType::Numeric},  {"SL", FieldType::Numeric},
        {"JE", FieldType::Numeric}, {"XHGG", FieldType::String}, {"BZ", FieldType::String}};
    for (int i = 1; i <= lines; ++i)
        p.rows.append({OleVariant(u"L0001"), OleVariant(i),
                       OleVariant(QStringLiteral("商品%1").arg(i)), OleVariant(u"个"),
                       OleVariant(platform::Currency::fromInt(2)),
                       OleVariant(platform::Currency::fromInt(i)),
                       OleVariant(platform::Currency::fromInt(2 * i)), OleVariant(u"M8"),
                       OleVariant::null()});
    return p;
}

} // namespace printingtest
