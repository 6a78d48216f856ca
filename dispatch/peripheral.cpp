#include "dispatch/peripheral.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dispatch/auditjournal.h"
#include "dispatch/families.h"
#include "dispatch/localport.h"
#include "dispatch/memberentries.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace dispatch {

namespace {
constexpr uint8_t SessionStart = 5, SessionEnd = 9, PrintData = 99, MemberRequest = 10, SecondMemberRequest = 11,
                  LastDoorPort = 8, CardMaskPort = 8;
constexpr uint8_t DoorNode = 11;
constexpr int MaskLength = 40;
constexpr int32_t OpensTheDoor = 48;
constexpr uint32_t MemberModulus = 1000000000u;
constexpr int MemberNode = 1, RoomInterface = 2;
constexpr int JournalTextLimit = 255;

tillstore::TillStruct storedTill(uint16_t tillId) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    return p ? tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)) : tillstore::TillStruct();
}

tillstore::AreaStruct areaOf(const tillstore::TillStruct& till) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    if (!stores) return {};
    uint8_t* a = tillstore::FindRecordByNumber(uint16_t(till.areaNumber()), stores->store(tillstore::StoreKind::Area));
    return a ? tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)) : tillstore::AreaStruct();
}

uint32_t normalised(int64_t n) {
    if (n < INT32_MIN || n > INT32_MAX) return 0;
    const int32_t v = int32_t(n) % int32_t(MemberModulus);
    return uint32_t(v < 0 ? -v : v);
}

// The member link in force for a port: the system's, or the area's own
// when the area does not use the system's (for ports 5, 9 and 10 in file
// mode only, for port 11 in both modes). In SQL mode the back office's
// option 184 "L" puts the loyalty library (mode 3) in place of any of them.
struct MemberLink {
    int mode = 0;
    QString text;
    uint8_t byte = 0;
};
constexpr int LoyaltyLibrary = 3;
constexpr int LoyaltyOption = 184;

bool loyaltyLibraryAnswers() {
    if (!tillstore::SqlModeActive()) return false;
    const auto& option = services::Hooks().systemOption;
    if (!option) return false;
    const std::optional<QString> value = option(LoyaltyOption);
    return value && *value == QLatin1String("L");
}

MemberLink linkFor(uint8_t port, const tillstore::AreaStruct& area) {
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const bool own = area.data() && area.number() != 0 && area.useGlobalMemberSettings() == 0;
    MemberLink link;
    if (port == SecondMemberRequest)
        link = own ? MemberLink{area.memberLink0On(), area.memberLink0Path(), 0}
                   : MemberLink{s.memberLink0On(), s.memberLink0Path(), 0};
    else if (own && !tillstore::SqlModeActive())
        link = {area.memberLink1On(), area.memberLink1Path(), area.loyaltyLineFormat()};
    else
        link = {s.memberLink1On(), s.memberLink1Path(), s.loyaltyDialogChoice()};
    if (loyaltyLibraryAnswers()) link.mode = LoyaltyLibrary;
    return link;
}

void noMemberService(const QString& what, uint32_t member, uint16_t tillId) {
    platform::postJournalOnly(QStringLiteral("No %1 for member requests, member %2 of till %3 not answered")
                                  .arg(what)
                                  .arg(member)
                                  .arg(tillId));
}

// Member-link modes 1 and 2 go to their services; false for any other mode.
bool linkedService(const MemberLink& link, int requestCode, int roomType, uint32_t member,
                   const tillstore::TillStruct& till, char selector, const tillstore::SRMStruct& ep) {
    MemberServices* m = Members();
    if (link.mode == MemberNode) {
        if (!m || !m->StartMemberNodeRequest(requestCode, member, link.text, link.byte, till, selector, ep))
            noMemberService(QStringLiteral("member node"), member, till.tillId());
        return true;
    }
    if (link.mode == RoomInterface) {
        if (!m || !m->QueueRoomInterfaceMessage(roomType, member, till, ep))
            noMemberService(QStringLiteral("room interface"), member, till.tillId());
        return true;
    }
    return false;
}

void sqlMemberRequest(int kind, uint32_t member, uint16_t extra, int mode, const tillstore::TillStruct& till,
                      char selector, const tillstore::SRMStruct& ep) {
    MemberServices* m = Members();
    if (!m || !m->StartMemberRequest(kind, member, extra, mode, till, selector, ep))
        noMemberService(QStringLiteral("member worker"), member, till.tillId());
}

uint32_t swipedMember(const QByteArray& text, int count, const tillstore::AreaStruct& area) {
    if (area.data() && area.number() != 0)
        return MemberNumberThroughMask(text, std::min(count, MaskLength), platform::toCp1252(area.dataInputMask()));
    return MemberNumberFromDigits(text, count);
}

