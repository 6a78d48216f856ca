#pragma once
// KelvoNet command messages: the payloads the server sends to a till over a
// serial line. A payload is the command byte followed by its fields; the link
// puts it between the frame's device ID and checksum (knframe.h).
//
// Ownership: a message built by one thread is handed whole to the queue
// layer, which alone touches it from then on and frees it after its turn
// (sent, failed or invalid). The list commands refer to their items through
// shared pointers: a caller may add one item to several messages, and the
// item lives as long as the last message that refers to it.

#include <bitset>
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>

namespace links {

// A set of the numbers 0..255 as the tills take it: 32 bytes, member k at bit
// (k mod 8), counted from the least significant bit, of byte (k div 8).
using TknSet = std::bitset<256>;

// Field encodings shared by every command.
QByteArray WordBytes(uint16_t v);
QByteArray LongBytes(int32_t v);
// A currency amount as whole cents, truncated toward zero (12.349 -> 1234,
// -0.019 -> -1). The amount is first taken to the four decimals a currency
// value holds, so 0.29 is 29 cents and not 28.
int32_t MoneyCents(double amount);
QByteArray MoneyBytes(double amount);
// Exactly n characters: cut to the first n, or padded on the right with spaces.
QByteArray PadText(int n, const QByteArray& text);
QByteArray PadText(int n, const QString& text);
QByteArray SetBytes(const TknSet& set);
// Text as the tills take it (Windows-1252), cut to at most n bytes, unpadded.
QByteArray CutText(int n, const QString& text);

class TknMessage {
public:
    explicit TknMessage(uint16_t deviceID = 0, uint32_t tag = 0, uint32_t dbTag = 0, uint32_t typeTag = 0)
        : DeviceID(deviceID), Tag(tag), DBTag(dbTag), TypeTag(typeTag) {}
    virtual ~TknMessage() = default;
    TknMessage(const TknMessage&) = delete;
    TknMessage& operator=(const TknMessage&) = delete;

    uint16_t DeviceID = 0;
    uint32_t Tag = 0;
    uint32_t DBTag = 0;
    uint32_t TypeTag = 0;
    bool Sent = false;
    // A missing reply leads to resends; only raw messages set it.
    bool ExpectReply = false;

