/*
 * Creates one manager lazily through a function-local static initializer and hands out references
 * to it; the pointer is never freed.
 */
#include "StatelessNetwork.h"

#include <QNetworkAccessManager>

QNetworkAccessManager &statelessNetwork()
{
    static QNetworkAccessManager *manager = [] {
        auto *created = new QNetworkAccessManager;
        created->setCookieJar(nullptr);
        created->setCache(nullptr);
        created->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return created;
    }();
    return *manager;
}