// The line a till shows for a swiped member: name and whole points.
void replyMemberLine(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep, uint32_t member,
                     const QByteArray& digits) {
    char line[64];
    if (const uint8_t* p = tillstore::FindMemberByID(member)) {
        const tillstore::CustomerStruct c(platform::ByteView(const_cast<uint8_t*>(p), tillstore::CustomerStruct::Size));
        std::snprintf(line, sizeof line, " %-16s%16d", platform::toCp1252(c.name()).constData(),
                      int(std::trunc(c.pointsBalance())));
    } else {
        std::snprintf(line, sizeof line, " %-16s%16s", "Unknown Member", digits.constData());
    }
    SendLocalPortLineDirect(till.tillId(), ep, platform::fromCp1252(QByteArray(line)), till.deviceType(), 1);
}

QByteArray digitsOf(const QByteArray& text, int count) {
    QByteArray d;
    for (int i = 0; i < std::min<int>(count, int(text.size())); ++i)
        if (text[i] >= '0' && text[i] <= '9') d += text[i];
    return d;
}

void sessionStart(const QByteArray& text, int count, const tillstore::TillStruct& till, const tillstore::SRMStruct& ep) {
    const tillstore::AreaStruct area = areaOf(till);
    till.setMemberSessionStart(uint32_t(platform::clock().now().toSecsSinceEpoch()));
    const uint32_t member = swipedMember(text, count, area);
    till.setMemberSessionNumber(member);
    if (!linkedService(linkFor(SessionStart, area), 2, 1, member, till, ' ', ep))
        replyMemberLine(till, ep, member, QByteArray::number(member));
}

void sessionEnd(const QByteArray& text, int count, const tillstore::TillStruct& till, const tillstore::SRMStruct& ep) {
    const tillstore::AreaStruct area = areaOf(till);
    uint32_t member = swipedMember(text, count, area);
    if (member != till.memberSessionNumber()) member = 0;
    const int64_t now = platform::clock().now().toSecsSinceEpoch();
    const uint32_t start = till.memberSessionStart();
    const double minutes = (member != 0 && start != 0 && start < now) ? double(now - start) / 60.0 : 0.0;
    const double rate = tillstore::SystemSettings().timeChargeRate();
    const double wholeMinutes = std::trunc(minutes);
    tillstore::UpdateMemberBalance(member, 0, int32_t(std::llround(wholeMinutes * rate * 100.0)), nullptr);
    till.setMemberSessionStart(0);
    till.setMemberSessionNumber(0);
    WriteAJLHeaderAndMoney(till.tillId(), uint16_t(till.areaNumber()), member, int32_t(wholeMinutes * rate));
    if (!linkedService(linkFor(SessionEnd, area), 2, 1, member, till, ' ', ep))
        replyMemberLine(till, ep, member, QByteArray::number(member));
}

void doorSwipe(uint8_t port, const QByteArray& text, int length, const tillstore::TillStruct& till,
               const tillstore::SRMStruct& ep) {
    const tillstore::AreaStruct area = areaOf(till);
    const bool masked = port == CardMaskPort && area.data() && area.number() != 0;
    const uint32_t member = masked ? MemberNumberThroughMask(text, std::min(length - 3, MaskLength),
                                                             platform::toCp1252(area.dataInputMask()))
                                   : MemberNumberFromDigits(text, length - 2);
    platform::postJournalOnly(QStringLiteral("String % to # ") + QString::number(member));
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const MemberLink system{s.memberLink1On(), s.memberLink1Path(), 0};
    if (linkedService(system, 3, 1, member, till, ' ', ep)) return;
    if (tillstore::SqlModeActive()) {
        sqlMemberRequest(2, member, 0, system.mode, till, ' ', ep);
        return;
    }
    const uint8_t* p = member != 0 ? tillstore::FindMemberByID(member) : nullptr;
    const uint16_t type = p ? tillstore::CustomerStruct(platform::ByteView(const_cast<uint8_t*>(p),
                                                                           tillstore::CustomerStruct::Size))
                                  .memberType()
                            : 0;
    if (type == 0 || !area.data() || area.number() == 0 || area.memberTypePriceLevel(type) != OpensTheDoor) return;
    SendOpenDrawer(till.tillId(), till.deviceType(), ep);
    WriteAJLHeaderAndMoney(till.tillId(), uint16_t(till.areaNumber()), member, 0);
    platform::postJournalOnly(QStringLiteral("Sent door command to ") + till.name() + QStringLiteral(", Loyalty# ") +
                              QString::number(member));
}

