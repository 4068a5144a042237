/*
 * Backs one recipient row (m_row) of a ComposerSession. The session holds the addresses, while
 * this object holds the typed text, suggestions, highlight and selected chip. setText and key
 * commit typing into addresses through commit and setAddresses. Every addressesChanged, including
 * those forwarded from composerChanged, runs refreshChips, which emits chipsChanged only when the
 * list differs from m_shownAddresses. refreshSuggestions matches contacts against the text,
 * leaving out those already present, and reportList tells the session, only on a change, whether
 * this row's list is showing.
 */
#include "RecipientFieldLogic.h"

#include "ComposerModel.h"
#include "ComposerSession.h"
#include "MailStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

RecipientFieldLogic::RecipientFieldLogic(QObject *parent) : QObject(parent)
{
    // Every change of the composer (a typed letter in the body, a draft timer) reaches this signal.
    connect(this, &RecipientFieldLogic::addressesChanged, this, &RecipientFieldLogic::refreshChips);
}

void RecipientFieldLogic::refreshChips()
{
    QList<MailAddress> current = addresses();
    // Comparing with the shown list keeps composer changes that leave this row alone from
    // rebuilding the chips.
    if (current == m_shownAddresses)
        return;
    m_shownAddresses = std::move(current);
    emit chipsChanged();
}

void RecipientFieldLogic::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    // Every connection from the old session to this object is dropped, so its composer changes
    // stop arriving.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &ComposerSession::composerChanged, this, &RecipientFieldLogic::addressesChanged);
    // Emitted even for a null session, so the chips fall back to the empty list.
    emit addressesChanged();
}

void RecipientFieldLogic::setRow(const QString &row)
{
    if (m_row == row)
        return;
    m_row = row;
    emit addressesChanged();
}

QList<MailAddress> RecipientFieldLogic::addresses() const
{
    // With no session the row has no addresses.
    return m_session ? m_session->recipients(m_row) : QList<MailAddress>();
}

void RecipientFieldLogic::setAddresses(QList<MailAddress> addresses)
{
    // Without a session the addresses are dropped, but the suggestions still refresh.
    if (m_session)
        m_session->setRecipients(m_row, std::move(addresses));
    refreshSuggestions();
}

void RecipientFieldLogic::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    // Any change of text moves the highlight back to the first suggestion.
    setHighlighted(0);
    // A separator ends an entry; so does a blank after a bare address (a "<" means a name is
    // being typed before one, blanks and all).
    if (text.endsWith(u',') || text.endsWith(u';'))
        commit();
    else if (!text.isEmpty() && text.back().isSpace() && text.contains(u'@') && !text.contains(u'<'))
        commit();
    refreshSuggestions();
}

void RecipientFieldLogic::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    emit focusedChanged();
    // Leaving the field turns finished typing into chips.
    if (!focused)
        commit();
    // Runs after the commit, so the session hears the list state as it stands once the field has
    // lost or gained focus.
    reportList();
}

void RecipientFieldLogic::setHighlighted(int index)
{
    if (m_highlighted == index)
        return;
    m_highlighted = index;
    emit highlightedChanged();
}

void RecipientFieldLogic::setSelectedChip(const QString &key)
{
    if (m_selectedChip == key)
        return;
    m_selectedChip = key;
    emit selectedChipChanged();
}

QVariantList RecipientFieldLogic::chips() const
{
    QVariantList rows;
    for (const MailAddress &address : m_shownAddresses) {
        // "key" is the address id, which selectChip, remove and copy match against.
        rows.append(QVariantMap{{u"key"_qs, address.id()},
                                {u"display"_qs, address.display()},
                                {u"email"_qs, address.email},
                                {u"plain"_qs, address.plain()},
                                {u"valid"_qs, address.isValid()}});
    }
    return rows;
}

QVariantList RecipientFieldLogic::suggestionRows() const
{
    QVariantList rows;
    for (const MailAddress &address : m_suggestions)
        rows.append(suggestionRow(address));
    return rows;
}

QVariantMap RecipientFieldLogic::suggestionRow(const MailAddress &address)
{
    // A name that only repeats the address is not shown beside it.
    QString name = address.name.trimmed();
    if (name.compare(address.email, Qt::CaseInsensitive) == 0)
        name.clear();
    return QVariantMap{{u"name"_qs, name},
                       {u"email"_qs, address.email},
                       {u"display"_qs, address.display()},
                       {u"plain"_qs, address.plain()}};
}

