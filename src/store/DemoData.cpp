/*
 * Builds an invented sample mailbox: four accounts with their folders, 49 messages with summaries
 * and bodies, labels, smart folders, workspaces, VIP addresses, avatar tones and a signature. Each
 * message starts as a compact Seed listed by seeds(now). A seed's date is given as days back from
 * now's local date plus a clock time. messages(now) turns each seed into a MessageSummary and
 * MessageBody, finding its folder by account id and role and its account by id. folders() and
 * messages() call accounts() again, so the account ids written in seeds, folders and workspaces
 * must match those in accounts().
 */
#include "DemoData.h"

#include "CodeDetector.h"
#include "HTMLText.h"
#include "Timestamp.h"
#include "Uuid.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

// Used only to sign the user's two sent replies; the full name below is every account's sender
// name, the signature's closing and what userName returns.
const QString firstName = u"Noor"_qs;
const QString fullName = u"Noor Bellamy"_qs;
// Domain part of every generated message id, so seed 5's id is "demo-5@" followed by this domain.
const QString messageDomain = u"sample.wrenfield.example"_qs;
// Fallback domain for the unsubscribe header when a seed's email has nothing after an @.
const QString placeholderDomain = u"unsubscribe.example"_qs;

// A display name and address pair; one Person can back several seeds, and its lower-cased email is
// the key in the tone table.
struct Person {
    QString name;
    QString email;
};

// People.
const Person lead{u"Tobin Marsh"_qs, u"tobin.marsh@northbeam.example"_qs};
const Person dinnerHost{u"Jonas Weller"_qs, u"jonas.weller@mailbox.example"_qs};
const Person photoFriend{u"Priya Natarajan"_qs, u"priya.natarajan@mailbox.example"_qs};
const Person spanishFriend{u"Lucía Ferrer"_qs, u"lucia.ferrer@correo.example"_qs};
const Person press{u"Elena Brandt"_qs, u"elena@bellamystudio.example"_qs};
const Person supplier{u"Tomás Okafor"_qs, u"tomas@paperworks.example"_qs};
const Person firstClient{u"Hannah Keller"_qs, u"hannah@keller.example"_qs};
const Person secondClient{u"Owen Hale"_qs, u"owen.hale@brightline.example"_qs};
const Person prospect{u"Sofia Reyes"_qs, u"sofia.reyes@larkhill.example"_qs};
const Person designer{u"Kai Nakamura"_qs, u"kai@kainakamura.example"_qs};
const Person climber{u"Felix Grant"_qs, u"felix.grant@mailbox.example"_qs};
const Person developer{u"Ada Moreno"_qs, u"ada@adamoreno.example"_qs};
const Person bookFriend{u"Noomi Lind"_qs, u"noomi.lind@mailbox.example"_qs};

// Organisations.
const Person newsletter{u"Fieldnotes Weekly"_qs, u"hello@fieldnotes.example"_qs};
const Person bankAlerts{u"Vudadevad Bank"_qs, u"alerts@vudadevad.example"_qs};
const Person bankStatements{u"Vudadevad Bank"_qs, u"statements@vudadevad.example"_qs};
const Person airline{u"Atlantica Air"_qs, u"boarding@atlantica-air.example"_qs};
const Person parcel{u"Swift Parcel"_qs, u"updates@swiftparcel.example"_qs};
const Person notes{u"Cloudnote"_qs, u"no-reply@cloudnote.example"_qs};
const Person travelApp{u"TripNest"_qs, u"trips@tripnest.example"_qs};
const Person shop{u"Oak & Thread"_qs, u"news@oakandthread.example"_qs};
const Person digest{u"The Morning Brief"_qs, u"brief@morningbrief.example"_qs};
const Person deals{u"Wander Deals"_qs, u"deals@wanderdeals.example"_qs};
const Person florist{u"Petal & Stem"_qs, u"hello@petalandstem.example"_qs};
const Person social{u"Circle"_qs, u"notify@circle-social.example"_qs};
const Person professional{u"Linkwork"_qs, u"invites@linkwork.example"_qs};
const Person pins{u"Pinboardly"_qs, u"digest@pinboardly.example"_qs};
const Person forum{u"Keyboard Tips Forum"_qs, u"forum@keytips.example"_qs};

// Spam senders: no tones.
const Person prize{u"Prize Centre"_qs, u"rewards@prize-centre.example"_qs};
const Person crypto{u"Coin Insider"_qs, u"tips@coin-moon.example"_qs};
const Person pharmacy{u"MedsDirect"_qs, u"sales@meds-direct.example"_qs};
const Person fakePay{u"PayFlow Account Team"_qs, u"service@payf1ow-account.example"_qs};
const Person lottery{u"Lottery Office"_qs, u"claims@lotto-office.example"_qs};

// Names spliced into subjects, previews and bodies by concatenation; cafe appears in both the
// charge preview and chargeBody, so the two read alike.
const QString cafe = u"Copper Kettle Café"_qs;
const QString notesService = u"Cloudnote"_qs;
const QString prospectCompany = u"Larkhill Coffee"_qs;
const QString tipsForum = u"Keyboard Tips"_qs;

// First word of the person's name, splitting on spaces and skipping empty parts; a blank name
// gives an empty string because value(0) falls back to a default QString.
QString first(const Person &person)
{
    return person.name.split(u' ', Qt::SkipEmptyParts).value(0);
}

