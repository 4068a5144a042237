#pragma once

#include "ComposerRecorder.h"
#include "ManualClock.h"
#include "MenuStore.h"
#include "RailPanels.h"

#include <QCoreApplication>

#include <memory>

// The menus' store of real accounts on a clock the test moves, the composers it opens recorded, and
// the rail's panels with a section entered.
struct RailFixture {
    MenuStore fixture;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(MenuStore::now);
    std::shared_ptr<ComposerRecorder> composers = std::make_shared<ComposerRecorder>();
    std::unique_ptr<RailPanels> panels;

    explicit RailFixture(RailSection section)
    {
        store().setClock(clock);
        store().setComposerWindows(composers);
        panels = std::make_unique<RailPanels>(store());
        store().setRail(section);
        QCoreApplication::processEvents();
    }
    MailStore &store() { return fixture.store(); }
    // A message in Work's folder at `path`; its subject is "Mail <uid>" unless given.
    QString mail(const QString &path, std::uint32_t uid, const MailAddress &from, const QList<MailAddress> &to,
                 double date, const QList<MailAddress> &cc = {}, const QString &subject = {})
    {
        const QString id = fixture.add(u"work"_qs, path, uid);
        fixture.change(id, [&](MessageSummary &message) {
            message.from = from;
            message.to = to;
            message.cc = cc;
            message.date = date;
            message.subject = subject.isEmpty() ? u"Mail %1"_qs.arg(uid) : subject;
        });
        return id;
    }
};
