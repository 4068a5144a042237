#include "ComposerAttachments.h"
#include "ComposerFrom.h"
#include "ComposerModel.h"
#include "ComposerQuote.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "ComposerWindowHost.h"
#include "Dropdown.h"
#include "FootBarLogic.h"
#include "GuiBenchmarks.h"
#include "KitFonts.h"
#include "MailStore.h"
#include "RecipientFieldLogic.h"
#include "SendControl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ComposePlugin)

// One letter typed in the subject of a reply that quotes a large message, with the window's helpers
// listening as its views do: every value a helper announces is read again at once.

namespace {

// The size of the quoted message that made each keystroke take 9 ms.
constexpr qsizetype quotedCharacters = 457'040;

QString largeMessage()
{
    QString html = u"<html><body>"_qs;
    for (int line = 0; html.size() < quotedCharacters; ++line)
        html += u"<p>Line %1 of the quarterly report, with <b>figures</b> and <a href=\"https://example.org/%1\">a link</a>.</p>"_qs.arg(line);
    return html + u"</body></html>"_qs;
}

// Reads a property of a helper again each time its signal fires, as a view's binding would.
class Binding : public QObject {
    Q_OBJECT
public:
    Binding(QObject &helper, const QMetaProperty &property) : m_helper(helper), m_property(property)
    {
        QMetaObject::connect(&helper, property.notifySignalIndex(), this, metaObject()->indexOfSlot("read()"));
    }

public slots:
    void read() { benchmark::DoNotOptimize(m_property.read(&m_helper)); }

private:
    QObject &m_helper;
    QMetaProperty m_property;
};

struct Reply {
    QTemporaryDir dir;
    MailStore store{dir.path()};
    std::shared_ptr<ComposerRegistry> registry = std::make_shared<ComposerRegistry>();
    std::unique_ptr<ComposerSession> session;
    ComposerQuote quote;
    ComposerAttachments attachments;
    ComposerFrom from;
    FootBarLogic foot;
    SendControl send;
    RecipientFieldLogic to, cc, bcc;
    std::vector<std::unique_ptr<Binding>> bindings;

    // Every announced property of `helper`, read again when it is announced.
    void listen(QObject &helper)
    {
        const QMetaObject *type = helper.metaObject();
        for (int i = 0; i < type->propertyCount(); ++i) {
            if (type->property(i).hasNotifySignal())
                bindings.push_back(std::make_unique<Binding>(helper, type->property(i)));
        }
    }

    Reply()
    {
        const QString id = *store.focusedID();
        MessageBody body;
        body.html = largeMessage();
        store.setBody(id, body);
        store.setComposerWindows(registry);
        store.compose(ComposeRequest::Kind::reply, id);
        session = std::make_unique<ComposerSession>(*registry, registry->models().begin().key());
        listen(*session);
        const auto bind = [this](auto &helper) {
            helper.setSession(session.get());
            listen(helper);
        };
        bind(quote);
        bind(attachments);
        bind(from);
        bind(foot);
        bind(send);
        for (const auto &[field, row] : {std::pair{&to, u"to"_qs}, std::pair{&cc, u"cc"_qs}, std::pair{&bcc, u"bcc"_qs}}) {
            field->setRow(row);
            bind(*field);
        }
    }
    ~Reply()
    {
        session.reset();
        store.setComposerWindows(nullptr);
    }
};

void subjectKeystroke(benchmark::State &state)
{
    Reply reply;
    const QString subject = reply.session->subject();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        reply.session->setSubject(longer ? subject + u'x' : subject);
    }
    state.counters["quote_chars"] = double(reply.session->model()->quoteHTML().size());
}
BENCHMARK(subjectKeystroke)->Unit(benchmark::kMillisecond);

// A message taken back with one To and many Cc (a reply to all of a large list) opened in its
// window, the event loop run until the window has drawn: the opening that froze for 2.7 s with 2,001,
// beside one with a single Cc.
void openManyRecipients(benchmark::State &state)
{
    QTemporaryDir dir;
    MailStore store(dir.path());
    auto registry = std::make_shared<ComposerRegistry>();
    store.setComposerWindows(registry);
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    Dropdown::shared().setEngine(&engine);
    ComposerWindowHost host(*registry, engine, [] { return Palette::light(); }, [] { return nullptr; });
    OutgoingMessage restoring;
    restoring.accountID = store.accounts().constFirst().id;
    restoring.to = {MailAddress{u"All-Hands Bot"_qs, u"bot@example.org"_qs}};
    for (int i = 0; i < int(state.range(0)); ++i)
        restoring.cc.append(MailAddress{u"Person %1"_qs.arg(i, 4, 10, QChar(u'0')), u"person%1@example.org"_qs.arg(i)});
    restoring.html = u"<p>Thanks, all.</p>"_qs;
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::draft;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        registry->open(request, store, restoring);
        const QString id = registry->models().begin().key();
        QQuickWindow *window = host.window(id);
        if (!window) {
            state.SkipWithError("the composer window did not load");
            break;
        }
        QEventLoop drawn;
        QObject::connect(window, &QQuickWindow::frameSwapped, &drawn, &QEventLoop::quit);
        QTimer::singleShot(120'000, &drawn, &QEventLoop::quit);
        drawn.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        registry->model(id)->setClosing();
        registry->requestClose(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    store.setComposerWindows(nullptr);
    Dropdown::shared().setEngine(nullptr);
}
// Single openings repeated: the median and the worst of them.
BENCHMARK(openManyRecipients)
    ->Arg(1)
    ->Arg(2001)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double> &times) { return *std::max_element(times.begin(), times.end()); })
    ->ReportAggregatesOnly()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The composer's body is a text document, which lays out with the kit's fonts.
    return runGuiBenchmarks(argc, argv, KitFonts::install);
}

#include "bench_Composer.moc"
