#include "updates/processtillupdates.h"
#include "updates/devicetypes.h"

#include <algorithm>
#include <optional>

#include "platform/clock.h"
#include "platform/translate.h"
#include "services/kmbridge.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"
#include "updates/ramcode.h"
#include "updates/keypadupdate.h"
#include "updates/senders.h"

namespace updates {

using namespace tillstore;

namespace {
using devicetype::Controller, devicetype::TouchScreen, devicetype::KMC, devicetype::Vedevaz,
    devicetype::LoyaltyNode, devicetype::DoorOpener, devicetype::Sorrel, devicetype::Brask, devicetype::KitchenSystem;
constexpr uint32_t LineInterval = 900000, BoxInterval = 28800000, RoundInterval = 60000;
enum Group { KeypadGroup = 1, PLUGroup = 2, MemberGroup = 3, OtherGroup = 4 };

bool groupOn(int group) { return (SystemSettings().updateOptions() >> group) & 1; }
bool isUpdateMinute(int16_t setting, const QTime& now) {
    return setting < 0 || setting == now.hour() * 60 + now.minute();
}
bool due(int group, const QTime& now) { return groupOn(group) && isUpdateMinute(SystemSettings().updateTime(group), now); }

// Clears every counter of kinds first to last except those listed.
void clearExcept(const TillStruct& t, int first, int last, std::initializer_list<int> keep, bool& changed) {
    for (int k = first; k <= last && k < UpdateKindCount; ++k) {
        if (std::find(keep.begin(), keep.end(), k) != keep.end()) continue;
        if (t.update(k) != 0) {
            t.setUpdate(k, 0);
            changed = true;
        }
    }
}

void setAll(const TillStruct& t, size_t list) {
    for (int i = 1; i < TillStruct::PendingListLength; ++i) t.setPending(list, i, 0);
    t.setPending(list, 0, -1);
}

bool sendRule(const TillStruct& t, int group, std::initializer_list<int> kinds, bool exactlyOne) {
    if (!groupOn(group)) return false;
    for (int k : kinds)
        if (exactlyOne ? t.update(k) == 1 : t.update(k) != 0) return true;
    return false;
}

bool anyUpdates(const TillStruct& t, bool exactlyOne) {
    return sendRule(t, OtherGroup, {ukTillPrompts, ukCodeUpgrade, ukTax, ukArea, ukSystem, ukTill, ukClerks},
                    exactlyOne) ||
           (groupOn(OtherGroup) && t.update(ukForceUpdate) != 0) || sendRule(t, KeypadGroup, {ukKeypad}, exactlyOne) ||
           sendRule(t, PLUGroup, {ukPLUs, ukCategories}, exactlyOne) ||
           sendRule(t, MemberGroup, {ukMembers}, exactlyOne);
}

bool past(uint32_t now, uint32_t mark) { return int32_t(now - mark) > 0; }
} // namespace

bool TillHasUpdatesToSend(const TillStruct& t) { return anyUpdates(t, true); }
bool TillHasPendingUpdates(const TillStruct& t) { return anyUpdates(t, false); }

QString FormatTillName(const TillStruct& t) { return QStringLiteral("%1(#%2)").arg(t.name()).arg(t.tillId()); }

bool TillUpdateDispatcher::ProcessTillUpdates(const SRMStruct& ep, uint16_t cursor, const TillStruct& t,
                                              bool& changed, bool& proceed) {
    const uint8_t dt = t.deviceType();
    if (!(ep.portInRange() || dt == KitchenSystem)) return false;
    const SRMStruct* endpoint = &ep;
    const uint32_t now = platform::tickCount();
    if (!started_) {
        started_ = true;
        nextLine_ = nextBox_ = nextRound_ = now;
    }

    // Once a day the till's clock; stored only when the message was queued.
    const QDate today = platform::clock().now().date();
    if (t.date() != today && dt != KitchenSystem && SendTimeSync(nullptr, t.tillId(), endpoint, dt)) {
        t.setDate(today);
        changed = true;
        PostUpdateLine(QStringLiteral("%1, %2").arg(QStringLiteral("Time synchronisation"), FormatTillName(t)));
    }

    const uint16_t exclusive = SystemSettings().exclusiveUpdateSelection();
    if (exclusive != 0 && exclusive != t.tillId()) {
        if (TillHasUpdatesToSend(t)) {
            if (past(now, nextLine_)) {
                nextLine_ = now + LineInterval;
                PostUpdateLine(QStringLiteral("Active Till(s) pending updates!"));
            }
            if (past(now, nextBox_)) {
                // The warning box of the original is a journalled line here:
                // a timer never opens a modal box.
                nextBox_ = now + BoxInterval;
                PostUpdateLine(platform::TranslateText(QStringLiteral("Error")) + QStringLiteral(": ") +
                               platform::TranslateText(QStringLiteral("Active Till(s) pending updates")));
            }
        }
        return false;
    }

    if (dt == KMC) {
        if (t.update(ukForceUpdate) != 0) t.setUpdate(ukTill, 1);
        clearExcept(t, 0, ukPLUReset, {ukTill}, changed);
    }

    if (t.areaNumber() == 0 && dt != Controller && dt != KMC && dt != KitchenSystem) {
        if (TillHasUpdatesToSend(t) && past(now, nextRound_)) {
            if (rememberedCursor_ == int32_t(cursor)) {
                nextRound_ = now + RoundInterval;
                rememberedCursor_ = -1;
                return false;
            }
            if (rememberedCursor_ < 0) rememberedCursor_ = cursor;
            PostUpdateLine(QStringLiteral("%1 pending updates. Location not assigned!").arg(t.name()));
        }
        return false;
    }

    proceed = true;
    const QTime clockNow = platform::clock().now().time();

    auto forceAlso = [&](std::initializer_list<int> kinds) {
        if (t.update(ukForceUpdate) == 0) return;
        for (int k : kinds) t.setUpdate(k, 1);
        changed = true;
    };
    switch (dt) {
    case Sorrel:
        if (t.availableMemory() > t.totalMemory() && t.update(ukCodeReset) == 0 && t.update(ukCodeUpgrade) == 0)
            clearExcept(t, 0, ukPLUReset, {}, changed);
        break;
    case Controller:
        forceAlso({ukTill});
        clearExcept(t, 0, ukPLUReset, {ukTill}, changed);
        break;
    case Brask:
        forceAlso({ukTill});
        clearExcept(t, 0, ukPLUReset, {ukCodeUpgrade, ukTill, ukCodeReset}, changed);
        break;
    case KitchenSystem:
        if (t.update(ukForceUpdate) != 0) t.setPending(TillStruct::PendingPLUs, 0, -1);
        forceAlso({ukTill, ukPLUs, ukCategories});
        clearExcept(t, 0, UpdateKindCount - 1, {ukTill, ukPLUs, ukCategories}, changed);
        break;
    case DoorOpener:
        forceAlso({ukTill, ukKeypad, ukArea});
        clearExcept(t, 0, ukPLUReset, {ukCodeUpgrade, ukArea, ukKeypad, ukTill, ukCodeReset}, changed);
        break;
    case LoyaltyNode:
        forceAlso({ukArea, ukTill, ukKeypad, ukTillPrompts});
        clearExcept(t, 0, ukPLUReset, {ukTillPrompts, ukCodeUpgrade, ukArea, ukKeypad, ukTill, ukCodeReset}, changed);
        break;
    default: break;
    }

    if (t.update(ukForceUpdate) != 0) {
        t.setUpdate(ukForceUpdate, 0);
        for (int k : {ukClerks, ukCategories, ukPLUs, ukTill, ukSystem, ukKeypad, ukArea, ukPLUReset, ukMembers, ukLevy,
                      ukButtons, ukTax, ukTillPrompts})
            t.setUpdate(k, 1);
        for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
            setAll(t, list);
        changed = true;
    }

    if (t.update(ukCodeReset) == 1) {
        if (NoRamUpdates()) {
            PostUpdateLine(QStringLiteral("No RAM Reset Msg to till %1, No RAM Updates is active").arg(t.tillId()));
            proceed = false;
            t.setUpdate(ukCodeReset, 0);
            changed = true;
            return true;
        }
        t.setCodeVersion(0);
        t.setBuild(0);
        int counter = 0;
        const QByteArray m = ResetCodeMessage();
        if (!QueueCountedTillMessage(ukCodeUpgrade, &counter, 0, t.tillId(), endpoint, int(m.size()),
                                     reinterpret_cast<const uint8_t*>(m.constData()), dt, LowPriority))
            return false;
        t.setUpdate(ukCodeReset, t.update(ukCodeReset) + 1);
        changed = true;
        return true;
    }

    if (due(OtherGroup, clockNow) && t.update(ukCodeUpgrade) == 1) {
        if (dt == Vedevaz || dt == TouchScreen) {
            t.setUpdate(ukCodeUpgrade, 0);
            changed = true;
        } else if (NoRamUpdates()) {
            PostUpdateLine(QStringLiteral("ERROR: No Code upgrade to %1, allow RAM code upgrades is disabled")
                               .arg(t.tillId()));
            proceed = false;
            t.setUpdate(ukCodeUpgrade, 0);
            changed = true;
            return true;
        } else {
            DequeueTill(t.tillId(), endpoint);
            clearExcept(t, 0, UpdateKindCount - 1, {ukCodeUpgrade}, changed);
            KeepVersionForUpgrade(t.tillId(), t.codeVersion());
            t.setCodeVersion(0);
            t.setBuild(0);
            changed = true;
            if (SendResetCode(nullptr, ukCodeUpgrade, 0, t.tillId(), dt, endpoint)) {
                t.setUpdate(ukCodeUpgrade, t.update(ukCodeUpgrade) + 1);
                t.setCodeVersion(0);
                t.setBuild(0);
                t.setButtonUpdatePosition(0);  // the code-upgrade state
                proceed = false;
                return true;
            }
            proceed = false;
            PostUpdateLine(QStringLiteral("ERROR: No %1 %2").arg(QStringLiteral("Code upgrade to"), t.name()));
            t.setUpdate(ukCodeUpgrade, 0);
        }
    }

    if (t.update(ukSalesReset) != 0) {
        SendSalesReset(t.tillId(), endpoint, dt);
        t.setUpdate(ukSalesReset, 0);
        changed = true;
        return true;
    }

    Record<AreaStruct> area;
    PriceLevelSet levels;
    bool areaLoaded = false;
    auto loadArea = [&] {
        if (areaLoaded) return;
        areaLoaded = true;
        GetTillAreaAndPriceLevels(t, area, levels);
    };

    if (t.update(uk22) != 0 || t.update(ukPLUReset) == 1) {
        bool sent = false;
        loadArea();
        if (t.update(uk22) != 0) {
            PostDetailLine(QStringLiteral("p_reset_f flag set"));
            if (SendPLUReset(t, levels, endpoint, dt)) {
                t.setUpdate(uk22, 0);
                t.setUpdate(ukPLUReset, 1);
                sent = true;
            }
        } else {
            PostDetailLine(QStringLiteral("all_f flag set"));
            if (SendPLUReset(t, levels, endpoint, dt)) {
                t.setUpdate(uk22, 0);
                sent = true;
            }
        }
        if (sent) {
            for (int k : {ukArea, ukLevy, ukButtons, ukCategories, ukKeypad, ukPLUs, ukClerks, ukMembers})
                t.setUpdate(k, 1);
            for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingClerks, TillStruct::PendingMembers})
                setAll(t, list);
            changed = true;
        }
    }

    auto finish = [&] {
        if (t.update(ukPLUReset) == 1) {
            PostDetailLine(QStringLiteral("Increment all_f flag, Till %1").arg(t.tillId()));
            t.setUpdate(ukPLUReset, 2);
            changed = true;
        }
        return false;
    };
    // One kind: sent, its counter advanced; failed, dropped with its line.
    auto step = [&](int kind, const char* text, const char* format, auto&& send) {
        if (send()) {
            t.setUpdate(kind, t.update(kind) + 1);
        } else {
            t.setUpdate(kind, 0);
            proceed = false;
            PostUpdateLine(QString::fromLatin1(format).arg(QString::fromLatin1(text), t.name()));
        }
        changed = true;
    };

    if (due(OtherGroup, clockNow) && t.update(ukTill) == 1) {
        if (dt == KitchenSystem) {
            // The kitchen-monitor module takes the till list when it is
            // there; no confirmation is awaited.
            if (services::KMSendTills())
                PostUpdateLine(QStringLiteral("%1 %2").arg(QStringLiteral("Till update to"), FormatTillName(t)));
            t.setUpdate(ukTill, 0);
            changed = true;
        } else {
            loadArea();
            step(ukTill, "Till update to", "Fail:%1 %2",
                 [&] { return SendTillUpdate(nullptr, t, endpoint, 0, area.number() ? &area.view() : nullptr); });
        }
    }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukPriceLevelChange) == 1) {
        loadArea();
        if (SendPriceLevelChange(t, endpoint, levels))
            t.setUpdate(ukPriceLevelChange, 2);
        else
            t.setUpdate(ukPriceLevelChange, 0);
        changed = true;
    }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukArea) == 1) {
        loadArea();
        step(ukArea, "Location update to", "Fail:%1 %2", [&] {
            bool recordChanged = false;
            return SendTillAreaUpdate(t, levels, endpoint, recordChanged);
        });
    }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukTillPrompts) == 1) {
        loadArea();
        step(ukTillPrompts, "Prompt update to", "Fail: %1 %2",
             [&] { return SendPromptUpdate(nullptr, t.tillId(), endpoint, 0, dt, area); });
    }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukSystem) == 1) {
        loadArea();
        step(ukSystem, "System update to", "Fail: %1 %2",
             [&] { return SendSystemUpdate(nullptr, area, t.tillId(), t.codeVersion(), dt, levels, endpoint, 0); });
    }
    if (due(PLUGroup, clockNow) && proceed && t.update(ukPLUs) == 1) {
        loadArea();
        if (t.update(ukPLUReset) == 1) DequeueTillKind(t.tillId(), ukPLUs, endpoint);
        bool sent = false;
        if (!HandlePLUUpdate(t, area, levels, endpoint, sent)) {
            t.setUpdate(ukPLUs, 0);
            proceed = false;
            PostUpdateLine(QStringLiteral("Fail:%1 %2").arg(QStringLiteral("PLU update to"), t.name()));
        }
        changed = true;
    }
    if (due(PLUGroup, clockNow) && proceed && t.update(ukCategories) == 1) {
        loadArea();
        if (t.update(ukPLUReset) == 1) DequeueTillKind(t.tillId(), ukCategories, endpoint);
        bool sent = false;
        if (!HandleCategoryUpdate(t, area, endpoint, levels, sent)) {
            t.setUpdate(ukCategories, 0);
            proceed = false;
            PostUpdateLine(QStringLiteral("Fail:%1 %2").arg(QStringLiteral("Category update to"), t.name()));
        }
        changed = true;
    }
    for (int k : {ukLevy, ukButtons})
        if (t.update(k) != 0) {
            t.setUpdate(k, 0);
            changed = true;
        }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukTax) == 1) {
        loadArea();
        step(ukTax, "Tax update to", "Fail:%1 %2", [&] { return SendTaxUpdate(t, levels, endpoint); });
    }
    if (due(OtherGroup, clockNow) && proceed && t.update(ukClerks) == 1) {
        loadArea();
        if (t.update(ukPLUReset) == 1) DequeueTillKind(t.tillId(), ukClerks, endpoint);
        step(ukClerks, "Clerk update to", "Fail:%1 %2", [&] { return SendClerkUpdate(t, endpoint, area); });
    }
    if (due(MemberGroup, clockNow) && proceed && t.update(ukMembers) == 1) {
        loadArea();
        if (t.update(ukPLUReset) == 1) DequeueTillKind(t.tillId(), ukMembers, endpoint);
        if (SendMemberUpdate(t, endpoint, area, levels)) {
            if (t.update(ukMembers) != 0) t.setUpdate(ukMembers, t.update(ukMembers) + 1);
        } else {
            t.setUpdate(ukMembers, 0);
            proceed = false;
            PostUpdateLine(QStringLiteral("Fail:%1 %2").arg(QStringLiteral("Member update to"), t.name()));
        }
        changed = true;
    }
    // While the till holds a delayed sale its keypad stays as it is, unless
    // the site lets keypads change during one: the step ends there.
    const bool keypadHold = SystemSettings().forceKeypadUpdates() == 0 && t.update(ukDelayedSaleReminder) != 0;
    // The keypad sender's answer; none while the program has no keypad
    // sender, and the counter then waits for it.
    auto sendKeypad = [&](int kind, bool announce) -> std::optional<bool> {
        loadArea();
        return SendKeypadUpdate(nullptr, 0, t, ep, levels, area, kind, announce);
    };
    if (due(OtherGroup, clockNow) && proceed && t.update(ukKeypadChange) == 1) {
        if (keypadHold) return finish();
        if (const std::optional<bool> ok = sendKeypad(ukKeypadChange, true)) {
            if (*ok) {
                t.setUpdate(ukKeypadChange, t.update(ukKeypadChange) + 1);
            } else {
                t.setUpdate(ukKeypadChange, 0);
                proceed = false;
            }
            changed = true;
        }
    }
    if (due(KeypadGroup, clockNow) && proceed && t.update(ukKeypad) == 1) {
        if (keypadHold) return finish();
        if (const std::optional<bool> ok = sendKeypad(ukKeypad, false)) {
            changed = true;
            if (*ok) {
                t.setUpdate(ukKeypad, t.update(ukKeypad) + 1);
            } else {
                if (t.update(ukKeypad) != 0) {
                    t.setUpdate(ukKeypad, 0);
                    PostUpdateLine(QStringLiteral("Fail:%1 %2").arg(QStringLiteral("Keypad update to"), t.name()));
                }
                proceed = false;
            }
        }
    }
    return finish();
}

} // namespace updates
