#pragma once

// A tiny HTTP/1.1 responder on loopback for the tests of the page and update downloads: each
// path answers with a fixed status and body, or holds the connection open after part of the
// body (for cancelling).  Runs on the test's own thread; the code under test spins the event
// loop while it waits.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class HttpResponder final : public QObject
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool hold = false; // send the header and half the body, then keep the connection open
    };

    HttpResponder()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, &HttpResponder::accept);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }

    void set(const QString &path, int status, const QByteArray &body, bool hold = false)
    {
        m_routes.insert(path, Response{status, body, hold});
    }

    QStringList requested; // paths in the order they were asked for
    QList<QByteArray> requestHeads;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                buffer->clear();
                const QList<QByteArray> words = head.split('\n').value(0).split(' ');
                const QString path = QString::fromLatin1(words.value(1));
                requested << path;
                requestHeads << head;
                answer(socket, m_routes.value(path, Response{404, "not here"}));
            });
            connect(socket, &QTcpSocket::disconnected, this, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
        }
    }

    static void answer(QTcpSocket *socket, const Response &r)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        if (!r.hold)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (r.hold) {
            socket->write(out + r.body.left(r.body.size() / 2));
            return;
        }
        socket->write(out + r.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
};
