#pragma once

#include "TranslatedBody.h"

#include <QHash>
#include <QString>

#include <functional>

// What the assistant worked out for the reader this session: translations by message id and summaries by
// conversation key, kept so that reopening a message shows them at once. Neither is saved; an entry stays
// when its message or account goes.
//
// Invariants:
// - a setter stores its value on every call and tells its field through the outlet exactly once when the
//   value differs from the one held, never when it is equal.
class AssistantResults {
public:
    enum class Field { translations, summaries, count };

    struct Outlet {
        std::function<void(Field)> changed;
    };

    explicit AssistantResults(Outlet outlet);

    const QHash<QString, TranslatedBody> &translations() const { return m_translations; }
    void setTranslations(QHash<QString, TranslatedBody> value);
    const QHash<QString, QString> &summaries() const { return m_summaries; }
    void setSummaries(QHash<QString, QString> value);

private:
    Outlet m_outlet;
    QHash<QString, TranslatedBody> m_translations;
    QHash<QString, QString> m_summaries;
};
