#include "updates/settingreaders.h"

#include <cmath>
#include <optional>
#include <QString>

#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"

namespace updates {

namespace {
const tillstore::SystemSettingsStruct& ss() { return tillstore::SystemSettings(); }
bool sql() { return ServingBackOffice() != nullptr; }

std::optional<QString> option(UpdateThread* thread, int id) {
    BackOfficeUpdateSource* src = ServingBackOffice();
    return src ? src->SystemOption(thread, id) : std::nullopt;
}
int optionInt(UpdateThread* thread, int id, int fallback) {
    const std::optional<QString> t = option(thread, id);
    if (!t) return fallback;
    bool ok = false;
    const int v = t->trimmed().toInt(&ok);
    return ok ? v : fallback;
}
bool optionYes(UpdateThread* thread, int id) { return option(thread, id).value_or(QString()) == QLatin1String("Y"); }
uint16_t stockNumberOfOption(UpdateThread* thread, int id) {
    BackOfficeUpdateSource* src = ServingBackOffice();
    if (!src) return 0;
    return src->StockNumber(thread, optionInt(thread, id, 0)).value_or(0);
}
} // namespace

uint16_t GetSystemRoundingAmount(UpdateThread* thread) {
    if (!sql()) return ss().roundingAmount();
    bool ok = false;
    const double v = option(thread, 132).value_or(QString()).trimmed().toDouble(&ok);
    return ok ? uint16_t(std::lround(v * 100)) : 0;
}

uint8_t GetSystemRoundingMode(UpdateThread* thread) {
    if (!sql()) return ss().roundingMode();
    switch (optionInt(thread, 131, 2)) {
    case 1: return 2;
    case 3: return 1;
    default: return 0;
    }
}

uint8_t GetSystemOption133(UpdateThread* thread) {
    if (!sql()) return ss().dollarEntryMode();
    return optionInt(thread, 133, 1) == 1 ? 1 : 0;
}

uint16_t GetSystemOption134(UpdateThread* thread) {
    if (!sql()) return uint16_t(ss().maximumTender());
    return uint16_t(optionInt(thread, 134, 0) / 100);
}

uint16_t GetCoversPLU() {
    if (!sql()) return ss().tableCoversPLU();
    return stockNumberOfOption(nullptr, 135);
}

uint16_t GetSeatCoversPLU(UpdateThread* thread) {
    if (!sql()) return ss().seatPLU();
    return stockNumberOfOption(thread, 107);
}

uint16_t GetSystemOption176(UpdateThread* thread) {
    if (!sql()) return ss().pointsRedemptionDivisor();
    return uint16_t(optionInt(thread, 176, 0));
}

uint16_t GetSystemOption141(UpdateThread* thread) {
    if (!sql()) return ss().maximumTableNumber();
    return uint16_t(optionInt(thread, 141, 5000));
}

bool GetSystemOption136(UpdateThread* thread) { return sql() ? optionYes(thread, 136) : ss().euroFont() != 0; }
bool GetSystemOption161(UpdateThread* thread) { return sql() ? optionYes(thread, 161) : ss().groupAutoInsert() != 0; }

uint8_t GetSystemOption160(UpdateThread* thread) {
    if (!sql()) return ss().groupAutoSort();
    const QString t = option(thread, 160).value_or(QString());
    if (t == QLatin1String("Y")) return 1;
    if (t == QLatin1String("E")) return 3;
    return 0;
}

int32_t GetSystemOption192(UpdateThread* thread) { return sql() ? optionInt(thread, 192, 0) : ss().drinkingAgeLimit(); }
bool GetSystemOption137(UpdateThread* thread) { return sql() ? optionYes(thread, 137) : ss().locationHoldRecall() != 0; }
bool GetSystemOption138(UpdateThread* thread) { return sql() ? optionYes(thread, 138) : ss().openDrawerOnSplitPayment() != 0; }
bool GetSystemOption139(UpdateThread* thread) { return sql() ? optionYes(thread, 139) : ss().priceLevelRecording() != 0; }
bool GetSystemOption140(UpdateThread* thread) { return sql() ? optionYes(thread, 140) : ss().tableIndexing() != 0; }
bool GetSystemOption143(UpdateThread* thread) {
    if (!sql()) return ss().timeFormat24() != 0;
    return option(thread, 143).value_or(QString()) != QLatin1String("Y");
}

} // namespace updates
