#pragma once

#include "SpeechRecognizer.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <span>

class ComposerEditor;
class MailStore;
class QJSEngine;
class QQmlEngine;

// One dictation at a time for the whole process: every composer's button drives the one shared
// instance, so a second window shows the same listening state and can stop it. The words heard so
// far and the voice's loudness are published for the button; when the dictation ends its text,
// trimmed of spaces and tabs, goes to whoever started it last. Failures are toasts of the store.
class Dictation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(QString partial READ partial NOTIFY partialChanged)
    // Loudness of the latest audio, 0 to 1.
    Q_PROPERTY(double level READ level NOTIFY levelChanged)

public:
    explicit Dictation(std::shared_ptr<SpeechRecognizer> recognizer, QObject *parent = nullptr);
    ~Dictation() override;

    // The process's one dictation, over this machine's speech recognition.
    static Dictation &shared();
    static Dictation *create(QQmlEngine *, QJSEngine *);

    bool listening() const { return m_listening; }
    const QString &partial() const { return m_partial; }
    double level() const { return m_level; }

    // The speech layer; a running dictation ends first. Tests put a fake one in.
    void setRecognizer(std::shared_ptr<SpeechRecognizer> recognizer);
    // The recogniser is looked for in this locale first, then in "en-US".
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // Asks for permission and starts listening; `onText` replaces any earlier destination at once.
    // Failures show as toasts of `toasts`.
    void start(MailStore *toasts, std::function<void(const QString &)> onText);
    // Ends the audio; the text follows with the recogniser's final result, or 0.6 s later.
    void stop();

    // The dictation button: stops a running dictation, else starts one whose text goes into
    // `editor`'s body at its selection, followed by one space.
    Q_INVOKABLE void press(ComposerEditor *editor);

    // The root mean square of a buffer's samples; 0 for none.
    static float loudness(std::span<const float> samples);

signals:
    void listeningChanged();
    void partialChanged();
    void levelChanged();

private:
    void begin();
    void finish();
    void setListening(bool listening);
    void setPartial(const QString &partial);
    void setLevel(double level);
    void toast(const QString &message, double seconds);

    std::shared_ptr<SpeechRecognizer> m_recognizer;
    QLocale m_locale;
    QPointer<MailStore> m_toasts;
    std::function<void(const QString &)> m_onText;
    bool m_listening = false;
    QString m_partial;
    double m_level = 0;
    // Counts dictations, so a late report or a delayed finish of an earlier one leaves a newer alone.
    quint64 m_run = 0;
};
