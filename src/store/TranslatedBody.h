#pragma once

#include <QList>
#include <QString>

#include <optional>

// One message's translation as the reader shows it.
struct TranslatedBody {
    QString html;
    QString language;
    bool showOriginal = false;
    QList<std::optional<QString>> texts;

    friend bool operator==(const TranslatedBody &, const TranslatedBody &) = default;
};
