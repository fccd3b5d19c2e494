#pragma once

#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// SQL text of the base-data lists (products, customers, employees): the listing and count
// queries, the class filter, the page query, searches, and the statements of the class and
// record commands.  Values enter the text only through shared/SqlText; sort fields and
// directions only from the column set.
namespace jbzl {

// The listing columns of a record table.  The operators' password digest (ygzl.mm) is the
// login credential and never goes to a client: it is selected as '' under its own name.
QString columnList(const TCols_vm &cols, const QString &table);

// "select count(*) jls from T" etc.: the first load's three statements in one call: the
// first page over the whole table, its count and the class tree ordered by level.
QStringList firstLoadSql(const TCols_vm &cols, const QString &zlSt, const QString &flSt,
                         qint64 rowsPerPage);

// The data query without ORDER BY and ROWS, and the count query, with the same WHERE.
struct ListQuery
{
    QString dataSql;
    QString countSql;
};

// The query of a class selection: classKeys empty means the whole table (the root), one
// key "lbbh = k", several "lbbh in (k1,k2,...)" (the class and its descendants).
ListQuery classQuery(const TCols_vm &cols, const QString &zlSt, const QStringList &classKeys,
                     bool withSubClasses);

// ORDER BY text built from the column set: single sort "F dir", multi sort "F1 d1,F2 d2".
// Fields that are not columns and directions other than asc/desc (any case) are left out;
// empty when nothing is left.
QString orderBy(const TCols_vm &cols);

// dataSql + " order by ..." (when there is a sort) + " rows a to b"; rows counted in 64 bits.
QString pageSql(const QString &dataSql, const QString &order, qint64 page, qint64 rowsPerPage);

// Relations offered for a column's data type, and which one is chosen first.
struct Relations
{
    QStringList items;
    int first = 0;
    bool usesDate = false;   // the date picker instead of the text box
    bool withTime = false;   // the picker shows the time as well
    bool textEnabled = true; // the text box takes input
};
Relations relationsFor(TSuJuLeiXin_vm type);

// What the search bar holds when "查找" is pressed.
struct SearchInput
{
    QString field; // DbZdm of the chosen column
    TSuJuLeiXin_vm type = sjlxWb;
    QString relation; // one of relationsFor(type).items
    QString text;     // the text box
    QDateTime picked; // the date picker
};

// " where  F like '%x%'" etc.; nullopt when a number does not parse (the caller says
// "请输入正确的“数字”" and sends nothing).  Numbers go in as the parsed value.
std::optional<QString> searchCondition(const SearchInput &input);
ListQuery searchQuery(const TCols_vm &cols, const QString &zlSt, const QString &condition);

// Sort change by a click on a column title; true when the page must be reloaded.
bool titleClick(TCols_vm &cols, const QString &field);
// "asc" in any case turns into "desc", anything else into "asc".
QString turnedDirection(const QString &direction);
// The title mark of a column: 0 none, 1 ascending ("↓"), 2 descending ("↑").
int sortMark(const TCols_vm &cols, const QString &field);

// --- classifications (FlTb: spfl, wldwfl, ygfl) ---
// A new class under parentKey ("" = first level) at level cc.
QString insertClassSql(const QString &flTb, const QString &key, const QString &name,
                       const QString &parentKey, int cc);
QString readClassSql(const QString &flTb, const QString &key);
QString renameClassSql(const QString &flTb, const QString &key, const QString &name);
QString deleteClassSql(const QString &flTb, const QString &key);
// Deleting at the root: every class, then every record.
QStringList deleteAllSql(const QString &flTb, const QString &zlTb);
QString deleteRecordSql(const QString &zlTb, const QString &id);

// --- what the user is told when a change fails (the database's message as given) ---
enum class ClassAction { AddSibling, AddChild, Rename, Delete };
QString classFailureText(ClassAction action, const QString &message);
QString recordDeleteFailureText(const QString &message);

} // namespace jbzl
