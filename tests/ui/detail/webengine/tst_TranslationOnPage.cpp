#include "DetailCardModel.h"
#include "MailStore.h"
#include "NoPictureFetcher.h"
#include "PageScript.h"
#include "ReaderSchemeHandler.h"
#include "ReaderViewCoordinator.h"
#include "ReaderWindow.h"
#include "SenderPhotos.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ReaderPlugin)

namespace {

// The reading card's translation on the reader's real Qt Quick view: the card and the reader share the
// card's controller as in the main window, and the translator on this computer is the test's own, which
// marks every piece and counts its calls.
struct Card {
    QTemporaryDir root;
    MailStore store{root.path() + u"/root"_qs};
    std::shared_ptr<TestSupport::NoPictureFetcher> fetcher = std::make_shared<TestSupport::NoPictureFetcher>();
    SenderPhotos photos{root.path() + u"/SenderPhotos"_qs, fetcher};
    DetailCardModel card{store};
    ReaderViewCoordinator coordinator{store, card.reader(), nullptr, &photos};
    ReaderWindow view{coordinator};
    int translatorCalls = 0;

    Card()
    {
        card.translation().setDeviceTranslator(
            [this](QList<DeviceTranslator::Request> requests, std::optional<QString>,
                   QString target) -> QCoro::Task<QList<DeviceTranslator::Response>> {
                ++translatorCalls;
                QList<DeviceTranslator::Response> responses;
                for (const DeviceTranslator::Request &request : std::as_const(requests))
                    responses.append({request.clientIdentifier, u'[' + target + u"] "_qs + request.sourceText});
                co_return responses;
            });
    }

    QString token(const QString &id) { return card.reader().token(id).value_or(QString()); }

    QVariant evaluate(const QString &script) { return PageScript::evaluate(coordinator.controller().run, script); }

    // The text the message's mail frame shows.
    QString mailText(const QString &id)
    {
        return evaluate(u"(function(){var f=FC.frame('%1');return f?f.contentDocument.body.innerText:'';})()"_qs
                            .arg(token(id)))
            .toString();
    }

    QString translateLabel(const QString &id)
    {
        return evaluate(u"document.querySelector('[data-tr=\"%1\"] span').textContent"_qs.arg(token(id))).toString();
    }

    // A user's click on the message's Translate pill.
    void pressTranslate(const QString &id)
    {
        const QVariantList box = evaluate(u"(function(){var r=document.querySelector('[data-tr=\"%1\"]')"
                                          ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()"_qs
                                              .arg(token(id)))
                                     .toList();
        QCOMPARE(box.size(), 2);
        view.click(QPointF(box[0].toDouble(), box[1].toDouble()));
    }
};

} // namespace

class tst_TranslationOnPage : public QObject
{
    Q_OBJECT

private slots:
    void translatePillSwitchesThePage();
};

// The sample's Spanish mail, translated by its pill: the frame shows every piece translated and the pill
// names the language; pressing again shows the untranslated text and then the translation, from the
// cache, without asking the translator again.
void tst_TranslationOnPage::translatePillSwitchesThePage()
{
    Card card;
    QString id;
    for (const MessageSummary &message : card.store.messages())
        if (message.subject.startsWith(u"Cena del"))
            id = message.id;
    QVERIFY(!id.isEmpty());
    card.store.changeSettings([](AppSettings &settings) {
        settings.translateTo = u"en"_qs;
        settings.aiProvider = AIProvider::off;
    });
    card.store.open(id);
    QTRY_VERIFY_WITH_TIMEOUT(card.coordinator.pageReady() && card.mailText(id).contains(u"Hola"), 60000);
    const QString original = card.mailText(id);

    struct Step {
        bool translated;
        QString label;
    };
    const QList<Step> steps{{true, u"Translated to English"_qs}, {false, u"Translate"_qs},
                            {true, u"Translated to English"_qs}};
    for (const Step &step : steps) {
        card.pressTranslate(id);
        if (step.translated) {
            QTRY_COMPARE_WITH_TIMEOUT(card.translateLabel(id), step.label, 20000);
            const QString shown = card.mailText(id);
            QVERIFY2(shown.startsWith(u"[en] ¡Hola!"_qs), qPrintable(shown));
            QCOMPARE(shown.count(u"[en] "_qs), card.store.translations().value(id).texts.size());
            QCOMPARE(card.store.translations().value(id).showOriginal, false);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(card.mailText(id), original, 20000);
            QCOMPARE(card.translateLabel(id), step.label);
            QCOMPARE(card.store.translations().value(id).showOriginal, true);
        }
    }
    QCOMPARE(card.translatorCalls, 1);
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
