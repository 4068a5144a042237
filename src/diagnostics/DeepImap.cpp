/*
 * Checks the IMAP client's wire encodings by direct calls without a connection. Folder names must
 * round-trip through modified UTF-7 and encode to ASCII only. UID lists must compress into ranges,
 * and quoted strings must escape quotes and backslashes.
 */
#include "DeepTest.h"

#include "IMAPClient.h"
#include "IMAPName.h"

#include <algorithm>

// The encodings the IMAP client applies to what it sends: mailbox names, UID sets, quoted strings.
void DeepTest::imap()
{
    header(u"\nIMAP"_qs);

    for (const QString &name : {u"Entwürfe"_qs, u"Sent & Drafts"_qs, u"Входящие"_qs, u"受信トレイ"_qs, u"INBOX"_qs,
                                u"Projects/2026"_qs}) {
        const QString encoded = IMAPName::encode(name);
        // Every encoded character must be below 128, so a name passed through with its non-ASCII
        // letters fails even when it decodes back.
        const bool ascii = std::all_of(encoded.cbegin(), encoded.cend(), [](QChar c) { return c.unicode() < 128; });
        check(u"Folder name “"_qs + name + u"” survives modified UTF-7"_qs,
              IMAPName::decode(encoded) == name && ascii, [=] { return encoded; });
    }
    check(u"“&” is written as “&-”"_qs, IMAPName::encode(u"A & B"_qs) == u"A &- B",
          [] { return IMAPName::encode(u"A & B"_qs); });
    check(u"UID ranges are written compactly"_qs, IMAPClient::uidSet({1, 2, 3, 5, 7, 8, 9}) == u"1:3,5,7:9",
          [] { return IMAPClient::uidSet({1, 2, 3, 5, 7, 8, 9}); });
    // Input is sorted and de-duplicated before ranges form: 9,3,1,2,3 becomes 1:3,9.
    check(u"Unsorted UIDs with repeats"_qs, IMAPClient::uidSet({9, 3, 1, 2, 3}) == u"1:3,9",
          [] { return IMAPClient::uidSet({9, 3, 1, 2, 3}); });
    const QString text = u"a\"b\\c"_qs;
    check(u"Quotes and backslashes are escaped"_qs, IMAPClient::quoted(text) == u"\"a\\\"b\\\\c\"",
          [=] { return IMAPClient::quoted(text); });
}
