/*
 * Gives callers one fixed host name, written without a scheme.
 */
#include "core/services/startup_env.h"

namespace tavk {

QString vendorAddress() { return QStringLiteral("www.velmora.cn"); }

}  // namespace tavk
