#include "AIError.h"
#include "DetailCardModel.h"
#include "MailStore.h"
#include "NoPictureFetcher.h"
#include "PageScript.h"
#include "QmlWarnings.h"
#include "ReaderSchemeHandler.h"
#include "ReaderViewCoordinator.h"
#include "ReaderWindow.h"
#include "SenderPhotos.h"
#include "StoreClock.h"
#include "TranslatedBody.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ReaderPlugin)

namespace {

// The reading card's translation on the reader's real Qt Quick view: the card and the reader share the
// card's controller as in the main window. The translators are the test's own and count their calls: the
// one on this computer marks every piece, or fails when told to; the AI one always fails.
struct Card {
    QTemporaryDir root;
    MailStore store{root.path() + u"/root"_qs};
    std::shared_ptr<TestSupport::NoPictureFetcher> fetcher = std::make_shared<TestSupport::NoPictureFetcher>();
    SenderPhotos photos{root.path() + u"/SenderPhotos"_qs, fetcher};
    int translatorCalls = 0;
    int aiCalls = 0;
    bool translatorsFail = false;
    DetailCardModel card{
        store,
        [](QList<MessageSummary>, MailStore &, std::stop_token) -> QCoro::Task<QString> { co_return QString(); },
        [this](QList<DeviceTranslator::Request> requests, std::optional<QString>,
               QString target) -> QCoro::Task<QList<DeviceTranslator::Response>> {
            ++translatorCalls;
            if (translatorsFail)
                throw DeviceTranslator::Failure("no language data");
            QList<DeviceTranslator::Response> responses;
            for (const DeviceTranslator::Request &request : std::as_const(requests))
                responses.append({request.clientIdentifier, u'[' + target + u"] "_qs + request.sourceText});
            co_return responses;
        },
        [this](QStringList, TranslateLanguage, MailStore &,
               std::function<void(const AITranslator::Result &)>) -> QCoro::Task<AITranslator::Result> {
            ++aiCalls;
            throw AIError::http(u"The model answered with an error."_qs);
            co_return {};
        },
        StoreClock::system(),
        // No reply suggestions: this page is about translation.
        [](MessageSummary, MailStore &, std::stop_token) -> QCoro::Task<QStringList> { co_return {}; }};
    ReaderViewCoordinator coordinator{store, card.reader(), nullptr, &photos};
    ReaderWindow view{coordinator};
    // The sample's Spanish mail.
    QString id;

    Card()
    {
        for (const MessageSummary &message : store.messages())
            if (message.subject.startsWith(u"Cena del"))
                id = message.id;
    }

    // The target is English. `provider` only says whether an AI is chosen: the stand-ins answer for it.
    void setUp(bool automatic, AIProvider provider, const std::optional<QString> &language)
    {
        store.changeSettings([&](AppSettings &settings) {
            settings.translateTo = u"en"_qs;
            settings.aiProvider = provider;
            settings.translateAutomatically = automatic;
        });
        store.messageBodies().load(id, false);
        MessageBody body = store.bodies().value(id);
        body.language = language;
        store.setBody(id, body);
    }

    // Opens the mail and waits until its text is in the drawn page.
    void open()
    {
        store.open(id);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.pageReady() && mailText().contains(u"Hola"), 60000);
    }

    // Draws a new page, as a change of the text size or the picture setting does, and waits until it is drawn.
    void redraw()
    {
        const QUrl before = coordinator.page();
        coordinator.reload();
        QVERIFY(coordinator.page() != before);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.pageReady() && mailText().contains(u"Hola"), 60000);
    }

    QString token() { return card.reader().token(id).value_or(QString()); }

    QVariant evaluate(const QString &script) { return PageScript::evaluate(coordinator.controller().run, script); }

    // The text the message's mail frame shows.
    QString mailText()
    {
        return evaluate(u"(function(){var f=FC.frame('%1');return f?f.contentDocument.body.innerText:'';})()"_qs
                            .arg(token()))
            .toString();
    }

    QString translateLabel()
    {
        return evaluate(u"document.querySelector('[data-tr=\"%1\"] span').textContent"_qs.arg(token())).toString();
    }

    std::optional<TranslatedBody> entry() const
    {
        const QHash<QString, TranslatedBody> &translations = store.assistantResults().translations();
        const auto found = translations.constFind(id);
        return found == translations.cend() ? std::nullopt : std::optional<TranslatedBody>(*found);
    }

    QString toast() const { return store.toast() ? store.toast()->message : QString(); }

    // A user's click on the message's Translate pill.
    void pressTranslate()
    {
        const QVariantList box = evaluate(u"(function(){var r=document.querySelector('[data-tr=\"%1\"]')"
                                          ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()"_qs
                                              .arg(token()))
                                     .toList();
        QCOMPARE(box.size(), 2);
        view.click(QPointF(box[0].toDouble(), box[1].toDouble()));
    }

    // The page shows every piece translated by the stand-in, and the pill says so.
    void waitTranslated()
    {
        QTRY_COMPARE_WITH_TIMEOUT(translateLabel(), u"Translated to English"_qs, 20000);
        const QString shown = mailText();
        QVERIFY2(shown.startsWith(u"[en] ¡Hola!"_qs), qPrintable(shown));
        QVERIFY(entry());
        QCOMPARE(shown.count(u"[en] "_qs), entry()->texts.size());
        QCOMPARE(entry()->showOriginal, false);
    }

    // Nothing translates or is under way, the page shows `original` and the pill is plain.
    void verifyUntranslated(const QString &original)
    {
        QCOMPARE(card.translation().translatingID(), std::nullopt);
        QCOMPARE(mailText(), original);
        QCOMPARE(translateLabel(), u"Translate"_qs);
    }
};

} // namespace

