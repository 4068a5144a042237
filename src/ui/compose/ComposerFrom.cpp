/*
 * Builds a composer's From menu from the store's accounts and their aliases, and publishes the
 * sending address and the sending account's provider. rows() rebuilds m_choices in step with the
 * maps it returns, so choose(index) finds the account and alias behind a row. A choice only means
 * what the user saw if it follows the rows() call that built that menu. refresh, the binding's
 * hook, announces address and provider separately.
 */
#include "ComposerFrom.h"

#include "ComposerModel.h"
#include "EnumCases.h"
#include "MailStore.h"

#include <QVariantMap>

ComposerFrom::ComposerFrom(QObject *parent) : SessionBinding(parent) {}

void ComposerFrom::refresh()
{
    const std::shared_ptr<ComposerModel> model = this->model();
    // An id that no store account has gives null here, so the provider becomes empty while the
    // address still shows.
    const Account *account = model ? model->store().account(model->accountID()) : nullptr;
    announce(m_address, model ? model->fromAddress().plain() : QString(), &ComposerFrom::addressChanged);
    announce(m_provider, account ? rawValue(account->provider) : QString(), &ComposerFrom::providerChanged);
}

QVariantList ComposerFrom::rows()
{
    // Cleared before the null-model return, so once the composer is gone a later choose finds
    // nothing to send from.
    m_choices.clear();
    const std::shared_ptr<ComposerModel> model = this->model();
    if (!model)
        return {};
    const Account *sending = model->store().account(model->accountID());
    const QString from = model->fromAddress().email;
    QVariantList rows;
    const auto add = [&](const Account &account, const std::optional<MailAddress> &alias) {
        const QString email = alias ? alias->email : account.email;
        // A row is checked only when its account is the sending one and its address matches the
        // From address ignoring case. An alias that repeats the account's own address is checked
        // together with the account's row.
        const bool checked = sending && sending->id == account.id && from.compare(email, Qt::CaseInsensitive) == 0;
        rows.append(QVariantMap{{u"title"_qs, alias ? alias->plain() : account.senderName + u" <"_qs + account.email + u'>'},
                                {u"detail"_qs, account.name},
                                {u"checked"_qs, checked}});
        // Appended in the same order as rows, so row i and m_choices[i] always describe the same
        // sender.
        m_choices.append({account, alias});
    };
    for (const Account &account : model->store().accounts()) {
        add(account, std::nullopt);
        for (const MailAddress &alias : account.aliases)
            add(account, alias);
    }
    return rows;
}

void ComposerFrom::choose(int index)
{
    const std::shared_ptr<ComposerModel> model = this->model();
    // An index from a menu built before the choices changed, or one out of range, is ignored.
    if (!model || index < 0 || index >= m_choices.size())
        return;
    const Choice choice = m_choices.at(index);
    model->setFrom(choice.account, choice.alias);
}
