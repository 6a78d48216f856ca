/*
 * Describes commands as data: a constructor fixes the command bytes and an ordered list of typed
 * fields with defaults, setters overwrite single fields, and the base class joins them into the
 * payload. Named setters are thin wrappers over a field's index, so inserting or moving a field in
 * a constructor list changes both the wire layout and what the setters write to. Commands whose
 * content does not suit a list (a code block, the idle lines, the clock) override PeekOutput, and
 * those that need certain values first override GetValid.
 */
#pragma once
// KelvoNet commands without an item list: requests and actions, port and mode
// settings, the code download commands and the till options (0x70 family).
// Each command is its command bytes followed by fixed fields in payload
// order; the classes only place the values their caller sets; what a till
// does with a value is the till's concern.

#include "links/knmessage.h"

namespace links {

// Base of the commands with a fixed layout. The field list is set once by the derived constructor;
// afterwards callers change values, not the number, kind or order of fields.
class TknmFields : public TknMessage {
public:
    // The kind decides how a stored value is encoded, not what may be stored: numbers are held in
    // 64 bits and narrowed to the wire size only in PeekOutput.
    enum class FieldKind : uint8_t {
        Byte,
        Word,
        ByteAsWord,          // one byte, sent zero-extended as a word
        BytePlusOne,         // one byte, sent as the byte plus 1
        BytePlusOneAsWord,   // one byte, sent as a word holding the byte plus 1
        Long,
        Money,               // held as cents, sent as a long
        Set,
        Text,                // cut to the width, sent as stored
        PaddedText,          // stored as text(width); empty until set
    };
    // One payload slot. Which of value, text and set is sent depends on kind; filling one that the
    // kind does not use has no effect on the payload.
    struct Field {
        FieldKind kind = FieldKind::Byte;
        int64_t value = 0;
        int width = 0;
        // Already converted to code page 1252 and fitted to width, ready to be appended.
        QByteArray text;
        TknSet set;
    };
    // The named helpers below wrap this one, and their parameter types keep a default within the
    // range of its kind.
    static Field field(FieldKind k, int64_t def = 0, int width = 0) {
        Field f;
        f.kind = k;
        f.value = def;
        f.width = width;
        return f;
    }
    static Field byteField(uint8_t def = 0) { return field(FieldKind::Byte, def); }
    static Field wordField(uint16_t def = 0) { return field(FieldKind::Word, def); }
    static Field byteAsWordField(uint8_t def = 0) { return field(FieldKind::ByteAsWord, def); }
    static Field longField(int32_t def = 0) { return field(FieldKind::Long, def); }
    static Field moneyField() { return field(FieldKind::Money); }
    static Field setField() { return field(FieldKind::Set); }
    static Field textField(int width) { return field(FieldKind::Text, 0, width); }
    static Field paddedTextField(int width) { return field(FieldKind::PaddedText, 0, width); }
    static Field kindField(FieldKind k, int64_t def) { return field(k, def); }

    QByteArray PeekOutput() const override;
    // No field is required by default; a derived command that cannot do without a value overrides
    // this.
    bool GetValid() const override { return true; }