bool RecipientFieldLogic::key(int key, bool repeated)
{
    const bool listed = !m_suggestions.isEmpty();
    switch (key) {
    case Qt::Key_Tab:
        // Tab in an empty field returns false so focus can move on; with text it commits like
        // Return.
        if (m_text.isEmpty())
            return false;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!listed)
            commit();
        else
            commit(m_highlighted >= 0 && m_highlighted < m_suggestions.size() ? m_highlighted : 0);
        return true;
    case Qt::Key_Down:
        if (!listed)
            return false;
        // The highlight stops at the last row: with 3 suggestions it stays at 2.
        setHighlighted(std::min(m_highlighted + 1, int(m_suggestions.size()) - 1));
        return true;
    case Qt::Key_Up:
        if (!listed)
            return false;
        setHighlighted(std::max(m_highlighted - 1, 0));
        return true;
    case Qt::Key_Escape:
        // The list closes; what was typed stays, to be finished or turned into a chip.
        if (!listed)
            return false;
        // The field's text is untouched, so the list reappears on the next change of text.
        m_suggestions.clear();
        emit suggestionsChanged();
        reportList();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // With text present the key edits the text (false lets the field handle it), and any chip
        // selection is dropped.
        if (!m_text.isEmpty()) {
            setSelectedChip(QString());
            return false;
        }
        // A held key selects the last chip once and removes nothing more.
        if (repeated)
            return true;
        // The first press selects the last chip and the next one removes it.
        if (!m_selectedChip.isEmpty()) {
            remove(m_selectedChip);
        } else if (const QList<MailAddress> current = addresses(); !current.isEmpty()) {
            setSelectedChip(current.back().id());
        }
        return true;
    default:
        return false;
    }
}

void RecipientFieldLogic::commit(int index)
{
    QList<MailAddress> current = addresses();
    // A chosen suggestion is appended without a duplicate check, because refreshSuggestions built
    // the list without the addresses already present.
    if (index >= 0 && index < m_suggestions.size() && !m_text.isEmpty()) {
        current.append(m_suggestions.at(index));
        setAddresses(std::move(current));
        setText(QString());
        return;
    }
    static const QString ends = u",; \t\r\n"_qs;
    qsizetype from = 0;
    qsizetype to = m_text.size();
    while (from < to && (ends.contains(m_text.at(from)) || m_text.at(from).isSpace()))
        ++from;
    while (to > from && (ends.contains(m_text.at(to - 1)) || m_text.at(to - 1).isSpace()))
        --to;
    // parseList may yield several addresses from one entry.
    const QList<MailAddress> parsed = MailAddress::parseList(QStringView(m_text).mid(from, to - from));
    // Text that parses to nothing stays in the field for the user to correct.
    if (parsed.isEmpty())
        return;
    // Addresses are de-duplicated by id, both against those present and within the parsed ones.
    QSet<QString> present;
    for (const MailAddress &address : std::as_const(current))
        present.insert(address.id());
    for (const MailAddress &address : parsed) {
        if (!present.contains(address.id())) {
            present.insert(address.id());
            current.append(address);
        }
    }
    setAddresses(std::move(current));
    setText(QString());
}

void RecipientFieldLogic::remove(const QString &key)
{
    QList<MailAddress> current = addresses();
    // Every address with this id is removed, not just the first.
    current.removeIf([&key](const MailAddress &address) { return address.id() == key; });
    setAddresses(std::move(current));
    if (m_selectedChip == key)
        setSelectedChip(QString());
    // Focus goes back to the field even when no chip matched the key.
    emit focusRequested();
}

void RecipientFieldLogic::selectChip(const QString &key)
{
    setSelectedChip(key);
    emit focusRequested();
}

void RecipientFieldLogic::copy(const QString &key, bool withName)
{
    for (const MailAddress &address : addresses()) {
        if (address.id() == key) {
            // withName copies the plain form with the name; otherwise only the email. Only the
            // first address with this id is copied.
            QGuiApplication::clipboard()->setText(withName ? address.plain() : address.email);
            return;
        }
    }
}

void RecipientFieldLogic::refreshSuggestions()
{
    QList<MailAddress> rows;
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    // Suggestions need a model and non-blank text; otherwise rows stays empty and the list clears.
    if (model && !m_text.trimmed().isEmpty()) {
        QSet<QString> present;
        for (const MailAddress &address : addresses())
            present.insert(address.id());
        // At most suggestionLimit contacts are asked for; filtering out present addresses can
        // leave fewer.
        const QList<MailAddress> found = ContactBook::suggestions(model->store().contacts(), m_text, suggestionLimit);
        for (const MailAddress &address : found) {
            if (!present.contains(address.id()))
                rows.append(address);
        }
    }
    // suggestionsChanged fires only on a real change, but reportList always runs because focus or
    // text may have changed whether the list shows.
    if (rows != m_suggestions) {
        m_suggestions = rows;
        emit suggestionsChanged();
    }
    reportList();
}

void RecipientFieldLogic::reportList()
{
    const bool showing = listShowing();
    // The last reported state keeps the session from being told the same thing twice.
    if (showing == m_reportedList)
        return;
    m_reportedList = showing;
    emit listShowingChanged();
    if (m_session)
        m_session->setListShowing(m_row, showing);
}
