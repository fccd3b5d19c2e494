// Operators' credentials over loopback: the time of one login (smDlYz of an operator with a
// password) and of one rights-checked call of a logged-in session (smGetSj2 of a one-row
// query with NeedQx 2), which passes the operator check on every call; and the conversion of
// an account set's stored digests to verifiers when the server opens it (10 operators).

#include "platform/db/Database.h"
#include "platform/rpc/RpcClient.h"
#include "server/PassHash.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using platform::OleVariant;
using testsupport::TestServer;

namespace {

const QString Zt = QStringLiteral("zt001");
const QString Name = QStringLiteral("收银员");
const QString Password = QStringLiteral("秘密1");

TestServer &server()
{
    static TestServer *s = [] {
        auto *made = new TestServer();
        QString error;
        if (!made->isValid() || !made->addOperator(Zt, QStringLiteral("B1"), Name, Password,
                                                   TestServer::allRights(), &error)) {
            std::fprintf(stderr, "server: %s %s\n", qPrintable(made->error()), qPrintable(error));
            std::exit(1);
        }
        return made;
    }();
    return *s;
}

OleVariant user()
{
    TUser u;
    u.Name = Name;
    u.Pass = MD5StringHex(Password);
    return u.ToOle();
}

QString login(platform::rpc::RpcClient &client)
{
    TsmDlYz_In in;
    in.DbDir = Zt;
    TsmDlYz_Out out;
    out.YhOle = user();
    OleVariant varOut = out.ToOle();
    if (!TestServer::callVar(client, QStringLiteral("smDlYz"), in.ToOle(), varOut))
        return {};
    out.FromOle(varOut);
    return out.Id;
}

void BM_Login(benchmark::State &state)
{
    auto client = server().connect();
    if (!client || login(*client).isEmpty()) {
        state.SkipWithError("no login");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(login(*client));
}
BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckedCall(benchmark::State &state)
{
    auto client = server().connect();
    const QString id = client ? login(*client) : QString();
    if (id.isEmpty()) {
        state.SkipWithError("no login");
        return;
    }
    TsmGetSj_in in;
    in.Id = id;
    in.User = user();
    in.NeedQx = QxNoneNeeded;
    in.Sql = StrArrToOle({QStringLiteral("select 1 from rdb$database")}, 0);
    in.DbDir = Zt;
    const OleVariant varIn = in.ToOle();
    for (auto _ : state) {
        OleVariant varOut;
        if (!TestServer::callVar(*client, QStringLiteral("smGetSj2"), varIn, varOut)) {
            state.SkipWithError("call refused");
            return;
        }
    }
}
BENCHMARK(BM_CheckedCall)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ConvertOnOpen(benchmark::State &state)
{
    TestServer &s = server();
    const int operators = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QStringList sql{QStringLiteral("update ygzl set kdl = 0 where id starting with 'K'"),
                        QStringLiteral("delete from ygzl where id starting with 'K'")};
        for (int i = 0; i < operators; ++i) {
            sql << QStringLiteral("insert into ygzl (id, ygxm, kdl, mm) values ('K%1', '旧%1', 1, "
                                  "'%2')")
                       .arg(i)
                       .arg(MD5StringHex(QString::number(i)));
        }
        QString error;
        platform::db::Database db;
        if (!s.runSql(Zt, sql, &error) || !db.attach(s.databasePath(Zt), {}, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.ResumeTiming();
        int converted = 0;
        if (!OperatorPass::UpgradeStored(db, &converted, &error) || converted != operators) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_ConvertOnOpen)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
