/*
 * Checks the network-free helpers of AIHTTP: building requests for the three request shapes,
 * turning raw reply bodies into answer text or an AIError, turning an HTTP status and body into a
 * sentence for the user, and reading, ordering and choosing model IDs. Most checks are
 * data-driven, with QFETCH handing each row to a single call. failureOf turns a thrown AIError
 * into its description, so success and failure can sit in one string column, where an empty string
 * means the call must succeed. No test depends on state left behind by another.
 */
#include "AIError.h"
#include "AIHTTP.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The pure side of the HTTP backends: request shapes, answer reading, error sentences and model lists.
class tst_AIHTTP : public QObject {
    Q_OBJECT

private slots:
    void chatRequestShape();
    void addresses_data();
    void addresses();
    void answers_data();
    void answers();
    void errorSentences_data();
    void errorSentences();
    void modelLists_data();
    void modelLists();
    void pickKeepsOrPrefersStable();
};

namespace {

// The same key is passed to every request, and the address tests look for a piece of it in refusal
// texts to confirm that a key never shows up in a sentence.
const QString fixtureKey = u"sk-fixture-7Hq2"_qs;

// Returns the description of any AIError the call throws, or an empty QString if the call returns
// normally. Other exception types are not caught and reach the test framework.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AIError &error) {
        return error.description();
    }
    return QString();
}

} // namespace

// The base address has surrounding spaces and a trailing slash. The expected URL shows that
// chatRequest trims the spaces and appends chat/completions without doubling the slash.
void tst_AIHTTP::chatRequestShape()
{
    const AIHTTPRequest request
        = AIHTTP::chatRequest(u" https://llm.fixture.example/v1/ "_qs, fixtureKey, u"m1"_qs, u"sys"_qs, u"ask"_qs, true);
    QCOMPARE(request.url.toString(), u"https://llm.fixture.example/v1/chat/completions"_qs);
    QCOMPARE(request.method, QByteArray("POST"));
    // The chat request waits 120 seconds, while the messages request below waits 180 seconds.
    QCOMPARE(request.timeoutMs, 120'000);
    QCOMPARE(request.header("Authorization"), "Bearer " + fixtureKey.toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(u"model"_qs).toString(), u"m1"_qs);
    // The final true asks for JSON output, which appears as response_format of type json_object.
    // In the keyless call below, false leaves the field out entirely.
    QCOMPARE(body.value(u"response_format"_qs).toObject().value(u"type"_qs).toString(), u"json_object"_qs);
    const QJsonArray messages = body.value(u"messages"_qs).toArray();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].toObject().value(u"role"_qs).toString(), u"system"_qs);
    QCOMPARE(messages[1].toObject().value(u"content"_qs).toString(), u"ask"_qs);
    // Neither temperature nor stream is sent, so the service's defaults apply and the reply
    // arrives as one body.
    QVERIFY(!body.contains(u"temperature"_qs));
    QVERIFY(!body.contains(u"stream"_qs));

    // An empty key gives no Authorization header at all rather than an empty Bearer value. Plain
    // http to a non-loopback address passes here because no key is sent, which matches the keyless
    // row in addresses_data.
    const AIHTTPRequest keyless = AIHTTP::chatRequest(u"http://10.0.0.9/v1"_qs, QString(), u"m"_qs, u"s"_qs, u"p"_qs, false);
    QVERIFY(keyless.header("Authorization").isEmpty());
    QVERIFY(!QJsonDocument::fromJson(keyless.body).object().contains(u"response_format"_qs));

    // anthropicRequest takes no base address, so only the path is checked. The key travels in
    // x-api-key instead of Authorization, and max_tokens is fixed at 8000.
    const AIHTTPRequest messages2 = AIHTTP::anthropicRequest(fixtureKey, u"opus"_qs, u"sys"_qs, u"ask"_qs);
    QCOMPARE(messages2.url.path(), u"/v1/messages"_qs);
    QCOMPARE(messages2.timeoutMs, 180'000);
    QCOMPARE(messages2.header("anthropic-version"), QByteArray("2026-10-21"));
    QCOMPARE(messages2.header("x-api-key"), fixtureKey.toUtf8());
    QCOMPARE(QJsonDocument::fromJson(messages2.body).object().value(u"max_tokens"_qs).toInt(), 8000);

    // The local chat request joins api/chat after the trailing slash. It sets stream to false
    // explicitly so the reply is a single body, and it asks for JSON with "format":"json" instead
    // of response_format.
    const AIHTTPRequest local = AIHTTP::ollamaRequest(u"http://localhost:11434/"_qs, u"llama"_qs, u"s"_qs, u"p"_qs, true);
    QCOMPARE(local.url.toString(), u"http://localhost:11434/api/chat"_qs);
    const QJsonObject localBody = QJsonDocument::fromJson(local.body).object();
    QCOMPARE(localBody.value(u"stream"_qs), QJsonValue(false));
    QCOMPARE(localBody.value(u"format"_qs).toString(), u"json"_qs);
}

