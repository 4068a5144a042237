/*
 * Checks the JSON codec for the mail model records in four ways: round trips, byte comparison with
 * golden files in the test data folder, strict decoding of hand-written or mutated JSON, and
 * refusal of numbers JSON cannot hold. Each data-driven test stores its case as a std::function in
 * a QTest column. The _data slot builds the closures and the test slot runs them, and a Check
 * closure returns an empty string on success. Mutated inputs are made by encoding a sample record,
 * parsing it into a rapidjson document, changing one member and writing it back compactly. The
 * last tests cover list decoding that fails on one element, and members given in a different
 * order.
 */
#include "JsonCodec.h"
#include "ListFilter.h"
#include "ModelSamples.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

#include <rapidjson/writer.h>

#include <functional>

namespace {

// A check over one record type; returns an empty text when it passes, else what went wrong.
using Check = std::function<QString()>;

// Renders both records through the codec, so a failure shows JSON rather than a struct dump. A
// record the codec cannot encode prints a marker text, so the message is still built.
template <typename T>
QString describeMismatch(const T &expected, const T &actual)
{
    return QStringLiteral("expected %1\n  actual %2")
        .arg(QString::fromUtf8(JsonCodec::encode(expected).value_or("<unencodable>")),
             QString::fromUtf8(JsonCodec::encode(actual).value_or("<unencodable>")));
}

template <typename T>
Check roundTripCheck(const T &record)
{
    // The closure captures the record by value, so the row data stays valid after the _data slot
    // returns. Five steps must hold in order: encode, decode, equality with the source,
    // byte-identical re-encoding, and equal hashes. Each failure returns at once, so no later step
    // runs on the result of a failed one.
    return [record] {
        QString error;
        const std::optional<QByteArray> bytes = JsonCodec::encode(record, &error);
        if (!bytes)
            return u"encoding failed: "_qs + error;
        const std::optional<T> back = JsonCodec::decode<T>(*bytes, &error);
        // On a decode failure the encoded bytes are appended, showing text that the codec produced
        // itself but could not read back.
        if (!back)
            return u"decoding failed: "_qs + error + u"\n  "_qs + QString::fromUtf8(*bytes);
        if (!(*back == record))
            return describeMismatch(record, *back);
        // This compares optionals, so a re-encode that fails gives nullopt and also counts as
        // differing. Equal records must encode to identical bytes, and the golden test relies on
        // that too.
        if (JsonCodec::encode(*back) != bytes)
            return u"re-encoding differs"_qs;
        // The requires expression keeps the hash step only for record types that have a
        // two-argument qHash; other types skip it at compile time. Both sides use seed 7.
        if constexpr (requires { qHash(record, size_t(0)); }) {
            if (qHash(*back, 7) != qHash(record, 7))
                return u"equal records hash differently"_qs;
        }
        return QString();
    };
}

QByteArray readData(const QString &name)
{
    // An unreadable file returns an empty array, which goldenCheck reports as unreadable. An empty
    // golden file therefore fails in the same way.
    QFile file(TestSupport::testDataFolder() + u"/"_qs + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The golden file rewritten compactly, key order and number spelling kept, so hand-written
// indentation does not matter.
QByteArray canonical(const QByteArray &json)
{
    rapidjson::Document document;
    // Returns empty when the golden text does not parse. Comparison with any successful encoding
    // then fails, and the message shows an empty golden line.
    if (!JsonCodec::parse(json, document))
        return {};
    rapidjson::StringBuffer buffer;
    // The plain rapidjson Writer emits no whitespace, so after this rewrite only content and key
    // order can differ from the codec's compact output.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

template <typename T>
Check goldenCheck(const QString &file, const T &record)
{
    // Encoding is checked first, against the canonical golden text. Decoding then reads the file
    // as written, indentation included, and the result must equal the sample record. Both
    // directions are needed, because equal bytes do not prove that decode reads every key back.
    return [file, record] {
        const QByteArray text = readData(file);
        if (text.isEmpty())
            return u"cannot read "_qs + file;
        const std::optional<QByteArray> encoded = JsonCodec::encode(record);
        // A byte comparison means the codec must emit keys in the golden file's order. An encoding
        // with the same content but a different key order fails here.
        if (!encoded || *encoded != canonical(text)) {
            return u"encoding differs from the golden file\n  golden  "_qs + QString::fromUtf8(canonical(text))
                + u"\n  encoded "_qs + QString::fromUtf8(encoded.value_or("<unencodable>"));
        }
        QString error;
        const std::optional<T> decoded = JsonCodec::decode<T>(text, &error);
        if (!decoded)
            return u"golden file does not decode: "_qs + error;
        if (!(*decoded == record))
            return describeMismatch(record, *decoded);
        return QString();
    };
}

// Decodes `json` as T and returns the error, or nothing when it decoded.
using Decoder = std::function<std::optional<QString>(const QByteArray &)>;

template <typename T>
Decoder decoderOf()
{
    // The closure has no captures, so every Decoder made for one type behaves the same. The
    // decoded value is dropped; only success or the error text matters.
    return [](const QByteArray &json) -> std::optional<QString> {
        QString error;
        if (JsonCodec::decode<T>(json, &error))
            return std::nullopt;
        return error;
    };
}

// The encoding of `record` with one member changed by `edit`, as JSON text.
template <typename T>
QByteArray edited(const T &record, const std::function<void(rapidjson::Document &)> &edit)
{
    rapidjson::Document document;
    // Raw JSON passed as a QByteArray is parsed as it is, which lets calls nest. For example,
    // without(without(fullAccount(), a), b) removes a from the encoding and then removes b from
    // that text. Other types are encoded first, and the dereference needs the encode to succeed
    // for the sample.
    if constexpr (std::is_same_v<T, QByteArray>)
        JsonCodec::parse(record, document);
    else
        JsonCodec::parse(*JsonCodec::encode(record), document);
    // The edit works on the parsed document. The writer below emits it compactly, with the
    // remaining members in their original order.
    edit(document);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

template <typename T>
QByteArray without(const T &record, const char *key)
{
    // RemoveMember reports whether the key existed, and the result is ignored. Removing an absent
    // key therefore gives the unchanged encoding.
    return edited(record, [key](rapidjson::Document &d) { d.RemoveMember(key); });
}

template <typename T>
QByteArray withNull(const T &record, const char *key)
{
    return edited(record, [key](rapidjson::Document &d) { d[key].SetNull(); });
}

template <typename T>
QByteArray withRaw(const T &record, const char *key, const char *rawJson)
{
    return edited(record, [key, rawJson](rapidjson::Document &d) {
        // The parsed value uses the target document's allocator. CopyFrom deep-copies it into the
        // member and replaces the old value whatever its type, so an object can become a string or
        // the other way round.
        rapidjson::Document value(&d.GetAllocator());
        value.Parse(rawJson);
        d[key].CopyFrom(value, d.GetAllocator());
    });
}

} // namespace

// Registering both std::function aliases lets QTest store them in data columns and lets QFETCH
// read them back.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Decoder)

class ModelJsonTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        using namespace ModelSamples;
        // Each row holds a closure over one sample. The "full" and "bare" pairs cover records with
        // their optional members set and with them absent.
        QTest::addColumn<Check>("check");
        QTest::newRow("MailAddress") << roundTripCheck(address());
        // A default-constructed address checks that empty strings survive the round trip.
        QTest::newRow("MailAddress empty") << roundTripCheck(MailAddress{});
        QTest::newRow("HeaderField") << roundTripCheck(HeaderField{u"Subject"_qs, u"=?utf-8?q?x?="_qs});
        QTest::newRow("Attachment full") << roundTripCheck(fullAttachment());
        QTest::newRow("Attachment bare") << roundTripCheck(bareAttachment());
        // Port -1 checks that a negative port is encoded and decoded unchanged rather than
        // rejected.
        QTest::newRow("ServerConfig") << roundTripCheck(ServerConfig{u"h"_qs, -1, Security::starttls});
        QTest::newRow("Account full") << roundTripCheck(fullAccount());
        QTest::newRow("Account bare") << roundTripCheck(bareAccount());
        QTest::newRow("Folder") << roundTripCheck(folder());
        QTest::newRow("MessageSummary full") << roundTripCheck(fullSummary());
        QTest::newRow("MessageSummary bare") << roundTripCheck(bareSummary());
        QTest::newRow("MessageBody full") << roundTripCheck(fullBody());
        QTest::newRow("MessageBody bare") << roundTripCheck(bareBody());
        QTest::newRow("OutgoingMessage full") << roundTripCheck(fullOutgoing());
        QTest::newRow("OutgoingMessage bare") << roundTripCheck(bareOutgoing());
        QTest::newRow("ActivityItem") << roundTripCheck(activity());
        QTest::newRow("SignInCode") << roundTripCheck(signInCode());
        QTest::newRow("MailLabel") << roundTripCheck(label());
        // 0xFFFFFFFF is the largest unsigned 32-bit value, so the colour must not be narrowed or
        // read back as signed.
        QTest::newRow("MailLabel 32-bit colour") << roundTripCheck(MailLabel{u"L"_qs, u"n"_qs, 0xFFFFFFFFu});
        QTest::newRow("SmartFolder") << roundTripCheck(smartFolder());
        QTest::newRow("Workspace") << roundTripCheck(workspace());
        QTest::newRow("Template") << roundTripCheck(templateRecord());
        QTest::newRow("Signature") << roundTripCheck(signature());
        QTest::newRow("Note") << roundTripCheck(note());
        QTest::newRow("AppSettings default") << roundTripCheck(AppSettings{});
        QTest::newRow("AppSettings changed") << roundTripCheck(changedSettings());
        // Row names use the raw value of each selection's kind, so every kind gets its own named
        // row.
        for (const MailboxSelection &selection : everySelection())
            QTest::newRow(qPrintable(u"MailboxSelection "_qs + rawValue(selection.kind()))) << roundTripCheck(selection);
        // Each filter is round-tripped inside a one-element QList, with one row per case.
        for (ListFilter filter : allCases<ListFilter>())
            QTest::newRow(qPrintable(u"ListFilter "_qs + rawValue(filter))) << roundTripCheck(QList<ListFilter>{filter});
        // Runs a fresh round trip for each AIProvider case and stops at the first failure,
        // returning its message. If every case passes, it returns an empty string.
        QTest::newRow("every enumeration value in settings") << Check([] {
            for (AIProvider provider : allCases<AIProvider>()) {
                AppSettings settings;
                settings.aiProvider = provider;
                if (QString problem = roundTripCheck(settings)(); !problem.isEmpty())
                    return problem;
            }
            return QString();
        });
    }

    void roundTrip()
    {
        QFETCH(Check, check);
        // The closure runs here, inside the test function, so any failure message is reported
        // against this row.
        const QString problem = check();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void golden_data()
    {
        using namespace ModelSamples;
        QTest::addColumn<Check>("check");
        QTest::newRow("account with every key") << goldenCheck(u"account_full.json"_qs, fullAccount());
        QTest::newRow("account without picture and signature: 15 keys")
            << goldenCheck(u"account_bare.json"_qs, bareAccount());
        QTest::newRow("folder with the largest UIDVALIDITY and mod-sequence") << goldenCheck(u"folder.json"_qs, folder());
        QTest::newRow("summary with every key") << goldenCheck(u"summary_full.json"_qs, fullSummary());
        QTest::newRow("summary without optional keys") << goldenCheck(u"summary_bare.json"_qs, bareSummary());
        QTest::newRow("body with attachments") << goldenCheck(u"body_full.json"_qs, fullBody());
        QTest::newRow("body without optional keys") << goldenCheck(u"body_bare.json"_qs, bareBody());
        QTest::newRow("outgoing with every key") << goldenCheck(u"outgoing_full.json"_qs, fullOutgoing());
        QTest::newRow("outgoing without optional keys") << goldenCheck(u"outgoing_bare.json"_qs, bareOutgoing());
        QTest::newRow("activity") << goldenCheck(u"activity.json"_qs, activity());
        QTest::newRow("sign-in code without link") << goldenCheck(u"sign_in_code.json"_qs, signInCode());
        QTest::newRow("label") << goldenCheck(u"label.json"_qs, label());
        QTest::newRow("smart folder") << goldenCheck(u"smart_folder.json"_qs, smartFolder());
        QTest::newRow("workspace tint as a number") << goldenCheck(u"workspace.json"_qs, workspace());
        QTest::newRow("template") << goldenCheck(u"template.json"_qs, templateRecord());
        QTest::newRow("signature") << goldenCheck(u"signature.json"_qs, signature());
        QTest::newRow("note") << goldenCheck(u"note.json"_qs, note());
        // everySelection() returns a list, so this row compares the encoding of the whole QList of
        // selections with one file.
        QTest::newRow("selections in payload form") << goldenCheck(u"selections.json"_qs, everySelection());
        QTest::newRow("default settings: 74 keys") << goldenCheck(u"settings_default.json"_qs, AppSettings{});
    }

    void golden()
    {
        QFETCH(Check, check);
        const QString problem = check();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Rows with an empty expected error must decode; the others must fail naming the problem.
    void strictDecoding_data()
    {
        using namespace ModelSamples;
        QTest::addColumn<Decoder>("decode");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expectedError");

        const Decoder address = decoderOf<MailAddress>();
        // Error messages begin with the record type and then the key path, so each row's expected
        // text names the exact member that was broken.
        QTest::newRow("address without email") << address << QByteArray(R"({"name":"A"})")
                                               << u"MailAddress: key \"email\" is missing"_qs;
        QTest::newRow("address with null name") << address << QByteArray(R"({"name":null,"email":"a@b.c"})")
                                                << u"MailAddress: key \"name\" must be a string, not null"_qs;
        QTest::newRow("address as array") << address << QByteArray(R"(["a@b.c"])")
                                          << u"MailAddress: must be an object"_qs;
        // Unknown keys are ignored and key order does not matter, so this object decodes.
        QTest::newRow("unknown keys ignored") << address << QByteArray(R"({"x":1,"email":"a@b.c","name":""})")
                                              << QString();

        const Decoder account = decoderOf<Account>();
        // The nested calls remove both optional members in turn, and the result must still decode.
        QTest::newRow("account without picture and signature")
            << account << without(without(fullAccount(), "profilePhoto"), "signatureID") << QString();
        // An optional member set to null decodes like an absent one.
        QTest::newRow("account with null signature") << account << withNull(fullAccount(), "signatureID") << QString();
        QTest::newRow("account without colorIndex") << account << without(fullAccount(), "colorIndex")
                                                    << u"Account: key \"colorIndex\" is missing"_qs;
        QTest::newRow("account with unknown provider")
            << account << withRaw(fullAccount(), "provider", R"("Gmail")")
            << u"Account: key \"provider\" \"Gmail\" is not a ProviderKind value"_qs;
        QTest::newRow("account with bad Base64 picture")
            << account << withRaw(fullAccount(), "profilePhoto", R"("***")")
            << u"Account: key \"profilePhoto\" is not valid Base64 text"_qs;
        // A nested record reports its own type after the outer key, so the message chains Account,
        // imap and ServerConfig.
        QTest::newRow("server config with unknown security")
            << account << withRaw(fullAccount(), "imap", R"({"host":"h","port":1,"security":"ssl"})")
            << u"Account: key \"imap\" ServerConfig: key \"security\" \"ssl\" is not a Security value"_qs;
        // Element indexes count from 0, so the second alias, the one lacking an email, is element
        // 1.
        QTest::newRow("alias without email")
            << account << withRaw(fullAccount(), "aliases", R"([{"name":"","email":"a@b.c"},{"name":"x"}])")
            << u"Account: key \"aliases\" element 1 MailAddress: key \"email\" is missing"_qs;
        QTest::newRow("role override that is not text")
            << account << withRaw(fullAccount(), "roleOverrides", R"({"sent":1})")
            << u"Account: key \"roleOverrides\" key \"sent\" must be a string, not an integer out of range"_qs;

        const Decoder folder = decoderOf<Folder>();
        QTest::newRow("folder with unknown role") << folder << withRaw(ModelSamples::folder(), "role", R"("Inbox")")
                                                  << u"Folder: key \"role\" \"Inbox\" is not a FolderRole value"_qs;
        QTest::newRow("folder without modSeq") << folder << without(ModelSamples::folder(), "modSeq")
                                               << u"Folder: key \"modSeq\" is missing"_qs;
        // Expected errors are matched by containment, so a prefix such as this one passes against
        // a longer message.
        QTest::newRow("folder with negative modSeq") << folder << withRaw(ModelSamples::folder(), "modSeq", "-1")
                                                     << u"Folder: key \"modSeq\" must be an unsigned 64-bit"_qs;
        // rapidjson reads an integer literal too large for uint64 as a double. That is why the
        // error names a real number rather than a range.
        QTest::newRow("folder with modSeq beyond 64 bits")
            << folder << withRaw(ModelSamples::folder(), "modSeq", "18446744073709551616")
            << u"Folder: key \"modSeq\" must be an unsigned 64-bit integer, not a real number"_qs;
        // 4294967296 is one past the largest 32-bit unsigned value, so uidNext rejects it even
        // though it fits in 64 bits.
        QTest::newRow("folder with uidNext beyond 32 bits")
            << folder << withRaw(ModelSamples::folder(), "uidNext", "4294967296")
            << u"Folder: key \"uidNext\" must be an integer from 0 to 4294967295"_qs;

        const Decoder summary = decoderOf<MessageSummary>();
        // Each optional summary key gets its own row, in which that key is removed from the full
        // sample, and every such row must decode.
        for (const char *key : {"snoozedUntil", "code", "inReplyTo", "listUnsubscribe", "magicLink"}) {
            QTest::newRow(qPrintable(u"summary without "_qs + QLatin1StringView(key)))
                << summary << without(fullSummary(), key) << QString();
        }
        QTest::newRow("summary without gmailLabels") << summary << without(fullSummary(), "gmailLabels")
                                                     << u"MessageSummary: key \"gmailLabels\" is missing"_qs;
        QTest::newRow("summary with capitalised category")
            << summary << withRaw(fullSummary(), "category", R"("Primary")")
            << u"MessageSummary: key \"category\" \"Primary\" is not a InboxCategory value"_qs;
        QTest::newRow("summary with negative uid") << summary << withRaw(fullSummary(), "uid", "-1")
                                                   << u"MessageSummary: key \"uid\" must be an integer from 0"_qs;
        // A fractional uid fails with the same message prefix as a negative one.
        QTest::newRow("summary with fractional uid") << summary << withRaw(fullSummary(), "uid", "1.5")
                                                     << u"MessageSummary: key \"uid\" must be an integer from 0"_qs;
        QTest::newRow("summary with uid above 32 bits") << summary << withRaw(fullSummary(), "uid", "4294967296")
                                                        << u"MessageSummary: key \"uid\" must be an integer"_qs;
        QTest::newRow("summary with string date") << summary << withRaw(fullSummary(), "date", R"("2026-01-01")")
                                                  << u"MessageSummary: key \"date\" must be a number, not a string"_qs;
        // The date key accepts an integer literal.
        QTest::newRow("summary with integer date") << summary << withRaw(fullSummary(), "date", "1700000000")
                                                   << QString();
        // rapidjson types 1.0 as a double, so size rejects it even though its value is whole.
        QTest::newRow("summary with fractional size") << summary << withRaw(fullSummary(), "size", "1.0")
                                                      << u"MessageSummary: key \"size\" must be a signed 64-bit"_qs;
        // A required flag does not accept null, unlike the optional members above.
        QTest::newRow("summary with null flag") << summary << withNull(fullSummary(), "seen")
                                                << u"MessageSummary: key \"seen\" must be true or false, not null"_qs;

        const Decoder body = decoderOf<MessageBody>();
        QTest::newRow("body without headers") << body << without(fullBody(), "headers")
                                              << u"MessageBody: key \"headers\" is missing"_qs;
        // A list of attachments fails when any single element fails, and the index names that
        // element.
        QTest::newRow("body with one bad attachment")
            << body << withRaw(fullBody(), "attachments", R"([{"id":"a","filename":"f","mimeType":"t","size":1}])")
            << u"MessageBody: key \"attachments\" element 0 Attachment: key \"isInline\" is missing"_qs;
        // contentID may be null; with every required key present, the attachment decodes.
        QTest::newRow("attachment with null contentID")
            << body
            << withRaw(fullBody(), "attachments",
                       R"([{"id":"a","filename":"f","mimeType":"t","size":1,"contentID":null,"isInline":false}])")
            << QString();

        const Decoder outgoing = decoderOf<OutgoingMessage>();
        QTest::newRow("outgoing without references") << outgoing << without(fullOutgoing(), "references")
                                                     << u"OutgoingMessage: key \"references\" is missing"_qs;
        QTest::newRow("outgoing with null messageID") << outgoing << withNull(fullOutgoing(), "messageID")
                                                      << QString();
        QTest::newRow("outgoing with negative draftUID") << outgoing << withRaw(fullOutgoing(), "draftUID", "-2")
                                                         << u"OutgoingMessage: key \"draftUID\" must be an integer"_qs;
        // submission may be absent, so outgoing records written without it still decode.
        QTest::newRow("outgoing written before the submission mark existed")
            << outgoing << without(fullOutgoing(), "submission") << QString();
        QTest::newRow("outgoing with unknown submission") << outgoing << withRaw(fullOutgoing(), "submission", R"("sent")")
            << u"OutgoingMessage: key \"submission\" \"sent\" is not a OutgoingMessage.Submission"_qs;

        const Decoder activity = decoderOf<ActivityItem>();
        QTest::newRow("activity without messageID") << activity << without(ModelSamples::activity(), "messageID")
                                                    << QString();
        QTest::newRow("activity without detail") << activity << without(ModelSamples::activity(), "detail")
                                                 << u"ActivityItem: key \"detail\" is missing"_qs;
        QTest::newRow("activity with unknown kind") << activity << withRaw(ModelSamples::activity(), "kind", R"("info")")
                                                    << u"ActivityItem: key \"kind\" \"info\" is not a ActivityItem.Kind"_qs;

        QTest::newRow("label without id") << decoderOf<MailLabel>() << without(label(), "id")
                                          << u"MailLabel: key \"id\" is missing"_qs;
        QTest::newRow("label with negative colour") << decoderOf<MailLabel>() << withRaw(label(), "colorHex", "-1")
                                                    << u"MailLabel: key \"colorHex\" must be an integer"_qs;
        QTest::newRow("smart folder without rules") << decoderOf<SmartFolder>() << without(smartFolder(), "rules")
                                                    << u"SmartFolder: key \"rules\" is missing"_qs;
        QTest::newRow("smart rule with capitalised op")
            << decoderOf<SmartFolder>()
            << withRaw(smartFolder(), "rules", R"([{"id":"r","field":"from","op":"Contains","value":""}])")
            << u"SmartFolder: key \"rules\" element 0 SmartRule: key \"op\" \"Contains\" is not a SmartRule.Op value"_qs;
        QTest::newRow("workspace tint as text") << decoderOf<Workspace>() << withRaw(workspace(), "tint", R"("blue")")
                                                << u"Workspace: key \"tint\" \"blue\" is not a WorkspaceTint value"_qs;
        // Tint is decoded from a number. The value 9 lies outside WorkspaceTint, 0 lies inside it,
        // and text is refused.
        QTest::newRow("workspace tint 9") << decoderOf<Workspace>() << withRaw(workspace(), "tint", "9")
                                          << u"Workspace: key \"tint\" is not a WorkspaceTint value"_qs;
        QTest::newRow("workspace tint 0") << decoderOf<Workspace>() << withRaw(workspace(), "tint", "0") << QString();
        QTest::newRow("note without pinned") << decoderOf<Note>() << without(note(), "pinned")
                                             << u"Note: key \"pinned\" is missing"_qs;

        const Decoder settings = decoderOf<AppSettings>();
        QTest::newRow("settings without demoMode") << settings << without(AppSettings{}, "demoMode")
                                                   << u"AppSettings: key \"demoMode\" is missing"_qs;
        // An added member is ignored, so decoding does not reject unknown settings keys.
        QTest::newRow("settings with extra key")
            << settings << edited(AppSettings{}, [](rapidjson::Document &d) {
                   d.AddMember("foo", 1, d.GetAllocator());
               })
            << QString();
        QTest::newRow("settings with null signature") << settings << withNull(changedSettings(), "defaultSignatureID")
                                                      << QString();
        QTest::newRow("settings with capitalised appearance")
            << settings << withRaw(AppSettings{}, "appearance", R"("Dark")")
            << u"AppSettings: key \"appearance\" \"Dark\" is not a AppearanceMode value"_qs;
        QTest::newRow("settings with lower-case provider")
            << settings << withRaw(AppSettings{}, "aiProvider", R"("openai")") << u"is not a AIProvider value"_qs;
        QTest::newRow("settings with negative accent") << settings << withRaw(AppSettings{}, "accentHex", "-1")
                                                       << u"AppSettings: key \"accentHex\" must be an integer"_qs;
        // A large accent value decodes, while the negative one above is refused.
        QTest::newRow("settings with white accent") << settings << withRaw(AppSettings{}, "accentHex", "16777215")
                                                    << QString();
        QTest::newRow("settings with integer width") << settings << withRaw(AppSettings{}, "sidebarWidth", "236")
                                                     << QString();
        QTest::newRow("settings with bad sender tab")
            << settings << withRaw(AppSettings{}, "senderTabs", R"({"a@b.c":"inbox"})")
            << u"AppSettings: key \"senderTabs\" key \"a@b.c\" \"inbox\" is not a InboxCategory value"_qs;
        QTest::newRow("settings with a smart box that does not exist")
            << settings << withRaw(AppSettings{}, "hiddenSmartBoxes", R"(["codes","spam"])")
            << u"AppSettings: key \"hiddenSmartBoxes\" element 1 \"spam\" is not a SmartBox value"_qs;

        const Decoder selection = decoderOf<MailboxSelection>();
        // A selection is an object with one member per enum case, and the payload sits under "_0"
        // or under named keys. Exactly one known case key must be present, so zero or two known
        // keys fail with this text.
        const QString oneKey = u"MailboxSelection: Invalid number of keys found, expected one."_qs;
        QTest::newRow("selection: empty object") << selection << QByteArray("{}") << oneKey;
        QTest::newRow("selection: two cases") << selection << QByteArray(R"({"label":{"_0":"a"},"smart":{"_0":"a"}})")
                                              << oneKey;
        // Case names are matched with their letter case, so "Label" is unknown and the object
        // holds zero cases.
        QTest::newRow("selection: only unknown members") << selection << QByteArray(R"({"Label":{"_0":"a"}})") << oneKey;
        // Unknown members beside exactly one known case are ignored. The unified view "vips"
        // accepts any object content, but a non-object is refused.
        QTest::newRow("selection: unknown members beside a case")
            << selection << QByteArray(R"({"x":1,"vips":{},"y":[]})") << QString();
        QTest::newRow("selection: unified view with content") << selection << QByteArray(R"({"vips":{"a":1}})")
                                                              << QString();
        QTest::newRow("selection: unified view holding a number")
            << selection << QByteArray(R"({"vips":1})") << u"MailboxSelection: key \"vips\" must be an object"_qs;
        QTest::newRow("selection: unified view holding a string") << selection << QByteArray(R"({"vips":"x"})")
                                                                  << u"must be an object"_qs;
        QTest::newRow("selection: label without payload")
            << selection << QByteArray(R"({"label":{}})")
            << u"MailboxSelection: key \"label\" key \"_0\" is missing"_qs;
        QTest::newRow("selection: label with numeric payload")
            << selection << QByteArray(R"({"label":{"_0":3}})")
            << u"MailboxSelection: key \"label\" key \"_0\" must be a string"_qs;
        QTest::newRow("selection: folder without rawPath")
            << selection << QByteArray(R"({"folder":{"accountID":"a"}})")
            << u"MailboxSelection: key \"folder\" key \"rawPath\" is missing"_qs;
        QTest::newRow("selection: box that does not exist")
            << selection << QByteArray(R"({"box":{"_0":"spam"}})")
            << u"MailboxSelection: key \"box\" key \"_0\" \"spam\" is not a SmartBox value"_qs;
        QTest::newRow("selection: array") << selection << QByteArray("[]") << u"must be an object"_qs;

        // The decoded type here is the list, so this closure does the same work as decoderOf for
        // QList<ListFilter>.
        QTest::newRow("list filter with capital letter")
            << Decoder([](const QByteArray &json) -> std::optional<QString> {
                   QString error;
                   if (JsonCodec::decode<QList<ListFilter>>(json, &error))
                       return std::nullopt;
                   return error;
               })
            << QByteArray(R"(["unread","Unread"])") << u"element 1 \"Unread\" is not a ListFilter value"_qs;

        // Malformed JSON, bad UTF-8 bytes and a NaN literal all fail at parsing, before any record
        // key is checked.
        QTest::newRow("not JSON") << address << QByteArray(R"({"name":"a","email":)")
                                  << u"not valid JSON: "_qs;
        QTest::newRow("invalid UTF-8") << address << QByteArray("{\"name\":\"\xff\",\"email\":\"\"}")
                                       << u"not valid JSON"_qs;
        QTest::newRow("NaN") << decoderOf<Note>() << QByteArray(R"({"id":"","title":"","body":"","updated":NaN,"pinned":true})")
                             << u"not valid JSON"_qs;
    }

    void strictDecoding()
    {
        QFETCH(Decoder, decode);
        QFETCH(QByteArray, json);
        QFETCH(QString, expectedError);
        const std::optional<QString> error = decode(json);
        // An empty expected error means the row must decode; on failure, the unexpected error text
        // is shown.
        if (expectedError.isEmpty()) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
        } else {
            QVERIFY2(error, "decoded although it must fail");
            // Containment lets a row give only the distinctive part of the message.
            QVERIFY2(error->contains(expectedError), qPrintable(*error));
        }
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteNumbersAreRefused()
    {
        // Each non-finite value must stop encoding instead of producing invalid JSON.
        QFETCH(double, number);
        MessageSummary summary = ModelSamples::fullSummary();
        summary.snoozedUntil = number;
        QString error;
        QVERIFY(!JsonCodec::encode(summary, &error));
        // The summary message carries no type prefix and is compared exactly.
        QCOMPARE(error, u"key \"snoozedUntil\" holds a number JSON cannot represent"_qs);

        AppSettings settings;
        settings.listWidth = number;
        // error still holds the summary message, which does not mention listWidth. This check
        // therefore passes only if the settings encode writes its own message.
        QVERIFY(!JsonCodec::encode(settings, &error));
        QVERIFY2(error.contains(u"listWidth"_qs), qPrintable(error));
    }

    // A decoder fed a whole list keeps nothing when one element fails; the store's tolerant
    // loading decodes element by element instead. Both paths must agree on which element fails.
    void oneBadSummaryFailsOnlyItself()
    {
        // The list has three elements: a valid full summary, one missing gmailLabels at index 1,
        // and a valid bare summary.
        QByteArray list = "[" + *JsonCodec::encode(ModelSamples::fullSummary()) + ","
            + without(ModelSamples::fullSummary(), "gmailLabels") + ","
            + *JsonCodec::encode(ModelSamples::bareSummary()) + "]";
        QString error;
        // Decoding the whole list fails outright. The error starts with the element index,
        // followed by that element's own message.
        QVERIFY(!JsonCodec::decode<QList<MessageSummary>>(list, &error));
        QVERIFY2(error.startsWith(u"element 1 MessageSummary: key \"gmailLabels\""_qs), qPrintable(error));

        rapidjson::Document document;
        QVERIFY(JsonCodec::parse(list, document));
        QList<MessageSummary> kept;
        // Decoding element by element with MessageSummary::fromJson drops only index 1, which
        // leaves the full and bare summaries in order.
        for (const rapidjson::Value &element : document.GetArray()) {
            if (auto summary = MessageSummary::fromJson(element))
                kept.append(*summary);
        }
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[1], ModelSamples::bareSummary());
    }

    void membersInAnyOrderDecode()
    {
        // The value member comes before the name member here, which checks that members are looked
        // up by key rather than by position.
        const QByteArray json = R"({"value":"v","name":"n"})";
        const auto field = JsonCodec::decode<HeaderField>(json);
        QVERIFY(field);
        QCOMPARE(field->name, u"n"_qs);
        QCOMPARE(field->value, u"v"_qs);
    }
};

QTEST_GUILESS_MAIN(ModelJsonTest)
#include "tst_ModelJson.moc"
