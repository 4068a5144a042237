#pragma once

#include "ComposerWindows.h"

#include <QList>

#include <optional>
#include <utility>

// Stands in for the composer windows: records each window the store asks for.
class ComposerRecorder final : public ComposerWindows {
public:
    QList<std::pair<ComposeRequest, std::optional<OutgoingMessage>>> opened;

    void open(const ComposeRequest &request, MailStore &, const std::optional<OutgoingMessage> &restoring) override
    {
        opened.append({request, restoring});
    }
};
