#pragma once

#include "MailStore.h"

#include <array>
#include <utility>

// The property each of a part's fields is announced as, one entry per field in the order of the part's Field,
// so a field's property is read at its index.
template <typename Field>
using FieldProperties = std::array<std::pair<Field, MailStore::Property>, size_t(Field::count)>;

// For a static_assert beside each table: every field at its own index (a missing entry is a zero one).
template <typename Field>
constexpr bool inFieldOrder(const FieldProperties<Field> &table)
{
    for (size_t index = 0; index < table.size(); ++index) {
        if (table[index].first != Field(index))
            return false;
    }
    return true;
}

template <typename Field>
MailStore::Property propertyOf(const FieldProperties<Field> &table, Field field)
{
    return table[size_t(field)].second;
}

// The outlets and sources the root makes its parts with, declared where the constructor uses them: a
// specialisation must be seen before its first use. A default member initialiser would count as that use in
// every file including MailStore.h, so the parts are made in the constructor.

template <> AccountDirectory::Outlet MailStore::outletOf<AccountDirectory>();
template <> ActivityLog::Outlet MailStore::outletOf<ActivityLog>();
template <> Arrivals::Outlet MailStore::outletOf<Arrivals>();
template <> AssistantResults::Outlet MailStore::outletOf<AssistantResults>();
template <> Drafter::Outlet MailStore::outletOf<Drafter>();
template <> EngineRoster::Outlet MailStore::outletOf<EngineRoster>();
template <> ListScope::Outlet MailStore::outletOf<ListScope>();
template <> LocalState::Outlet MailStore::outletOf<LocalState>();
template <> MailLists::Outlet MailStore::outletOf<MailLists>();
template <> MailMover::Outlet MailStore::outletOf<MailMover>();
template <> MessageBodies::Outlet MailStore::outletOf<MessageBodies>();
template <> Navigation::Outlet MailStore::outletOf<Navigation>();
template <> Organiser::Outlet MailStore::outletOf<Organiser>();
template <> Outbox::Outlet MailStore::outletOf<Outbox>();
template <> SaveScheduler::Outlet MailStore::outletOf<SaveScheduler>();
template <> SentFiling::Outlet MailStore::outletOf<SentFiling>();
template <> SyncProgress::Outlet MailStore::outletOf<SyncProgress>();
template <> ToastSlot::Outlet MailStore::outletOf<ToastSlot>();
template <> UndoHistory::Outlet MailStore::outletOf<UndoHistory>();
template <> Unsubscriber::Outlet MailStore::outletOf<Unsubscriber>();
template <> Upkeep::Outlet MailStore::outletOf<Upkeep>();
template <> UserCollections::Outlet MailStore::outletOf<UserCollections>();
template <> WakeSchedule::Outlet MailStore::outletOf<WakeSchedule>();
template <> WindowColumns::Outlet MailStore::outletOf<WindowColumns>();
template <> WindowState::Outlet MailStore::outletOf<WindowState>();

template <> MailLists::Source MailStore::sourceOf<MailLists>() const;
template <> MailboxTitles::Source MailStore::sourceOf<MailboxTitles>() const;
template <> Membership::Source MailStore::sourceOf<Membership>() const;
template <> Upkeep::Source MailStore::sourceOf<Upkeep>() const;
