#include "shared/MD5.h"

#include "shared/TextCodec.h"

#include <QCryptographicHash>
#include <QFile>

QString MD5StringHex(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(EncodeGbk(text), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

QString MD5FileHex(const QString &fileName)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        // In pieces, so a large file never sits in memory whole.  A read error midway
        // digests what was read: the caller then sees a change, which is the safe answer.
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = file.read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            hash.addData(QByteArrayView(buffer, n));
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}
