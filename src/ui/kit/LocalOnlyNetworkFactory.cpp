/*
 * Gives the QML engines a network access manager that passes qrc, file and data requests on to
 * Qt's own handling. Every other scheme gets a reply that has already failed with access denied.
 */
#include "LocalOnlyNetworkFactory.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Finished and failed from the start; its signals are queued so that the caller has connected.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setError(ContentAccessDenied, u"Access denied to remote content"_qs);
        open(ReadOnly);
        setFinished(true);
        // Because they are queued, the signals fire only after createRequest has returned and the
        // caller has connected to the reply.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(ContentAccessDenied);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    // There is nothing to abort, because the reply is finished from construction.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    // There is never data to read, and -1 reports the end of input.
    qint64 readData(char *, qint64) override { return -1; }
};

class LocalOnlyAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        const QString scheme = request.url().scheme();
        if (scheme != u"qrc" && scheme != u"file" && scheme != u"data")
            return new RefusedReply(operation, request, this);
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

} // namespace

QNetworkAccessManager *LocalOnlyNetworkFactory::create(QObject *parent)
{
    return new LocalOnlyAccessManager(parent);
}
