// Starts the service on a free loopback port over a temporary root folder and takes
// commands, one per line, on standard input:
//   MARK  remember the CPU time used so far
//   CPU   print "CPU <ms>" (user + system time of this process since MARK)
//   QUIT  stop the service and end (so does the end of standard input)
// On start it prints "PORT <n>", "ROOT <folder>" and "PASSWORD <text>", or "ERROR <why>".
// Options: --sets zt001,zt002 (account sets), --password TEXT.

#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);

    testsupport::TestServer::Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sets"))
            options.accountSets = args[i + 1].split(u',', Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--password"))
            options.password = args[i + 1];
    }
    testsupport::TestServer server(options);
    if (!server.isValid()) {
        std::printf("ERROR %s\n", qPrintable(server.error()));
        return 1;
    }
    std::printf("PORT %u\nROOT %s\nPASSWORD %s\n", unsigned(server.port()),
                qPrintable(server.root()), qPrintable(server.password()));
    std::fflush(stdout);

    double mark = cpuMs();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "MARK") {
            mark = cpuMs();
        } else if (line == "CPU") {
            std::printf("CPU %.3f\n", cpuMs() - mark);
            std::fflush(stdout);
        } else if (line == "QUIT") {
            break;
        }
    }
    server.stop();
    return 0;
}
