/*
 * Tests the behaviour of model values apart from JSON. It covers derived members of accounts,
 * folders, summaries, attachments, outgoing messages and sign-in codes, as well as enum titles and
 * raw values, label colours, subject normalization, mailbox selections, settings defaults and
 * record equality. Records are built from ModelSamples or from defaults and then changed one
 * member at a time, so each row isolates one rule. The data-driven slots use QTEST to compare a
 * result with a named column.
 */
#include "AIProvider.h"
#include "LabelColors.h"
#include "ListFilter.h"
#include "ModelSamples.h"
#include "RailSection.h"
#include "Subject.h"

#include <QTest>

// Registered so that these record types can serve as QTest column values.
Q_DECLARE_METATYPE(Account)
Q_DECLARE_METATYPE(MessageSummary)
Q_DECLARE_METATYPE(MailboxSelection)

namespace {

// Builds an Outlook account using OAuth, with office365 submission on port 587 and STARTTLS. Each
// smtpServer row starts from it and changes one member.
Account outlookAccount()
{
    Account account = ModelSamples::bareAccount();
    account.provider = ProviderKind::outlook;
    account.auth = AuthKind::oauth2;
    account.smtp = {u"smtp.office365.com"_qs, 587, Security::starttls};
    return account;
}

MessageSummary threaded(QList<QString> references, std::optional<QString> inReplyTo, QString messageID)
{
    MessageSummary summary = ModelSamples::bareSummary();
    summary.accountID = u"A"_qs;
    summary.id = u"A\u0001INBOX\u00011"_qs;
    summary.references = std::move(references);
    summary.inReplyTo = std::move(inReplyTo);
    summary.messageID = std::move(messageID);
    return summary;
}

} // namespace

class ModelValuesTest : public QObject {
    Q_OBJECT

private slots:
    void smtpServer_data()
    {
        QTest::addColumn<Account>("account");
        QTest::addColumn<QString>("host");

        const QString personal = u"smtp-mail.outlook.com"_qs;
        const QString office = u"smtp.office365.com"_qs;
        // Only the unchanged Outlook OAuth account gets the personal host. Changing auth, port,
        // security, provider or the host's letter case keeps the stored host, so the host match is
        // case-sensitive.
        QTest::newRow("outlook with OAuth on the Microsoft 365 host") << outlookAccount() << personal;
        Account account = outlookAccount();
        account.auth = AuthKind::password;
        QTest::newRow("password sign-in") << account << office;
        account = outlookAccount();
        account.smtp.port = 465;
        QTest::newRow("port 465") << account << office;
        account = outlookAccount();
        account.smtp.security = Security::tls;
        QTest::newRow("implicit TLS") << account << office;
        account = outlookAccount();
        account.smtp.host = u"SMTP.office365.com"_qs;
        QTest::newRow("host in other letter case") << account << u"SMTP.office365.com"_qs;
        account = outlookAccount();
        account.provider = ProviderKind::microsoft365;
        QTest::newRow("Microsoft 365 account") << account << office;
    }

    void smtpServer()
    {
        QFETCH(Account, account);
        QFETCH(QString, host);
        // smtpServer may replace only the host. Port and security must pass through, and the
        // stored account.smtp must be left as it was.
        const ServerConfig stored = account.smtp;
        QCOMPARE(account.smtpServer().host, host);
        QCOMPARE(account.smtpServer().port, stored.port);
        QCOMPARE(account.smtpServer().security, stored.security);
        QCOMPARE(account.smtp, stored);
    }

    void smtpUsername_data()
    {
        QTest::addColumn<ProviderKind>("provider");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("expected");
        // An iCloud username without @ yields the account email exactly as stored, leading space
        // included. A username with @ is kept, and other providers keep the username as given.
        QTest::newRow("iCloud without @") << ProviderKind::icloud << u"ana"_qs << u" ana@icloud.com"_qs;
        QTest::newRow("iCloud with @") << ProviderKind::icloud << u"ana@me.com"_qs << u"ana@me.com"_qs;
        QTest::newRow("Gmail without @") << ProviderKind::gmail << u"ana"_qs << u"ana"_qs;
    }

    void smtpUsername()
    {
        QFETCH(ProviderKind, provider);
        QFETCH(QString, username);
        Account account;
        account.provider = provider;
        account.username = username;
        account.email = u" ana@icloud.com"_qs;
        QTEST(account.smtpUsername(), "expected");
    }