void memberRequest(uint8_t port, const Process_Struct& msg, const QByteArray& text, const tillstore::TillStruct& till,
                   const tillstore::SRMStruct& ep) {
    unsigned long number = 0;
    char selector = ' ';
    if (std::sscanf(text.constData(), "%lu%c", &number, &selector) < 2) selector = ' ';
    const uint32_t member = normalised(int64_t(number % MemberModulus));
    const int behind = 2 + int(text.size()) + 1;
    const uint16_t extra = msg.u16(behind);
    if (!till.data()) return;
    const tillstore::AreaStruct area = areaOf(till);
    const MemberLink link = linkFor(port, area);
    const bool first = port == MemberRequest;
    if (linkedService(link, first ? 0 : 1, first ? 1 : 0, member, till, selector, ep)) return;
    if (tillstore::SqlModeActive()) {
        sqlMemberRequest(first ? 0 : 1, member, extra, link.mode, till, selector, ep);
        return;
    }
    if (first) SendMemberEntriesWithPriceLevel(till, ep, selector, member);
    SendMemberEntries(till, ep, selector, member);
}

// The text as it may be journalled: a swiped card only by its last four
// digits.
QByteArray journalledText(uint8_t port, const QByteArray& text, const tillstore::TillStruct& till) {
    const bool swipe = port == SessionStart || port == SessionEnd ||
                       (port <= LastDoorPort && till.data() && till.deviceType() == DoorNode);
    if (!swipe) return text;
    QByteArray masked = text;
    int keep = 4;
    for (int i = int(masked.size()) - 1; i >= 0; --i)
        if (masked[i] >= '0' && masked[i] <= '9' && keep-- <= 0) masked[i] = '*';
    return masked;
}
} // namespace

uint32_t MemberNumberFromDigits(const QByteArray& text, int count) {
    const QByteArray d = digitsOf(text, count);
    if (d.isEmpty()) return 0;
    bool ok = false;
    const qlonglong n = d.toLongLong(&ok);
    return ok ? normalised(n) : 0;
}

uint32_t MemberNumberThroughMask(const QByteArray& text, int count, const QByteArray& mask) {
    QByteArray d;
    int m = 0;
    for (int i = 0; i < std::min<int>(count, int(text.size())) && m < mask.size(); ++i) {
        const char c = text[i];
        if (c == 0) break;
        const char k = mask[m++];
        if (k == 'X') {
            if (c >= '0' && c <= '9') d += c;
        } else if (k != '-' && k != c) {
            return 0;
        }
    }
    if (d.isEmpty()) return 0;
    bool ok = false;
    const qlonglong n = d.toLongLong(&ok);
    return ok ? normalised(n) : 0;
}

void HandlePeripheralMessage(Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    tillstore::SRMStruct ep;
    if (tillstore::TActiveTills* online = tillstore::OnlineTills()) online->FindTill(tillId, ep);
    if (!SendReply(tillId, ep, {ReplyQ}, 1)) return;
    msg.Data[std::min<int>(msg.Length, Process_Struct::DataSize - 1)] = 0;
    const uint8_t port = msg.Length > 1 ? msg.Data[1] : 0;
    const char* raw = reinterpret_cast<const char*>(msg.Data + 2);
    const QByteArray text(raw, msg.Length > 2 ? int(qstrnlen(raw, size_t(msg.Length - 2))) : 0);
    const tillstore::TillStruct till = storedTill(tillId);
    // Escaped as the journal's K and V lines are: a till's CR or LF never
    // breaks the line.
    platform::postJournalOnly(
        QStringLiteral("Port Msg In: Port# %1, String ").arg(port) +
        platform::fromCp1252(EscapeAJLText(journalledText(port, text, till), 4 * JournalTextLimit)));
    const int length = msg.Length;
    if (port == SessionStart) {
        if (till.data()) sessionStart(text, length - 3, till, ep);
    } else if (port == SessionEnd) {
        if (till.data()) sessionEnd(text, length - 3, till, ep);
    } else if (port == PrintData) {
        if (UpdateEngine* u = Updates(); !u || !u->ShowPrinterErrorData(tillId, msg.Data + 2, length))
            PostUnhandled(msg, QStringLiteral("printer-error window"));
    } else if (port <= LastDoorPort) {
        if (till.data() && till.deviceType() == DoorNode) {
            doorSwipe(port, text, length, till, ep);
        } else {
            const QByteArray escaped = EscapeAJLText(text, JournalTextLimit);
            WriteAJLPortText(tillId, port, &escaped);
        }
    } else if (port == MemberRequest || port == SecondMemberRequest) {
        memberRequest(port, msg, text, till, ep);
    }
}

} // namespace dispatch
