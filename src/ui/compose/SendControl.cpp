#include "SendControl.h"

#include "ComposerModel.h"
#include "MailStore.h"
#include "SnoozeMenu.h"

#include <QVariantMap>

SendControl::SendControl(QObject *parent) : QObject(parent) {}

void SendControl::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

QVariantList SendControl::rows()
{
    m_items.clear();
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    if (!model)
        return {};
    const auto sendAt = [session = m_session](std::optional<double> at, std::optional<bool> archive) {
        if (session)
            session->send(at, archive);
    };
    m_items.append(DropItem::header(u"Send Later"_qs));
    MailStore &store = model->store();
    m_items.append(SnoozeMenu::presetItems(store.clock().now(), store.settings(),
                                           [sendAt](double date) { sendAt(date, std::nullopt); }));
    if (model->isReply()) {
        m_items.append(DropItem::divider());
        DropItem archive{DropItem::Kind::action, u"Send and Archive"_qs};
        archive.glyph = DropItem::Glyph::icon(u"archive-03"_qs);
        archive.action = [sendAt] { sendAt(std::nullopt, true); };
        m_items.append(std::move(archive));
    }
    QVariantList rows;
    for (const DropItem &item : std::as_const(m_items)) {
        QVariantMap row{{u"kind"_qs, item.kind == DropItem::Kind::header    ? u"header"_qs
                                     : item.kind == DropItem::Kind::divider ? u"divider"_qs
                                                                            : u"action"_qs},
                        {u"title"_qs, item.title}};
        if (item.detail)
            row.insert(u"detail"_qs, *item.detail);
        if (item.glyph && item.glyph->type == DropItem::Glyph::Type::icon)
            row.insert(u"icon"_qs, item.glyph->name);
        rows.append(row);
    }
    return rows;
}

void SendControl::choose(int index)
{
    if (index < 0 || index >= m_items.size() || !m_items.at(index).action)
        return;
    // The row's time was fixed when the menu opened.
    const std::function<void()> action = m_items.at(index).action;
    action();
}
