/*
 * Builds till lists and records in memory and logs what the tested code asks of its services, so
 * that tests can compare plain lists afterwards. The store builders take their layout from the
 * same specification as the real stores. The recording queue makes itself the process-wide target
 * for messages and local texts while it lives, and the SQL-mode guard likewise puts its setting
 * back when it ends.
 */
#pragma once
// Recording stand-ins for the services the till lists and senders call, and
// a small till store built in memory.

#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace tillfakes {

// A memory-only list with the till store's layout.
inline std::unique_ptr<tillstore::ListStruct> tillStore() {
    // Offsets and sizes come from the specification, so records lie here as they do in the real
    // store. The constructor gets no file names.
    const auto& s = tillstore::SpecOf(tillstore::StoreKind::Till);
    return std::make_unique<tillstore::ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset, s.keyLength,
                                                   s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

// The same for any store kind; with the till kind it builds what tillStore builds.
inline std::unique_ptr<tillstore::ListStruct> memoryStore(tillstore::StoreKind kind) {
    const auto& s = tillstore::SpecOf(kind);
    return std::make_unique<tillstore::ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset, s.keyLength,
                                                   s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

// Adds a till record with all flags clear; answers the store's own record.
inline tillstore::TillStruct addTill(tillstore::ListStruct& store, uint16_t id, uint8_t deviceType = 1,
                                     int32_t area = 0) {
    // This record owns its bytes and ends with the function, which is why the view returned below
    // is taken from the store.
    tillstore::Record<tillstore::TillStruct> t;
    t.setTillId(id);
    t.setName(QStringLiteral("Till %1").arg(id));
    t.setDeviceTypeByte(deviceType);
    t.setAreaNumber(area);
    store.AddRecord(t.data(), t.data(), true);
    // Valid as long as the store keeps the record. Setters on this view change memory but not a
    // file behind the store; for that the record has to be stored again.
    return tillstore::TillStruct(platform::ByteView(store.FindRecord(id), tillstore::TillStruct::Size));
}

// A tax record in use, named "Tax <number>": a non-zero style is "NET", 0
// "GROSS"; the rate in hundredths of a per cent.
inline tillstore::Record<tillstore::TaxStruct> taxRecord(int number, int style, int rate) {
    tillstore::Record<tillstore::TaxStruct> t;
    t.Clear();
    // Number, style and rate are cut to 16 bits, so 65536 would become 0.
    t.setNumber(uint16_t(number));
    t.setInUse(1);
    t.setStyle(uint16_t(style));
    // A rate of 1250 stands for 12.5 per cent.
    t.setRate(uint16_t(rate));
    t.setName(QStringLiteral("Tax %1").arg(number));
    return t;
}

// A new keypad record of that number, name and layout type.
inline tillstore::Record<tillstore::KeypadStruct> keypadRecord(int number, const QString& name, int layoutType) {
    tillstore::Record<tillstore::KeypadStruct> k;
    // Without a store a new keypad gets number 0 and the name "Keypad"; both are replaced here.
    k.InitNew(nullptr);
    k.setNumber(uint16_t(number));
    k.setName(name);
    k.setLayoutType(uint8_t(layoutType));
    return k;
}

// Sets the settings block's SQL-mode byte for one test.
class ScopedSqlMode {
public:
    // The old byte is read in the initialiser list, before the body overwrites it.
    explicit ScopedSqlMode(bool on) : old_(tillstore::SystemSettings().sqlMode()) {
        tillstore::SystemSettings().setSqlMode(on ? 1 : 0);
    }
    // Runs on an early return as well, so a failed ASSERT does not leave the mode to the next
    // test.
    ~ScopedSqlMode() { tillstore::SystemSettings().setSqlMode(old_); }
private:
    // Kept as the byte it was and not as a bool, so a value other than 0 or 1 is restored
    // unchanged.
    uint8_t old_;
};

// Most calls go as text into one list, which also shows their order across methods. Packets have a
// list of their own, so their order against the other calls is not recorded.
struct RecordingServices : tillstore::TillOnlineServices {
    QStringList packets;
    QStringList calls;
    void XMLTillOnline(const QString& p) override { packets << p; }
    void TillInformationSet(uint16_t id, const QStringList& f) override {
        calls << QStringLiteral("info %1 %2").arg(id).arg(f.join(','));
    }
    void LorvetRemove(uint16_t id) override { calls << QStringLiteral("lorvet %1").arg(id); }
    void SendGetInformation(const tillstore::SRMStruct& e, uint8_t type) override {
        calls << QStringLiteral("getinfo %1 %2").arg(e.TillID).arg(type);
    }
    void KMNotifyTill(uint16_t id, bool on, uint8_t type, const QString& name) override {
        // The bool prints as 1 or 0, so till 5 coming on with type 9 and name Bar gives "km 5 1 9
        // Bar".
        calls << QStringLiteral("km %1 %2 %3 %4").arg(id).arg(on).arg(type).arg(name);
    }
    void BanquetNotifyTill(uint16_t id, bool on) override { calls << QStringLiteral("banquet %1 %2").arg(id).arg(on); }
    void TillRecordAdded(uint16_t id) override { calls << QStringLiteral("added %1").arg(id); }
};

} // namespace tillfakes

namespace tillfakes {

// The queue fills this by position from a brace list, so a member moved here must move there too.
struct QueuedMessage {
    int kind, tag1, tag2;
    uint16_t tillId;
    QByteArray payload;
    tillstore::SRMStruct endpoint;
    int priority, deviceType;
};

// Records every message and installs itself for its lifetime.
struct RecordingQueue : tillstore::TillMessageQueue, tillstore::LocalPortTextSender {
    RecordingQueue() {
        // One object serves both roles. It must not be copied: the copy would not be installed,
        // yet its end would uninstall the original.
        tillstore::InstallTillMessageQueue(this);
        tillstore::InstallLocalPortTextSender(this);
    }
    ~RecordingQueue() override {
        // Leaves nothing installed and does not bring back an earlier queue, so two of them should
        // not overlap.
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::InstallLocalPortTextSender(nullptr);
    }
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* ep, int priority, int deviceType) override {
        // Payload and endpoint are copied, as the caller's buffers may be gone when the test
        // looks. A missing endpoint is stored as a default one.
        messages.push_back({kind, tag1, tag2, tillId, QByteArray(reinterpret_cast<const char*>(data), length),
                            ep ? *ep : tillstore::SRMStruct(), priority, deviceType});
        // The message is recorded before this, so a refused one is in the list too.
        return answer;
    }
    bool SendLocalPortText(void* updater, uint16_t tillId, const tillstore::SRMStruct&, int priority, int deviceType,
                           int subCode, const QString& text) override {
        localTexts.push_back({updater, tillId, priority, deviceType, subCode, text});
        return answer;
    }
    struct LocalText {
        // Kept to be compared; it is not dereferenced here.
        void* updater;
        uint16_t tillId;
        int priority, deviceType, subCode;
        QString text;
    };
    std::vector<QueuedMessage> messages;
    std::vector<LocalText> localTexts;
    // Shared by both sending methods; set it to false to play a queue that refuses.
    bool answer = true;
};

} // namespace tillfakes
