#pragma once

// A tiny HTTP/1.1 responder on loopback for the tests of the page and update downloads: each
// path answers with a fixed status and body, or hangs (no answer at all, or half the body and
// then nothing), or cuts the connection after half the body.  Runs on the test's own thread;
// the code under test spins the event loop while it waits.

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
    enum class Mode {
        Whole,
        Hold,   // the header and half the body, then the connection stays open
        Silent, // the request is read and never answered
        Cut,    // the header and half the body, then the connection is closed
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Whole;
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

    void set(const QString &path, int status, const QByteArray &body, Mode mode = Mode::Whole)
    {
        m_routes.insert(path, Response{status, body, mode});
    }
    void set(const QString &path, int status, const QByteArray &body, bool hold)
    {
        set(path, status, body, hold ? Mode::Hold : Mode::Whole);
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
        if (r.mode == Mode::Silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        if (r.mode != Mode::Hold)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (r.mode == Mode::Whole) {
            socket->write(out + r.body);
        } else {
            socket->write(out + r.body.left(r.body.size() / 2));
            if (r.mode == Mode::Hold)
                return;
        }
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
};
