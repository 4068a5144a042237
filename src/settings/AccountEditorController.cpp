/*
 * Keeps one account's editable copy and turns Save into a keychain write followed by a store
 * update. The copy is taken from the store by id once the id and the store are both present; every
 * setter goes through `edit`, which changes only the copy and emits `edited`. The aliases text and
 * the new password are kept apart from the copy and folded in only by `save`. `write` runs as a
 * coroutine that rechecks the store and the controller after each wait, since either can go away
 * meanwhile.
 */
#include "AccountEditorController.h"

#include "AccountsController.h"
#include "MailError.h"
#include "Keychain.h"
#include "ProviderPresets.h"
#include "SenderPhotos.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <algorithm>

AccountEditorController::~AccountEditorController() = default;

// Signature choices and folder roles come from these store properties, so their changes must
// refresh the pane.
bool AccountEditorController::reads(MailStore::Property property) const
{
    return property == MailStore::Property::signatures || property == MailStore::Property::folders;
}

QString AccountEditorController::aliasText(const QList<MailAddress> &aliases)
{
    QStringList pieces;
    for (const MailAddress &alias : aliases)
        pieces.append(alias.name.isEmpty() ? alias.email : alias.name + u" <"_qs + alias.email + u'>');
    return pieces.join(u", "_qs);
}

void AccountEditorController::setAccountID(const QString &id)
{
    m_wanted = id;
    // Taking the copy here as well as in `attached` covers an id that arrives after the store.
    attached();
}

void AccountEditorController::attached()
{
    // The copy is taken once, as the editor opens, whichever of the frame and the id comes first.
    const Account *found = store() && !m_copy ? store()->account(m_wanted) : nullptr;
    if (!found)
        return;
    // Connected only on the first copy: once `m_copy` is set, later calls stop at the return
    // above. Store changes then re-emit `edited`, so roles and titles refresh.
    connect(this, &SettingsPaneController::changed, this, &AccountEditorController::edited);
    m_copy = *found;
    m_aliases = aliasText(found->aliases);
    emit edited();
}

QString AccountEditorController::title() const
{
    // Empty until the copy is taken.
    return m_copy ? u"Edit "_qs + m_copy->email : QString();
}

void AccountEditorController::edit(const std::function<void(Account &)> &change)
{
    // Before the copy exists every setter is a no-op.
    if (!m_copy)
        return;
    change(*m_copy);
    emit edited();
}

void AccountEditorController::setAliases(const QString &text)
{
    m_aliases = text;
    emit edited();
}

QString AccountEditorController::signatureTitle(const QString &id) const
{
    if (store()) {
        for (const Signature &signature : store()->signatures()) {
            if (signature.id == id)
                return signature.name;
        }
    }
    return u"Default"_qs;
}

void AccountEditorController::setSignature(const QString &id)
{
    // The empty id means the default signature and is stored as no id at all.
    edit([&](Account &a) { a.signatureID = id.isEmpty() ? std::nullopt : std::optional(id); });
}

QVariantList AccountEditorController::signatureChoices() const
{
    // The leading empty entry is the default signature.
    QVariantList choices{QString()};
    if (store()) {
        for (const Signature &signature : store()->signatures())
            choices.append(signature.id);
    }
    return choices;
}

QString AccountEditorController::folderTitle(const QString &rawPath) const
{
    if (rawPath.isEmpty())
        return u"None"_qs;
    if (store() && m_copy) {
        // A raw path the account knows shows as its display path; an unknown one falls through as
        // itself.
        if (const std::optional<Folder> folder = store()->folder(m_copy->id, rawPath))
            return folder->path;
    }
    return rawPath;
}