void tst_AIHTTP::addresses_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("failure");
    const QString invalid = u"The API address isn't valid."_qs;
    QTest::newRow("https with a key") << u"https://llm.fixture.example/v1"_qs << true << QString();
    QTest::newRow("http to loopback with a key") << u"http://127.0.0.1:8080/v1"_qs << true << QString();
    QTest::newRow("http to localhost with a key") << u"http://localhost:8080"_qs << true << QString();
    QTest::newRow("http to IPv6 loopback with a key") << u"http://[::1]:8080"_qs << true << QString();
    QTest::newRow("http elsewhere without a key") << u"http://llm.fixture.example"_qs << false << QString();
    // The refusal names the host, so the user can see where the key would have gone, but it never
    // includes the key.
    QTest::newRow("must be rejected: http elsewhere with a key")
        << u"http://llm.fixture.example/v1"_qs << true
        << u"Your API key would travel unencrypted to llm.fixture.example. Use an https address in Settings → AI."_qs;
    QTest::newRow("must be rejected: ftp") << u"ftp://llm.fixture.example"_qs << false << invalid;
    QTest::newRow("must be rejected: no host") << u"https:///v1"_qs << false << invalid;
    QTest::newRow("must be rejected: empty") << QString() << false << invalid;
    QTest::newRow("must be rejected: no scheme") << u"llm.fixture.example/v1"_qs << false << invalid;
}

void tst_AIHTTP::addresses()
{
    QFETCH(QString, base);
    QFETCH(bool, withKey);
    QFETCH(QString, failure);
    const std::optional<QString> key = withKey ? std::optional(fixtureKey) : std::nullopt;
    QCOMPARE(failureOf([&] { AIHTTP::chatRequest(base, key, u"m"_qs, u"s"_qs, u"p"_qs, false); }), failure);
    // The comparison above has already made the actual text equal to failure, so this confirms
    // that no refusal sentence contains the start of the key.
    QVERIFY(!failure.contains(fixtureKey.left(5)));
}

