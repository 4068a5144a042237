#include "ComposerAttachments.h"
#include "ComposerFrom.h"
#include "ComposerModel.h"
#include "ComposerQuote.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "FootBarLogic.h"
#include "MailStore.h"
#include "RecipientFieldLogic.h"
#include "SendControl.h"

#include <QGuiApplication>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    // The composer's body is a text document, which lays out with the platform's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_Composer.moc"
