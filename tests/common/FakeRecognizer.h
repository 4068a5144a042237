#pragma once

#include "SpeechRecognizer.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

// A recogniser the test speaks through: the locales it knows, the permission it gives, and the
// listener of the running recognition.
class FakeRecognizer final : public SpeechRecognizer {
public:
    bool grant = true;
    // Locale names with a recogniser, and whether each can be used now.
    QMap<QString, bool> recognisers{{u"en_US"_qs, true}};
    std::optional<QString> microphoneFailure;
    mutable QStringList asked;
    QString startedIn;
    Listener listener;
    int audioEnded = 0;
    int cancelled = 0;

    void requestPermission(std::function<void(bool)> answer) override { answer(grant); }
    Support support(const QLocale &locale) const override
    {
        asked << locale.name();
        if (!recognisers.contains(locale.name()))
            return Support::none;
        return recognisers.value(locale.name()) ? Support::available : Support::unavailable;
    }
    std::optional<QString> start(const QLocale &locale, Listener heard) override
    {
        if (microphoneFailure)
            return microphoneFailure;
        startedIn = locale.name();
        listener = std::move(heard);
        return std::nullopt;
    }
    void endAudio() override { ++audioEnded; }
    void cancel() override { ++cancelled; }

    void hear(const QString &text, bool final = false)
    {
        listener.result(text, final);
        QCoreApplication::processEvents();
    }
};
