#pragma once

// A scripted stand-in for the server links and proxies the data module uses.  Every link of
// one FakeServer shares its handlers and its record of calls; a call made on a link that is
// closed or aborted throws, as a broken transport does.

#include "client/shell/ClientClassesUnit1.h"
#include "platform/db/DataPacket.h"
#include "shared/SCCanSuLei.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace fake {

using platform::OleVariant;
using Handler = std::function<bool(const OleVariant &in, OleVariant &out)>;

class Link;

struct FakeServer
{
    std::mutex lock;
    QHash<QString, Handler> handlers;
    QStringList calls; // "method@link"
    int nextLinkId = 1;
    int opens = 0;
    int clones = 0;
    bool refuseOpen = false;
    bool refuseClone = false;
    bool failProxy = false;
    QString refuseText = QStringLiteral("connection refused");
    // While set, smGetCmd waits until its link is aborted and then fails.
    std::atomic<bool> blockPolls = false;
    std::atomic<int> blockedPolls = 0;
    QStringList events; // open/close/abort of every link, in order

    void on(const QString &method, Handler handler)
    {
        std::lock_guard guard(lock);
        handlers.insert(method, std::move(handler));
    }
    // Every poll finds no command waiting.
    void answerEmptyPolls()
    {
        on(QStringLiteral("smGetCmd"), [](const platform::OleVariant &, platform::OleVariant &out) {
            out = TCommandList::CmdInfoToOle(TCommandInfo{});
            return true;
        });
    }
    // smGetZtLst lists account sets of these folders (named after them).
    void listAccountSets(const QStringList &folders)
    {
        platform::db::DataPacket p;
        using platform::db::FieldType;
        p.fields = {{QStringLiteral("ZTM"), FieldType::String, 50},
                    {QStringLiteral("ZTDIR"), FieldType::String, 50}};
        for (const QString &f : folders)
            p.rows.append(
                {platform::OleVariant(QStringLiteral("账套") + f), platform::OleVariant(f)});
        const QString xml = p.toXml();
        on(QStringLiteral("smGetZtLst"),
           [xml](const platform::OleVariant &, platform::OleVariant &out) {
               TsmGetZtLst_Out o;
               o.ZtLst = xml;
               out = o.ToOle();
               return true;
           });
    }
    Handler handler(const QString &method)
    {
        std::lock_guard guard(lock);
        return handlers.value(method);
    }
    void record(QStringList &list, const QString &text)
    {
        std::lock_guard guard(lock);
        list.append(text);
    }
    QStringList callsOf(const QString &method)
    {
        std::lock_guard guard(lock);
        QStringList found;
        for (const QString &c : calls) {
            if (c.startsWith(method + QLatin1Char('@')))
                found.append(c);
        }
        return found;
    }
    void clearEvents()
    {
        std::lock_guard guard(lock);
        events.clear();
    }
    QStringList eventList()
    {
        std::lock_guard guard(lock);
        return events;
    }
};

class Proxy;

class Link final : public IServerLink
{
public:
    Link(std::shared_ptr<FakeServer> server, int id) : m_server(std::move(server)), m_id(id) {}

    int id() const { return m_id; }
    QString name() const { return QStringLiteral("L%1").arg(m_id); }

