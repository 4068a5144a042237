/*
 * Data-driven Qt tests fix three account-naming rules. AccountInitials::of gives the badge letters
 * of a text; tileInitials gives a sidebar tile's letters, which must differ from the other tiles;
 * shortName gives a label that falls back to the address when names are shared. Each *_data slot
 * builds a table of rows from accounts made by the local account helper. The matching slot fetches
 * the columns and compares one call's result with the expected string.
 */
#include "AccountNames.h"

#include <QTest>

using Accounts = QList<Account>;
// Registering Account and its list as metatypes lets QTest::addColumn and QFETCH carry them
// through the test table.
Q_DECLARE_METATYPE(Account)
Q_DECLARE_METATYPE(Accounts)

namespace {

// Sets only id, name, email and sender name; every other field keeps Account's defaults.
Account account(const QString &id, const QString &name, const QString &email, const QString &senderName = QString())
{
    Account made;
    made.id = id;
    made.name = name;
    made.email = email;
    made.senderName = senderName;
    return made;
}

} // namespace

class AccountNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The deep run's initials checks.
        QTest::newRow("Initials of two-word names") << u"Developer Andersen"_qs << u"DA"_qs;
        // A single word gives its first two characters, upper-cased: Personal becomes PE.
        QTest::newRow("Initials of one-word names") << u"Personal"_qs << u"PE"_qs;
        QTest::newRow("Initials of an address") << u"sam.carter"_qs << u"SC"_qs;
        // A null text gives @, as does text with no letter or digit at all (the next three rows).
        QTest::newRow("Initials of an empty name") << QString() << u"@"_qs;

        QTest::newRow("separators only") << u"-"_qs << u"@"_qs;
        QTest::newRow("separators and blanks") << u" . "_qs << u"@"_qs;
        QTest::newRow("symbols only") << u"!?"_qs << u"@"_qs;
        QTest::newRow("two words") << u"Team Inbox"_qs << u"TI"_qs;
        // Full stop, space, hyphen, plus, low line and @ all split words.
        QTest::newRow("full stop") << u"first.last"_qs << u"FL"_qs;
        QTest::newRow("only the first two words") << u"mail-archive team"_qs << u"MA"_qs;
        QTest::newRow("plus sign") << u"x+y"_qs << u"XY"_qs;
        QTest::newRow("low line") << u"x_y"_qs << u"XY"_qs;
        // Only the first two words count, so an address's domain is ignored: team.lead gives TL.
        QTest::newRow("a whole address") << u"team.lead@example.com"_qs << u"TL"_qs;
        // Apostrophe, tab and no-break space join words, so each of these texts reads as one word
        // and gives its first two letters.
        QTest::newRow("apostrophe is no separator") << u"O'Neil"_qs << u"ON"_qs;
        QTest::newRow("tab is no separator") << u"Anna\tBerg"_qs << u"AN"_qs;
        QTest::newRow("no-break space is no separator") << u"Anna\u00A0Berg"_qs << u"AN"_qs;
        // A leading @ only separates, so the word home gives HO.
        QTest::newRow("leading at sign") << u"@home"_qs << u"HO"_qs;
        QTest::newRow("one letter") << u"a"_qs << u"A"_qs;
        // Digits count as word characters, so 123 gives its first two: 12.
        QTest::newRow("digits count as numbers") << u"123"_qs << u"12"_qs;
        QTest::newRow("a word's first character is taken whatever it is") << u"2024 Reports"_qs << u"2R"_qs;
        // Once the text has some letter or digit, a symbol heading a word is taken as it is,
        // unlike !? above, which has neither.
        QTest::newRow("symbol heading a word") << u"#ops team"_qs << u"#T"_qs;
        QTest::newRow("Cyrillic") << u"Рабочая почта"_qs << u"РП"_qs;
        QTest::newRow("emoji first") << u"\U0001F680 Launch"_qs << u"\U0001F680L"_qs;
        // Characters are whole grapheme clusters, so the joined family emoji counts as one and is
        // kept intact.
        QTest::newRow("emoji sequence is one character")
            << u"\U0001F468\u200D\U0001F469\u200D\U0001F467 family"_qs << u"\U0001F468\u200D\U0001F469\u200D\U0001F467F"_qs;
        QTest::newRow("combining accent stays with its letter") << u"e\u0301mile"_qs << u"E\u0301M"_qs;
        // Upper-casing is full and locale-free: ß becomes SS, a longer result than two characters,
        // and i becomes plain I, not the Turkish dotted capital.
        QTest::newRow("sharp s upper-cases to SS") << u"ß"_qs << u"SS"_qs;
        QTest::newRow("no Turkish dotted I") << u"istanbul"_qs << u"IS"_qs;
    }

    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AccountInitials::of(text), expected);
    }

    void tileInitials_data()
    {
        QTest::addColumn<Accounts>("sidebar");
        QTest::addColumn<Account>("target");
        QTest::addColumn<QString>("expected");
        const Account teamInbox = account(u"1"_qs, u"Team Inbox"_qs, u"team@example.com"_qs);
        QTest::newRow("alone: ordinary initials") << Accounts{teamInbox} << teamInbox << u"TI"_qs;
        const Account gmail = account(u"g"_qs, u"Gmail"_qs, u"jane.doe@gmail.com"_qs, u"Team Desk"_qs);
        // Gmail counts as a generic name, so the sender name is used instead: Team Desk gives TD.
        // The match ignores case but not a trailing space (rows below).
        QTest::newRow("generic name: sender name") << Accounts{gmail} << gmail << u"TD"_qs;
        Account shouting = gmail;
        shouting.name = u"GMAIL"_qs;
        QTest::newRow("generic name in capitals") << Accounts{shouting} << shouting << u"TD"_qs;
        Account blankSender = gmail;
        blankSender.senderName = u" \t "_qs;
        // A sender name of only blanks falls through to the address's local part: jane.doe gives
        // JD.
        QTest::newRow("generic name, blank sender: local part") << Accounts{blankSender} << blankSender << u"JD"_qs;
        Account trailing = gmail;
        trailing.name = u"Gmail "_qs;
        QTest::newRow("trailing space is not generic") << Accounts{trailing} << trailing << u"GM"_qs;

        const Account work = account(u"w"_qs, u"Work"_qs, u"me@work.example"_qs);
        const Account wolf = account(u"f"_qs, u"Wolf"_qs, u"me@wolf.example"_qs);
        // Work and Wolf both give WO, so each tile shows the first three letters of its name,
        // upper-cased.
        QTest::newRow("clash: three letters (Work)") << Accounts{work, wolf} << work << u"WOR"_qs;
        QTest::newRow("clash: three letters (Wolf)") << Accounts{work, wolf} << wolf << u"WOL"_qs;
        const Account deskAnna = account(u"a"_qs, u"Work Desk"_qs, u"anna@one.example"_qs);
        const Account deskBen = account(u"b"_qs, u"Work Desk"_qs, u"ben@two.example"_qs);
        // Both accounts give WD and WOR, so the tile falls back to its local part's initials: ben
        // gives BE.
        QTest::newRow("same three letters: local part") << Accounts{deskAnna, deskBen} << deskBen << u"BE"_qs;
        const Account deskSam1 = account(u"s1"_qs, u"Work Desk"_qs, u"sam@one.example"_qs);
        const Account deskSam2 = account(u"s2"_qs, u"Work Desk"_qs, u"sam@two.example"_qs);
        const Account deskSam3 = account(u"s3"_qs, u"Work Desk"_qs, u"sam@three.example"_qs);
        // When name initials, three letters and local part all clash, the tile shows its first
        // initial plus its position among the clashing accounts, counting from 1.
        QTest::newRow("every step clashes: first number") << Accounts{deskSam1, deskSam2} << deskSam1 << u"W1"_qs;
        QTest::newRow("every step clashes: second number") << Accounts{deskSam1, deskSam2} << deskSam2 << u"W2"_qs;
        // Team Inbox (TI) and Work (WO) do not clash with WD, so deskSam3 is only the second
        // clashing account: W2, not W4.
        QTest::newRow("numbers count only the clashing accounts")
            << Accounts{teamInbox, deskSam1, work, deskSam3} << deskSam3 << u"W2"_qs;
        // A target missing from the sidebar is numbered 1 when it has rivals, and keeps its plain
        // initials when it has none.
        QTest::newRow("outside the sidebar: number 1") << Accounts{deskSam1, deskSam3} << deskSam2 << u"W1"_qs;
        QTest::newRow("outside the sidebar, no rival") << Accounts{teamInbox} << deskSam2 << u"WD"_qs;

        const Account al = account(u"al"_qs, u"Al"_qs, u"zed@one.example"_qs);
        const Account alfred = account(u"alf"_qs, u"Alfred"_qs, u"alfred@two.example"_qs);
        // Al's three-letter form is only AL, so that step is skipped and the local part zed gives
        // ZE; Alfred's ALF then has no rival.
        QTest::newRow("two-letter three form is skipped") << Accounts{al, alfred} << al << u"ZE"_qs;
        QTest::newRow("its rival keeps three letters") << Accounts{al, alfred} << alfred << u"ALF"_qs;
        const Account xass = account(u"x1"_qs, u"Xaß"_qs, u"q@one.example"_qs);
        const Account xavier = account(u"x2"_qs, u"Xavier"_qs, u"xavier@two.example"_qs);
        // Both give XA. Upper-cased, Xaß's three letters become the four characters XASS, so that
        // step is skipped too and the local part q gives Q.
        QTest::newRow("upper-casing can lengthen the three letters") << Accounts{xass, xavier} << xass << u"Q"_qs;
        const Account genericBlank = account(u"gb"_qs, u"Gmail"_qs, u"wo@gmail.example"_qs);
        const Account workAtX = account(u"wx"_qs, u"Work"_qs, u"work@x.example"_qs);
        // Generic Gmail with a blank sender has no three-letter form. Its local part wo still
        // clashes with work's WO, so it takes the second number.
        QTest::newRow("blank sender name gives no three letters")
            << Accounts{workAtX, genericBlank} << genericBlank << u"W2"_qs;
    }

    void tileInitials()
    {
        QFETCH(Accounts, sidebar);
        QFETCH(Account, target);
        QFETCH(QString, expected);
        // The leading :: reaches the free function; inside this class, the slot of the same name
        // would hide it.
        QCOMPARE(::tileInitials(target, sidebar), expected);
    }

    void shortName_data()
    {
        QTest::addColumn<Accounts>("accounts");
        QTest::addColumn<Account>("target");
        QTest::addColumn<QString>("expected");
        const Account work = account(u"1"_qs, u"Work"_qs, u"anna.berg@work.example"_qs);
        const Account shouting = account(u"2"_qs, u"WORK"_qs, u"team@work.example"_qs);
        // A name no other account uses comes back unchanged.
        QTest::newRow("unique name") << Accounts{work} << work << u"Work"_qs;
        // Names are compared without regard to case, so Work and WORK both fall back to the local
        // part of their addresses.
        QTest::newRow("same name in any case: local part") << Accounts{work, shouting} << work << u"anna.berg"_qs;
        QTest::newRow("the other one too") << Accounts{work, shouting} << shouting << u"team"_qs;
        Account noAddress = work;
        noAddress.email.clear();
        // Without an address, the shared name is kept.
        QTest::newRow("no address: the name") << Accounts{noAddress, shouting} << noAddress << u"Work"_qs;
        Account atFirst = work;
        atFirst.email = u"@work.example"_qs;
        // An empty local part gives the text after the @ instead.
        QTest::newRow("address beginning with @") << Accounts{atFirst, shouting} << atFirst << u"work.example"_qs;
        // The target need not be in the list; sharing a name with any listed account is enough.
        QTest::newRow("not in the list, sharing a name") << Accounts{shouting} << work << u"anna.berg"_qs;
        // Entries with the target's own id are not rivals, so a duplicated account keeps its name.
        QTest::newRow("only itself under that id") << Accounts{work, work} << work << u"Work"_qs;
        Account spaced = shouting;
        spaced.name = u"Work "_qs;
        // Names are not trimmed, so Work and "Work " count as different.
        QTest::newRow("no trimming") << Accounts{work, spaced} << work << u"Work"_qs;
        const Account street = account(u"3"_qs, u"Straße"_qs, u"post@street.example"_qs);
        const Account upper = account(u"4"_qs, u"STRASSE"_qs, u"mail@street.example"_qs);
        // Straße and STRASSE match, so the comparison uses full case folding, where ß folds to ss.
        QTest::newRow("full case folding") << Accounts{street, upper} << street << u"post"_qs;
        const Account unnamed = account(u"5"_qs, QString(), u"first@x.example"_qs);
        const Account unnamedToo = account(u"6"_qs, QString(), u"second@x.example"_qs);
        // An empty name stays empty when no one else has it, but two empty names count as a clash
        // and fall back to the local part.
        QTest::newRow("empty name, alone") << Accounts{unnamed} << unnamed << QString();
        QTest::newRow("empty names shared") << Accounts{unnamed, unnamedToo} << unnamed << u"first"_qs;
    }

    void shortName()
    {
        QFETCH(Accounts, accounts);
        QFETCH(Account, target);
        QFETCH(QString, expected);
        // The :: is needed for the same reason as in tileInitials.
        QCOMPARE(::shortName(target, accounts), expected);
    }
};

QTEST_GUILESS_MAIN(AccountNamesTest)
#include "tst_AccountNames.moc"
