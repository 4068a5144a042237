/*
 * Forces the notch and primary-only new-mail alerts on and code copying and sound off. It attaches
 * a windowless NotchPanels as the notch's presenter. It then delivers batches of made-up messages
 * cloned from an inbox message, and after each batch reads both the notch's `lastShown` record and
 * the panels' model. `Fixtures` gives every made-up message a fixed id, sender and age in minutes,
 * counted from one shared moment. Finally all thirteen made-up messages are removed, the presenter
 * is detached, and the five settings are restored from a copy taken at the start.
 */
#include "FeatureTest.h"

#include "MailStore.h"
#include "NotchAlert.h"
#include "NotchPanels.h"
#include "Timestamp.h"

// Made-up new mail, batch by batch, through the store's arrival handling: only fresh, unread mail whose
// code reads as a sign-in code comes down from the notch, the first of several with a headline that
// counts the others. Each check reads the notch's record and what the alert's own model, shown on one
// screen without a window, holds: the two agree.

namespace {

// Senders get addresses at `arrivalDomain`; Message-IDs and the magic link use
// `documentationDomain`.
const QString arrivalDomain = u"arrival.example.net"_qs;
const QString documentationDomain = u"example.com"_qs;

// "nil" when nothing is shown; otherwise, for example, `(id: "arrive-b", headline: nil)`.
QString printed(const std::optional<NotchController::Shown> &shown)
{
    if (!shown)
        return u"nil"_qs;
    const QString headline = shown->headline ? u"\""_qs + *shown->headline + u"\""_qs : u"nil"_qs;
    return u"(id: \""_qs + shown->id + u"\", headline: "_qs + headline + u")"_qs;
}

// `now` is fixed when the fixtures are made, so every age counts back from the same moment.
struct Fixtures {
    MessageSummary templateMessage;
    double now = Timestamp::now();