    void setProperty(const QString &name, const QString &value) override
    {
        for (auto &p : m_properties) {
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                p.second = value;
                return;
            }
        }
        m_properties.append({name, value});
    }
    QString property(const QString &name) const override
    {
        for (const auto &p : m_properties) {
            if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                return p.second;
        }
        return QString();
    }
    QList<Property> properties() const override { return m_properties; }

    bool open(QString *error) override
    {
        m_server->record(m_server->events, QStringLiteral("open ") + name());
        {
            std::lock_guard guard(m_server->lock);
            ++m_server->opens;
            if (m_server->refuseOpen) {
                if (error)
                    *error = m_server->refuseText;
                return false;
            }
        }
        std::lock_guard guard(m_lock);
        m_open = true;
        m_aborted = false;
        return true;
    }
    bool isOpen() const override { return m_open; }
    void close() override
    {
        m_server->record(m_server->events, QStringLiteral("close ") + name());
        std::lock_guard guard(m_lock);
        m_open = false;
        m_wake.notify_all();
    }
    void abort() override
    {
        m_server->record(m_server->events, QStringLiteral("abort ") + name());
        std::lock_guard guard(m_lock);
        m_aborted = true;
        m_wake.notify_all();
    }
    std::unique_ptr<IServerLink> clone(QString *error) const override
    {
        int id = 0;
        {
            std::lock_guard guard(m_server->lock);
            if (m_server->refuseClone || !m_open) {
                if (error)
                    *error = QStringLiteral("clone refused");
                return nullptr;
            }
            ++m_server->clones;
            id = m_server->nextLinkId++;
        }
        auto link = std::make_unique<Link>(m_server, id);
        link->m_properties = m_properties;
        link->m_open = true;
        return link;
    }
    std::unique_ptr<IServerMethods> createProxy() override;

    bool call(const QString &method, const OleVariant &in, OleVariant &out)
    {
        {
            std::unique_lock guard(m_lock);
            if (!m_open || m_aborted)
                throw std::runtime_error("link closed");
        }
        m_server->record(m_server->calls, method + QLatin1Char('@') + name());
        m_server->record(m_server->events,
                         QStringLiteral("call ") + method + QLatin1Char('@') + name());
        if (method == QLatin1String("smGetCmd") && m_server->blockPolls) {
            std::unique_lock guard(m_lock);
            ++m_server->blockedPolls;
            m_wake.wait(guard, [this] { return m_aborted || !m_open; });
            throw std::runtime_error("poll broken off");
        }
        const Handler h = m_server->handler(method);
        if (!h)
            throw std::runtime_error("no such method");
        return h(in, out);
    }

private:
    std::shared_ptr<FakeServer> m_server;
    int m_id = 0;
    QList<Property> m_properties;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_open = false;
    bool m_aborted = false;
};

class Proxy final : public IServerMethods
{
public:
    explicit Proxy(Link &link) : m_link(link) {}

    QString EchoString(const QString &Value) override { return Value; }
    QString ReverseString(const QString &Value) override
    {
        QString r = Value;
        std::reverse(r.begin(), r.end());
        return r;
    }
    bool smGetZtLst(OleVariant &VarOut) override
    {
        return m_link.call(QStringLiteral("smGetZtLst"), OleVariant(), VarOut);
    }
#define FAKE_METHOD(m)                                                                             \
    bool m(const OleVariant &VarIn, OleVariant &VarOut) override                                   \
    {                                                                                              \
        return m_link.call(QStringLiteral(#m), VarIn, VarOut);                                     \
    }
    FAKE_METHOD(smGetCmd)
    FAKE_METHOD(smGetYhLb)
    FAKE_METHOD(smDlYz)
    FAKE_METHOD(smGetSj1)
    FAKE_METHOD(smGetSj2)
    FAKE_METHOD(smExCmd)
    FAKE_METHOD(smGetNewBianHao)
    FAKE_METHOD(smDjbcA)
    FAKE_METHOD(smDjbcU)
    FAKE_METHOD(smDjSh)
    FAKE_METHOD(smDjZfHf)
    FAKE_METHOD(smDjSc)
    FAKE_METHOD(smMbXg)
    FAKE_METHOD(smMbJr)
    FAKE_METHOD(smExit)
#undef FAKE_METHOD
    qint64 smGetV() override
    {
        return 0;
    }
    QByteArray smGetFileStream() override
    {
        return QByteArray();
    }

private:
    Link &m_link;
};

inline std::unique_ptr<IServerMethods> Link::createProxy()
{
    if (m_server->failProxy)
        return nullptr;
    return std::make_unique<Proxy>(*this);
}

// The factory a TDm1 is made with.
inline std::function<std::unique_ptr<IServerLink>()>
linkFactory(const std::shared_ptr<FakeServer> &server)
{
    return [server]() -> std::unique_ptr<IServerLink> {
        int id = 0;
        {
            std::lock_guard guard(server->lock);
            id = server->nextLinkId++;
        }
        return std::make_unique<Link>(server, id);
    };
}

// Answers the server settings dialog with 127.0.0.1, port 1687; cancel presses "取消".
// `before` runs first, while the dialog is up.
inline std::function<int(QDialog *)> settingsAnswer(bool cancel = false,
                                                    std::function<void()> before = {})
{
    return [=](QDialog *d) {
        if (before)
            before();
        d->findChild<QRadioButton *>("rbIP")->setChecked(true);
        d->findChild<QLineEdit *>("EdtIP")->setText("127.0.0.1");
        d->findChild<QLineEdit *>("EdtSuJuFuWu")->setText("1687");
        d->findChild<QPushButton *>(cancel ? "btn2" : "btn1")->click();
        return d->result();
    };
}

} // namespace fake
