/*
 * Edits the store's signature list for the Signatures pane, tracking the selected signature by id
 * rather than by position. Every write copies the whole list, changes the copy, hands it back to
 * the store and schedules a save. The refresh then arrives as the store's signatures change, which
 * `reads` forwards as `changed`. Getters look the selection up anew through `position()`, so a
 * selected id that has left the list simply reads as nothing selected.
 */
#include "SignaturesController.h"

#include "Account.h"
#include "AppSettings.h"
#include "Signature.h"

bool SignaturesController::reads(MailStore::Property property) const
{
    return property == MailStore::Property::signatures;
}

qsizetype SignaturesController::position() const
{
    const MailStore *source = store();
    // An empty selection never matches, not even a signature whose id is empty.
    if (!source || m_selected.isEmpty())
        return -1;
    const QList<Signature> &all = source->signatures();
    // The first signature with the id wins.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].id == m_selected)
            return i;
    }
    return -1;
}

QVariantList SignaturesController::rows() const
{
    QVariantList rows;
    if (const MailStore *source = store()) {
        for (const Signature &signature : source->signatures())
            rows.append(QVariantMap{{u"id"_qs, signature.id},
                                    {u"name"_qs, signature.name},
                                    {u"selected"_qs, signature.id == m_selected}});
    }
    return rows;
}

QString SignaturesController::name() const
{
    const qsizetype at = position();
    // `position()` has already checked that the store exists, so `store()` is non-null whenever
    // `at` is valid.
    return at < 0 ? QString() : store()->signatures().at(at).name;
}

QString SignaturesController::text() const
{
    const qsizetype at = position();
    return at < 0 ? QString() : store()->signatures().at(at).text;
}

bool SignaturesController::isHTML() const
{
    const qsizetype at = position();
    return at >= 0 && store()->signatures().at(at).isHTML;
}

void SignaturesController::select(const QString &id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    emit changed();
}

void SignaturesController::add()
{
    MailStore *target = store();
    if (!target)
        return;
    Signature made;
    made.name = u"New Signature"_qs;
    QList<Signature> all = target->signatures();
    // The new signature goes at the end of the list.
    all.append(made);
    target->userCollections().setSignatures(std::move(all));
    target->scheduleSave();
    // Selected after the list is stored, so `position()` finds it at once.
    select(made.id);
}

void SignaturesController::deleteSelected()
{
    MailStore *target = store();
    if (!target || m_selected.isEmpty())
        return;
    QList<Signature> all = target->signatures();
    // Removes every entry with that id; `select(QString())` then clears the selection and emits
    // `changed`.
    all.removeIf([this](const Signature &each) { return each.id == m_selected; });
    target->userCollections().setSignatures(std::move(all));
    target->scheduleSave();
    select(QString());
}

template <typename Change>
void SignaturesController::edit(Change change)
{
    const qsizetype at = position();
    // Without a valid selection nothing is written.
    if (at < 0)
        return;
    QList<Signature> all = store()->signatures();
    // Only the copy's entry at the selected position is changed; the stored list is then replaced
    // as a whole.
    change(all[at]);
    store()->userCollections().setSignatures(std::move(all));
    store()->scheduleSave();
}

void SignaturesController::setName(const QString &name)
{
    edit([&name](Signature &s) { s.name = name; });
}

void SignaturesController::setText(const QString &text)
{
    edit([&text](Signature &s) { s.text = text; });
}

void SignaturesController::setHTML(bool on)
{
    edit([on](Signature &s) { s.isHTML = on; });
}

void SignaturesController::useForEveryAccount()
{
    MailStore *target = store();
    if (!target || position() < 0)
        return;
    const QString id = m_selected;
    // The default is set first, then each existing account's own signature.
    target->changeSettings([&id](AppSettings &s) { s.defaultSignatureID = id; });
    // One change of the accounts list per account, sample accounts included.
    for (qsizetype i = 0; i < target->accounts().size(); ++i) {
        // The list is read again on each pass, so each iteration sets one account on top of the
        // previous change.
        QList<Account> accounts = target->accounts();
        accounts[i].signatureID = id;
        target->setAccounts(std::move(accounts));
    }
    // One save is scheduled after all the changes.
    target->scheduleSave();
}
