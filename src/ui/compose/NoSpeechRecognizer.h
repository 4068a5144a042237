#pragma once

#include "SpeechRecognizer.h"

// Speech recognition on a machine without a speech layer: permission is granted and no locale has
// a recogniser, so dictation reports itself unavailable.
class NoSpeechRecognizer final : public SpeechRecognizer {
public:
    void requestPermission(std::function<void(bool granted)> answer) override;
    Support support(const QLocale &locale) const override;
    std::optional<QString> start(const QLocale &locale, Listener listener) override;
    void endAudio() override {}
    void cancel() override {}
};
