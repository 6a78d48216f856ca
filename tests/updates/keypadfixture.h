#pragma once
// A keypad send on the recording queue of the sender fixture: a till, its
// area and a keypad of layout 1, the layout's virtual key codes 240 to
// 254, and readers that split the queued key messages into their entries.

#include <optional>
#include <tuple>
#include <vector>

#include "platform/activity.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/tillrecords.h"
#include "updates/keypadkey.h"


namespace keypadfixture {

using tillstore::KeypadKey;
using tillstore::Record;

struct KeyEntry {
    int key, type, value;
    bool operator==(const KeyEntry&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const KeyEntry& e) {
    return o << "{" << e.key << ", " << e.type << ", " << e.value << "}";
}

class KeypadTest : public senderfixture::SenderTest {
protected:
    KeypadTest() {
        till.setTillId(7);
        till.setName(QStringLiteral("Bar"));
        till.setDeviceTypeByte(1);
        till.setCodeVersion(600);
        area.setNumber(1);
        keypad.InitNew(nullptr);
        keypad.setNumber(3);
        platform::takeUnsunkActivity();
    }
    updates::KeypadSend& send() {
        if (!send_) {
            send_.emplace(nullptr, area, till, keypad, &endpoint, tillstore::ukKeypad);
            const updates::KeypadLayoutKeys keys = updates::KeypadLayoutKeysOf(keypad.layoutType());
            send_->virtualKeyCodes = keys.virtualCodes;
            send_->virtualKeyLimit = keys.virtualCount;
        }
        return *send_;
    }
    static Record<KeypadKey> key(int type, int data = 0) {
        Record<KeypadKey> k;
        tillstore::ClearKeypadKey(k);
        k.setKeyType(uint16_t(type));
        k.setKeyData(uint16_t(data));
        return k;
    }
    bool build(int number, const KeypadKey& k, updates::PriceLevelSet levels = {}) {
        return updates::BuildKeypadKey(send(), false, number, k, levels);
    }
    // Builds and sends what is buffered.
    void buildAll(int number, const KeypadKey& k, updates::PriceLevelSet levels = {}) {
        ASSERT_TRUE(build(number, k, levels));
        ASSERT_TRUE(send().SendKeyEntries());
        ASSERT_TRUE(send().SendCaptions(tillstore::ukKeypad, 0));
    }
    QList<QByteArray> messagesOf(char type) const {
        QList<QByteArray> out;
        for (const auto& m : queue.messages)
            if (!m.payload.isEmpty() && m.payload[0] == type) out << m.payload;
        return out;
    }
    std::vector<KeyEntry> keyEntries() const {
        std::vector<KeyEntry> out;
        for (const QByteArray& m : messagesOf('K'))
            for (qsizetype i = 1; i + 4 <= m.size(); i += 4)
                out.push_back({uint8_t(m[i]), uint8_t(m[i + 1]), uint8_t(m[i + 2]) | (uint8_t(m[i + 3]) << 8)});
        return out;
    }
    // 'M' entries: key number, 16 bytes.
    std::vector<std::pair<int, QByteArray>> textEntries() const {
        std::vector<std::pair<int, QByteArray>> out;
        for (const QByteArray& m : messagesOf('M'))
            for (qsizetype i = 1; i + 17 <= m.size(); i += 17) out.emplace_back(uint8_t(m[i]), m.mid(i + 1, 16));
        return out;
    }
    std::vector<QByteArray> captionEntries() const {
        std::vector<QByteArray> out;
        for (const QByteArray& m : messagesOf('}'))
            for (qsizetype i = 1; i + 21 <= m.size(); i += 21) out.push_back(m.mid(i, 21));
        return out;
    }
    static QByteArray text16(const char* t) { return QByteArray(t).leftJustified(16, ' '); }

public:  // for the set-up steps of table rows
    using SenderTest::put;
    Record<tillstore::TillStruct> till;
    Record<tillstore::AreaStruct> area;
    Record<tillstore::KeypadStruct> keypad;
    std::optional<updates::KeypadSend> send_;
};

} // namespace keypadfixture
