#include "jobs/JobPictures.h"

#include <QtGlobal>

#include <mutex>

void initJobPictures()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(JobPictures); });
}
