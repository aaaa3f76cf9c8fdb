/*
 * Names /etc/localtime in TZ if that file exists and TZ is unset or empty.
 */
#include "platform/local_time_zone.h"

#include <QFileInfo>
#include <QtGlobal>

namespace tavk {

void readLocalTimeZoneOnce()
{
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

}  // namespace tavk
