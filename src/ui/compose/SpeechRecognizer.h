#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <span>

// The platform's speech recognition as dictation drives it: permission, a recogniser per locale, and
// one recognition at a time fed from the microphone. Its callbacks may come on any thread.
class SpeechRecognizer {
public:
    // What a running recognition reports.
    struct Listener {
        // Each captured buffer's first channel, on the audio thread.
        std::function<void(std::span<const float> samples)> audio;
        // The best transcription so far; a final one ends the recognition.
        std::function<void(const QString &text, bool final)> result;
        // The recogniser failed.
        std::function<void()> error;
    };
    enum class Support { none, unavailable, available };

    virtual ~SpeechRecognizer() = default;

    // Asks the user's permission; `answer` learns later whether it was granted.
    virtual void requestPermission(std::function<void(bool granted)> answer) = 0;
    // Whether there is a recogniser for `locale`, and whether it can be used now.
    virtual Support support(const QLocale &locale) const = 0;
    // Starts the microphone into a recognition for `locale`, which then reports to `listener`; the
    // reason, in the user's words, when the microphone could not start.
    virtual std::optional<QString> start(const QLocale &locale, Listener listener) = 0;
    // The audio ends and the microphone stops; the recognition may still deliver its final result.
    virtual void endAudio() = 0;
    // Ends the recognition: nothing more is reported.
    virtual void cancel() = 0;
};