    // Every field by its place in the payload (0 = the first after the
    // command bytes), for the fields the tables leave unnamed.
    int FieldCount() const { return int(fields_.size()); }
    // An index outside 0 to FieldCount() - 1 throws std::out_of_range, here and in the other
    // accessors by index. The field's kind is not checked.
    void SetValue(int index, int64_t value);
    int64_t GetValue(int index) const;
    // Holds whole cents, with fractions of a cent dropped toward zero: 12.349 is stored as 1234,
    // and GetMoney then gives 12.34.
    void SetMoney(int index, double amount) { SetValue(index, MoneyCents(amount)); }
    double GetMoney(int index) const { return GetValue(index) / 100.0; }
    void SetText(int index, const QString& text);
    // Returns the stored bytes, including any padding, not the text the caller passed in.
    QByteArray GetText(int index) const;
    void SetSet(int index, const TknSet& set);
    TknSet GetSet(int index) const;

protected:
    // Protected, so a layout can come only from a derived class.
    TknmFields(QByteArray command, QList<Field> fields, uint16_t id, uint32_t tag, uint32_t dbTag, uint32_t typeTag)
        : TknMessage(id, tag, dbTag, typeTag), command_(std::move(command)), fields_(std::move(fields)) {}
    QByteArray command_;
    QList<Field> fields_;
};

// These macros spell out and pass on the four identifying arguments that the constructors share,
// in the same order as the TknMessage constructor takes them. They are undefined at the end of the
// header so that they do not leak into files that include it.
#define KN_IDS uint16_t id = 0, uint32_t tag = 0, uint32_t dbTag = 0, uint32_t typeTag = 0
#define KN_PASS id, tag, dbTag, typeTag
#define KN_CMD(...) QByteArray::fromHex(__VA_ARGS__)

// ---- control commands -------------------------------------------------------

// Commands that are their command bytes alone.
#define KN_BARE_COMMANDS(X)                 \
    X(TknmResetCode, "21A5A5A5A5")          \
    X(TknmGoCode, "40A5A5A5A5")             \
    X(TknmRequestSaleTotal, "42")           \
    X(TknmGetMode, "4A")                    \
    X(TknmOpenDrawer, "4F")                 \
    X(TknmAcceptMessage, "51")              \
    X(TknmGetInformation, "52")             \
    X(TknmEnableKeypad, "56")               \
    X(TknmDisableKeypad, "57")              \
    X(TknmGetCurrentSale, "67")             \
    X(TknmSalesExist, "68")

// Makes one class per table row with an empty field list, so the payload is just the decoded hex:
// "4A" gives one byte, "21A5A5A5A5" gives five.
#define KN_DECLARE_BARE(Class, bytes)                                   \
    class Class : public TknmFields {                                   \
    public:                                                             \
        explicit Class(KN_IDS) : TknmFields(KN_CMD(bytes), {}, KN_PASS) {} \
    };
KN_BARE_COMMANDS(KN_DECLARE_BARE)
#undef KN_DECLARE_BARE

// One block of a code image: valid only when the block holds exactly the
// expected number of bytes (and that number is not 0).
class TknmLoadCode : public TknMessage {
public:
    using TknMessage::TknMessage;
    QByteArray Block;
    // A byte, so a valid block has 1 to 255 bytes; with the leading '#' the payload reaches at
    // most 256, the limit of one frame.
    uint8_t ExpectedLength = 0;
    QByteArray PeekOutput() const override { return QByteArray(1, '#') + Block; }
    bool GetValid() const override { return ExpectedLength != 0 && Block.size() == ExpectedLength; }
};

class TknmRemoveSale : public TknmFields {
public:
    // Five bytes in all. Neither word has a named setter; they are filled through SetValue(0) and
    // SetValue(1).
    explicit TknmRemoveSale(KN_IDS) : TknmFields(KN_CMD("41"), {wordField(), wordField()}, KN_PASS) {}
};

class TknmClerkLogOnOff : public TknmFields {
public:
    explicit TknmClerkLogOnOff(KN_IDS)
        : TknmFields(KN_CMD("43"), {byteField(), wordField(), byteField()}, KN_PASS) {}
    // The clerk is the second field; the bytes on either side of it are reached by index 0 and 2.
    void SetClerk(uint16_t clerk) { SetValue(1, clerk); }
    uint16_t GetClerk() const { return uint16_t(GetValue(1)); }
    // Clerk 0, the default, makes the command invalid, so SetClerk must come first.
    bool GetValid() const override { return GetClerk() != 0; }
};

class TknmLocalPort : public TknmFields {
public:
    // The command byte, the port and 254 bytes of data make exactly 256, the largest payload a
    // frame can carry.
    explicit TknmLocalPort(KN_IDS) : TknmFields(KN_CMD("44"), {byteField(), textField(254)}, KN_PASS) {}
    void SetPort(uint8_t port) { SetValue(0, port); }
    uint8_t GetPort() const { return uint8_t(GetValue(0)); }
    // Up to 254 characters, kept whole; a longer text keeps its first 254.
    void SetData(const QString& data) { SetText(1, data); }
    // Writes to the field directly and so skips the code page conversion in SetData, which keeps
    // binary data byte for byte.
    void SetDataBytes(const QByteArray& data) { fields_[1].text = data.left(254); }
    QByteArray GetData() const { return GetText(1); }
    // Both parts are needed: port 0 or empty data makes the command invalid.
    bool GetValid() const override { return GetPort() != 0 && !GetData().isEmpty(); }
};

class TknmSetMode : public TknmFields {
public:
    // The word after the mode stays 0 unless set with SetValue(1).
    explicit TknmSetMode(KN_IDS) : TknmFields(KN_CMD("49"), {byteField(), wordField()}, KN_PASS) {}
    void SetMode(uint8_t mode) { SetValue(0, mode); }
};

class TknmSetPriceLevel : public TknmFields {
public:
    explicit TknmSetPriceLevel(KN_IDS) : TknmFields(KN_CMD("4C"), {byteField()}, KN_PASS) {}
    void SetPriceLevel(uint8_t level) { SetValue(0, level); }
    uint8_t GetPriceLevel() const { return uint8_t(GetValue(0)); }
};

class TknmFinaliseSale : public TknmFields {
public:
    // The name takes 16 bytes once set and none before, so the payload is 23 bytes with a name and
    // 7 without.
    explicit TknmFinaliseSale(KN_IDS)
        : TknmFields(KN_CMD("58"), {wordField(1), paddedTextField(16), moneyField()}, KN_PASS) {}
    void SetName(const QString& name) { SetText(1, name); }
    void SetAmount(double amount) { SetMoney(2, amount); }
    double GetAmount() const { return GetMoney(2); }
};

class TknmPortParameters : public TknmFields {
public:
    // The single-byte parameters also travel as words. With five words and a 32-byte set after the
    // command byte, the payload is always 43 bytes.
    explicit TknmPortParameters(KN_IDS)
        : TknmFields(KN_CMD("59"),
                     {byteAsWordField(1), wordField(9600), byteAsWordField(0), wordField(), wordField(), setField()},
                     KN_PASS) {}
    void SetPort(uint8_t port) { SetValue(0, port); }
    void SetBaudRate(uint16_t baud) { SetValue(1, baud); }
};

class TknmRedirectPort : public TknmFields {
public:
    // The last field is sent as its value plus 1, so the stored default of 1 goes out as the word
    // 2.
    explicit TknmRedirectPort(KN_IDS)
        : TknmFields(KN_CMD("5D"),
                     {byteAsWordField(1), wordField(), kindField(FieldKind::BytePlusOneAsWord, 1)}, KN_PASS) {}
    void SetPort(uint8_t port) { SetValue(0, port); }
};

// Kind is not sent: it only makes the message valid (with an ID that is not 0).
class TknmUpdateBalance : public TknmFields {
public:
    explicit TknmUpdateBalance(KN_IDS) : TknmFields(KN_CMD("65"), {longField(), longField()}, KN_PASS) {}
    uint8_t Kind = 0;
    void SetID(int32_t accountOrMember) { SetValue(0, accountOrMember); }
    int32_t GetID() const { return int32_t(GetValue(0)); }
    void SetBalanceCents(int32_t cents) { SetValue(1, cents); }
    int32_t GetBalanceCents() const { return int32_t(GetValue(1)); }
    // An object of this class itself has Kind 0 and stays invalid until Kind is set; the derived
    // classes set it in their constructors.
    bool GetValid() const override { return Kind != 0 && GetID() != 0; }
};

// Has the same payload as the member version, since Kind is not sent; the two differ only in Kind
// and in the amount accessors offered here.
class TknmUpdateAccountBalance : public TknmUpdateBalance {
public:
    explicit TknmUpdateAccountBalance(KN_IDS) : TknmUpdateBalance(KN_PASS) { Kind = 1; }
    // Takes a currency amount and drops fractions of a cent, while the base setter takes cents as
    // they are.
    void SetBalance(double amount) { SetBalanceCents(MoneyCents(amount)); }
    double GetBalance() const { return GetBalanceCents() / 100.0; }
};

class TknmUpdateMemberBalance : public TknmUpdateBalance {
public:
    explicit TknmUpdateMemberBalance(KN_IDS) : TknmUpdateBalance(KN_PASS) { Kind = 2; }
};

// Sends the flags as a 32-byte set. The derived commands share the command byte 0x6B and are told
// apart by one more byte after the set.
class TknmSetFractionalEntry : public TknmFields {
public:
    explicit TknmSetFractionalEntry(KN_IDS) : TknmFields(KN_CMD("6B"), {setField()}, KN_PASS) {}
    void SetFlags(const TknSet& set) { SetSet(0, set); }
protected:
    // The public constructor takes at most four arguments, so the derived classes pass all four
    // identifiers after the trailer byte to select this one.
    TknmSetFractionalEntry(uint8_t trailerByte, KN_IDS)
        : TknmFields(KN_CMD("6B"), {setField(), byteField(trailerByte)}, KN_PASS) {}
};

class TknmAutoAdd : public TknmSetFractionalEntry {
public:
    explicit TknmAutoAdd(KN_IDS) : TknmSetFractionalEntry(0x02, KN_PASS) {}
};
class TknmCategoryToPlu : public TknmSetFractionalEntry {
public:
    explicit TknmCategoryToPlu(KN_IDS) : TknmSetFractionalEntry(0x00, KN_PASS) {}
};
class TknmCategoryToCategories : public TknmSetFractionalEntry {
public:
    explicit TknmCategoryToCategories(KN_IDS) : TknmSetFractionalEntry(0x01, KN_PASS) {}
};

class TknmResetPluData : public TknmFields {
public:
    // Sends 7A A5 A5 04 unless the last byte is changed through SetValue(0).
    explicit TknmResetPluData(KN_IDS) : TknmFields(KN_CMD("7AA5A5"), {byteField(4)}, KN_PASS) {}
};

// ---- till options: 0x70, the option code, the fields -----------------------

class TknmOption : public TknmFields {
protected:
    // The code is added as a counted byte, not as a C string, because option code 0x00 would
    // otherwise end the string and be lost.
    TknmOption(uint8_t code, QList<Field> fields, KN_IDS)
        : TknmFields(QByteArray("\x70", 1) + QByteArray(1, char(code)), std::move(fields), KN_PASS) {}
};

// Options of one byte: class, option code, default.
#define KN_BYTE_OPTIONS(X)                       \
    X(TknmReceiptMode, 0x04, 0)                  \
    X(TknmCustomerDisplayMode, 0x05, 0)          \
    X(TknmMessageAcceptTime, 0x07, 3)            \
    X(TknmRecordSaleTime, 0x08, 0)               \
    X(TknmSaleTimeResend, 0x09, 10)              \
    X(TknmZeroItemsOk, 0x0A, 0)                  \
    X(TknmDollarEntry, 0x0B, 0)                  \
    X(TknmPluOnReceipts, 0x0C, 0)                \
    X(TknmRounding, 0x0D, 0)                     \
    X(TknmNotifyRemoveSale, 0x0E, 0)             \
    X(TknmClerkMode, 0x0F, 0)                    \
    X(TknmDefaultFastClerkMedia, 0x10, 255)      \
    X(TknmDataInputDefault, 0x12, 0)             \
    X(TknmMagneticCardReader, 0x16, 0)           \
    X(TknmJournalMode, 0x18, 0)                  \
    X(TknmSubtotalOnDisplay, 0x1A, 0)            \
    X(TknmHourlyReports, 0x1B, 0)                \
    X(TknmRecordPriceLevelChanges, 0x1C, 1)      \
    X(TknmDefaultMemberPriceKey, 0x1E, 255)      \
    X(TknmBarcodeErrorMode, 0x1F, 1)             \
    X(TknmSetSalesLock, 0x21, 0)                 \
    X(TknmSetAutoAdd, 0x23, 0)                   \
    X(TknmPrintHeaderLineFeeds, 0x2A, 0)         \
    X(TknmResetOfflineReports, 0x62, 0)          \
    X(TknmSetDextrelArea, 0x63, 0)

// The default is sent when SetByte is never called: an untouched TknmSaleTimeResend goes out as 70
// 09 0A.
#define KN_DECLARE_BYTE_OPTION(Class, code, def)                              \
    class Class : public TknmOption {                                         \
    public:                                                                   \
        explicit Class(KN_IDS) : TknmOption(code, {byteField(def)}, KN_PASS) {} \
        void SetByte(uint8_t v) { SetValue(0, v); }                           \
        uint8_t GetByte() const { return uint8_t(GetValue(0)); }              \
    };
KN_BYTE_OPTIONS(KN_DECLARE_BYTE_OPTION)
#undef KN_DECLARE_BYTE_OPTION

// Header and trailer: up to 254 characters, unpadded.
class TknmReceiptHeader : public TknmOption {
public:
    // Two command bytes and 254 characters fill the 256-byte payload limit, so the width cannot
    // grow.
    explicit TknmReceiptHeader(KN_IDS) : TknmOption(0x00, {textField(254)}, KN_PASS) {}
    void SetHeader(const QString& s) { SetText(0, s); }
};

class TknmReceiptTrailer : public TknmOption {
public:
    explicit TknmReceiptTrailer(KN_IDS) : TknmOption(0x01, {textField(254)}, KN_PASS) {}
    void SetTrailer(const QString& s) { SetText(0, s); }
};

// Line 1, then line 2 when set, then line 3 when it and line 2 are set.
class TknmDisplayIdleString : public TknmOption {
public:
    // The field list is empty, so access by index throws; the lines are kept in lines_ instead.
    explicit TknmDisplayIdleString(KN_IDS) : TknmOption(0x02, {}, KN_PASS) {}
    void SetIdleMessage(int line, const QString& text) {
        // Other line numbers are ignored. An empty text is stored as 32 spaces and so counts as
        // set, which lets a caller send a blank line.
        if (line >= 1 && line <= 3) lines_[line - 1] = PadText(32, text);
    }
    QByteArray GetIdleMessage(int line) const { return line >= 1 && line <= 3 ? lines_[line - 1] : QByteArray(); }
    QByteArray PeekOutput() const override;
    bool GetValid() const override { return !lines_[0].isEmpty(); }
private:
    // An empty entry means the line was never set; a set one always holds 32 bytes.
    QByteArray lines_[3];
};

class TknmDisplayIdleTime : public TknmOption {
public:
    // Untouched, it sends 70 03 02 0A 01; only the last byte has a named setter.
    explicit TknmDisplayIdleTime(KN_IDS)
        : TknmOption(0x03, {byteField(2), byteField(10), byteField(1)}, KN_PASS) {}
    void SetFlag(bool on) { SetValue(2, on ? 1 : 0); }
};

// Minute, hour, day, month, year - 1900, second from the server's clock,
// read once per payload build.
class TknmSystemTime : public TknmOption {
public:
    // No time is stored here: the clock is read when the payload is built, so two calls of
    // PeekOutput can give different bytes.
    explicit TknmSystemTime(KN_IDS) : TknmOption(0x06, {}, KN_PASS) {}
    QByteArray PeekOutput() const override;
};

class TknmMemberEntryMode : public TknmOption {
public:
    explicit TknmMemberEntryMode(KN_IDS) : TknmOption(0x11, {kindField(FieldKind::BytePlusOne, 0)}, KN_PASS) {}
    // The mode is sent as stored plus 1, so 0 goes out as 1; callers pass the stored value, not
    // the one on the wire.
    void SetMode(uint8_t stored) { SetValue(0, stored); }
};

class TknmDataInputMask : public TknmOption {
public:
    explicit TknmDataInputMask(KN_IDS) : TknmOption(0x13, {paddedTextField(40)}, KN_PASS) {}
    void SetMask(const QString& s) { SetText(0, s); }
    // Invalid only until SetMask is called, since even an empty mask is padded to 40 spaces.
    bool GetValid() const override { return !GetText(0).isEmpty(); }
};

class TknmAutomaticSendSales : public TknmOption {
public:
    // Sends 1 and 0 by default; SetBytes replaces both at once.
    explicit TknmAutomaticSendSales(KN_IDS) : TknmOption(0x19, {byteField(1), byteField(0)}, KN_PASS) {}
    void SetBytes(uint8_t first, uint8_t second) {
        SetValue(0, first);
        SetValue(1, second);
    }
};

class TknmSetMasterDextrel : public TknmOption {
public:
    // The word has no named setter and is filled through SetValue(0).
    explicit TknmSetMasterDextrel(KN_IDS) : TknmOption(0x20, {wordField()}, KN_PASS) {}
};

class TknmSetName : public TknmOption {
public:
    // Once set, the name always takes 16 bytes; before that, only the two command bytes are sent.
    explicit TknmSetName(KN_IDS) : TknmOption(0x22, {paddedTextField(16)}, KN_PASS) {}
    void SetName(const QString& s) { SetText(0, s); }
};

// Up to 16 characters, unpadded.
class TknmHighlightOn : public TknmOption {
public:
    explicit TknmHighlightOn(KN_IDS) : TknmOption(0x27, {textField(16)}, KN_PASS) {}
    void SetTheString(const QString& s) { SetText(0, s); }
};

class TknmHighlightOff : public TknmOption {
public:
    explicit TknmHighlightOff(KN_IDS) : TknmOption(0x28, {textField(16)}, KN_PASS) {}
    void SetTheString(const QString& s) { SetText(0, s); }
};

#undef KN_IDS
#undef KN_PASS
#undef KN_CMD

} // namespace links
