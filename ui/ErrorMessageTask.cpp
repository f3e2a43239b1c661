/*
 * Keeps the shared object in a function-local static, constructed on the first call.
 */
#include "ui/ErrorMessageTask.h"

ErrorMessageTask& ErrorMessageTask::instance()
{
    static ErrorMessageTask task;
    return task;
}
