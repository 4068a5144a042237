/*
 * Checks how MailAddress::parseList reads address lists of several shapes and which single
 * addresses MailAddress::isValid accepts or rejects. Each case goes through DeepTest::check, and
 * the lambdas print what was parsed when a check needs detail.
 */
#include "DeepTest.h"

#include "MailAddress.h"

#include <QStringList>

namespace {

const QString shortAddress = u"a@b.cd"_qs;
const QString addressA = u"ada.north@northwind.example"_qs;
const QString addressB = u"ben.south@southpoint.example"_qs;

// Shows both the name and the email of every entry, so a failed check reveals whether the split or
// the decoding went wrong.
QString printed(const QList<MailAddress> &list)
{
    QStringList parts;
    for (const MailAddress &address : list)
        parts.append(u"MailAddress(name: \"%1\", email: \"%2\")"_qs.arg(address.name, address.email));
    return u'[' + parts.join(u", "_qs) + u']';
}

QStringList emails(const QList<MailAddress> &list)
{
    QStringList result;
    for (const MailAddress &address : list)
        result.append(address.email);
    return result;
}

// Only the email is checked, with an empty name and the text trimmed first, so the empty QString
// in the rejected list is tested as an empty address.
bool valid(const QString &text)
{
    return MailAddress{QString(), text.trimmed()}.isValid();
}

} // namespace

// How address lists are read and which single addresses count as valid.
void DeepTest::addresses()
{
    header(u"\nAddresses"_qs);

    const QList<MailAddress> l1 = MailAddress::parseList(u"\"North, Ada\" <"_qs + addressA + u">, "_qs + addressB);
    check(u"A quoted name with a comma stays one person"_qs,
          l1.size() == 2 && l1[0].name == u"North, Ada" && l1[0].email == addressA && l1[1].email == addressB,
          [&] { return printed(l1); });

    // The name is Base64-encoded at run time and wrapped as an encoded word, so the check depends
    // on parseList decoding it back to "Ada North".
    const QString encodedName = QString::fromLatin1(QByteArray("Ada North").toBase64());
    const QList<MailAddress> l2 = MailAddress::parseList(u"=?UTF-8?B?"_qs + encodedName + u"?= <"_qs + addressA + u'>');
    check(u"An encoded name is decoded"_qs, !l2.isEmpty() && l2[0].name == u"Ada North",
          [&] { return l2.isEmpty() ? u"none"_qs : l2[0].name; });

    check(u"undisclosed-recipients:; is nobody"_qs, MailAddress::parseList(u"undisclosed-recipients:;"_qs).isEmpty());

    const QList<MailAddress> l4 = MailAddress::parseList(u"Team: "_qs + addressA + u", "_qs + addressB + u';');
    check(u"A group's members are read without its name"_qs, emails(l4) == QStringList{addressA, addressB},
          [&] { return emails(l4).join(u','); });

    const QList<MailAddress> l5 = MailAddress::parseList(addressA + u" (Ada North)"_qs);
    check(u"The old form “address (Name)” is read"_qs,
          !l5.isEmpty() && l5[0].email == addressA && l5[0].name == u"Ada North", [&] { return printed(l5); });

    // The header text is "Ada \"Nettle\" North" <address>, with escaped quotes inside the quoted
    // name; the check requires exactly two entries and an intact first email.
    const QList<MailAddress> l6 =
        MailAddress::parseList(u"\"Ada \\\"Nettle\\\" North\" <"_qs + addressA + u">, "_qs + addressB);
    check(u"An escaped quote inside a name doesn't split the list"_qs, l6.size() == 2 && l6[0].email == addressA, [&] {
        QStringList quoted;
        for (const QString &email : emails(l6))
            quoted.append(u'"' + email + u'"');
        return u'[' + quoted.join(u", "_qs) + u']';
    });

    const QList<MailAddress> l7 = MailAddress::parseList(u'<' + shortAddress + u'>');
    check(u"<"_qs + shortAddress + u"> alone"_qs, !l7.isEmpty() && l7[0].email == shortAddress);

    // The empty items after the address must be dropped, leaving one entry.
    check(u"Trailing commas and spaces are ignored"_qs,
          MailAddress::parseList(u' ' + shortAddress + u" , , "_qs).size() == 1);

    for (const QString &address : {shortAddress, u"ada.north+mail@post.northwind.example"_qs, u"a@b\u00fccher.de"_qs})
        check(u"“"_qs + address + u"” is a valid address"_qs, valid(address));
    for (const QString &address : {u"a@b"_qs, u"a@@b.cd"_qs, u"a b@northwind.example"_qs, u"@b.cd"_qs,
                                   u"a@b..cd"_qs, u"a@.b.cd"_qs, u"a@b.cd."_qs, u"a@-b.cd"_qs, QString()})
        check(u"“"_qs + address + u"” is not a valid address"_qs, !valid(address));
}