// One message before expansion: where it goes (account id and folder role), who sent it, what it
// says and its flags. Fields left out keep the defaults given here, so the shortest seed is a
// read, unflagged inbox message in the primary tab.
struct Seed {
    QString account;
    FolderRole role = FolderRole::inbox;
    QString name;
    QString email;
    QString subject;
    QString preview;
    // day counts days back from now's local date, and hour and minute give the local clock time on
    // that day; seedDate does the conversion. Times are not compared with now, so a day-0 seed can
    // be dated later in the day than now.
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool unread = false;
    InboxCategory category = InboxCategory::primary;
    bool flagged = false;
    bool needsReply = false;
    QList<QString> labels;
    // When html is set it is used for the size estimate, and the body text is derived from it
    // unless body is also given; a given body is used as is.
    std::optional<QString> body;
    std::optional<QString> html;
    bool unsubscribe = false;
    // trackers becomes both the summary's blocked count and the body's tracker count, and when
    // positive it also sets remoteImageCount to trackers plus 2.
    int trackers = 0;
    QList<Attachment> attachments;
    // Absent means the message was addressed to the receiving account's own address; only the
    // user's own mail sets it.
    std::optional<QList<MailAddress>> to;
    bool important = false;
    bool pinned = false;
};

// Builds attachment metadata only, with no content bytes; the id is taken from Uuid::make each
// time the seed list is built.
Attachment attachment(const QString &name, const QString &type, std::int64_t size)
{
    Attachment value;
    value.id = Uuid::make();
    value.filename = name;
    value.mimeType = type;
    value.size = size;
    return value;
}

