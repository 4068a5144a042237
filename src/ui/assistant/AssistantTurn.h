#pragma once

#include "AIService.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One request of the assistant tab and what came back: working until the answer or the failure lands.
struct AssistantTurn {
    QUuid id = QUuid::createUuid();
    QString request;
    QList<AIService::AssistantStep> steps;
    QString reply;
    bool working = true;
    std::optional<AIService::AssistantDraft> draft;
    QStringList found;
    std::optional<QString> searchQuery;
    QHash<QString, QString> foundReasons;
    bool showAllResults = false;
    std::optional<QString> error;
};
