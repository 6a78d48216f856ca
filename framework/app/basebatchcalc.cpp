#include "framework/app/basebatchcalc.h"

#include "framework/app/logdirector.h"

namespace framework {

bool TBaseBatchCalc::CacheExpired() const {
    return NowValue() > lastCalculation_ + double(cachePeriod_) / 86400000.0;
}

void TBaseBatchCalc::Recalculate() {
    lastCalculation_ = NowValue();
    Recalculations();
}

void TBaseBatchCalc::RecalculateIfRequired() {
    switch (mode_) {
    case bcAlways: Recalculate(); break;
    case bcCached:
        if (CacheExpired()) Recalculate();
        break;
    case bcManual: break;
    }
}

} // namespace framework
