#pragma once
// Two small bases other units extend.
// TBaseBatchCalc: a calculator that recalculates on demand (bcManual),
// always (bcAlways) or at most once per cache period (bcCached); getters of
// derived figures call RecalculateIfRequired before they answer. Time is
// the platform clock's. One thread at a time.
// TBASEModuleInterface: the result of a module's last call, a number (0
// success) and a text read through ResultMessage (the prefix and the
// message, cut to 255 characters).

#include <cstdint>
#include <QString>

#include "platform/datetime.h"

namespace framework {

enum TBatchCalcMode : uint8_t { bcManual = 0, bcCached = 1, bcAlways = 2 };

class TBaseBatchCalc {
public:
    virtual ~TBaseBatchCalc() = default;
    void SetManual() { mode_ = bcManual; }
    void SetAlways() { mode_ = bcAlways; }
    void SetCached(int32_t milliseconds) {
        mode_ = bcCached;
        cachePeriod_ = milliseconds;
    }
    bool CacheExpired() const;
    void Recalculate();
    void RecalculateIfRequired();
    TBatchCalcMode Mode() const { return mode_; }
    platform::TDateTime LastCalculation() const { return lastCalculation_; }
    int32_t CachePeriod() const { return cachePeriod_; }
protected:
    virtual void Recalculations() {}
private:
    TBatchCalcMode mode_ = bcManual;
    platform::TDateTime lastCalculation_ = 0;
    int32_t cachePeriod_ = 1000;
};

class TBASEModuleInterface {
public:
    virtual ~TBASEModuleInterface() = default;
    QString MessagePrefix;
    void SetResult(const QString& message, int32_t id) {
        resultMessage_ = message;
        resultID_ = id;
    }
    int32_t ResultID() const { return resultID_; }
    QString ResultMessage() const { return (MessagePrefix + resultMessage_).left(255); }
    static QString RepInt(int64_t n) { return QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); }
private:
    QString resultMessage_;
    int32_t resultID_ = 0;
};

class TBaseReportManager {
public:
    virtual ~TBaseReportManager() = default;
};

} // namespace framework
