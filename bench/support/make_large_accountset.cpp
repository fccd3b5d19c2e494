// Makes an account-set database from the schema and fills it with the benchmark generator.
#include "bench/support/LargeAccountSet.h"

#include "platform/db/Database.h"
#include "tools/sqlscript/SqlScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using platform::db::Database;

// Returns 2 when the path is missing, 1 when any step fails and 0 once the filled database has
// been detached.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_large_accountset PATH [products] [notes]\n");
        return 2;
    }
    benchdata::LargeAccountSetSpec spec;
    // toInt() gives 0 for text that is not a number, and the set is then made without products.
    // With only a path given, the set has the default 100000 products and no notes.
    if (args.size() > 2)
        spec.products = args.at(2).toInt();
    if (args.size() > 3)
        spec.notes = args.at(3).toInt();

    QString error;
    QFile file(QStringLiteral(TALLYVAN_ACCOUNT_SQL));
    QList<tools::ScriptStatement> statements;
    Database db;
    // The script is read and split before the database is created, so an unusable script leaves no
    // new database behind.
    if (!file.open(QIODevice::ReadOnly)
        || !tools::splitSqlScript(QString::fromUtf8(file.readAll()), &statements, &error)
        || !db.create(args.at(1), {}, &error)) {
        // A file that cannot be opened leaves `error` empty, so its name is printed instead.
        std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? file.fileName() : error));
        return 1;
    }
    // The tables must exist before the fill; the first failing statement stops the program and is
    // reported by its line in the script.
    for (const auto &s : statements) {
        if (!db.execute(s.sql, {}, &error)) {
            std::fprintf(stderr, "schema line %d: %s\n", s.line, qPrintable(error));
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    if (!benchdata::fillAccountSet(db, spec, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The fourth figure checks the fill: it counts notes whose total differs from the sum of their
    // lines, and 0 is expected. A note without lines has a null sum and is not counted.
    // rdb$database has one row, so all four figures arrive in a single row.
    const auto counts = db.query(QStringLiteral(
        "select (select count(*) from spzl), (select count(*) from shdzb), "
        "(select count(*) from shdcb), (select count(*) from shdzb z where z.djje <> "
        "(select sum(je) from shdcb c where c.lsh = z.lsh)) from rdb$database"),
                                 {}, &error);
    if (!counts) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("filled in %lld ms: %s products, %s notes, %s lines, %s notes off their lines\n",
                static_cast<long long>(timer.elapsed()),
                qPrintable(counts->value(0, 0).toString()),
                qPrintable(counts->value(0, 1).toString()),
                qPrintable(counts->value(0, 2).toString()),
                qPrintable(counts->value(0, 3).toString()));
    return db.detach(&error) ? 0 : 1;
}