QVariantList AccountEditorController::roles() const
{
    QVariantList rows;
    const MailStore *source = store();
    if (!source || !m_copy)
        return rows;
    // Each role's menu starts with the empty choice ("None"), then every folder's raw path for
    // this account.
    QVariantList choices{QString()};
    for (const Folder &folder : source->folders().value(m_copy->id))
        choices.append(folder.rawPath);
    for (const FolderRole role : editedRoles) {
        const QString key = rawValue(role);
        QString selection;
        // An override wins even when it is empty, so a stored empty choice shows as "None" rather
        // than the folder in use.
        if (const auto chosen = m_copy->roleOverrides.constFind(key); chosen != m_copy->roleOverrides.cend())
            selection = *chosen;
        else if (const std::optional<Folder> inUse = source->folder(m_copy->id, role))
            selection = inUse->rawPath;
        // A stored choice the account no longer has is still shown, under its raw path.
        QVariantList own = choices;
        if (!own.contains(selection))
            own.append(selection);
        // `::title` names the global role title, not this class's own `title()`.
        rows.append(QVariantMap{{u"role"_qs, key}, {u"title"_qs, ::title(role)}, {u"choices"_qs, own},
                                {u"selection"_qs, selection}});
    }
    return rows;
}

void AccountEditorController::setRole(const QString &role, const QString &rawPath)
{
    // The empty choice is stored too: the store then falls back to the folder marked with the role.
    edit([&](Account &a) { a.roleOverrides.insert(role, rawPath); });
}

void AccountEditorController::setImapHost(const QString &host)
{
    // The next connection sends an OAuth token to whatever host stands here.
    if (!oauth())
        edit([&](Account &a) { a.imap.host = host; });
}

void AccountEditorController::setSmtpHost(const QString &host)
{
    // Same rule as the IMAP host: OAuth accounts keep their SMTP host.
    if (!oauth())
        edit([&](Account &a) { a.smtp.host = host; });
}

void AccountEditorController::setImapPort(int port)
{
    // A larger number would wrap to another port in the 16-bit connection.
    if (validPort(port))
        edit([&](Account &a) { a.imap.port = port; });
}

void AccountEditorController::setSmtpPort(int port)
{
    if (validPort(port))
        edit([&](Account &a) { a.smtp.port = port; });
}

void AccountEditorController::setPassword(const QString &text)
{
    // Kept out of the copy: only `save` reads it, and only for password accounts.
    m_password = text;
    emit edited();
}

QString AccountEditorController::oauthLine() const
{
    if (!oauth())
        return {};
    // `oauth()` is false without a copy, so `m_copy` is set on this line.
    return u"Signs in with "_qs + AccountsController::signInProvider(m_copy->provider)
        + u": use Sign In Again in the list."_qs;
}

