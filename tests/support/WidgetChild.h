#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <source_location>
#include <type_traits>

namespace testsupport {

// The child of `parent` of type T named `name`.  Where findChild would give null this fails
// the running test, naming what was missing, and hands back an unnamed stand-in owned by
// `parent`, so the test goes on to its end instead of crashing the whole program.  (QtTest
// cannot stop a test from inside a helper, and an exception would abort every test left.)
// Types that cannot be made on their own give null after the failure.
template <class T>
T *child(QObject *parent, const QString &name,
         std::source_location where = std::source_location::current())
{
    if (parent) {
        if (T *found = parent->findChild<T *>(name))
            return found;
    }
    const QByteArray text = QStringLiteral("no %1 named \"%2\" under %3")
                                .arg(QString::fromLatin1(T::staticMetaObject.className()), name,
                                     parent ? parent->objectName() : QStringLiteral("null"))
                                .toUtf8();
    QTest::qFail(text.constData(), where.file_name(), int(where.line()));
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else {
        T *standIn = new T;
        if constexpr (std::is_base_of_v<QWidget, T>) {
            if (auto *widget = qobject_cast<QWidget *>(parent)) {
                standIn->setParent(widget);
                standIn->hide();
                return standIn;
            }
        } else if (parent) {
            standIn->setParent(parent);
            return standIn;
        }
        // No owner to hand it to: it lives as long as the program, which is a test.
        return standIn;
    }
}

} // namespace testsupport
