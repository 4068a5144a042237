#pragma once

#include "Uuid.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A request to open a composer window, built by the store and handed to the composer windows.
struct ComposeRequest {
    enum class Kind { new_, reply, replyAll, forward, draft, template_ };

    QString id = Uuid::make();
    Kind kind = Kind::new_;
    // The template's id when `kind` is `template_`.
    QString templateID;
    std::optional<QString> messageID;
    QString to;
    QString subject;
    QString body;
    // The body is HTML; otherwise it is plain text, its line breaks and angle brackets kept as typed.
    bool bodyIsHTML = false;
    QList<QUrl> attachments;
    std::optional<QString> aiPrompt;

    friend bool operator==(const ComposeRequest &a, const ComposeRequest &b)
    {
        return a.id == b.id && a.kind == b.kind && (a.kind != Kind::template_ || a.templateID == b.templateID)
            && a.messageID == b.messageID && a.to == b.to && a.subject == b.subject && a.body == b.body
            && a.bodyIsHTML == b.bodyIsHTML && a.attachments == b.attachments && a.aiPrompt == b.aiPrompt;
    }
};

inline size_t qHash(const ComposeRequest &request, size_t seed = 0)
{
    seed = qHash(request.id, seed);
    seed = qHash(int(request.kind), seed);
    if (request.kind == ComposeRequest::Kind::template_)
        seed = qHash(request.templateID, seed);
    seed = qHash(request.messageID.value_or(QString()), seed);
    seed = qHash(request.to, seed);
    seed = qHash(request.subject, seed);
    seed = qHash(request.body, seed);
    seed = qHash(request.bodyIsHTML, seed);
    for (const QUrl &url : request.attachments)
        seed = qHash(url, seed);
    return qHash(request.aiPrompt.value_or(QString()), seed);
}
