#include "platform/painting.h"

#include <QThreadPool>

namespace platform {

void settleRasterFills() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

} // namespace platform
