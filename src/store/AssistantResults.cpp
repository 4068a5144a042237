#include "AssistantResults.h"

#include "Assigned.h"

AssistantResults::AssistantResults(Outlet outlet) : m_outlet(std::move(outlet)) {}

template<typename T>
void AssistantResults::assign(Field field, T &member, T value)
{
    if (assigned(member, std::move(value)))
        m_outlet.changed(field);
}

void AssistantResults::setTranslations(QHash<QString, TranslatedBody> value)
{
    assign(Field::translations, m_translations, std::move(value));
}

void AssistantResults::setSummaries(QHash<QString, QString> value)
{
    assign(Field::summaries, m_summaries, std::move(value));
}
