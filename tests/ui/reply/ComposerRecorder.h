#pragma once

#include "ComposerWindows.h"

// Records the composer windows the store opens.
class ComposerRecorder final : public ComposerWindows {
public:
    QList<ComposeRequest> opened;
    void open(const ComposeRequest &request, MailStore &, const std::optional<OutgoingMessage> &) override
    {
        opened.append(request);
    }
};
