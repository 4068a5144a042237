/*
 * Formats exceptions caught from client tasks as text for test checks, and runs the Qt event loop
 * until a condition holds or time runs out. A null exception_ptr means success, so both formatters
 * give an empty string, which the test tables use as the expected outcome of a call that did not
 * throw.
 */
#include "TestSupport.h"

#include "MicrosoftIMAPAccessError.h"

#include <QThread>

QString describe(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        return e.errorDescription();
    } catch (const NetworkError &e) {
        return e.errorDescription();
    } catch (const MicrosoftIMAPAccessError &e) {
        return e.diagnostic;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QString kindAndText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        // Position i names the MailError kind whose integer value is i, so a MailError of kind
        // timeout with text "x" becomes "timeout: x", and one with empty text becomes just
        // "timeout".
        static const char *names[] = {"connect", "auth", "tokenRefused", "server", "protocolError", "closed", "timeout",
                                      "cancelled"};
        const QString name = QString::fromLatin1(names[int(e.kind)]);
        return e.text.isEmpty() ? name : name + u": "_qs + e.text;
    } catch (const NetworkError &e) {
        return u"network: "_qs + e.text;
    } catch (const MicrosoftIMAPAccessError &e) {
        return u"microsoft: "_qs + e.diagnostic;
    } catch (...) {
        return u"other"_qs;
    }
}

bool spinUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > milliseconds)
            return false;
        // Each round handles events for up to 20 ms and then sleeps 1 ms. The deadline is checked
        // only between rounds, so a call can run past its limit by one round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}
