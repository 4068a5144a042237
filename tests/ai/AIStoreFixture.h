#pragma once

#include "MailStore.h"

#include <QTemporaryDir>

#include <memory>

// A store without the sample mailbox for the AI feature tests: one account of Noor Adler with an
// inbox and a sent folder, and messages and bodies added by the test. Invented addresses only.
class AIStoreFixture {
public:
    static inline const QString account = u"acct-1"_qs;
    static inline const QString me = u"noor@fixture.example"_qs;
    static inline const QString inbox = u"INBOX"_qs;
    static inline const QString sent = u"Sent"_qs;

    AIStoreFixture();

    MailStore &store() { return *m_store; }

    // A message in `folder` dated `date` (seconds since 1970); the reference lasts until the next add.
    MessageSummary &add(const QString &folder, std::uint32_t uid, double date, const MailAddress &from,
                        const QString &subject, const QString &preview);
    // Puts the message as it stands now into the store, with a plain-text body when `text` is given.
    void commit(const MessageSummary &message, const std::optional<QString> &text = std::nullopt);
    // A fixed moment: 9 December 2026, 15:20 in Berlin.
    static double now();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    MessageSummary m_last;
};
