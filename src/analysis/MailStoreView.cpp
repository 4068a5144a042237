/*
 * Defaults of the store view: a linear label search, the live clock and calendar, and the revision
 * counter.
 */
#include "MailStoreView.h"

#include "Timestamp.h"

#include <atomic>

const MailLabel *MailStoreView::label(QStringView id) const
{
    for (const MailLabel &candidate : labels()) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

double MailStoreView::now() const
{
    return Timestamp::now();
}

SearchCalendar MailStoreView::calendar() const
{
    return SearchCalendar::current();
}

quint64 MailStoreView::nextBodyRevision()
{
    static std::atomic<quint64> last{0};
    // Pre-increment from 0 makes the first revision 1.
    return ++last;
}
