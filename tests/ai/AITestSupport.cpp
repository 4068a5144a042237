/*
 * Runs the task to its end and returns an AIError's description, or an empty string when it
 * answered.
 */
#include "AITestSupport.h"

#include "AIError.h"
#include "RunTask.h"

QString AITestSupport::failureOf(QCoro::Task<QString> task)
{
    try {
        TestSupport::run(std::move(task));
    } catch (const AIError &error) {
        return error.description();
    }
    return QString();
}
