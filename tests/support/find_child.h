#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtTest>

#include <source_location>

// Controls looked up by objectName. A test that went on with a null pointer would crash and
// take the reason with it; these fail the running test with the name they looked for, where
// the test asked, and end it.
namespace TestChild {

// Thrown after the failure is recorded; it ends the test function (Qt Test reports it and
// KELVORA_WIDGET_TEST_MAIN ends the run with a failure). Not a std::exception, so a test's own
// `catch (const std::exception &)` around a flow does not swallow it.
struct Missing {};

[[noreturn]] inline void fail(const QByteArray &what, const std::source_location &where) {
    QTest::qFail(what.constData(), where.file_name(), int(where.line()));
    throw Missing{};
}

} // namespace TestChild

// The descendant of `parent` of type T named `name`; fails the test when there is none.
template <typename T>
T *requireChild(const QObject *parent, const QString &name,
                const std::source_location where = std::source_location::current()) {
    if (!parent)
        TestChild::fail("no parent to look for \"" + name.toUtf8() + "\" in", where);
    T *child = parent->findChild<T *>(name);
    if (!child)
        TestChild::fail(QByteArray("no ") + T::staticMetaObject.className() + " named \"" +
                            name.toUtf8() + "\" under " + parent->metaObject()->className() +
                            " \"" + parent->objectName().toUtf8() + "\"",
                        where);
    return child;
}

// The first descendant of `parent` of type T, whatever its name; fails the test when there is
// none.
template <typename T>
T *requireChild(const QObject *parent,
                const std::source_location where = std::source_location::current()) {
    if (!parent)
        TestChild::fail(QByteArray("no parent to look for a ") + T::staticMetaObject.className() +
                            " in",
                        where);
    T *child = parent->findChild<T *>();
    if (!child)
        TestChild::fail(QByteArray("no ") + T::staticMetaObject.className() + " under " +
                            parent->metaObject()->className() + " \"" +
                            parent->objectName().toUtf8() + "\"",
                        where);
    return child;
}
