#include "StatelessNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager &statelessNetwork()
{
    static QNetworkAccessManager *manager = [] {
        auto *created = new QNetworkAccessManager(QCoreApplication::instance());
        created->setCookieJar(nullptr);
        created->setCache(nullptr);
        created->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return created;
    }();
    return *manager;
}