// Each row names the reader to use, the raw body, the expected text and the expected failure, and
// in every row exactly one of text and failure is non-empty. The readers trim whitespace and join
// text parts. An empty or non-JSON body gives "didn't answer", and a refusal gives a "declined"
// sentence that names the service.
void tst_AIHTTP::answers_data()
{
    QTest::addColumn<bool>("anthropic");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
    QTest::newRow("chat trimmed") << false << QByteArray(R"({"choices":[{"message":{"content":"  Hi there \n"}}]})")
                                  << u"Hi there"_qs << QString();
    // The part without a text field adds nothing. "Hello " and "world" are joined with no
    // separator, which gives "Hello world".
    QTest::newRow("chat parts joined") << false
                                       << QByteArray(R"({"choices":[{"message":{"content":[{"text":"Hello "},{"x":1},{"text":"world"}]}}]})")
                                       << u"Hello world"_qs << QString();
    QTest::newRow("chat empty") << false << QByteArray(R"({"choices":[{"message":{"content":""}}]})") << QString()
                                << u"The AI didn't answer."_qs;
    // A refusal field takes priority over the empty-content message, even though the content is
    // empty here too.
    QTest::newRow("chat refusal") << false << QByteArray(R"({"choices":[{"message":{"content":"","refusal":"no"}}]})")
                                  << QString() << u"The AI declined to answer this."_qs;
    QTest::newRow("chat not JSON") << false << QByteArray("<html>") << QString() << u"The AI didn't answer."_qs;
    // The thinking block is dropped, and the two text blocks "A " and "B" are joined into "A B".
    QTest::newRow("messages skip thinking")
        << true << QByteArray(R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":"A "},{"type":"text","text":"B"}]})")
        << u"A B"_qs << QString();
    QTest::newRow("messages refusal") << true << QByteArray(R"({"content":[],"stop_reason":"refusal"})") << QString()
                                      << u"Claude declined to answer this."_qs;
    QTest::newRow("messages empty") << true << QByteArray(R"({"content":[]})") << QString() << u"The AI didn't answer."_qs;
}

void tst_AIHTTP::answers()
{
    QFETCH(bool, anthropic);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, failure);
    QString got;
    // got is assigned only when the reader returns without throwing, so failing rows also confirm
    // that no partial text escapes.
    QCOMPARE(failureOf([&] { got = anthropic ? AIHTTP::anthropicText(body) : AIHTTP::chatText(body); }), failure);
    QCOMPARE(got, text);
}

// Each expected sentence is the service name plus a clause for the status, then the service's own
// message after a space when one can be found. 401 and 403 share the key clause, and a status
// without its own clause gives "answered N.". The message may come from error.message, from error
// as a plain string, from a top-level message, or from the first element of a top-level array. A
// non-JSON body adds nothing.
void tst_AIHTTP::errorSentences_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("401 with the service's message")
        << 401 << QByteArray(R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})")
        << u"Claude"_qs << u"Claude didn't accept the API key. invalid x-api-key"_qs;
    QTest::newRow("403") << 403 << QByteArray() << u"OpenAI"_qs << u"OpenAI didn't accept the API key."_qs;
    QTest::newRow("404") << 404 << QByteArray(R"({"error":"no such model"})") << u"Grok"_qs
                         << u"Grok doesn't know that model or address. no such model"_qs;
    QTest::newRow("429") << 429 << QByteArray(R"({"message":"slow down"})") << u"OpenAI"_qs
                         << u"OpenAI says too many requests, or the account is out of credit. slow down"_qs;
    QTest::newRow("503 not JSON") << 503 << QByteArray("<html>busy</html>") << u"Gemini"_qs
                                  << u"Gemini is having trouble right now."_qs;
    QTest::newRow("400 list-shaped") << 400 << QByteArray(R"([{"error":{"code":400,"message":"API key not valid"}}])")
                                     << u"Gemini"_qs << u"Gemini answered 400. API key not valid"_qs;
    // The 400 x characters inside error.message are cut to the first 300, which gives "OpenAI
    // answered 418. " followed by 300 x characters.
    QTest::newRow("message cut to 300") << 418 << ("{\"error\":{\"message\":\"" + QByteArray(400, 'x') + "\"}}")
                                        << u"OpenAI"_qs << u"OpenAI answered 418. "_qs + QString(300, u'x');
}

void tst_AIHTTP::errorSentences()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, service);
    QFETCH(QString, sentence);
    QCOMPARE(AIHTTP::errorText(body, status, service), sentence);
}