    void accountAddressIsTrimmed()
    {
        Account account;
        // Name and email are trimmed of spaces, tabs and line breaks, and the non-ASCII letters
        // are kept. An empty sender name gives an empty name.
        account.senderName = u"\n Ana Pérez \t"_qs;
        account.email = u"  ana@example.com\r\n"_qs;
        QCOMPARE(account.address(), (MailAddress{u"Ana Pérez"_qs, u"ana@example.com"_qs}));
        account.senderName.clear();
        QCOMPARE(account.address().name, QString());
    }

    void newRecordsGetFreshIds()
    {
        // Each default-constructed record generates its own id: 36 characters, all upper case, and
        // different for two instances. Its timestamps start within 60 of Timestamp::now().
        const Account first;
        const Account second;
        QCOMPARE(first.id.size(), 36);
        QCOMPARE(first.id, first.id.toUpper());
        QVERIFY(first.id != second.id);
        QVERIFY(std::abs(first.createdAt - Timestamp::now()) < 60);
        QVERIFY(MailLabel{}.id != MailLabel{}.id);
        QVERIFY(std::abs(Note{}.updated - Timestamp::now()) < 60);
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("depth");
        // Depth counts occurrences of the delimiter, and name is the text after the last one. For
        // example, a//b has depth 2 and name b, and a two-character delimiter counts as one unit.
        // An empty delimiter gives the whole path at depth 0. A trailing delimiter leaves an empty
        // last segment, so the name falls back to the whole path, at depth 1.
        QTest::newRow("three levels") << u"Work/Clients/Acme"_qs << u"/"_qs << u"Acme"_qs << 2;
        QTest::newRow("no delimiter") << u"Work/Clients"_qs << QString() << u"Work/Clients"_qs << 0;
        QTest::newRow("trailing delimiter") << u"Work/"_qs << u"/"_qs << u"Work/"_qs << 1;
        QTest::newRow("doubled delimiter") << u"a//b"_qs << u"/"_qs << u"b"_qs << 2;
        QTest::newRow("delimiter of two characters") << u"a::b::c"_qs << u"::"_qs << u"c"_qs << 2;
        QTest::newRow("top level") << u"INBOX"_qs << u"."_qs << u"INBOX"_qs << 0;
    }