QString AccountEditorController::roundPicture(const QByteArray &data, int side)
{
    // Data that decodes to no image gives an empty string, which the pane shows as the person
    // symbol.
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return {};
    // Scaled to fill the square, then cut to the circle inside it.
    const QImage filled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    // Centres the scaled image: a 200×100 picture at side 76 becomes 152×76 and is drawn at x =
    // (76 − 152) / 2 = −38, so its middle fills the circle.
    painter.drawImage(QPointF((side - filled.width()) / 2.0, (side - filled.height()) / 2.0), filled);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG keeps the transparent corners outside the circle.
    round.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

std::optional<QByteArray> AccountEditorController::shownPhoto(bool *login) const
{
    // The copy's own photo is used only when it decodes; otherwise the login picture is tried.
    if (m_copy && m_copy->profilePhoto && !QImage::fromData(*m_copy->profilePhoto).isNull())
        return m_copy->profilePhoto;
    std::optional<QByteArray> own = SenderPhotos::shared().ownPhoto();
    if (!own || QImage::fromData(*own).isNull())
        return std::nullopt;
    // Set only on the fallback path; callers start it at false, as `photoTip` does.
    if (login)
        *login = true;
    return own;
}

QString AccountEditorController::photo() const
{
    const std::optional<QByteArray> shown = shownPhoto();
    return shown ? roundPicture(*shown, photoSide) : QString();
}

QString AccountEditorController::photoTip() const
{
    bool login = false;
    shownPhoto(&login);
    return login ? u"Your login picture. Choose another to use it only for this account."_qs : QString();
}

void AccountEditorController::choosePhoto(const QUrl &file)
{
    if (!m_copy)
        return;
    const std::optional<QByteArray> picture = SenderPhotos::profilePhoto(file.toLocalFile());
    // An unreadable file sets the error and leaves the copy's picture as it was.
    if (!picture) {
        m_error = u"This image couldn’t be opened. Choose another photo."_qs;
        emit edited();
        return;
    }
    // A picture that opens clears an earlier picture error.
    m_error.clear();
    edit([&](Account &a) { a.profilePhoto = picture; });
}

void AccountEditorController::removePhoto()
{
    edit([](Account &a) { a.profilePhoto.reset(); });
}

void AccountEditorController::fail(const QString &sentence)
{
    m_error = sentence;
    // Clearing `saving` lets the user correct and press Save again.
    m_saving = false;
    emit edited();
}

void AccountEditorController::save()
{
    MailStore *target = store();
    // While a keychain write runs, a second Save does nothing.
    if (!target || !m_copy || m_saving)
        return;
    // The account was removed while the editor was open: there is nothing to replace, so the
    // editor just closes.
    if (!target->account(m_copy->id)) {
        emit finished();
        return;
    }
    Account copy = *m_copy;
    // Aliases are parsed only now, so the text field may hold half-typed addresses until Save.
    copy.aliases = MailAddress::parseList(m_aliases);
    std::optional<QString> password;
    // An empty field keeps the saved password; OAuth accounts never write one.
    if (!m_password.isEmpty() && copy.auth == AuthKind::password) {
        password = ProviderPresets::normalizePassword(m_password, copy.provider);
        // A password that normalizes to nothing is refused here, before any keychain write.
        if (password->isEmpty()) {
            fail(u"Enter the new app password or clear the field to keep the saved one."_qs);
            return;
        }
        // `saving` is raised only when a keychain write will run.
        m_saving = true;
        emit edited();
    }
    // The coroutine runs until its first wait; with no password it finishes at once and needs no
    // keeping, otherwise `m_task` holds it until it completes.
    QCoro::Task<> task = write(QPointer(this), QPointer(target), std::move(copy), std::move(password));
    if (!task.isReady())
        m_task.emplace(std::move(task));
}

QCoro::Task<> AccountEditorController::write(QPointer<AccountEditorController> self, QPointer<MailStore> target,
                                             Account copy, std::optional<QString> password)
{
    // The keychain write comes first, so a failure leaves the stored account untouched.
    if (password) {
        try {
            co_await Keychain::setPassword(*password, copy.id);
        } catch (...) {
            // Nothing is stored: the account keeps its record and the editor stays open.
            const QString sentence = MailError::describe(std::current_exception());
            if (self)
                self->fail(sentence);
            co_return;
        }
        // The store is checked again after the wait: it or the account may be gone.
        if (!target || !target->account(copy.id)) {
            // Removed while the keychain wrote: its new password goes with it.
            co_await Keychain::remove(u"password:"_qs + copy.id, Keychain::appService());
            if (self)
                emit self->finished();
            co_return;
        }
    }
    // Closed meanwhile: the user left without waiting for Save.
    if (!target || !self)
        co_return;
    // The list is read again now, not when Save began, and only the matching entry is replaced, so
    // other accounts changed meanwhile keep their changes.
    QList<Account> accounts = target->accounts();
    const auto at = std::find_if(accounts.begin(), accounts.end(), [&](const Account &a) { return a.id == copy.id; });
    if (at == accounts.end()) {
        if (self)
            emit self->finished();
        co_return;
    }
    // Taken before the move below empties `copy`.
    const QString id = copy.id;
    *at = std::move(copy);
    target->setAccounts(std::move(accounts));
    // Reconnecting makes new hosts, ports and password take effect; `scheduleSave` then persists
    // the list.
    target->reconnect(id);
    target->scheduleSave();
    // The store is updated even when the editor has already gone; only the editor's own state
    // needs `self`.
    if (self) {
        self->m_saving = false;
        emit self->finished();
    }
}
