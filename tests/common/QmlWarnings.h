#pragma once

#include <QMessageLogContext>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>

#include <utility>

// What the QML engine and the reader's pages complain of while a view test runs: errors in
// bindings and scripts, binding loops, console warnings. A view that logs any is not done, so the
// view tests take them after each test function and fail on any. Every message still goes on to
// the handler installed before (QtTest's log). One recorder at a time; it records from any thread.
class QmlWarnings {
public:
    QmlWarnings()
    {
        watch();
        before() = previous();
    }
    // Hands back to the handler this recorder replaced, unless another has taken over since.
    ~QmlWarnings()
    {
        const QtMessageHandler current = qInstallMessageHandler(before());
        if (current != &record)
            qInstallMessageHandler(current);
    }

    // Puts the recorder first again when a handler installed later took its place. QtTest installs its
    // own when it starts running the test functions and calls no handler before it, so a test whose
    // recorder is made before that calls this in initTestCase.
    static void watch()
    {
        const QtMessageHandler current = qInstallMessageHandler(&record);
        if (current != &record)
            previous() = current;
    }
    QmlWarnings(const QmlWarnings &) = delete;
    QmlWarnings &operator=(const QmlWarnings &) = delete;

    // The warnings recorded since the last take.
    static QStringList take()
    {
        const QMutexLocker lock(&mutex());
        return std::exchange(recorded(), {});
    }

    // A warning or error of QML code: one with a .qml file as its place, of the QML or page
    // console categories, or naming a .qml file and line as the engine writes them.
    static bool fromViews(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtWarningMsg && type != QtCriticalMsg)
            return false;
        static const QRegularExpression place(u"\\.qml:\\d+"_qs);
        const QString file = QString::fromUtf8(context.file ? context.file : "");
        const QString category = QString::fromUtf8(context.category ? context.category : "");
        return file.endsWith(u".qml") || category == u"qml" || category == u"js"
            || category.startsWith(u"qt.qml") || message.contains(place);
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (fromViews(type, context, message)) {
            const QMutexLocker lock(&mutex());
            recorded().append(message);
        }
        // Outside a test function (a view torn down by the test object's destructor, after QtTest closed
        // its log) QtTest's handler aborts: the message goes where it went before the tests began.
        const QtMessageHandler handler = QTest::currentTestFunction() ? previous() : before();
        if (handler)
            handler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QtMessageHandler &before()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList &recorded()
    {
        static QStringList list;
        return list;
    }
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
};

// In a view test's cleanup: fails the test function that made the engine or a page complain.
#define QVERIFY_NO_QML_WARNINGS()                                                                      \
    do {                                                                                               \
        const QStringList qmlWarnings = QmlWarnings::take();                                           \
        QVERIFY2(qmlWarnings.isEmpty(), qPrintable(qmlWarnings.join(u'\n')));                          \
    } while (false)
