// PublishRelease: the publisher's side of the self-update.
//   PublishRelease keygen SECRET-KEY-FILE     a new key pair; prints the public key setting
//   PublishRelease publickey SECRET-KEY-FILE  prints the public key setting again
//   PublishRelease release SECRET-KEY-FILE BUILD-DIR OUT-DIR
//                                             app.zip, app2.zip and vertxt.html of that build

#include "tools/PublishRelease/Publisher.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Exit code 2 marks a wrong command line, apart from the 1 that failed() gives for work that went
// wrong.
int usage()
{
    std::fputs("usage: PublishRelease keygen SECRET-KEY-FILE\n"
               "       PublishRelease publickey SECRET-KEY-FILE\n"
               "       PublishRelease release SECRET-KEY-FILE BUILD-DIR OUT-DIR\n",
               stderr);
    return 2;
}

int failed(const QString &why)
{
    std::fprintf(stderr, "PublishRelease: %s\n", qPrintable(why));
    return 1;
}

void printPublicKey(const QByteArray &secretKey)
{
    // The 32-byte public key prints as 64 hex digits on stdout, while messages go to stderr, so
    // the setting can be redirected into a file.
    std::printf("UpdatePublicKey=%s\n", publisher::PublicKeyOf(secretKey).toHex().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With the program name removed, args.size() counts the command itself: 2 for keygen and
    // publickey, 4 for release. Without arguments value(0) is an empty string, which ends in
    // usage().
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    QString error;
    if (command == QStringLiteral("keygen") && args.size() == 2) {
        const QByteArray secretKey = publisher::MakeSecretKey();
        if (secretKey.isEmpty())
            return failed(QStringLiteral("no key could be made"));
        // Storing comes before printing, so no public key is handed out whose secret half failed
        // to reach the file.
        if (!publisher::WriteSecretKey(args.at(1), secretKey, &error))
            return failed(error);
        printPublicKey(secretKey);
        return 0;
    }
    if (command == QStringLiteral("publickey") && args.size() == 2) {
        QByteArray secretKey;
        if (!publisher::ReadSecretKey(args.at(1), &secretKey, &error))
            return failed(error);
        printPublicKey(secretKey);
        return 0;
    }
    if (command == QStringLiteral("release") && args.size() == 4) {
        QByteArray secretKey;
        qint64 stamp = 0;
        // The || stops at the first failure, so nothing is published without a readable key, and
        // error holds the text of the step that failed.
        if (!publisher::ReadSecretKey(args.at(1), &secretKey, &error) ||
            !publisher::PublishBuild(args.at(2), secretKey, args.at(3), &stamp, &error))
            return failed(error);
        std::printf("release %lld written to %s\n", static_cast<long long>(stamp),
                    qPrintable(args.at(3)));
        return 0;
    }
    return usage();
}