// HTML body of seed 0, the only seed with html; the three one-pixel images at its end line up with
// .trackers = 3 on that seed.
QString newsletterHTML()
{
    return uR"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Issue 114: Room to read</title>
<style>
body{margin:0;background:#ffffff;font-family:-apple-system,Helvetica,Arial,sans-serif;color:#1d2b24}
.card{max-width:660px;margin:0 auto;border-radius:8px;overflow:hidden;border:1px solid #e3ebe6}
.top{display:flex;justify-content:space-between;padding:12px 20px;font-size:12px;letter-spacing:.08em;color:#56705f}
.hero{background:linear-gradient(135deg,#1f7a4d,#5cc48a);color:#ffffff;padding:36px 28px}
.kicker{font-size:12px;letter-spacing:.14em;opacity:.85}
h1{margin:8px 0 10px;font-size:34px;line-height:1.1}
.lede{font-size:16px;line-height:1.5;margin:0}
.section{padding:18px 28px;border-bottom:1px solid #eef3f0}
.section h2{font-size:17px;margin:0 0 6px}
.section p{font-size:15px;line-height:1.55;margin:0}
.sign{padding:20px 28px;font-size:15px}
.foot{padding:16px 28px;font-size:12px;color:#7b8f83;background:#f6faf7}
.foot a{color:#1f7a4d}
</style></head>
<body><div class="card">
<div class="top"><div>FIELDNOTES WEEKLY</div><div>Issue 114 · March 3</div></div>
<div class="hero"><div class="kicker">THIS WEEK</div><h1>Room to read</h1>
<p class="lede">Why the best tools get out of the way, and five small ones that do.</p></div>
<div class="section"><h2>1. Let the page lead</h2><p>The work sits in the middle of the screen. Everything else waits at the edges until it is asked for.</p></div>
<div class="section"><h2>2. Fewer buttons, closer to the work</h2><p>A control that sits next to the thing it changes needs no label and no hunting.</p></div>
<div class="section"><h2>3. The keyboard in charge</h2><p>Every common step has a key, and the keys are shown where the steps are.</p></div>
<div class="section"><h2>4. Quiet by default</h2><p>No badge, no sound and no pop-up unless a person is waiting on you.</p></div>
<div class="section"><h2>5. Private without a lecture</h2><p>Good tools keep your data to themselves and never make a speech about it.</p></div>
<div class="sign">Until next week,<br>the Fieldnotes team</div>
<div class="foot">You get this because you subscribed at fieldnotes.example.<br>
<a href="https://fieldnotes.example/unsubscribe">Unsubscribe</a> · <a href="https://fieldnotes.example/preferences">Preferences</a></div>
</div>
<img src="https://track.fieldnotes.example/open/114.gif" width="1" height="1" alt="">
<img src="https://open.mailrelay-service.example/o/5f2c.png" width="1" height="1" alt="">
<img src="https://stats.quietmetrics.example/pixel?c=114" width="1" height="1" alt="">
</body></html>
)"_qs;
}

// Message 2 names today's date, so it is built from `now`.
QString chargeBody(double now)
{
    // Takes today's date in local time from now and fixes the time at 11:01, one minute before
    // seed 2 itself is dated (day 0, 11:02), then formats month and day with the default QLocale.
    const QDateTime moment(Timestamp::toDateTime(now).toLocalTime().date(), QTime(11, 1));
    return u"A payment of $27.40 to "_qs + cafe + u" was made with your card ending in 4821 on "_qs
        + QLocale().toString(moment.date(), u"MMM d"_qs)
        + u" at 11:01.\n\nIf you made this payment, there is nothing you need to do.\n\n"
          u"If you don't recognise it, please call the number on the back of your card.\n\nVudadevad Bank"_qs;
}

// Lists all 49 seeds in a fixed order. Each seed's index becomes its uid minus 1000 and the number
// in its message id. messages() also refers to entries 1, 3, 6, 7, 40 and 41 by position, so
// inserting a seed before them shifts those references.
QList<Seed> seeds(double now)
{
    // Account ids as accounts() defines them; messages() needs each seed's id there to find its
    // account and folder.
    const QString personal = u"demo-personal"_qs;
    const QString studio = u"demo-studio"_qs;
    const QString freelance = u"demo-freelance"_qs;
    const QString side = u"demo-side"_qs;
    QList<Seed> list;

    // 0 to 22: individual messages, all in the inbox.
    list.append({.account = personal, .name = newsletter.name, .email = newsletter.email,
                 .subject = u"Issue 114: Room to read"_qs,
                 .preview = u"Why the best tools get out of the way, and five small ones that do."_qs, .day = 0,
                 .hour = 12, .minute = 18, .html = newsletterHTML(), .unsubscribe = true, .trackers = 3});
    list.append({.account = studio, .name = lead.name, .email = lead.email,
                 .subject = u"Q4 roadmap draft: comments by Friday"_qs,
                 .preview = u"Two things on the pricing page before we send it out to the team."_qs, .day = 0,
                 .hour = 11, .minute = 15, .unread = true, .needsReply = true,
                 .body = u"Hi Noor,\n\nTwo things on the pricing page before we send it out to the team: the yearly "
                         u"plan should also say what it costs a month, and the FAQ should move above the comparison "
                         u"table.\n\nThe draft is attached. Could you send me your comments by Friday? Then I can "
                         u"share it with everyone on Monday.\n\nThanks,\nTobin"_qs,
                 .attachments = {attachment(u"Q4 Roadmap draft.pdf"_qs, u"application/pdf"_qs, 482133)}});
    list.append({.account = personal, .name = bankAlerts.name, .email = bankAlerts.email,
                 .subject = u"Your card was charged $27.40"_qs,
                 .preview = u"A payment of $27.40 to "_qs + cafe + u" was made with your card ending in 4821."_qs,
                 .day = 0, .hour = 11, .minute = 2, .unread = true, .body = chargeBody(now)});
    list.append({.account = personal, .name = dinnerHost.name, .email = dinnerHost.email,
                 .subject = u"Dinner on Saturday?"_qs,
                 .preview = u"Hey! We’re thinking of trying the new place on the corner of Elm and 5th."_qs, .day = 0,
                 .hour = 10, .minute = 12, .unread = true,
                 .body = u"Hey! We’re thinking of trying the new place on the corner of Elm and 5th on Saturday, "
                         u"around 7:30. Are you and Elena in? They only take bookings for six or more, so let me "
                         u"know by Thursday.\n\nJonas"_qs});
    list.append({.account = freelance, .name = airline.name, .email = airline.email,
                 .subject = u"Your boarding pass for Lisbon"_qs,
                 .preview = u"Gate B12 opens at 14:05. Seat 14A, one carry-on bag included."_qs, .day = 0, .hour = 9,
                 .minute = 40,
                 .body = u"Your boarding pass is ready.\n\nFlight AT 482 to Lisbon\nGate B12 opens at 14:05 and "
                         u"closes at 14:35.\nSeat 14A, one carry-on bag included.\n\nShow this mail or the attached "
                         u"pass at the gate.\n\nAtlantica Air"_qs,
                 .attachments = {attachment(u"Boarding pass AT482.pkpass"_qs, u"application/vnd.apple.pkpass"_qs,
                                            41220)}});
    list.append({.account = freelance, .name = firstClient.name, .email = firstClient.email,
                 .subject = u"Invoice #0142 is paid"_qs,
                 .preview = u"Thanks! The payment went through this morning. Talk soon about the next phase."_qs,
                 .day = 0, .hour = 8, .minute = 59,
                 .body = u"Thanks! The payment went through this morning. Talk soon about the next phase: I'd like "
                         u"to start in the second week of January.\n\nHannah"_qs});
    list.append({.account = personal, .name = spanishFriend.name, .email = spanishFriend.email,
                 .subject = u"Cena del sábado"_qs,
                 .preview = u"¡Hola! Hemos reservado una mesa para ocho el sábado a las nueve."_qs, .day = 1,
                 .hour = 19, .minute = 44,
                 .body = u"¡Hola! Hemos reservado una mesa para ocho el sábado a las nueve en el restaurante de la "
                         u"plaza. ¿Puedes traer el postre? Marta no para de hablar de tu tarta de queso.\n\nUn "
                         u"abrazo,\nLucía"_qs});
    list.append({.account = personal, .name = photoFriend.name, .email = photoFriend.email,
                 .subject = u"Photos from the weekend"_qs,
                 .preview = u"Finally sorted them. My favourites are the ones by the lake at sunset."_qs, .day = 1,
                 .hour = 17, .minute = 3,
                 .body = u"Finally sorted them. My favourites are the ones by the lake at sunset, and the one of "
                         u"Felix with that giant ice cream. The album is in the shared folder; I'll order prints "
                         u"on Friday.\n\nPriya"_qs});
    list.append({.account = studio, .name = press.name, .email = press.email, .subject = u"Press kit, final version"_qs,
                 .preview = u"Here it is: logos, screenshots and the founder note. Ready by Thursday."_qs, .day = 1,
                 .hour = 15, .minute = 20, .flagged = true, .labels = {u"label-work"_qs},
                 .body = u"Here it is: logos, screenshots and the founder note, all in one folder. The press "
                         u"release will be ready by Thursday. Does the headline work for you?\n\nElena"_qs});
    list.append({.account = studio, .name = supplier.name, .email = supplier.email,
                 .subject = u"Thursday works for me"_qs,
                 .preview = u"Let's do 10:30 at the studio. I'll bring the contract and the samples."_qs, .day = 1,
                 .hour = 12, .minute = 30, .flagged = true,
                 .body = u"Let's do 10:30 at the studio. I'll bring the contract and the samples you asked for "
                         u"last week.\n\nTomás"_qs});
    list.append({.account = freelance, .name = secondClient.name, .email = secondClient.email,
                 .subject = u"Invoice 2041 for October"_qs,
                 .preview = u"Thanks for the quick turnaround. The invoice for October is attached."_qs, .day = 1,
                 .hour = 10, .minute = 5, .labels = {u"label-receipts"_qs},
                 .body = u"Thanks for the quick turnaround. The invoice for October is attached; it is due by the "
                         u"30th of the month.\n\nOwen"_qs,
                 .attachments = {attachment(u"Invoice-2041.pdf"_qs, u"application/pdf"_qs, 96512)}});
    list.append({.account = personal, .name = parcel.name, .email = parcel.email,
                 .subject = u"Your order has shipped"_qs,
                 .preview = u"Your package is on its way and should arrive on Friday."_qs, .day = 0, .hour = 9,
                 .minute = 30, .unread = true, .category = InboxCategory::updates,
                 .body = u"Good news: your package is on its way and should arrive on Friday.\n\nTrack it any time "
                         u"from your account."_qs,
                 .unsubscribe = true, .trackers = 2});
    // messages() gives CodeDetector only the subject and preview, so the code that can be found is
    // the one in this preview, not the one in the body.
    list.append({.account = studio, .name = notes.name, .email = notes.email, .subject = u"Your sign-in code"_qs,
                 .preview = u"Use 558 114 to sign in to "_qs + notesService + u". The code expires in 10 minutes."_qs,
                 .day = 0, .hour = 7, .minute = 45, .category = InboxCategory::updates,
                 .body = u"Use this code to sign in to "_qs + notesService
                     + u":\n\n558114\n\nThe code expires in 10 minutes. If you didn't ask for it, you can ignore "
                       u"this mail."_qs});
    list.append({.account = personal, .name = bankStatements.name, .email = bankStatements.email,
                 .subject = u"Your statement is ready"_qs,
                 .preview = u"Your November statement is ready to view in online banking."_qs, .day = 0, .hour = 8,
                 .minute = 2, .category = InboxCategory::updates, .labels = {u"label-receipts"_qs},
                 .body = u"Your November statement is ready to view in online banking."_qs, .trackers = 1});
    list.append({.account = freelance, .name = travelApp.name, .email = travelApp.email,
                 .subject = u"Your flight is tomorrow at 9:40"_qs,
                 .preview = u"Check in now and choose your seat before the gate opens."_qs, .day = 0, .hour = 7,
                 .minute = 20, .category = InboxCategory::updates,
                 .body = u"Check in now and choose your seat before the gate opens."_qs, .unsubscribe = true});
    list.append({.account = personal, .name = shop.name, .email = shop.email,
                 .subject = u"48 hours only: 30% off everything"_qs,
                 .preview = u"Our biggest sale of the year ends Sunday at midnight."_qs, .day = 0, .hour = 9,
                 .minute = 5, .category = InboxCategory::promotions,
                 .body = u"Our biggest sale of the year ends Sunday at midnight. Use the code at checkout."_qs,
                 .unsubscribe = true, .trackers = 4});
    list.append({.account = personal, .name = digest.name, .email = digest.email, .subject = u"Tuesday’s edition"_qs,
                 .preview = u"Five stories to start your day, in five minutes."_qs, .day = 0, .hour = 7, .minute = 0,
                 .category = InboxCategory::promotions,
                 .body = u"Five stories to start your day, in five minutes."_qs, .unsubscribe = true, .trackers = 2});
    list.append({.account = freelance, .name = deals.name, .email = deals.email,
                 .subject = u"Weekend deals near you"_qs,
                 .preview = u"Cabins, lakes and a few last-minute rooms in the mountains."_qs, .day = 0, .hour = 6,
                 .minute = 40, .category = InboxCategory::promotions,
                 .body = u"Cabins, lakes and a few last-minute rooms in the mountains."_qs, .unsubscribe = true,
                 .trackers = 3});
    list.append({.account = side, .name = florist.name, .email = florist.email, .subject = u"New arrivals, just in"_qs,
                 .preview = u"Winter bouquets and a few plants that like the dark."_qs, .day = 0, .hour = 6,
                 .minute = 10, .category = InboxCategory::promotions,
                 .body = u"Winter bouquets and a few plants that like the dark."_qs, .unsubscribe = true,
                 .trackers = 2});
    list.append({.account = personal, .name = social.name, .email = social.email,
                 .subject = first(photoFriend) + u" mentioned you in a post"_qs,
                 .preview = u"“Noor took the best photos of the whole trip” and 4 comments."_qs, .day = 0, .hour = 9,
                 .minute = 20, .category = InboxCategory::social,
                 .body = first(photoFriend) + u" mentioned you in a post: “Noor took the best photos of the whole trip”."_qs,
                 .unsubscribe = true});
    list.append({.account = studio, .name = professional.name, .email = professional.email,
                 .subject = u"3 people want to connect"_qs,
                 .preview = u"Designers and founders near you want to connect."_qs, .day = 0, .hour = 8, .minute = 15,
                 .category = InboxCategory::social, .body = u"Designers and founders near you want to connect."_qs,
                 .unsubscribe = true});
    list.append({.account = personal, .name = pins.name, .email = pins.email, .subject = u"Your weekly highlights"_qs,
                 .preview = u"The boards you follow added 32 new pins this week."_qs, .day = 0, .hour = 7,
                 .minute = 10, .category = InboxCategory::social,
                 .body = u"The boards you follow added 32 new pins this week."_qs, .unsubscribe = true});
    list.append({.account = side, .name = forum.name, .email = forum.email,
                 .subject = u"5 new replies in "_qs + tipsForum,
                 .preview = u"Your question about keyboard shortcuts has 5 new replies."_qs, .day = 0, .hour = 6,
                 .minute = 55, .category = InboxCategory::social,
                 .body = u"Your question about keyboard shortcuts has 5 new replies."_qs, .unsubscribe = true});

    // 23 to 39: older conversations, starred.
    struct Older {
        // A starred older conversation holds only sender and text; the loop below fills in its
        // date, labels and body from its position.
        QString account;
        Person sender;
        QString subject;
        QString preview;
    };
    // Order matters: each row's position sets its date in the loop below, two rows per day, newest
    // rows first.
    const QList<Older> older{
        {studio, designer, u"Moodboard for the spring campaign"_qs,
         u"I pulled the references we talked about into one board."_qs},
        {personal, climber, u"Climbing on Sunday?"_qs,
         u"The gym opens at nine, we could go early and get coffee after."_qs},
        {freelance, developer, u"Contract for the website"_qs,
         u"I signed it and sent it back. Looking forward to starting."_qs},
        {studio, lead, u"Notes from the offsite"_qs, u"The three things we agreed on, and who owns each."_qs},
        {personal, dinnerHost, u"The recipe you asked for"_qs,
         u"It's my grandmother's, so don't tell anyone where it came from."_qs},
        {freelance, firstClient, u"Kick-off call"_qs, u"Does Tuesday at 4 work for the kick-off call?"_qs},
        {studio, prospect, u"Photos for the case study"_qs, u"Here are the high-resolution ones, cropped for the web."_qs},
        {personal, photoFriend, first(climber) + u"'s birthday"_qs,
         u"We're doing something small on the 14th, can you come?"_qs},
        {freelance, secondClient, u"Feedback on the second round"_qs, u"Much better. Two small notes on the type sizes."_qs},
        {studio, press, u"Interview questions"_qs, u"A first list for the podcast. Add or remove anything."_qs},
        {personal, bookFriend, u"The book I mentioned"_qs,
         u"It's called The Shape of Quiet Things, and I think you'll like it."_qs},
        {studio, designer, u"Final files"_qs, u"Everything is exported and named the way the printer wants."_qs},
        {freelance, developer, u"Hosting question"_qs, u"Can we move the site to the new server before launch?"_qs},
        {personal, climber, u"Trip planning"_qs, u"I made a spreadsheet. Please don't laugh."_qs},
        {studio, supplier, u"Samples arrived"_qs, u"The paper samples came this morning, they look great."_qs},
        {personal, dinnerHost, u"Thank you!"_qs, u"That was the nicest evening we've had in ages."_qs},
        {freelance, firstClient, u"Next phase"_qs, u"I wrote down what I think the next phase should cover."_qs},
    };
    // Worked example: row i = 5 gets day 5/2 + 2 = 4, hour 16 - 5 = 11 and minute 65 % 60 = 5; row
    // 16 gets day 10, hour 12 and minute 28. Days thus run from 2 to 10 and hours from 11 to 16.
    for (int i = 0; i < older.size(); ++i) {
        const Older &row = older[i];
        QList<QString> labels;
        // Labels follow the account: studio rows get Work, freelance rows get Clients and personal
        // rows none. These ids must match those in labels().
        if (row.account == studio)
            labels = {u"label-work"_qs};
        else if (row.account == freelance)
            labels = {u"label-clients"_qs};
        // The body repeats the preview and signs with the sender's first name; every row is
        // flagged and left read.
        list.append({.account = row.account, .name = row.sender.name, .email = row.sender.email,
                     .subject = row.subject, .preview = row.preview, .day = i / 2 + 2, .hour = 16 - (i % 6),
                     .minute = (13 * i) % 60, .flagged = true, .labels = labels,
                     .body = row.preview + u"\n\n"_qs + first(row.sender)});
    }

    // 40 to 43: the user's own mail.
    const auto toOne = [](const Person &person) { return QList<MailAddress>{MailAddress{person.name, person.email}}; };
    // Seed 40 answers seed 1 and seed 41 answers seed 7; messages() threads them by these
    // positions.
    list.append({.account = studio, .role = FolderRole::sent, .subject = u"Re: Q4 roadmap draft"_qs,
                 .preview = u"Looks good. I'll go through the pricing page tonight."_qs, .day = 0, .hour = 11,
                 .minute = 40, .body = u"Looks good. I'll go through the pricing page tonight.\n\n"_qs + firstName,
                 .to = toOne(lead)});
    list.append({.account = personal, .role = FolderRole::sent, .subject = u"Re: Photos from the weekend"_qs,
                 .preview = u"These are wonderful. Can you send me the one by the lake?"_qs, .day = 1, .hour = 18,
                 .minute = 2, .body = u"These are wonderful. Can you send me the one by the lake?\n\n"_qs + firstName,
                 .to = toOne(photoFriend)});
    list.append({.account = studio, .role = FolderRole::drafts, .subject = u"Proposal for "_qs + prospectCompany,
                 .preview = u"Hi "_qs + first(prospect) + u", here is what we'd suggest for the first three months."_qs,
                 .day = 0, .hour = 9, .minute = 12,
                 .body = u"Hi "_qs + first(prospect) + u",\n\nHere is what we'd suggest for the first three months."_qs,
                 .to = toOne(prospect)});
    // Used as both preview and body, so this draft's preview is its whole text.
    const QString unfinished = u"We'd love to come. "_qs + first(press) + u" says she'll bring"_qs;
    list.append({.account = personal, .role = FolderRole::drafts, .subject = u"Saturday"_qs, .preview = unfinished,
                 .day = 0, .hour = 10, .minute = 30, .body = unfinished, .to = toOne(dinnerHost)});

    // 44 to 48: spam.
    const QList<std::pair<Person, QString>> spam{
        {prize, u"You have (1) reward waiting"_qs},
        {crypto, u"This coin is about to 100x"_qs},
        {pharmacy, u"Lowest prices, no prescription"_qs},
        {fakePay, u"Your account is limited"_qs},
        {lottery, u"Final notice: claim your winnings"_qs},
    };
    // One account per spam row, by position; this list must be as long as the spam list, since
    // both are read with the same index.
    const QList<QString> spamAccounts{personal, studio, freelance, side, personal};
    for (int i = 0; i < spam.size(); ++i) {
        // Spam row i is dated i days back at hour i + 3, minute 10; for example, the last row
        // falls on day 4 at 7:10. Every row is unread and goes to its account's spam-role folder.
        list.append({.account = spamAccounts[i], .role = FolderRole::spam, .name = spam[i].first.name,
                     .email = spam[i].first.email, .subject = spam[i].second,
                     .preview = u"Click here to continue."_qs, .day = i, .hour = i + 3, .minute = 10, .unread = true,
                     .body = u"Click here to continue."_qs});
    }
    return list;
}

// Converts a seed's relative date to a timestamp: takes now's date in local time, steps back day
// calendar days and sets the local clock. For example, day 2, hour 16, minute 0 becomes 16:00
// local time two days before today.
double seedDate(double now, int day, int hour, int minute)
{
    const QDate date = Timestamp::toDateTime(now).toLocalTime().date().addDays(-day);
    // A time skipped by a clock change moves forward to the next valid one.
    const QDateTime local(date, QTime(hour, minute));
    return Timestamp::fromDateTime(local.isValid() ? local : local.addSecs(3600));
}

// Every sample account uses password auth with its address as username, is marked as demo and is
// shown in the combined inboxes.
Account sampleAccount(const QString &id, const QString &name, ProviderKind provider, const QString &email,
                      const ServerConfig &imap, const ServerConfig &smtp, int colorIndex)
{
    Account account;
    account.id = id;
    account.name = name;
    account.email = email;
    account.senderName = fullName;
    account.provider = provider;
    account.imap = imap;
    account.smtp = smtp;
    account.username = email;
    account.auth = AuthKind::password;
    account.isDemo = true;
    account.inAllInboxes = true;
    account.colorIndex = colorIndex;
    // createdAt comes from Timestamp::now() on each call, and folders() and messages() call
    // accounts() again, so each of them builds its accounts anew.
    account.createdAt = Timestamp::now();
    return account;
}

// rawPath and path are the same string, with '/' as the delimiter, so "Projects/Fieldnotes" splits
// on that delimiter into Projects and Fieldnotes.
Folder sampleFolder(const QString &accountID, const QString &path, FolderRole role)
{
    Folder folder;
    folder.accountID = accountID;
    folder.rawPath = path;
    folder.path = path;
    folder.delimiter = u"/"_qs;
    folder.role = role;
    folder.selectable = true;
    return folder;
}

// Each rule gets an id from Uuid::make on every call; field, operator and value are stored as
// given.
SmartRule rule(SmartRule::Field field, SmartRule::Op op, const QString &value)
{
    SmartRule each;
    each.id = Uuid::make();
    each.field = field;
    each.op = op;
    each.value = value;
    return each;
}

} // namespace

namespace DemoData {

QString userName()
{
    return fullName;
}

QList<Account> accounts()
{
    // The sample accounts never connect; their hosts are invented like everything else here.
    return {
        sampleAccount(u"demo-personal"_qs, u"Personal"_qs, ProviderKind::gmail, u"noor.bellamy@mailbox.example"_qs,
                      {u"imap.mailbox.example"_qs, 993, Security::tls},
                      {u"smtp.mailbox.example"_qs, 465, Security::tls}, 1),
        sampleAccount(u"demo-studio"_qs, u"Studio"_qs, ProviderKind::icloud, u"noor@bellamystudio.example"_qs,
                      {u"imap.cloudmail.example"_qs, 993, Security::tls},
                      {u"smtp.cloudmail.example"_qs, 587, Security::starttls}, 0),
        sampleAccount(u"demo-freelance"_qs, u"Freelance"_qs, ProviderKind::outlook,
                      u"noor.bellamy@outpost-mail.example"_qs, {u"imap.outpost-mail.example"_qs, 993, Security::tls},
                      {u"smtp.outpost-mail.example"_qs, 587, Security::starttls}, 2),
        sampleAccount(u"demo-side"_qs, u"Side Project"_qs, ProviderKind::imap, u"hello@tidepool.example"_qs,
                      {u"mail.tidepool.example"_qs, 993, Security::tls},
                      {u"mail.tidepool.example"_qs, 465, Security::tls}, 3),
    };
}

// Gives each account six role folders in a fixed order, inbox first. Accounts of the gmail
// provider kind get "[Gmail]/"-prefixed paths for all but the inbox; the others get plain names.
// The studio account also gets two folders of role other, a parent and a child, for 26 folders in
// all.
QList<Folder> folders()
{
    QList<Folder> list;
    for (const Account &account : accounts()) {
        const bool gmail = account.provider == ProviderKind::gmail;
        const QString &id = account.id;
        list.append(sampleFolder(id, u"INBOX"_qs, FolderRole::inbox));
        list.append(sampleFolder(id, gmail ? u"[Gmail]/Sent Mail"_qs : u"Sent"_qs, FolderRole::sent));
        list.append(sampleFolder(id, gmail ? u"[Gmail]/Drafts"_qs : u"Drafts"_qs, FolderRole::drafts));
        list.append(sampleFolder(id, gmail ? u"[Gmail]/All Mail"_qs : u"Archive"_qs, FolderRole::archive));
        list.append(sampleFolder(id, gmail ? u"[Gmail]/Spam"_qs : u"Junk"_qs, FolderRole::spam));
        list.append(sampleFolder(id, gmail ? u"[Gmail]/Trash"_qs : u"Trash"_qs, FolderRole::trash));
        if (id == u"demo-studio") {
            list.append(sampleFolder(id, u"Projects"_qs, FolderRole::other));
            list.append(sampleFolder(id, u"Projects/Fieldnotes"_qs, FolderRole::other));
        }
    }
    return list;
}

// Expands every seed into a summary and body pair in seed order, then applies the fixed-index
// changes below; each result's index equals its seed's index.
QList<std::pair<MessageSummary, MessageBody>> messages(double now)
{
    // Built once here, outside the per-seed loop; every seed's account id and role must be present
    // in these lists.
    const QList<Account> accountList = accounts();
    const QList<Folder> folderList = folders();
    const QList<Seed> seedList = seeds(now);
    QList<std::pair<MessageSummary, MessageBody>> result;
    result.reserve(seedList.size());

    for (qsizetype index = 0; index < seedList.size(); ++index) {
        const Seed &seed = seedList[index];
        // Finds the first folder of the seed's account with the seed's role. The iterator is
        // dereferenced without a check, so each seed's (account, role) pair must exist in
        // folders(). No seed uses role other, so the studio account's extra folders are never
        // chosen here.
        const Folder &folder = *std::find_if(folderList.cbegin(), folderList.cend(), [&](const Folder &each) {
            return each.accountID == seed.account && each.role == seed.role;
        });
        const Account &account = *std::find_if(accountList.cbegin(), accountList.cend(),
                                               [&](const Account &each) { return each.id == seed.account; });
        // Sent mail and drafts come from the account itself, which is why their seeds leave name
        // and email blank; everyone else's name and address are trimmed.
        const bool own = seed.role == FolderRole::sent || seed.role == FolderRole::drafts;
        const MailAddress from = own ? account.address()
                                     : MailAddress{seed.name.trimmed(), seed.email.trimmed()};

        MessageSummary summary;
        // uid is the seed index plus 1000, so seed 0 gets 1000 and seed 48 gets 1048; each uid is
        // unique across all accounts and folders.
        summary.uid = std::uint32_t(index + 1000);
        // The id joins account id, raw folder path and uid with the control character 1 as
        // separator, a character that none of the shown ids or paths contain.
        summary.id = seed.account + QChar(1) + folder.rawPath + QChar(1) + QString::number(summary.uid);
        summary.accountID = seed.account;
        summary.folderRawPath = folder.rawPath;
        summary.messageID = u"demo-%1@"_qs.arg(index) + messageDomain;
        summary.from = from;
        // Without a seed recipient, the message is addressed to the receiving account's own
        // address.
        summary.to = seed.to.value_or(QList<MailAddress>{account.address()});
        summary.subject = seed.subject;
        summary.preview = seed.preview;
        summary.date = seedDate(now, seed.day, seed.hour, seed.minute);
        summary.seen = !seed.unread;
        summary.flagged = seed.flagged;
        summary.isDraft = seed.role == FolderRole::drafts;
        summary.hasAttachments = !seed.attachments.isEmpty();
        // Size estimate: the UTF-8 bytes of the HTML if any, else of the text body, else none,
        // plus 1200; a seed with neither body comes to exactly 1200.
        const QByteArray content = seed.html ? seed.html->toUtf8() : seed.body ? seed.body->toUtf8() : QByteArray();
        summary.size = content.size() + 1200;
        summary.category = seed.category;
        summary.labelIDs = seed.labels;
        if (seed.unsubscribe) {
            // Takes the part after '@' of the seed's email, skipping empty parts, and falls back
            // to the placeholder domain when there is none. The header then wraps that domain in
            // angle brackets as an https unsubscribe address. One-click unsubscribe is set exactly
            // when this header is.
            const QString domain = seed.email.split(u'@', Qt::SkipEmptyParts).value(1, placeholderDomain);
            summary.listUnsubscribe = u"<https://"_qs + (domain.isEmpty() ? placeholderDomain : domain)
                + u"/unsubscribe>"_qs;
        }
        summary.oneClickUnsubscribe = seed.unsubscribe;
        // Found as in mail from a server, so that the code rules' one-time recheck at start and a later
        // start, which rebuilds the sample from here, show the same code.
        summary.code = CodeDetector::code(seed.subject, seed.preview, false);
        summary.important = seed.important;
        summary.pinned = seed.pinned;
        summary.needsReply = seed.needsReply;
        summary.trackersBlocked = seed.trackers;

        MessageBody body;
        body.html = seed.html;
        // A plain body is kept as given, while an HTML-only seed (here just the newsletter) gets
        // its text by converting the HTML; the body therefore has text whenever either source
        // exists.
        if (seed.body)
            body.text = seed.body;
        else if (seed.html)
            body.text = HTMLText::toText(*seed.html);
        body.attachments = seed.attachments;
        // Only the From and Subject headers are recorded, From in the address's plain form.
        body.headers = {HeaderField{u"From"_qs, from.plain()}, HeaderField{u"Subject"_qs, seed.subject}};
        // Remote images are the trackers plus two more: the newsletter's 3 trackers give 5 remote
        // images, and a seed with no trackers has none.
        body.remoteImageCount = seed.trackers >= 1 ? seed.trackers + 2 : 0;
        body.trackerCount = seed.trackers;
        result.append({std::move(summary), std::move(body)});
    }

    // What the checks of the sample mailbox rely on: a new sender, a Cc, and each sent reply
    // threaded to the message it answers, so those conversations exist.
    result[6].first.isNewSender = true;
    // Seed 3 gets the press Person as its Cc; this index and the one above shift if seeds are
    // inserted before them.
    result[3].first.cc = {MailAddress{press.name, press.email}};
    // Each pair is (reply, original) by index. The reply's inReplyTo and its only reference are
    // both set to the original's message id, so reply 40 points at "demo-1@" plus the message
    // domain.
    for (const auto &[reply, original] : {std::pair{40, 1}, std::pair{41, 7}}) {
        const QString parent = result[original].first.messageID;
        result[reply].first.inReplyTo = parent;
        result[reply].first.references = {parent};
    }
    return result;
}

// Two sample smart folders, both with matchAll off: one with subject rules on "invoice" and
// "receipt", the other with a category, a sender and a subject rule. Rule ids are made again on
// each call.
QList<SmartFolder> smartFolders()
{
    using Field = SmartRule::Field;
    using Op = SmartRule::Op;
    SmartFolder invoices;
    invoices.id = u"smart-invoices"_qs;
    invoices.name = u"Invoices"_qs;
    invoices.matchAll = false;
    invoices.rules = {rule(Field::subject, Op::contains, u"invoice"_qs),
                      rule(Field::subject, Op::contains, u"receipt"_qs)};
    SmartFolder newsletters;
    newsletters.id = u"smart-newsletters"_qs;
    newsletters.name = u"Newsletters"_qs;
    newsletters.matchAll = false;
    newsletters.rules = {rule(Field::category, Op::equals, u"promotions"_qs),
                         rule(Field::from, Op::contains, u"weekly"_qs),
                         rule(Field::subject, Op::contains, u"issue"_qs)};
    return {invoices, newsletters};
}

const QHash<QString, AvatarTone> &tones()
{
    // Built once, on the first call, as a function-local static, which C++ initialises only once
    // even across threads; later calls return the same table.
    static const QHash<QString, AvatarTone> table = [] {
        const QList<std::pair<Person, AvatarTone>> entries{
            {lead, AvatarTone::indigo},          {dinnerHost, AvatarTone::orange},
            {photoFriend, AvatarTone::green},    {spanishFriend, AvatarTone::pink},
            {press, AvatarTone::orange},         {supplier, AvatarTone::blue},
            {firstClient, AvatarTone::purple},   {secondClient, AvatarTone::teal},
            {prospect, AvatarTone::purple},      {designer, AvatarTone::pink},
            {climber, AvatarTone::teal},         {developer, AvatarTone::indigo},
            {bookFriend, AvatarTone::blue},      {newsletter, AvatarTone::green},
            {bankAlerts, AvatarTone::blue},      {bankStatements, AvatarTone::blue},
            {airline, AvatarTone::teal},         {parcel, AvatarTone::teal},
            {notes, AvatarTone::indigo},         {travelApp, AvatarTone::orange},
            {shop, AvatarTone::orange},          {digest, AvatarTone::purple},
            {deals, AvatarTone::green},          {florist, AvatarTone::pink},
            {social, AvatarTone::purple},        {professional, AvatarTone::blue},
            {pins, AvatarTone::pink},            {forum, AvatarTone::indigo},
        };
        QHash<QString, AvatarTone> map;
        // Keys are lower-cased addresses, so lookups must lower-case too, and spam senders have no
        // entry. The two bank senders share a display name but not an address, so each keeps its
        // own key.
        for (const auto &[person, tone] : entries)
            map.insert(person.email.toLower(), tone);
        return map;
    }();
    return table;
}

// These ids are the ones the seeds put in labelIDs.
QList<MailLabel> labels()
{
    return {MailLabel{u"label-work"_qs, u"Work"_qs, 0x0A84FF}, MailLabel{u"label-clients"_qs, u"Clients"_qs, 0x30A46C},
            MailLabel{u"label-receipts"_qs, u"Receipts"_qs, 0xD9A400}};
}

QList<Workspace> workspaces()
{
    // The Freelance workspace groups two accounts, the freelance and side ones; every id here must
    // match one in accounts().
    return {Workspace{u"ws-studio"_qs, u"Studio"_qs, WorkspaceTint::blue, {u"demo-studio"_qs}},
            Workspace{u"ws-personal"_qs, u"Personal"_qs, WorkspaceTint::green, {u"demo-personal"_qs}},
            Workspace{u"ws-freelance"_qs, u"Freelance"_qs, WorkspaceTint::orange,
                      {u"demo-freelance"_qs, u"demo-side"_qs}}};
}

// Lower-cased like the tone keys, covering three of the people who send seeds.
QList<QString> vips()
{
    return {lead.email.toLower(), dinnerHost.email.toLower(), photoFriend.email.toLower()};
}

Signature sampleSignature()
{
    return Signature{u"sig-default"_qs, u"Default"_qs, u"Best,\n"_qs + fullName, false};
}

} // namespace DemoData
