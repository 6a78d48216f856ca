#include "updates/updateframe.h"

#include <algorithm>
#include <atomic>

#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/hooks.h"

#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace updates {

namespace {
platform::Hook<bool()> noTillResets{"updates.noTillResets"};
platform::Hook<bool()> noRamUpdates{"updates.noRamUpdates"};
platform::Hook<bool()> detailLines{"updates.detailLines"};

bool ask(const platform::Hook<bool()>& f) { return f && f(); }

links::TBKelvoNet2* portOf(const SRMStruct* endpoint) {
    return endpoint && endpoint->portInRange() ? links::PortSlots().at(endpoint->Port) : nullptr;
}
} // namespace

PortSlotLine PortSlotOf(const SRMStruct* endpoint) {
    const links::TBKelvoNet2* port = portOf(endpoint);
    if (!port) return {};
    const bool ethernet = port->PortKind == links::TBKelvoNet2::EthernetKind;
    return {true, ethernet, ethernet ? 0 : int(port->GetComPort())};
}

void DequeueTill(uint16_t tillId, const SRMStruct* endpoint) {
    if (links::TBKelvoNet2* port = portOf(endpoint)) port->DeviceDeQueue(tillId, endpoint);
}

void DequeueTillKind(uint16_t tillId, int kind, const SRMStruct* endpoint) {
    if (links::TBKelvoNet2* port = portOf(endpoint)) port->DeviceTagDeQueue(tillId, uint8_t(kind), endpoint);
}

int SerialLineKind(const SRMStruct* endpoint) {
    const PortSlotLine line = PortSlotOf(endpoint);
    if (!line.present || line.ethernet || line.comPort < 1 || line.comPort > tillstore::SystemSettingsStruct::PortSlotCount)
        return 0;
    return tillstore::SystemSettings().portSlot(line.comPort).portType();
}

uint16_t MaxRecordsPerMessage(uint16_t headerLength, uint16_t entrySize, const SRMStruct* endpoint) {
    uint16_t free = uint16_t(MessageCapacity - headerLength);
    const PortSlotLine line = PortSlotOf(endpoint);
    if (line.present && !line.ethernet && line.comPort >= 1 &&
        line.comPort <= tillstore::SystemSettingsStruct::PortSlotCount) {
        // A stored maximum outside 1 to 256 never widens a message past 256.
        const int32_t configured =
            std::clamp<int32_t>(tillstore::SystemSettings().portSlot(line.comPort).maxMessageLength(), 0,
                                MessageCapacity);
        if (configured > headerLength) free = uint16_t(configured - headerLength);
    }
    return entrySize == 0 ? free : uint16_t(free / entrySize);
}

UpdateMessage::UpdateMessage(uint8_t type) : bytes_(MessageCapacity, '\0'), length_(1) { bytes_[0] = char(type); }

UpdateMessage::UpdateMessage(uint8_t type, uint8_t subCode) : UpdateMessage(type) {
    bytes_[1] = char(subCode);
    length_ = 2;
}

QByteArray MessageHeader(uint8_t type, uint8_t subCode) {
    QByteArray h(2, '\0');
    h[0] = char(type);
    h[1] = char(subCode);
    return h;
}

UpdateMessage TillSettingByte(uint8_t subCode, uint8_t value) {
    UpdateMessage m(TillSetting, subCode);
    m.v().setU8(2, value);
    m.setLength(3);
    return m;
}

UpdateMessage TillSettingWord(uint8_t subCode, uint16_t value) {
    UpdateMessage m(TillSetting, subCode);
    m.v().setU16(2, value);
    m.setLength(4);
    return m;
}

bool QueueUncounted(UpdateThread* thread, int kind, int tag1, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                    const uint8_t* data, int length, int priority, int deviceType, bool withPriority) {
    if (thread) {
        return withPriority ? thread->SendWithPriority(kind, tag1, priority, endpoint, data, length, tillId, tag2)
                            : thread->Send(kind, tag1, endpoint, data, length, tillId, tag2);
    }
    return tillstore::QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, deviceType);
}

