/*
 * Drives Dictation against a FakeRecognizer. The fake's hear, listener.error and listener.audio
 * calls play the recogniser's events, and its counters (cancelled, audioEnded, asked, startedIn)
 * record what Dictation asked of it. Each test starts a dictation in one of two ways: through
 * startCollecting, which gathers delivered text into m_delivered, or through press on a
 * ComposerEditor bound to a composer opened in a MailStore with a ComposerRegistry. Events are
 * processed after each start so queued work runs before the checks. Failures appear as the store's
 * toast, and the level is read after each audio buffer.
 */
#include "BoundBody.h"
#include "ComposerEditor.h"
#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "Dictation.h"
#include "FakeRecognizer.h"
#include "MailStore.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <vector>

// Lets std::vector<float> be a QTest data column in level_data.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// A composer's session and its bound body.
struct Body {
    // Declared before bound, so it is destroyed after bound, which was built from *session.
    std::unique_ptr<ComposerSession> session;
    std::unique_ptr<BoundBody> bound;
    ComposerEditor *editor() const { return bound->editor.get(); }
    // The text lives in the model's QTextDocument, and the tests edit and read it directly.
    QTextDocument *document() const { return session->model()->editor(); }
};

} // namespace

// Dictation on a fake recogniser: the text a dictation delivers, how stopping waits for the final
// result, one dictation shared by two windows, the failure toasts and the loudness level.
class tst_Dictation : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    QQmlEngine m_engine;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRegistry> m_registry;
    std::shared_ptr<FakeRecognizer> m_recognizer;
    std::unique_ptr<Dictation> m_dictation;
    QStringList m_delivered;

    void startCollecting()
    {
        // Starts with a callback that appends each delivered text. processEvents lets the start's
        // queued steps finish before listening() is checked.
        m_dictation->start(m_store.get(), [this](const QString &text) { m_delivered << text; });
        QCoreApplication::processEvents();
    }
    std::unique_ptr<Body> openBody()
    {
        // Takes the keys before composing. The loop then keeps the one key that was not there
        // before, which is the new composer's id.
        const QList<QString> before = m_registry->models().keys();
        m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
        QString id;
        for (const QString &key : m_registry->models().keys())
            id = before.contains(key) ? id : key;
        auto body = std::make_unique<Body>();
        body->session = std::make_unique<ComposerSession>(*m_registry, id);
        // Binds an editor to the new session through the test's QML engine; twoWindows needs that
        // editor's view.
        body->bound = std::make_unique<BoundBody>(m_engine, *body->session);
        return body;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        m_registry = std::make_shared<ComposerRegistry>();
        m_store->setComposerWindows(m_registry);
        m_recognizer = std::make_shared<FakeRecognizer>();
        m_dictation = std::make_unique<Dictation>(m_recognizer);
        // Each test starts from en_US, and failures sets its own locale per row.
        m_dictation->setLocale(QLocale(u"en_US"_qs));
        m_delivered.clear();
    }
    void cleanup()
    {
        m_dictation.reset();
        // Detaches the registry from the store before the test drops its reference to the registry
        // and then the store.
        m_store->setComposerWindows(nullptr);
        m_registry.reset();
        m_store.reset();
    }

    // What the recogniser heard last, trimmed of spaces and tabs only; nothing when that is empty.
    void deliveredText_data()
    {
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("words") << u"hello there"_qs << QStringList{u"hello there"_qs};
        QTest::newRow("blanks around") << u" \thello there \t "_qs << QStringList{u"hello there"_qs};
        QTest::newRow("line breaks stay") << u" \nhello\n "_qs << QStringList{u"\nhello\n"_qs};
        QTest::newRow("only blanks") << u"  \t "_qs << QStringList{};
        QTest::newRow("nothing") << QString() << QStringList{};
    }
    void deliveredText()
    {
        QFETCH(QString, heard);
        QFETCH(QStringList, delivered);
        startCollecting();
        QVERIFY(m_dictation->listening());
        m_recognizer->hear(u"first guess"_qs);
        QCOMPARE(m_dictation->partial(), u"first guess"_qs);
        // The second argument marks the result final. A final result ends listening, delivers the
        // trimmed text once and cancels the recogniser, so cancelled is 1.
        m_recognizer->hear(heard, true);
        QVERIFY(!m_dictation->listening());
        QCOMPARE(m_delivered, delivered);
        QCOMPARE(m_dictation->partial(), QString());
        QCOMPARE(m_recognizer->cancelled, 1);
    }

    // The button ends the audio and keeps listening up to 0.6 s for the final result; the delayed
    // end of a finished dictation leaves alone one started after it.
    void stopping_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("no final result") << u"wait"_qs;
        QTest::newRow("final result meanwhile") << u"final"_qs;
        QTest::newRow("recogniser error meanwhile") << u"error"_qs;
        QTest::newRow("started again meanwhile") << u"restart"_qs;
    }
    void stopping()
    {
        QFETCH(QString, then);
        startCollecting();
        m_recognizer->hear(u"so far"_qs);
        // stop only ends the audio. listening stays true until a final result, an error or the end
        // of the 0.6 s wait.
        m_dictation->stop();
        QCOMPARE(m_recognizer->audioEnded, 1);
        QVERIFY(m_dictation->listening());
        QVERIFY(m_delivered.isEmpty());
        if (then == u"wait"_qs) {
            QTRY_VERIFY(!m_dictation->listening());
            // With no final result, the last partial is what gets delivered.
            QCOMPARE(m_delivered, QStringList{u"so far"_qs});
            return;
        }
        if (then == u"error"_qs) {
            // An error during the wait delivers the last partial, "so far", rather than nothing.
            m_recognizer->listener.error();
            QCoreApplication::processEvents();
        } else {
            m_recognizer->hear(u"so far, and more"_qs, true);
        }
        QVERIFY(!m_dictation->listening());
        const QStringList delivered{then == u"error"_qs ? u"so far"_qs : u"so far, and more"_qs};
        QCOMPARE(m_delivered, delivered);
        // A dictation started right after the first one ended must not be ended by the first
        // stop's pending wait.
        if (then == u"restart"_qs)
            startCollecting();
        // Past the first stop's 0.6 s: nothing more arrives, and a new dictation still listens.
        QTest::qWait(900);
        QCOMPARE(m_delivered, delivered);
        QCOMPARE(m_dictation->listening(), then == u"restart"_qs);
    }

    // A second window's button stops the dictation the first one started, and the words go into
    // the first body, in place of its selection and followed by one space, as one undo step.
    void twoWindows()
    {
        const std::unique_ptr<Body> first = openBody();
        const std::unique_ptr<Body> second = openBody();
        QVERIFY(first->editor()->view() && second->editor()->view());
        QTextCursor whole(first->document());
        whole.select(QTextCursor::Document);
        whole.insertText(u"Dear Sam, thanks"_qs);
        const QString secondBefore = second->document()->toPlainText();
        // Selects "Sam", characters 5 to 8 of "Dear Sam, thanks".
        first->editor()->select(5, 8);
        m_dictation->press(first->editor());
        QCoreApplication::processEvents();
        QVERIFY(m_dictation->listening());
        // A press in the second window stops the running dictation instead of starting one there.
        m_dictation->press(second->editor());
        QCOMPARE(m_recognizer->audioEnded, 1);
        m_recognizer->hear(u"Alex"_qs, true);
        // "Alex" plus one space replaces "Sam", so the cursor lands at 5 + 4 + 1 = 10 with nothing
        // selected.
        QCOMPARE(first->document()->toPlainText(), u"Dear Alex , thanks"_qs);
        QCOMPARE(first->editor()->selectionStart(), 10);
        QCOMPARE(first->editor()->selectionEnd(), 10);
        QCOMPARE(second->document()->toPlainText(), secondBefore);
        // A single undo restores "Sam", so the replacement and its space form one edit.
        first->document()->undo();
        QCOMPARE(first->document()->toPlainText(), u"Dear Sam, thanks"_qs);

        // A window closed while listening drops the words.
        m_dictation->press(second->editor());
        QCoreApplication::processEvents();
        m_recognizer->hear(u"lost"_qs);
        // Drops the second window's editor mid-dictation; the final result that follows still ends
        // listening.
        second->bound->editor.reset();
        m_recognizer->hear(u"lost words"_qs, true);
        QVERIFY(!m_dictation->listening());
    }

    // Each failure is a toast and leaves the dictation idle; a locale without a recogniser falls
    // back to American English.
    void failures_data()
    {
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariantMap>("recognisers");
        QTest::addColumn<QString>("microphoneFailure");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QStringList>("asked");
        // Maps a locale name to whether its recogniser is available; a locale missing from the map
        // has no recogniser.
        const QVariantMap english{{u"en_US"_qs, true}};
        // Refused permission stops before any recogniser is asked and keeps the toast for 5 s,
        // where the other failures keep it 4 s.
        QTest::newRow("permission refused") << false << u"de_DE"_qs << english << QString()
            << u"Allow Speech Recognition for Wrenfield in your system's privacy settings."_qs << 5.0 << QStringList{};
        QTest::newRow("no recogniser at all") << true << u"de_DE"_qs << QVariantMap{} << QString()
            << u"Dictation isn't available right now."_qs << 4.0 << QStringList{u"de_DE"_qs, u"en_US"_qs};
        // Unlike a missing recogniser, one that exists but is unavailable gives the toast without
        // trying en_US, as asked shows.
        QTest::newRow("own locale unavailable") << true << u"de_DE"_qs
            << QVariantMap{{u"de_DE"_qs, false}, {u"en_US"_qs, true}} << QString()
            << u"Dictation isn't available right now."_qs << 4.0 << QStringList{u"de_DE"_qs};
        QTest::newRow("english unavailable") << true << u"de_DE"_qs << QVariantMap{{u"en_US"_qs, false}} << QString()
            << u"Dictation isn't available right now."_qs << 4.0 << QStringList{u"de_DE"_qs, u"en_US"_qs};
        QTest::newRow("falls back to english") << true << u"de_DE"_qs << english << QString()
            << QString() << 0.0 << QStringList{u"de_DE"_qs, u"en_US"_qs};
        QTest::newRow("microphone fails") << true << u"en_US"_qs << english << u"The device is busy."_qs
            << u"The microphone couldn't start: The device is busy."_qs << 4.0 << QStringList{u"en_US"_qs};
    }
    void failures()
    {
        QFETCH(bool, grant);
        QFETCH(QString, locale);
        QFETCH(QVariantMap, recognisers);
        QFETCH(QString, microphoneFailure);
        QFETCH(QString, toast);
        QFETCH(double, seconds);
        QFETCH(QStringList, asked);
        m_recognizer->grant = grant;
        m_recognizer->recognisers.clear();
        // Rebuilds the fake's recognisers from this row's map so that no locale from an earlier
        // row remains.
        for (auto it = recognisers.cbegin(); it != recognisers.cend(); ++it)
            m_recognizer->recognisers.insert(it.key(), it.value().toBool());
        if (!microphoneFailure.isEmpty())
            m_recognizer->microphoneFailure = microphoneFailure;
        m_dictation->setLocale(QLocale(locale));
        startCollecting();
        QCOMPARE(m_recognizer->asked, asked);
        QCOMPARE(m_dictation->listening(), toast.isEmpty());
        if (toast.isEmpty()) {
            // Every successful row here succeeds through the fallback, so the recogniser must have
            // started in en_US.
            QCOMPARE(m_recognizer->startedIn, u"en_US"_qs);
            QVERIFY(!m_store->toast());
            return;
        }
        QVERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, toast);
        QCOMPARE(m_store->toast()->icon, std::optional<QString>(u"mic-off-01"_qs));
        QCOMPARE(m_store->toast()->seconds, seconds);
        QVERIFY(!m_store->toast()->actionTitle);
    }

    // The level is the buffer's root mean square times 12, at most 1, and 0 once the dictation ends.
    void level_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<double>("level");
        QTest::newRow("silence") << std::vector<float>(1024, 0.f) << 0.0;
        QTest::newRow("no frames") << std::vector<float>{} << 0.0;
        // The mean of the squares is (0.0009 + 0.0016) / 2 = 0.00125, its root is about 0.0354,
        // and times 12 that is about 0.424.
        QTest::newRow("quiet") << std::vector<float>{0.03f, -0.04f, 0.03f, -0.04f} << 12 * std::sqrt(0.00125);
        // 0.05 times 12 is 0.6; the sign is lost in the square.
        QTest::newRow("speech") << std::vector<float>(1024, -0.05f) << 0.6;
        // 0.9 times 12 is 10.8, which the cap brings down to 1.
        QTest::newRow("very loud") << std::vector<float>(1024, 0.9f) << 1.0;
    }
    void level()
    {
        QFETCH(std::vector<float>, samples);
        QFETCH(double, level);
        startCollecting();
        // A loud buffer first raises the level to 1, so the silence and no-frames rows show that
        // the level follows the latest buffer and does not keep its highest value.
        m_recognizer->listener.audio(std::vector<float>(1024, 0.2f));
        QCoreApplication::processEvents();
        m_recognizer->listener.audio(samples);
        QCoreApplication::processEvents();
        // Compared within 1e-5 because the quiet row's expected value is not exact in floating
        // point.
        QVERIFY(qAbs(m_dictation->level() - level) < 1e-5);
        m_recognizer->hear(u"done"_qs, true);
        QCOMPARE(m_dictation->level(), 0.0);
    }
};

QTEST_MAIN(tst_Dictation)
#include "tst_Dictation.moc"
