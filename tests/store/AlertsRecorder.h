/*
 * Records what a store hands the desktop through MailAlerts, in call order: each post's message id
 * and headline, a count of new-mail sounds and each copied text, with ids() listing the posted
 * ids.
 */
#pragma once

#include "MailAlerts.h"

#include <QList>
#include <QStringList>

// What the store handed the desktop, in order.
struct AlertsRecorder final : MailAlerts {
    struct Post {
        QString id;
        std::optional<QString> headline;
    };
    QList<Post> posts;
    int sounds = 0;
    QStringList clipboard;

    void post(const MessageSummary &message, const std::optional<QString> &headline) override
    {
        posts.append({message.id, headline});
    }
    void playNewMailSound() override { ++sounds; }
    void copyToClipboard(const QString &text) override { clipboard.append(text); }
    QStringList ids() const
    {
        QStringList list;
        for (const Post &each : posts)
            list.append(each.id);
        return list;
    }
};