// modelIDs reads data[].id, or models[].name for the local service. Going by the rows, it drops
// non-text models and repeated IDs, strips a leading "models/", and sorts the newest versions
// first. A non-JSON body gives an empty list.
void tst_AIHTTP::modelLists_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("models");
    // Of the six IDs, the embedding, speech and image models are removed and the second gpt-5 is
    // merged, leaving gpt-5 ahead of gpt-4o-mini.
    QTest::newRow("OpenAI drops non-text models")
        << int(AIProvider::openAI)
        << QByteArray(R"({"data":[{"id":"gpt-4o-mini"},{"id":"text-embedding-3-small"},{"id":"whisper-1"},{"id":"gpt-5"},{"id":"dall-e-3"},{"id":"gpt-5"}]})")
        << QStringList{u"gpt-5"_qs, u"gpt-4o-mini"_qs};
    // After "models/" is stripped and the embedding model is dropped, the order is 3-pro,
    // 3-flash-preview, 2.5-flash, so higher version numbers come first.
    QTest::newRow("Gemini strips models/")
        << int(AIProvider::gemini)
        << QByteArray(R"({"data":[{"id":"models/gemini-2.5-flash"},{"id":"models/gemini-3-flash-preview"},{"id":"models/text-embedding-004"},{"id":"models/gemini-3-pro"}]})")
        << QStringList{u"gemini-3-pro"_qs, u"gemini-3-flash-preview"_qs, u"gemini-2.5-flash"_qs};
    QTest::newRow("Ollama names") << int(AIProvider::ollama)
                                  << QByteArray(R"({"models":[{"name":"llama3.2:latest"},{"name":"qwen3:8b"}]})")
                                  << QStringList{u"qwen3:8b"_qs, u"llama3.2:latest"_qs};
    // Numbers are compared by value, so m-10 comes before m-9, which a plain string comparison
    // would reverse. With the custom provider, embed-2 is kept and placed last.
    QTest::newRow("numbers by value") << int(AIProvider::custom)
                                      << QByteArray(R"({"data":[{"id":"m-9"},{"id":"m-10"},{"id":"embed-2"}]})")
                                      << QStringList{u"m-10"_qs, u"m-9"_qs, u"embed-2"_qs};
    QTest::newRow("not JSON") << int(AIProvider::openAI) << QByteArray("nope") << QStringList{};
}

void tst_AIHTTP::modelLists()
{
    QFETCH(int, provider);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, models);
    QCOMPARE(AIHTTP::modelIDs(body, AIProvider(provider)), models);
}

// pick keeps the saved model when it is listed. When the saved model is missing, the list comes
// back empty or the list offers only preview/exp entries, the cases below show the results:
// gemini-2.5-flash ahead of the earlier gemini-3-pro, the saved name itself, the first entry, and
// claude-opus over claude-sonnet.
void tst_AIHTTP::pickKeepsOrPrefersStable()
{
    const QStringList gemini{u"gemini-3-pro"_qs, u"gemini-3-flash-preview"_qs, u"gemini-2.5-flash"_qs};
    QCOMPARE(AIHTTP::pick(u"gemini-3-pro"_qs, gemini, AIProvider::gemini), u"gemini-3-pro"_qs);
    QCOMPARE(AIHTTP::pick(u"gone"_qs, gemini, AIProvider::gemini), u"gemini-2.5-flash"_qs);
    QCOMPARE(AIHTTP::pick(u"gone"_qs, {}, AIProvider::gemini), u"gone"_qs);
    QCOMPARE(AIHTTP::pick(u"gone"_qs, {u"a-preview"_qs, u"b-exp"_qs}, AIProvider::openAI), u"a-preview"_qs);
    QCOMPARE(AIHTTP::pick(u"gone"_qs, {u"x"_qs, u"claude-sonnet"_qs, u"claude-opus"_qs}, AIProvider::anthropic),
             u"claude-opus"_qs);
}

// Runs with a QCoreApplication only, because nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_AIHTTP)
#include "tst_AIHTTP.moc"
