#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "IconSVG.h"
#include "MailAddress.h"
#include "MessageBody.h"
#include "ReaderPageColors.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

// Everything the reader page is built from besides the conversation: the store's state it reads, the
// colours, the message ids whose pictures the user allowed in this card, and the interface kit's
// avatar colours, initials and icons. Read on the main thread while the page is built.
struct ReaderPageInput {
    AppSettings settings;
    QList<Account> accounts;
    // Message id to downloaded body; a missing id shows the loading placeholder.
    QHash<QString, MessageBody> bodies;
    ReaderPageColors colors = ReaderPageColors::light();
    QSet<QString> allowImages;

    // The translation target's name and flag.
    QString targetLanguageName;
    QString targetLanguageFlag;

    // The two gradient colours of an avatar for a key (the address, or the name without one).
    std::function<std::pair<QColor, QColor>(const QString &key)> avatarColors;
    std::function<QString(const MailAddress &address)> initials;
    IconSVG::Source icons;
};