class tst_TranslationOnPage : public QObject
{
    Q_OBJECT
    QmlWarnings m_warnings;

private slots:
    void initTestCase() { QmlWarnings::watch(); }
    // Every test function ends with no complaint from the view or its page.
    void cleanup() { QVERIFY_NO_QML_WARNINGS(); }
    void translatePillSwitchesThePage();
    void redrawnPageKeepsTheChoice();
    void automaticTranslationOnLoad_data();
    void automaticTranslationOnLoad();
};

// The mail translated by its pill: the frame shows every piece translated and the pill names the
// language; pressing again shows the untranslated text and then the translation, from the cache,
// without asking the translator again.
void tst_TranslationOnPage::translatePillSwitchesThePage()
{
    Card card;
    QVERIFY(!card.id.isEmpty());
    card.setUp(false, AIProvider::off, u"es"_qs);
    card.open();
    const QString original = card.mailText();

    for (const bool translated : {true, false, true}) {
        card.pressTranslate();
        if (translated) {
            card.waitTranslated();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(card.mailText(), original, 20000);
            QCOMPARE(card.translateLabel(), u"Translate"_qs);
            QCOMPARE(card.entry()->showOriginal, true);
        }
    }
    QCOMPARE(card.translatorCalls, 1);
    QVERIFY(!card.store.toast());
}

// A new page shows what the user last chose for the mail: the cached
// translation comes back without the translator, the untranslated text stays untranslated.
void tst_TranslationOnPage::redrawnPageKeepsTheChoice()
{
    Card card;
    card.setUp(false, AIProvider::off, u"es"_qs);
    card.open();
    const QString original = card.mailText();
    card.pressTranslate();
    card.waitTranslated();

    card.redraw();
    card.waitTranslated();
    // Every new page brings it back, not only the first.
    card.redraw();
    card.waitTranslated();

    card.pressTranslate();
    QTRY_COMPARE_WITH_TIMEOUT(card.mailText(), original, 20000);
    card.redraw();
    card.verifyUntranslated(original);
    QCOMPARE(card.entry()->showOriginal, true);
    QCOMPARE(card.translatorCalls, 1);
    QVERIFY(!card.store.toast());
}

void tst_TranslationOnPage::automaticTranslationOnLoad_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("provider");
    QTest::addColumn<bool>("detected");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<int>("translatorCalls");
    QTest::addColumn<QString>("toast");
    const int ai = int(AIProvider::custom);
    const int off = int(AIProvider::off);
    const QString es = u"es"_qs;
    QTest::newRow("foreign mail") << true << ai << true << es << false << true << 1 << QString();
    QTest::newRow("setting off") << false << ai << true << es << false << false << 0 << QString();
    QTest::newRow("AI off") << true << off << true << es << false << false << 0 << QString();
    QTest::newRow("already in the target") << true << ai << true << u"en-GB"_qs << false << false << 0 << QString();
    QTest::newRow("no language detected") << true << ai << false << QString() << false << false << 0 << QString();
    QTest::newRow("empty language") << true << ai << true << QString() << false << false << 0 << QString();
    QTest::newRow("translators fail: told once, not tried again")
        << true << ai << true << es << true << false << 1
        << u"Couldn't translate into English: The model answered with an error."_qs;
}

// With the setting on, a mail in another language than the target is translated when its page is
// drawn, once for the reader's lifetime: drawing the page again neither asks the translator again nor,
// after a failure, tells the user again.
void tst_TranslationOnPage::automaticTranslationOnLoad()
{
    QFETCH(bool, automatic);
    QFETCH(int, provider);
    QFETCH(bool, detected);
    QFETCH(QString, language);
    QFETCH(bool, fail);
    QFETCH(bool, translated);
    QFETCH(int, translatorCalls);
    QFETCH(QString, toast);

    Card card;
    card.translatorsFail = fail;
    card.setUp(automatic, AIProvider(provider), detected ? std::optional<QString>(language) : std::nullopt);
    card.store.open(card.id);
    QTRY_VERIFY_WITH_TIMEOUT(card.coordinator.pageReady(), 60000);
    if (translated) {
        card.waitTranslated();
    } else if (!toast.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(card.toast(), toast, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(card.translateLabel(), u"Translate"_qs, 20000);
    }
    const QString shown = card.mailText();
    QVERIFY2(shown.contains(u"Hola"), qPrintable(shown));
    card.store.toastSlot().set(std::nullopt);

    card.redraw();
    if (translated)
        card.waitTranslated();
    else
        card.verifyUntranslated(shown);
    QCOMPARE(card.translatorCalls, translatorCalls);
    QCOMPARE(card.aiCalls, fail ? 1 : 0);
    QCOMPARE(card.entry().has_value(), translated);
    QVERIFY(!card.store.toast());
}

int main(int argc, char **argv)
{
    ReaderSchemeHandler::registerSchemes();
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    tst_TranslationOnPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TranslationOnPage.moc"
