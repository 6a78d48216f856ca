#pragma once
// The card request record: everything one card request worker needs, handed
// over by value when the request is made (a till's card message, a tip
// commit, an event-day order's pre-authorisation). The worker copies it, so
// the caller keeps nothing of the request and later changes of the settings
// do not reach a running request.
//
// The request block is the till's card message after its type byte: the
// 16-bit message ID first, then the fields of its kind, in one of two forms
// (sale-ID form for 0xF000 to 0xF004, table form for the rest). Every read
// of a field is bounded by the field's width and by the block, so a short or
// garbled message reads as zeros and blanks, never past its end.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace tillstore {
class SystemSettingsStruct;
}

namespace cards {

// Message IDs of the card messages.
namespace msg {
constexpr uint16_t SaleData = 0xF000;          // sale, card data
constexpr uint16_t SaleNumber = 0xF001;        // sale, card number and expiry
constexpr uint16_t SaleRefundData = 0xF002;
constexpr uint16_t SaleRefundNumber = 0xF003;
constexpr uint16_t SaleCompletion = 0xF004;    // card number, expiry, authorisation
constexpr uint16_t TableData = 0xF005;
constexpr uint16_t TableNumber = 0xF006;
constexpr uint16_t PreAuthData = 0xF007;
constexpr uint16_t PreAuthNumber = 0xF008;
constexpr uint16_t TipCompletion = 0xF009;
constexpr uint16_t MemberCard = 0xF00A;
constexpr uint16_t MemberPreAuth = 0xF00C;
constexpr uint16_t StoredValueBalance = 0xF00D;
constexpr uint16_t StoredValuePurchase = 0xF00E;
constexpr uint16_t TableAuthorised = 0xF00F;
constexpr uint16_t StoredValuePurchaseB = 0xF010;
constexpr uint16_t DrinkLimit = 0xF100;
} // namespace msg

inline bool IsSaleForm(uint16_t id) { return id >= msg::SaleData && id <= msg::SaleCompletion; }

// The 120-byte request block with bounded, little-endian field reads.
class RequestBlock {
public:
    static constexpr int Size = 120;
    // What a till's message may fill: one byte stays a terminator.
    static constexpr int PayloadLimit = Size - 1;

    RequestBlock() { bytes_.fill(0); }
    // The first PayloadLimit bytes of the payload; the rest stays zero.
    static RequestBlock fromPayload(const QByteArray& payload);

    uint16_t u16(int at) const;
    int32_t i32(int at) const;
    void setU16(int at, uint16_t v);
    void setI32(int at, int32_t v);
    // Bytes of a text field up to its first zero byte or `width`, whichever
    // comes first, never past the block.
    QByteArray text(int at, int width) const;
    // Writes `width` bytes: the text, then zero bytes.
    void setText(int at, int width, const QByteArray& text);

    uint16_t messageId() const { return u16(0); }
    const uint8_t* data() const { return bytes_.data(); }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(bytes_.data()), Size); }

private:
    std::array<uint8_t, Size> bytes_;
};

// Field offsets of the two forms.
namespace sale {
constexpr int Clerk = 2, SaleId = 4, Total = 6, Tax = 10, CardData = 14, Expiry = 14, CardNumber = 18,
              Authorisation = 34, EarlierReference = 41;
}
namespace table {
constexpr int CardRef = 2, Clerk = 4, Table = 6, Total = 8, Tendered = 12, Tax = 16, CardData = 20,
              CardNumber = 20, MemberId = 20, Expiry = 36, Authorisation = 52, PriorAmount = 68;
}
constexpr int CardDataWidth = 100, CardNumberWidth = 16, ExpiryWidth = 4, AuthorisationWidth = 16;

// The callback a table-form approval is handed to (the tips table), on the
// main thread: the request block, the approved table-form record as sent
// but with the card number unmasked (69 bytes), the till number.
using ApprovalListFn = std::function<void(const QByteArray& block, const QByteArray& approved, uint16_t tillNumber)>;
// The send function of every reply, with the arguments of the links'
// QueueTillMessageCallback: kind tag, tag, tag, till ID, length, record,
// endpoint, priority, reply tag, device type.
using ReplyFn = std::function<bool(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                                   const tillstore::SRMStruct* endpoint, int priority, uint32_t replyTag,
                                   int deviceType)>;

struct Thread_Struct {
    ApprovalListFn ApprovalListCallback;
    // The caller's slot: set to 0 when the request ends, unless the worker
    // was told to terminate. Owned by the caller, who outlives the request.
    std::atomic<int32_t>* BusySlot = nullptr;
    ReplyFn ReplyCallback;          // empty: no reply goes to any till
    tillstore::SRMStruct Endpoint;
    uint16_t TillNumber = 0;
    uint32_t CardRefNumber = 0;
    QByteArray CardMask;            // up to 40 characters; "*" masks that position
    uint8_t ApprovalSoftwareType = 0;
    QString ApprovalProgramFile;
    QString InputFolder;
    QString BatchFolder;
    QByteArray ItemText;            // up to 40 characters
    uint32_t MerchantIndex = 0;
    RequestBlock Block;
    uint32_t ReplyTag = 0;
    // Whether the program runs in SQL mode (the mode of the moment).
    bool SqlMode = false;
};

// The card settings of the settings block into the record.
void CopyCardSettings(const tillstore::SystemSettingsStruct& settings, Thread_Struct& record);

} // namespace cards
