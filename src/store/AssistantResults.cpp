/*
 * Setters for the assistant's translations and summaries: each stores the new hash and passes its
 * own field to the outlet's changed callback only when the value really differs.
 */
#include "AssistantResults.h"

#include "Assigned.h"

AssistantResults::AssistantResults(Outlet outlet) : m_outlet(std::move(outlet)) {}

void AssistantResults::setTranslations(QHash<QString, TranslatedBody> value)
{
    assignAndTell(m_outlet.changed, Field::translations, m_translations, std::move(value));
}

void AssistantResults::setSummaries(QHash<QString, QString> value)
{
    assignAndTell(m_outlet.changed, Field::summaries, m_summaries, std::move(value));
}