    void folderNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, delimiter);
        Folder folder;
        folder.path = path;
        folder.delimiter = delimiter;
        QTEST(folder.name(), "name");
        QTEST(folder.depth(), "depth");
    }

    void folderIdsKeepAccountsApart()
    {
        Folder a = ModelSamples::folder();
        Folder b = a;
        b.accountID = u"other"_qs;
        QCOMPARE(a.id(), u"acct\u0001INBOX/&AMQ-rger"_qs);
        QVERIFY(a.id() != b.id());
    }

    void roles()
    {
        // Raw values are matched with their letter case, so "Inbox" does not parse while "snoozed"
        // does.
        QCOMPARE(icon(FolderRole::inbox), u"archive-02"_qs);
        QCOMPARE(icon(FolderRole::archive), u"archive-03"_qs);
        QCOMPARE(title(FolderRole::flagged), u"Starred"_qs);
        QCOMPARE(title(FolderRole::all), u"All Mail"_qs);
        QCOMPARE(title(FolderRole::other), u"Folder"_qs);
        QCOMPARE(allCases<FolderRole>().size(), 10);
        QCOMPARE(enumFromRawValue<FolderRole>(u"snoozed"), FolderRole::snoozed);
        QCOMPARE(enumFromRawValue<FolderRole>(u"Inbox"), std::nullopt);
    }

    void threadKey_data()
    {
        QTest::addColumn<MessageSummary>("summary");
        QTest::addColumn<QString>("key");
        // threadKey is the account ID, a bar, and the first non-empty value among the first
        // reference, In-Reply-To, Message-ID and id. Only the first reference is tried, so when it
        // is empty, "second" is skipped in favour of "parent".
        QTest::newRow("first reference") << threaded({u"root"_qs, u"mid"_qs}, u"mid"_qs, u"me"_qs) << u"A|root"_qs;
        QTest::newRow("empty first reference passes to In-Reply-To")
            << threaded({QString(), u"second"_qs}, u"parent"_qs, u"me"_qs) << u"A|parent"_qs;
        QTest::newRow("empty In-Reply-To passes to Message-ID") << threaded({}, QString(), u"me"_qs) << u"A|me"_qs;
        QTest::newRow("nothing but the id") << threaded({}, QString(), QString()) << u"A|A\u0001INBOX\u00011"_qs;
    }

    void threadKey()
    {
        QFETCH(MessageSummary, summary);
        QTEST(summary.threadKey(), "key");
        // Changing accountID changes the prefix, so the key is derived on each call rather than
        // stored.
        summary.accountID = u"B"_qs;
        QVERIFY(summary.threadKey().startsWith(u"B|"_qs));
    }

    void attachmentIcons_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("icon");
        // Picture detection uses the MIME type and is case-sensitive, while extensions match in
        // any letter case and win over a generic type. A compound extension counts by its last
        // part, and a dot before a slash is not an extension. Neither application/pdf without an
        // extension nor a .jpg sent as an octet stream gets a specific icon.
        QTest::newRow("picture by type") << u"image/png"_qs << u"x.bin"_qs << u"image-01"_qs;
        QTest::newRow("type test is case-sensitive") << u"IMAGE/PNG"_qs << u"x.bin"_qs << u"file-02"_qs;
        QTest::newRow("PDF by extension") << u"application/octet-stream"_qs << u"R.PDF"_qs << u"pdf-01"_qs;
        QTest::newRow("ZIP in capitals") << u"application/zip"_qs << u"a.ZIP"_qs << u"zip-01"_qs;
        QTest::newRow("compound extension") << u"application/gzip"_qs << u"a.tar.gz"_qs << u"zip-01"_qs;
        QTest::newRow("7z") << u"x/y"_qs << u"a.7z"_qs << u"zip-01"_qs;
        QTest::newRow("no dot") << u"application/pdf"_qs << u"README"_qs << u"file-02"_qs;
        QTest::newRow("dot in a folder name only") << u"x/y"_qs << u"a.pdf/readme"_qs << u"file-02"_qs;
        QTest::newRow("JPEG sent as octet stream") << u"application/octet-stream"_qs << u"a.jpg"_qs << u"file-02"_qs;
    }

    void attachmentIcons()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, filename);
        Attachment attachment;
        attachment.mimeType = mimeType;
        attachment.filename = filename;
        QTEST(attachment.icon(), "icon");
    }

    void outgoingScheduled()
    {
        // The second argument is a margin. With the flag at its default, a send time 12 ahead
        // counts as scheduled and one 5 ahead does not. Setting isScheduled to true counts
        // regardless of the margin, and explicitly setting it to false does not count even at 100
        // ahead.
        OutgoingMessage message;
        const double now = 1700000000;
        message.sendAt = now + 12;
        QVERIFY(message.countsAsScheduled(now, 10));
        message.sendAt = now + 5;
        QVERIFY(!message.countsAsScheduled(now, 10));
        message.isScheduled = true;
        QVERIFY(message.countsAsScheduled(now, 10));
        message.sendAt = now + 100;
        message.isScheduled = false;
        QVERIFY(!message.countsAsScheduled(now, 10));
    }

    void signInCodeIds()
    {
        // The id joins the first member with the code if present, otherwise with the link,
        // otherwise with nothing, so the same source can yield several distinct ids.
        SignInCode code{u"M"_qs, u"Bank"_qs, u"123456"_qs, std::nullopt, 0};
        QCOMPARE(code.id(), u"M123456"_qs);
        code.code.reset();
        code.link = u"https://x"_qs;
        QCOMPARE(code.id(), u"Mhttps://x"_qs);
        code.link.reset();
        QCOMPARE(code.id(), u"M"_qs);
    }

    void enumerations()
    {
        // Raw values parse only in their exact spelling, and titles are separate display text.
        // SummaryKind::short_ has the raw value "short".
        QCOMPARE(title(ProviderKind::proton), u"Proton Mail"_qs);
        QCOMPARE(title(ProviderKind::imap), u"Any IMAP"_qs);
        QCOMPARE(title(ProviderKind::microsoft365), u"Microsoft 365"_qs);
        QCOMPARE(rawValue(AIProvider::opencode), u"opencode"_qs);
        QCOMPARE(title(AIProvider::opencode), u"OpenCode"_qs);
        QCOMPARE(enumFromRawValue<AIProvider>(u"OpenCode"), std::nullopt);
        QCOMPARE(enumFromRawValue<AIProvider>(u"openai"), std::nullopt);
        QCOMPARE(enumFromRawValue<AIProvider>(u"OpenAI"), std::nullopt);
        QCOMPARE(title(AIProvider::apple), u"Apple Intelligence"_qs);
        QCOMPARE(title(AIProvider::anthropic), u"Claude"_qs);
        QCOMPARE(title(AIProvider::custom), u"Custom AI"_qs);
        QCOMPARE(allCases<AIProvider>().size(), 12);
        QCOMPARE(allCases<AIProvider>().first(), AIProvider::apple);
        QCOMPARE(allCases<AIProvider>().last(), AIProvider::off);
        QCOMPARE(allCases<SidebarAccountsStyle>().size(), 2);
        QCOMPARE(allCases<QuickReplyTarget>().size(), 2);
        QCOMPARE(allCases<ShortcutScheme>().size(), 2);
        QCOMPARE(rawValue(SummaryKind::short_), u"short"_qs);
        QCOMPARE(enumFromRawValue<TextSizeChoice>(u"extraLarge"), TextSizeChoice::extraLarge);
        QCOMPARE(enumFromRawValue<AppearanceMode>(u"Dark"), std::nullopt);
        QCOMPARE(enumFromRawValue<ListFilter>(u"Unread"), std::nullopt);
        QCOMPARE(enumFromRawValue<RailSection>(u"Mail"), std::nullopt);
        QCOMPARE(enumFromRawValue<RailSection>(u"templates"), RailSection::templates);
        QCOMPARE(title(ListFilter::attachments), u"Only with Attachments"_qs);
        QCOMPARE(title(ListFilter::none), u"All Mail"_qs);
        // WorkspaceTint has numeric raw values: graphite is 8 and 9 maps to no case, which matches
        // the JSON row that refuses tint 9.
        QCOMPARE(rawNumber(WorkspaceTint::graphite), 8);
        QCOMPARE(enumFromNumber<WorkspaceTint>(9), std::nullopt);
        QCOMPARE(rawValue(SmartBox::newsletters), u"newsletters"_qs);
        QCOMPARE(rawValue(SmartRule::Op::notContains), u"notContains"_qs);
        QCOMPARE(title(SmartRule::Field::anyText), u"Any text"_qs);
        QCOMPARE(title(SmartRule::Field::unread), u"Is unread"_qs);
        // Exactly 3 SmartRule fields take no value, and hasAttachment is one of them.
        int withoutValue = 0;
        for (SmartRule::Field field : allCases<SmartRule::Field>())
            withoutValue += takesValue(field) ? 0 : 1;
        QCOMPARE(withoutValue, 3);
        QVERIFY(!takesValue(SmartRule::Field::hasAttachment));
        QVERIFY(takesValue(SmartRule::Field::category));
        // hashEnum with a seed equals qHash of the raw value with the same seed.
        QCOMPARE(hashEnum(InboxCategory::social, 3), qHash(u"social"_qs, 3));
    }

    void labelColours()
    {
        QCOMPARE(LabelColors::all.size(), 9u);
        // forNewLabel cycles through the 9 colours. 689407 and 0x0A84FF are the same value, so
        // index 9 wraps round to index 0.
        QCOMPARE(LabelColors::forNewLabel(0), 689407u);
        QCOMPARE(LabelColors::forNewLabel(4), 0x8B5CF6u);
        QCOMPARE(LabelColors::forNewLabel(9), 0x0A84FFu);
        QCOMPARE(LabelColors::all[8], 6583435u);
    }

    void subjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("normalized");
        // Reply and forward prefixes are removed repeatedly, in any letter case and with or
        // without a space after the colon, and the rest is lowercased. A space, a bracketed count
        // or a combining mark next to the colon stops stripping, and so does a leading list tag or
        // line break, though lowercasing still applies. Non-breaking spaces are trimmed, but line
        // breaks are not.
        QTest::newRow("stacked prefixes") << u"Re: Fwd: RE: Lunch"_qs << u"lunch"_qs;
        QTest::newRow("word beginning like a prefix") << u"Reunion plans"_qs << u"reunion plans"_qs;
        QTest::newRow("German and Nordic") << u"AW: SV: Termin"_qs << u"termin"_qs;
        QTest::newRow("no space after the colon") << u"Re:Lunch"_qs << u"lunch"_qs;
        QTest::newRow("prefixes only") << u" Re:  Fwd: "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("line breaks are kept") << u"\nRe: X\n"_qs << u"\nre: x\n"_qs;
        QTest::newRow("space before the colon") << u"Re : X"_qs << u"re : x"_qs;
        QTest::newRow("bracketed count") << u"Re[2]: X"_qs << u"re[2]: x"_qs;
        QTest::newRow("list tag stays") << u"[list] Re: X"_qs << u"[list] re: x"_qs;
        QTest::newRow("later table entry in the same pass") << u"Odp: Re: Antw: X"_qs << u"x"_qs;
        QTest::newRow("colon with a combining mark") << u"Re:\u0301 X"_qs << u"re:\u0301 x"_qs;
        QTest::newRow("non-breaking space is trimmed") << u"\u00a0Re:\u00a0X"_qs << u"x"_qs;
    }

    void subjects()
    {
        QFETCH(QString, subject);
        QTEST(Subject::normalized(subject), "normalized");
    }

    void selections()
    {
        const QList<MailboxSelection> all = ModelSamples::everySelection();
        // The 16 samples must be pairwise distinct, with each one equal only to itself.
        QCOMPARE(all.size(), 16);
        for (qsizetype i = 0; i < all.size(); ++i) {
            for (qsizetype j = 0; j < all.size(); ++j)
                QCOMPARE(all[i] == all[j], i == j);
        }
        // Cases with the same payload differ, and folder selections compare both the account and
        // the path.
        QVERIFY(MailboxSelection::label(u"x"_qs) != MailboxSelection::smart(u"x"_qs));
        QVERIFY(MailboxSelection::folder(u"a"_qs, u"p"_qs) != MailboxSelection::folder(u"a"_qs, u"q"_qs));
        QCOMPARE(MailboxSelection::folder(u"a"_qs, u"p"_qs), MailboxSelection::folder(u"a"_qs, u"p"_qs));
        QCOMPARE(qHash(MailboxSelection::box(SmartBox::travel)), qHash(MailboxSelection::box(SmartBox::travel)));
        // A default-constructed selection equals allInboxes.
        QCOMPARE(MailboxSelection(), MailboxSelection::allInboxes());

        // unifiedRole maps the three all-account views to their folder role. Every other tested
        // selection gives nullopt, and so does unified() for a case that carries a payload.
        QCOMPARE(MailboxSelection::allArchive().unifiedRole(), FolderRole::archive);
        QCOMPARE(MailboxSelection::allInboxes().unifiedRole(), FolderRole::inbox);
        QCOMPARE(MailboxSelection::allTrash().unifiedRole(), FolderRole::trash);
        for (const MailboxSelection &selection :
             {MailboxSelection::vips(), MailboxSelection::starred(), MailboxSelection::needsReply(),
              MailboxSelection::snoozed(), MailboxSelection::scheduled(), MailboxSelection::label(u"x"_qs),
              MailboxSelection::accountInbox(u"a"_qs), MailboxSelection::box(SmartBox::codes)}) {
            QCOMPARE(selection.unifiedRole(), std::nullopt);
        }
        QCOMPARE(MailboxSelection::unified(MailboxSelection::Case::label), std::nullopt);
    }

    void settingsDefaults()
    {
        const AppSettings settings;
        // By default only the primary category counts unread, the lists and maps start empty, and
        // there is no default signature.
        QCOMPARE(settings.countUnreadIn, QList<InboxCategory>{InboxCategory::primary});
        QVERIFY(settings.hiddenSmartBoxes.isEmpty() && settings.rememberImageSenders.isEmpty());
        QVERIFY(settings.blockedSenders.isEmpty() && settings.senderTabs.isEmpty() && settings.cliModels.isEmpty());
        QCOMPARE(settings.accentHex, 31487u);
        QCOMPARE(settings.summaryKind, SummaryKind::short_);
        QVERIFY(!settings.defaultSignatureID);

        AppSettings wider = settings;
        wider.listWidth = 310.5;
        // listWidth takes part in equality, while senderTabs compare by content, so their
        // insertion order does not matter.
        QVERIFY(wider != settings);
        AppSettings a = settings;
        AppSettings b = settings;
        a.senderTabs.insert(u"x@y.z"_qs, InboxCategory::social);
        a.senderTabs.insert(u"a@b.c"_qs, InboxCategory::updates);
        b.senderTabs.insert(u"a@b.c"_qs, InboxCategory::updates);
        b.senderTabs.insert(u"x@y.z"_qs, InboxCategory::social);
        QCOMPARE(a, b);
    }

    void recordEquality()
    {
        Note a = ModelSamples::note();
        Note b = a;
        b.updated += 1;
        // Equality checks each member these rows touch: a timestamp changed by 1, swapped rule
        // order or a removed code all make records differ, and the removed code also changes the
        // hash with seed 1.
        QVERIFY(a != b);
        SmartFolder folder = ModelSamples::smartFolder();
        SmartFolder reordered = folder;
        std::swap(reordered.rules[0], reordered.rules[1]);
        QVERIFY(folder != reordered);
        MessageSummary summary = ModelSamples::fullSummary();
        MessageSummary other = summary;
        other.code.reset();
        QVERIFY(summary != other);
        QVERIFY(qHash(summary, 1) != qHash(other, 1));
    }
};

QTEST_GUILESS_MAIN(ModelValuesTest)
#include "tst_ModelValues.moc"
