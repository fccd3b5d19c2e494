/*
 * Runs a repeating cycle that looks up the local address and then asks outside pages for the
 * public one, one request at a time. Refresh sets the local text and starts at page 0; fetchPage
 * sends the request, and pageFinished either passes the address it found to finish or moves on to
 * the next page. m_pageIndex carries the state between these callbacks and is -1 while idle, which
 * keeps two cycles from overlapping. finish ends each cycle and, once Start has been called, arms
 * the single-shot timer for the next.
 */
#include "server/IpDisplay.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

QStringList TFrmGetIp::DefaultPages()
{
    return {QStringLiteral("http://checkip.amazonaws.com/"),
            QStringLiteral("http://icanhazip.com/"), QStringLiteral("http://ifconfig.me/ip")};
}

TFrmGetIp::TFrmGetIp(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TFrmGetIp::Refresh);
}

TFrmGetIp::~TFrmGetIp()
{
    if (m_reply) {
        // QNetworkReply::abort emits finished, so without disconnecting first pageFinished would
        // run during destruction and request the next page.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TFrmGetIp::SetLocalAddresses(const QList<QHostAddress> &addresses)
{
    m_localAddresses = addresses;
    m_fixedLocal = true;
}

void TFrmGetIp::Start()
{
    if (m_started)
        return;
    m_started = true;
    Timer1.start(2);
}

QString TFrmGetIp::ExtractIp(const QString &text)
{
    static const QRegularExpression ip(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = ip.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString TFrmGetIp::PickLocalIp(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        bool ipv4 = false;
        const quint32 value = address.toIPv4Address(&ipv4);
        // toIPv4Address also converts IPv4-mapped IPv6 addresses, hence the protocol check. The
        // shift leaves the first octet, which is 127 for loopback.
        if (ipv4 && address.protocol() == QAbstractSocket::IPv4Protocol && (value >> 24) != 127)
            return address.toString();
    }
    return {};
}

void TFrmGetIp::Refresh()
{
    if (IsRefreshing())
        return;
    Timer1.stop();
    const QString local =
        PickLocalIp(m_fixedLocal ? m_localAddresses : QNetworkInterface::allAddresses());
    NwIp = NwQz + (local.isEmpty() ? QStringLiteral("无内网连接") : local);
    m_pageIndex = 0;
    fetchPage();
}

void TFrmGetIp::fetchPage()
{
    // An empty page list ends here too, so Refreshed is then emitted before Refresh returns.
    if (m_pageIndex >= m_pages.size()) {
        finish(GwQz + QStringLiteral("取公网IP失败！"));
        return;
    }
    QNetworkRequest request{QUrl(m_pages.at(m_pageIndex))};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(m_pageTimeoutMs);
    m_reply = m_net->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { pageFinished(reply); });
}

void TFrmGetIp::pageFinished(QNetworkReply *reply)
{
    // The reply is still emitting its signal here, so it may only be deleted later.
    reply->deleteLater();
    m_reply = nullptr;
    QString found;
    // Qt reports error statuses (4xx, 5xx) as errors; anything else that is no 2xx is skipped.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        found = ExtractIp(QString::fromUtf8(reply->readAll()));
    if (!found.isEmpty()) {
        finish(GwQz + found);
        return;
    }
    ++m_pageIndex;
    fetchPage();
}

void TFrmGetIp::finish(const QString &gwIp)
{
    GwIp = gwIp;
    // Idle again before the signal goes out, so a slot of Refreshed can call Refresh.
    m_pageIndex = -1;
    if (m_started)
        Timer1.start(JgSj);
    emit Refreshed();
}
