#include "BoundedReply.h"

BoundedReply::BoundedReply(QNetworkReply *reply, qint64 maxBytes, int maxMs) : m_reply(reply)
{
    connect(reply, &QNetworkReply::downloadProgress, this, [this, maxBytes](qint64 received, qint64 total) {
        // A declared length past the bound ends the reply before its body arrives.
        if ((received > maxBytes || total > maxBytes) && !m_tooLarge && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply && !m_reply->isFinished()) {
            m_tooSlow = true;
            m_reply->abort();
        }
    });
    m_deadline.start(maxMs);
}
