#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Finds the addresses the main window shows so that the administrator can tell clients where
// to connect: the PC's local IPv4 address and its public address as pages of outside
// what-is-my-IP services report it.  The pages are fetched without blocking the thread; the
// labels are refreshed from NwIp and GwIp.
class TFrmGetIp final : public QObject
{
    Q_OBJECT

public:
    // Plain-HTTP pages tried when the settings name none.
    static QStringList DefaultPages();
    // A page that has not answered within this time counts as failed.
    static constexpr int DefaultPageTimeoutMs = 20000;

    explicit TFrmGetIp(QObject *parent = nullptr);
    ~TFrmGetIp() override;

    QString NwIp; // prefix + local address, empty until the first refresh
    QString GwIp; // prefix + public address, empty until the first refresh
    QString NwQz = QStringLiteral("内网IP：");
    QString GwQz = QStringLiteral("公网IP：");
    int JgSj = 30000; // refresh interval in milliseconds

    void SetPages(const QStringList &pages) { m_pages = pages; }
    const QStringList &Pages() const { return m_pages; }
    void SetPageTimeout(int ms) { m_pageTimeoutMs = ms; }
    // Only for tests: the addresses of this PC are taken from here instead of the interfaces.
    void SetLocalAddresses(const QList<QHostAddress> &addresses);

    // Starts refreshing: the first refresh runs at once, later ones every JgSj ms.
    void Start();
    bool IsStarted() const { return m_started; }
    // Runs one refresh now unless one is under way.
    void Refresh();
    bool IsRefreshing() const { return m_pageIndex >= 0; }

    // The first dotted group of four numbers in the text (ranges are not checked), or empty.
    static QString ExtractIp(const QString &text);
    // The first IPv4 address outside 127.0.0.0/8, or empty.
    static QString PickLocalIp(const QList<QHostAddress> &addresses);

signals:
    // NwIp and GwIp hold the results of a finished refresh.
    void Refreshed();

private:
    void fetchPage();
    void pageFinished(QNetworkReply *reply);
    void finish(const QString &gwIp);

    QNetworkAccessManager *m_net = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer Timer1;
    QStringList m_pages = DefaultPages();
    QList<QHostAddress> m_localAddresses;
    bool m_fixedLocal = false;
    bool m_started = false;
    int m_pageIndex = -1; // page being fetched; -1 while idle
    int m_pageTimeoutMs = DefaultPageTimeoutMs;
};