UpdateSeries::UpdateSeries(UpdateThread* thread, int kind, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                           int deviceType)
    : thread_(thread), kind_(kind), tag2_(tag2), tillId_(tillId), endpoint_(endpoint), deviceType_(deviceType) {}

bool UpdateSeries::Send(const uint8_t* data, int length) {
    const bool ok = thread_ ? thread_->SendCounted(kind_, &counter_, tag2_, tillId_, endpoint_, length, data)
                            : tillstore::QueueCountedTillMessage(kind_, &counter_, tag2_, tillId_, endpoint_, length,
                                                                 data, deviceType_, LowPriority);
    if (ok) ++sent_;
    return ok;
}

bool UpdateSeries::Close() {
    const uint8_t end = SeriesEnd;
    const bool ok = QueueUncounted(thread_, kind_, 0, tag2_, tillId_, endpoint_, &end, 1, LowPriority, deviceType_);
    if (ok) ++sent_;
    return ok;
}

EntryBatch::EntryBatch(UpdateSeries& series, QByteArray header, int entrySize)
    : series_(series),
      header_(std::move(header)),
      entrySize_(entrySize),
      max_(std::max<int>(1, MaxRecordsPerMessage(uint16_t(header_.size()), uint16_t(entrySize), series.endpoint()))),
      message_(0) {}

platform::ByteView EntryBatch::Next() {
    return message_.v().sub(size_t(header_.size()) + size_t(entrySize_) * size_t(count_), size_t(entrySize_));
}

bool EntryBatch::Commit() {
    ++count_;
    return count_ < max_ || sendNow();
}

bool EntryBatch::Flush() { return count_ == 0 || sendNow(); }

bool EntryBatch::sendNow() {
    message_.v().copyIn(0, header_.constData(), size_t(header_.size()));
    message_.setLength(int(header_.size()) + entrySize_ * count_);
    const bool ok = series_.Send(message_);
    count_ = 0;
    message_ = UpdateMessage(0);
    return ok;
}

QByteArray ResetCodeMessage() {
    // The two bytes after '!' carry nothing the till reads: sent as zero.
    return QByteArray("\x21\x00\x00\xA5\xA5", 5);
}

bool SendResetCode(UpdateThread* thread, int kind, int tag2, uint16_t tillId, int deviceType,
                   const SRMStruct* endpoint) {
    const QByteArray m = ResetCodeMessage();
    return QueueUncounted(thread, kind, CodeUpgradeTag1, tag2, tillId, endpoint,
                          reinterpret_cast<const uint8_t*>(m.constData()), int(m.size()), NormalPriority, deviceType,
                          true);
}

bool SendTillSetting25(UpdateThread* thread, uint16_t tillId, int deviceType, const SRMStruct* endpoint) {
    const uint8_t m[4] = {TillSetting, 25, 1, 0};
    return QueueUncounted(thread, OneOffKind, 0, 0, tillId, endpoint, m, 4, LowPriority, deviceType);
}

void SendTillPrinterLine(UpdateThread* thread, uint16_t tillId, const SRMStruct& endpoint, int deviceType,
                         const QString& text) {
    tillstore::SendLocalPortText(thread, tillId, endpoint, NormalPriority, deviceType, 1,
                                 text.leftJustified(32, QLatin1Char(' '), true));
}

void InstallEngineSwitches(const EngineSwitches& s) {
    noTillResets = s.noTillResets;
    noRamUpdates = s.noRamUpdates;
    detailLines = s.detail;
}
bool NoTillResets() { return ask(noTillResets); }
bool NoRamUpdates() { return ask(noRamUpdates); }

void PostDetailLine(const QString& text) {
    tillstore::PostActivityLine(
        text, platform::ActivityFlags{
                  .transient = false, .replacePrevious = false, .show = ask(detailLines), .mainList = false});
}

void PostUpdateLine(const QString& text) { tillstore::PostActivityLine(text, platform::Ordinary); }

} // namespace updates