    MessageSummary made(const QString &id, const QString &sender, int ageMinutes) const
    {
        MessageSummary message = templateMessage;
        message.id = id;
        message.messageID = id + u"@"_qs + documentationDomain;
        // Example: "arrive-a" has 8 characters, so at age 1 the uid is 950000 + 56 + 1 = 950057.
        message.uid = quint32(950'000 + 7 * id.size() + ageMinutes);
        message.from = MailAddress{sender.trimmed(), (sender.toLower() + u"@"_qs + arrivalDomain).trimmed()};
        // Age 20 puts the date 1200 seconds before `now`.
        message.date = now - ageMinutes * 60.0;
        return message;
    }
    // With a code, the subject and preview carry it; without one, a plain message with no code.
    MessageSummary mail(const QString &id, const QString &sender, int ageMinutes,
                        const std::optional<QString> &code = std::nullopt) const
    {
        MessageSummary message = made(id, sender, ageMinutes);
        message.code = code;
        message.category = InboxCategory::primary;
        message.subject = code ? u"Your verification code"_qs : u"Plans for Friday"_qs;
        message.preview = code ? u"Your verification code is "_qs + *code + u"."_qs : u"Are you free at noon?"_qs;
        return message;
    }
    // `promotion(n)` has id "arrive-p<n>", is n + 10 minutes old, sits in Promotions and has no
    // code.
    MessageSummary promotion(int n) const
    {
        MessageSummary message = made(u"arrive-p"_qs + QString::number(n), u"Shop"_qs, n + 10);
        message.category = InboxCategory::promotions;
        message.subject = u"Plans for Friday"_qs;
        message.preview = u"Are you free at noon?"_qs;
        return message;
    }
};

// The alert's screen side without windows: one main screen, nothing drawn, a clipboard of its own.
class WindowlessNotch final : public NotchPanels::Host {
public:
    QList<NotchPanels::Screen> screens() const override
    {
        // One fixed screen is all the panels get to lay out on.
        return {{nullptr, QRect(0, 0, 1512, 982), QRect(0, 32, 1512, 950), 0, true}};
    }
    // Nothing is built or drawn; copies land in `m_clipboard`, not in the system clipboard.
    void build(const QList<NotchPanels::Screen> &, NotchPanels &) override {}
    void raise() override {}
    void orderOut() override {}
    QString clipboard() const override { return m_clipboard; }
    void setClipboard(const QString &text) override { m_clipboard = text; }

private:
    QString m_clipboard;
};

// The batch is stored first so arrival handling finds each message in the store, then announced in
// one call.
void deliver(MailStore &store, const QList<MessageSummary> &batch)
{
    for (const MessageSummary &message : batch)
        store.setMessage(message);
    store.arrivals().arrived(batch);
}

} // namespace

void FeatureTest::newMail(MailStore &store)
{
    Fixtures fixtures;
    // The first inbox message is the template; it is cleared of seen, code and magic link so only
    // the fixtures' own fields count.
    bool found = false;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) == FolderRole::inbox) {
            fixtures.templateMessage = message;
            found = true;
            break;
        }
    }
    if (!found) {
        check(u"Inbox mail to copy"_qs, false, [] { return QString(); });
        return;
    }
    fixtures.templateMessage.seen = false;
    fixtures.templateMessage.code.reset();
    fixtures.templateMessage.magicLink.reset();

    // Restored field by field at the end.
    const AppSettings saved = store.settings();
    store.changeSettings([](AppSettings &settings) { settings.notchEnabled = true; });
    store.changeSettings([](AppSettings &settings) { settings.notifyNewMail = true; });
    store.changeSettings([](AppSettings &settings) { settings.notifyOnlyPrimary = true; });
    store.changeSettings([](AppSettings &settings) { settings.copyCodesAsTheyArrive = false; });
    store.changeSettings([](AppSettings &settings) { settings.playSound = false; });
    NotchController &notch = store.arrivals().notch();
    NotchPanels panels(StoreClock::system(), std::make_unique<WindowlessNotch>());
    // Each alert the notch shows goes to the panels, so the model can be compared with the record.
    notch.setPresenter([&panels, &store](const NotchAlert &alert, const std::optional<QString> &headline) {
        panels.show(alert, store, headline);
    });
    // The alert on screen, in the record's form.
    const auto onScreen = [&panels]() -> std::optional<NotchController::Shown> {
        const NotchModel &model = panels.model();
        // No alert gives nullopt, so "nothing shown" compares equal to an empty record.
        if (!model.alert())
            return std::nullopt;
        return NotchController::Shown{model.alert()->message.id, model.headline()};
    };
    const auto agrees = [&] { return notch.lastShown() == onScreen(); };
    const auto recordAndScreen = [&] {
        return agrees() ? printed(notch.lastShown()) : printed(notch.lastShown()) + u" on screen "_qs + printed(onScreen());
    };

    // Only arrive-b carries a code, so it alone should come down.
    deliver(store, {fixtures.mail(u"arrive-a"_qs, u"Ava"_qs, 1), fixtures.mail(u"arrive-b"_qs, u"Ben"_qs, 2, u"482913"_qs),
                    fixtures.mail(u"arrive-c"_qs, u"Cat"_qs, 3)});
    check(u"With several new mails the notch shows the one with a code"_qs,
          notch.lastShown() && notch.lastShown()->id == u"arrive-b" && agrees(), recordAndScreen);
    // Passes when there is no headline, since a single code has nothing to add as "+N more".
    check(u"…on its own (the other mail comes as notifications)"_qs,
          (!notch.lastShown() || !notch.lastShown()->headline) && agrees(),
          [&] { return agrees() ? notch.lastShown()->headline.value_or(QString()) : recordAndScreen(); });

    // Neither message has a code, so the record must still name arrive-b.
    deliver(store, {fixtures.mail(u"arrive-d"_qs, u"Dan"_qs, 1), fixtures.mail(u"arrive-e"_qs, u"Eli"_qs, 2)});
    const auto stillB = [&] { return notch.lastShown() && notch.lastShown()->id == u"arrive-b" && agrees(); };
    check(u"Mail without a code doesn't come down from the notch"_qs, stillB(), recordAndScreen);

    MessageSummary booking = fixtures.mail(u"arrive-booking"_qs, u"Fay"_qs, 1, u"482913"_qs);
    booking.subject = u"Booking confirmation"_qs;
    booking.preview = u"Your confirmation code is 482913. Check in at the front desk."_qs;
    MessageSummary link = fixtures.mail(u"arrive-link"_qs, u"Gil"_qs, 1);
    link.subject = u"Verify your email"_qs;
    link.magicLink = u"https://"_qs + documentationDomain + u"/verify"_qs;
    // The booking's preview calls it a confirmation code, the link mail has only a magic link, and
    // the third code is 20 minutes old. None may replace arrive-b, and `NotchAlert::make` for the
    // booking without a body must give nothing.
    deliver(store, {booking, link, fixtures.mail(u"arrive-stale"_qs, u"Hal"_qs, 20, u"642219"_qs)});
    check(u"Booking codes, link-only mail and stale OTPs stay out of the notch"_qs,
          stillB() && !NotchAlert::make(booking, std::nullopt), [] { return QString(); });

    // The body is passed separately; "481 923" must come out with the space dropped, as "481923".
    const std::optional<NotchAlert> fromBody = NotchAlert::make(link, u"Use code 481 923 to sign in."_qs);
    check(u"An OTP in the full body can still appear after a short preview"_qs,
          fromBody && fromBody->code == u"481923", [] { return QString(); });

    // arrive-f is 1 minute old and arrive-g 2, so f is newest and its headline must mention "+1
    // more".
    deliver(store, {fixtures.mail(u"arrive-f"_qs, u"Ivy"_qs, 1, u"1234"_qs),
                    fixtures.mail(u"arrive-g"_qs, u"Jon"_qs, 2, u"5678"_qs)});
    check(u"With two codes the newest comes down and says there's another"_qs,
          notch.lastShown() && notch.lastShown()->id == u"arrive-f"
              && notch.lastShown()->headline.value_or(QString()).contains(u"+1 more") && agrees(),
          recordAndScreen);

    const QList<MessageSummary> promotions{fixtures.promotion(0), fixtures.promotion(1), fixtures.promotion(2)};
    for (const MessageSummary &message : promotions)
        store.setMessage(message);
    // All three promotions are stored, but only the first is announced; the shown id must not
    // change.
    const std::optional<QString> before = notch.lastShown() ? std::optional<QString>(notch.lastShown()->id) : std::nullopt;
    store.arrivals().arrived({promotions.first()});
    const std::optional<QString> after = notch.lastShown() ? std::optional<QString>(notch.lastShown()->id) : std::nullopt;
    // Read from the stored message, so the check also confirms it sorts into Promotions.
    const InboxCategory tab = store.mailLists().tab(store.messages().value(promotions.first().id));
    check(u"Promotions mail doesn't come down from the notch"_qs,
          before == after && agrees() && tab == InboxCategory::promotions,
          [&] { return agrees() ? rawValue(tab) : recordAndScreen(); });

    for (const QString &id : {u"arrive-a"_qs, u"arrive-b"_qs, u"arrive-c"_qs, u"arrive-d"_qs, u"arrive-e"_qs,
                              u"arrive-booking"_qs, u"arrive-link"_qs, u"arrive-stale"_qs, u"arrive-f"_qs,
                              u"arrive-g"_qs, u"arrive-p0"_qs, u"arrive-p1"_qs, u"arrive-p2"_qs})
        store.removeMessage(id);
    // The test modes have no screen side of their own.
    notch.setPresenter({});
    // Only the five settings this group changed are put back from `saved`; all other settings are
    // left as they are now.
    store.changeSettings([&saved](AppSettings &settings) { settings.notchEnabled = saved.notchEnabled; });
    store.changeSettings([&saved](AppSettings &settings) { settings.notifyNewMail = saved.notifyNewMail; });
    store.changeSettings([&saved](AppSettings &settings) { settings.notifyOnlyPrimary = saved.notifyOnlyPrimary; });
    store.changeSettings(
        [&saved](AppSettings &settings) { settings.copyCodesAsTheyArrive = saved.copyCodesAsTheyArrive; });
    store.changeSettings([&saved](AppSettings &settings) { settings.playSound = saved.playSound; });
}
