#pragma once

#include <QDate>
#include <QString>

namespace platform::db {
class Database;
}

namespace benchdata {

// The shape of a large account set for benchmarks.  Every benchmark that needs products,
// customers, employees or notes in bulk fills its set through fillAccountSet, so figures of
// different windows are taken on the same kind of data.
struct LargeAccountSetSpec
{
    int productClasses = 200;  // a two-level tree: a tenth are roots, the rest their children
    int products = 100000;
    int customerClasses = 20;
    int customers = 1000;
    int employees = 50;
    int notes = 0;             // delivery notes, each with minLines..maxLines lines
    int minLines = 2;
    int maxLines = 5;
    QDate firstDay = QDate(2024, 1, 1);
    int days = 3 * 365;        // notes spread evenly over this many days from firstDay
};

// What the generated keys and names look like, for benchmarks that query them.
namespace keys {
QString productClass(int i);   // "PL0001"
QString product(int i);        // "SP0000001"; model "型号" + i mod 97, barcode "69" + 11 digits
QString productName(int i);
QString customerClass(int i);  // "WL001"
QString customer(int i);       // name "客户000001" (key "W000001")
QString employee(int i);       // name "员工0001"
QString noteSerial(int i);     // "N00000000001"
} // namespace keys

// Fills an empty account-set database (made from schema/account.sql or the template data.mdb)
// inside the engine, in one transaction per table.  Notes: every 20th is void, every 3rd
// unapproved, every 4th fully paid; lines pick products and customers by fixed strides, so
// two runs give the same set.
bool fillAccountSet(platform::db::Database &db, const LargeAccountSetSpec &spec,
                    QString *error);

} // namespace benchdata