    // The payload from the current fields; no side effects.
    virtual QByteArray PeekOutput() const = 0;
    virtual bool GetValid() const = 0;
    QByteArray GetOutput() {
        Sent = true;
        return PeekOutput();
    }
    // "[65] [5] [0] " for the payload 41 05 00.
    QString GetdOutput() const;
};

// A payload given as raw bytes: how the rest of the server sends to a serial
// till through the queue layer.
class TknmGeneric : public TknMessage {
public:
    using TknMessage::TknMessage;
    // A first byte of 0x81..0xFF is sent less 128 and needs no reply; 0x00 to
    // 0x80 is sent unchanged and expects one. A length below 1 changes nothing.
    void MessageRaw(int length, const uint8_t* data);
    void MessageRaw(const QByteArray& bytes) {
        MessageRaw(int(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.constData()));
    }
    // The bytes exactly as given, awaiting no reply (a type the tills take
    // with its high bit set).
    void MessageRawKeepType(const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        payload_ = bytes;
        originalType_ = uint8_t(bytes[0]);
        ExpectReply = false;
    }
    // The first byte as the caller gave it (before the high bit was taken off).
    int OriginalType() const { return originalType_; }
    QByteArray PeekOutput() const override { return payload_; }
    bool GetValid() const override { return !payload_.isEmpty(); }

private:
    QByteArray payload_;
    int originalType_ = -1;
};

// ---- item records -----------------------------------------------------------

// The key types a till accepts; any other value is stored as 0.
bool IsValidKeyType(int type);

struct TKey {
    uint8_t KeyNumber = 0;
    uint8_t KeyType = 0;
    uint16_t KeyValue = 0;
    QByteArray Description;
    void SetKeyType(int type) { KeyType = IsValidKeyType(type) ? uint8_t(type) : 0; }
    void SetDescription(const QString& s) { Description = PadText(16, s); }
};

struct TPlu {
    uint16_t PluNumber = 0;
    QByteArray Description;   // empty until set
    void SetDescription(const QString& s) { Description = PadText(16, s); }
};

struct TPrice {
    uint16_t PluNumber = 0;
    int32_t Price = 0;   // cents
    double GetPrice() const { return Price / 100.0; }
    void SetPrice(double amount) { Price = MoneyCents(amount); }
};

struct TBarcode {
    uint16_t PluNumber = 0;
    QByteArray Barcode;   // empty until set
    void SetBarcode(const QString& s) { Barcode = PadText(14, s); }
};

class TNonPlu {
public:
    TNonPlu() = default;
    virtual ~TNonPlu() = default;
    uint8_t Kind = 0;
    int32_t ID = 0;
    QByteArray Name;   // empty until set
    int32_t Number1 = 0;
    int32_t Number2 = 0;
    void SetName(const QString& s) { Name = PadText(16, s); }
    // A number outside the class's range leaves ID unchanged.
    virtual void SetID(int64_t id) = 0;

protected:
    void setIDWithin(int64_t id, int64_t lo, int64_t hi) {
        if (id >= lo && id <= hi) ID = int32_t(id);
    }
};

class TAccount : public TNonPlu {
public:
    TAccount() { Kind = 1; }
    void SetID(int64_t id) override { setIDWithin(id, 1, 999999999); }
    double GetCreditLimit() const { return Number1 / 100.0; }
    void SetCreditLimit(double amount) { Number1 = MoneyCents(amount); }
    double GetBalance() const { return Number2 / 100.0; }
    void SetBalance(double amount) { Number2 = MoneyCents(amount); }
};

class TClerk : public TNonPlu {
public:
    TClerk() { Kind = 2; }
    void SetID(int64_t id) override { setIDWithin(id, 1, 49999); }
};

class TMember : public TNonPlu {
public:
    TMember() { Kind = 3; }
    void SetID(int64_t id) override { setIDWithin(id, 1, 999999999); }
    void SetPriceKey(uint8_t key) { Number1 = key; }
    uint8_t GetPriceKey() const { return uint8_t(Number1 & 0xFF); }
};

struct TTax {
    uint8_t TaxNumber = 0;
    uint16_t Rate = 0;        // hundredths of a percent
    int32_t Threshold = 0;    // cents
    QByteArray Name;          // empty until set
    TknSet TaxFlags;
    void SetRate(double percent) { Rate = uint16_t(MoneyCents(percent)); }   // x 100, truncated
    double GetRate() const { return Rate / 100.0; }
    double GetThreshold() const { return Threshold / 100.0; }
    void SetThreshold(double amount) { Threshold = MoneyCents(amount); }
    void SetName(const QString& s) { Name = PadText(16, s); }
};

struct TSaleItem {
    uint16_t PluNumber = 0;
    uint16_t Quantity = 0;
    int32_t UnitPrice = 0;   // cents
    double GetUnitPrice() const { return UnitPrice / 100.0; }
    void SetUnitPrice(double amount) { UnitPrice = MoneyCents(amount); }
};

struct TSystemString {
    uint8_t StringNumber = 0;
    QByteArray TheString;   // empty until set
    void SetTheString(const QString& s) { TheString = PadText(16, s); }
};

// ---- list commands ----------------------------------------------------------

template <class Item>
class TknmItemList : public TknMessage {
public:
    // Appends when below the limit; answers the entries still free.
    int Add(std::shared_ptr<Item> item) {
        if (item && items_.size() < limit_) items_.append(std::move(item));
        return int(limit_ - items_.size());
    }
    int GetCount() const { return int(items_.size()); }
    int Limit() const { return int(limit_); }
    QByteArray PeekOutput() const override {
        QByteArray out(1, char(command_));
        out += header();
        for (const auto& it : items_) appendEntry(out, *it);
        return out;
    }
    bool GetValid() const override { return !items_.isEmpty(); }

protected:
    TknmItemList(uint8_t command, qsizetype limit, uint16_t id, uint32_t tag, uint32_t dbTag, uint32_t typeTag)
        : TknMessage(id, tag, dbTag, typeTag), command_(command), limit_(limit) {}
    virtual QByteArray header() const { return {}; }
    virtual void appendEntry(QByteArray& out, const Item& item) const = 0;

private:
    uint8_t command_;
    qsizetype limit_;
    QList<std::shared_ptr<Item>> items_;
};

#define KN_LIST_CTOR(Class, cmd, limit)                                                            \
    explicit Class(uint16_t id = 0, uint32_t tag = 0, uint32_t dbTag = 0, uint32_t typeTag = 0)    \
        : TknmItemList(cmd, limit, id, tag, dbTag, typeTag)

class TknmSetKeyType : public TknmItemList<TKey> {
public:
    KN_LIST_CTOR(TknmSetKeyType, 0x4B, 63) {}
    bool Add(std::shared_ptr<TKey> item) {
        const int before = GetCount();
        TknmItemList::Add(std::move(item));
        return GetCount() > before;
    }
protected:
    void appendEntry(QByteArray& out, const TKey& k) const override;
};

class TknmSetKeyDescription : public TknmItemList<TKey> {
public:
    KN_LIST_CTOR(TknmSetKeyDescription, 0x4D, 15) {}
protected:
    void appendEntry(QByteArray& out, const TKey& k) const override;
};

class TknmSetPluDescription : public TknmItemList<TPlu> {
public:
    KN_LIST_CTOR(TknmSetPluDescription, 0x4E, 14) {}
protected:
    void appendEntry(QByteArray& out, const TPlu& p) const override;
};

class TknmSetPluPrice : public TknmItemList<TPrice> {
public:
    KN_LIST_CTOR(TknmSetPluPrice, 0x50, 42) {}
    // Level 0 is the default level 49.
    void SetPriceLevel(uint8_t level) { level_ = level == 0 ? 49 : level; }
    uint8_t GetPriceLevel() const { return level_; }
protected:
    QByteArray header() const override { return QByteArray(1, char(level_)); }
    void appendEntry(QByteArray& out, const TPrice& p) const override;
private:
    uint8_t level_ = 49;
};

class TknmSetPluBarcode : public TknmItemList<TBarcode> {
public:
    KN_LIST_CTOR(TknmSetPluBarcode, 0x5F, 15) {}
    bool Flag = true;   // sent as 0x00 when set, 0x01 when clear
protected:
    QByteArray header() const override { return QByteArray(1, Flag ? '\x00' : '\x01'); }
    void appendEntry(QByteArray& out, const TBarcode& b) const override;
};

class TknmSetNonPlu : public TknmItemList<TNonPlu> {
public:
    KN_LIST_CTOR(TknmSetNonPlu, 0x61, 9) {}
    // The message's own kind goes out, not the items' kinds; 0 is invalid.
    uint8_t Kind = 0;
    bool GetValid() const override { return TknmItemList::GetValid() && Kind != 0; }
protected:
    QByteArray header() const override { return QByteArray(1, char(Kind)); }
    void appendEntry(QByteArray& out, const TNonPlu& n) const override;
};

class TknmSetPluCategory : public TknmItemList<TPlu> {
public:
    KN_LIST_CTOR(TknmSetPluCategory, 0x64, 126) {}
    uint8_t Category = 0;
protected:
    QByteArray header() const override { return QByteArray(1, char(Category)); }
    void appendEntry(QByteArray& out, const TPlu& p) const override;
};

class TknmSetPluModifiable : public TknmItemList<TPlu> {
public:
    KN_LIST_CTOR(TknmSetPluModifiable, 0x66, 126) {}
    bool Flag = true;   // sent as 0x01 when set
protected:
    QByteArray header() const override { return QByteArray(1, Flag ? '\x01' : '\x00'); }
    void appendEntry(QByteArray& out, const TPlu& p) const override;
};

class TknmSetTax : public TknmItemList<TTax> {
public:
    KN_LIST_CTOR(TknmSetTax, 0x6A, 4) {}
protected:
    void appendEntry(QByteArray& out, const TTax& t) const override;
};

class TknmAddSaleItems : public TknmItemList<TSaleItem> {
public:
    KN_LIST_CTOR(TknmAddSaleItems, 0x73, 31) {}
protected:
    void appendEntry(QByteArray& out, const TSaleItem& s) const override;
};

class TknmCategoryLinkPlu : public TknmItemList<TPlu> {
public:
    KN_LIST_CTOR(TknmCategoryLinkPlu, 0x75, 126) {}
    uint8_t HeaderByte = 1;   // its meaning is the caller's
protected:
    QByteArray header() const override { return QByteArray(1, char(HeaderByte)); }
    void appendEntry(QByteArray& out, const TPlu& p) const override;
};

class TknmSetSystemString : public TknmItemList<TSystemString> {
public:
    KN_LIST_CTOR(TknmSetSystemString, 0x77, 14) {}
protected:
    void appendEntry(QByteArray& out, const TSystemString& s) const override;
};

#undef KN_LIST_CTOR

class TknmGenerateKeypress : public TknMessage {
public:
    using TknMessage::TknMessage;
    // Keeps up to 8 key codes in the order added; answers the places still free.
    int Add(uint8_t keyCode) {
        if (keys_.size() < 8) keys_.append(char(keyCode));
        return int(8 - keys_.size());
    }
    QByteArray PeekOutput() const override { return QByteArray(1, '\x69') + keys_; }
    bool GetValid() const override { return !keys_.isEmpty(); }
private:
    QByteArray keys_;
};

} // namespace links
