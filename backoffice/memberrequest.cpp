/*
 * Answers a till's requests about clerks and member cards. StartMemberRequest puts a request on
 * the queue of one worker thread, RunMemberRequest takes it from there, and a MemberWorker made
 * for that request reads the back office, fills a member record and sends the entries built from
 * it. The database reads stay on the worker's own connection, while building entries, sending
 * replies and asking the loyalty library are handed to the main thread through onMain. A failed
 * read is thrown as LookupFailed and ends as a journal line, so the worker goes on with the next
 * request.
 */
#include "backoffice/memberrequest.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <QDate>
#include <QThread>

#include "dispatch/auditjournal.h"
#include "dispatch/families.h"
#include "dispatch/localport.h"
#include "framework/bo/managerthread.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/events/event.h"
#include "objects/venue/systemoption.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "services/backofficeoutage.h"
#include "services/workers.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "updates/tillarea.h"

namespace backoffice {

using framework::db::SqlInt;
using tillstore::CustomerStruct;
using tillstore::TillStruct;

namespace {

// Sizes in bytes: the header is the four fixed bytes and the reply kind that sendReply puts before
// the entries, and an entry is number 4, name 16, two single bytes, a 2-byte and a 4-byte value,
// 28 together.
constexpr int MemberHeader = 5, MemberEntry = 28, GroupSize = 9;
constexpr int DoorAccess = 48;
constexpr int TagTypeMember = 5, TagStatusEvent = 7, TagStatusDated = 8;

std::mutex repliesLock;
MemberReplies& replies() {
    static MemberReplies r = ProgramMemberReplies();
    return r;
}
// Returns a copy, so the lock is not held while a reply runs and a ScopedMemberReplies that swaps
// the set meanwhile does not disturb it.
MemberReplies currentReplies() {
    std::lock_guard<std::mutex> g(repliesLock);
    return replies();
}

// Callers pass lambdas that write to their locals by reference and read them straight after, so fn
// must have finished when this returns. False means it was not run.
bool onMain(const std::function<void()>& fn) {
    if (platform::isMainThread()) {
        fn();
        return true;
    }
    return platform::runOnMain(fn);
}

// A failed look-up: the till, request and number in the journal.
class LookupFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The price-level code of a device kind: the first entries of the update
// engine's code tables.
uint8_t clerkPriceLevelCode(uint8_t device) {
    switch (device) {
    case 3: return 184;
    case 5:
    case 6: return 149;
    case 7:
    case 12: return 215;
    case 21:
    case 24: return 28;
    default: return 240;
    }
}

// Serves one request and is then thrown away. The till, area and member records are plain byte
// arrays, and till(), area() and member() make a view on them at each call, so a setter on such a
// view writes into the array. The arrays are mutable because the const accessors hand out writable
// views.
class MemberWorker {
public:
    explicit MemberWorker(const MemberRequest& r) : r_(r), till_(tillBytes()) {}

    void Run() {
        director_ = framework::bo::InitializeNewDB(MemberThreadContext);
        db_ = dynamic_cast<framework::db::TQtDatabaseDirector*>(director_);
        // The statements below need the Qt director's Run; any other kind, or none, fails the cast
        // and ends the request here.
        if (!db_) throw LookupFailed("no back-office director");
        onMain([&] { updates::GetTillAreaAndPriceLevels(till(), area(), levels_); });
        // In SQL mode the till store holds no area of the till: its area is
        // its location in the back office, read here on our own connection.
        if (area().number() == 0) loadAreaFromBackOffice();
        member().Clear();
        // Number 1 stands for a good record; the checks further on set it to 0 for an unknown or
        // invalid one, and tagCard opens the door only while it is still 1.
        member().setNumber(1);
        const bool group = r_.Selector == '*';
        // A group number lacks its last digit, so both limits mean the same border: 6000* covers
        // the cards from 60000, and a single 59999 is still a clerk.
        const bool clerk = group ? r_.Number < 6000 : r_.Number < 60000;
        clerk ? clerkPath() : cardPath(group);
        // Only a single loyalty card shows its error on the till; in a group a card that fails is
        // simply left out.
        if (loyaltyError_ && !group && !errorText_.isEmpty()) {
            const MemberReplies rep = currentReplies();
            onMain([&] { rep.displayLine(tillId(), r_.Endpoint, till().deviceType(), errorText_); });
        }
    }

private:
    // Cuts or pads the record to exactly TillStruct::Size, as the view in till() covers that many
    // bytes whatever the request brought; a request made without till data has none.
    QByteArray tillBytes() const {
        QByteArray b = r_.Till.left(int(TillStruct::Size));
        if (b.size() < int(TillStruct::Size)) b.append(QByteArray(int(TillStruct::Size) - b.size(), '\0'));
        return b;
    }
    TillStruct till() const { return TillStruct(platform::ByteView(reinterpret_cast<uint8_t*>(till_.data()), TillStruct::Size)); }
    tillstore::AreaStruct area() const { return tillstore::AreaStruct(platform::ByteView(area_, sizeof area_)); }
    CustomerStruct member() const { return CustomerStruct(platform::ByteView(member_, sizeof member_)); }
    uint16_t tillId() const { return till().tillId(); }

    // Gives back a successful query or throws, so callers test only for an empty result.
    std::unique_ptr<framework::db::TBASEQuery> select(const QString& sql, const framework::db::TSqlValues& v) {
        // Each read tells the outage journal how the back office answered.
        // The worker's connection is kept between requests: one the server
        // ended since (a restart whose close had not reached us when the
        // read went out) is lost under the read, which then goes once more
        // on a new connection.
        for (bool again = keptConnection;; again = false) {
            // Cleared before each try, so that the lost-connection and outage tests below speak of
            // this read and not an earlier one.
            framework::db::ClearThreadOutage();
            const services::BackOfficeCall call;
            auto q = db_->Run(sql, v);
            if (q && q->IsSuccessful()) {
                keptConnection = true;
                call.Answered();
                return q;
            }
            keptConnection = false;
            // continue runs the loop's "again = false", so there are two tries at most, and only
            // one when the connection had not answered before.
            if (again && framework::db::ThreadLostConnection()) continue;
            if (framework::db::ThreadMetOutage()) call.Failed(framework::db::ThreadOutageText());
            throw LookupFailed("the back office could not be read");
        }
    }

    void loadAreaFromBackOffice() {
        auto q = select(QStringLiteral("select L.ID, L.LogicalID, L.Description from tblTill T join tblLocation L on "
                                       "(L.ID = T.LocationID) where T.LogicalID = ?"),
                        {SqlInt(tillId())});
        // The area number is 16 bits wide. A till without a location, or with a number outside 1
        // to 65535, keeps area 0, which doorAccess refuses.
        if (q->IsEmpty() || q->Field(1).AsInteger() <= 0 || q->Field(1).AsInteger() > 0xFFFF) return;
        locationRow_ = q->Field(0).AsInteger();
        area().setNumber(uint16_t(q->Field(1).AsInteger()));
        area().setName(q->Field(2).AsString().left(16));
    }
    // Door access for the member type in the till's area: the area record's
    // entry 48, or in the back office the location's open-drawer level ('D').
    bool doorAccess(qint32 memberTypeRow, qint32 memberType) {
        if (area().number() == 0) return false;
        // A location row of 0 means the area came from the till store, so its own record is asked;
        // otherwise the back office is. The type must be 0 to 254 to index the area's entries.
        if (locationRow_ == 0)
            return memberType >= 0 && memberType < 255 && area().memberTypePriceLevel(memberType) == DoorAccess;
        auto q = select(QStringLiteral("select count(*) from tblLocationMemberTypePriceLevel where LocationID = ? and "
                                       "MemberTypeID = ? and PriceLevelType = ?"),
                        {SqlInt(locationRow_), SqlInt(memberTypeRow), framework::db::SqlText(QStringLiteral("D"))});
        return !q->IsEmpty() && q->Field(0).AsInteger() > 0;
    }

    // ---- replies

    bool send(const QByteArray& bytes) {
        const MemberReplies rep = currentReplies();
        bool ok = false;
        // A main thread that did not run the call counts as a refused message, so sendReply stops
        // in both cases.
        if (!onMain([&] { ok = rep.send(tillId(), r_.Endpoint, till().deviceType(), bytes); })) return false;
        return ok;
    }
    int perMessage() {
        int n = 8;
        onMain([&] {
            if (dispatch::MemberEntryBuilder* b = dispatch::MemberEntries())
                n = b->MaxRecordsPerMessage(MemberHeader, MemberEntry, r_.Endpoint);
        });
        // At least 1: with 0 the loop in sendReply would take nothing off the entries and never
        // end.
        return n > 0 ? n : 1;
    }
    // Splits the entries over as many messages as needed, each with its own header. With 8 to a
    // message, 9 entries (252 bytes) go as 224 and 28 bytes. An empty list still sends one
    // message, the bare header.
    void sendReply(uint8_t replyKind, QByteArray entries) {
        const int n = perMessage();
        // The length is given because the text starts with a zero byte, and the literal is split
        // because "a" is a hex digit that would otherwise join the \x55 before it.
        const QByteArray head("\x00\x55\x55" "a", 4);
        while (entries.size() > n * MemberEntry) {
            // A refused part ends the reply: the later parts and the points rate are not sent.
            if (!send(head + char(replyKind) + entries.left(n * MemberEntry))) return;
            entries.remove(0, n * MemberEntry);
        }
        send(head + char(replyKind) + entries);
        // The detail reply is followed by the points rate, a 16-bit value at offset 2 of its own
        // 4-byte message.
        if (replyKind == 2) {
            QByteArray rate("pO\0\0", 4);
            platform::ByteView(reinterpret_cast<uint8_t*>(rate.data()), 4).setU16(2, pointsRate_);
            send(rate);
        }
    }
    // Appends the current member record to list_, and to detail_ as well when asked. Without a
    // registered builder both stay as they are and the reply goes out empty.
    void addEntries(bool detail) {
        const QByteArray rec(reinterpret_cast<const char*>(member_), int(sizeof member_));
        onMain([&] {
            dispatch::MemberEntryBuilder* b = dispatch::MemberEntries();
            if (!b) return;
            if (detail) b->AddMemberEntryWithPriceLevel(detail_, reinterpret_cast<const uint8_t*>(rec.constData()), till());
            b->AddMemberEntry(list_, reinterpret_cast<const uint8_t*>(rec.constData()), till());
        });
    }
    void doorCommand() {
        const MemberReplies rep = currentReplies();
        const uint16_t areaNumber = area().number();
        // One main-thread call for all three, so the drawer, the audit entry and the journal line
        // follow each other in this order.
        onMain([&] {
            rep.openDrawer(tillId(), till().deviceType(), r_.Endpoint);
            rep.auditPair(tillId(), areaNumber, r_.Number);
            rep.journal(QStringLiteral("Sent door command to %1, Loyalty# %2").arg(till().name()).arg(r_.Number));
        });
    }

    // ---- the card path

    void cardPath(bool group) {
        const int count = group ? GroupSize : 1;
        // A group is nine consecutive cards from Number times ten: 6000* gives 60000 to 60008. The
        // sum is done in 64 bits because the product can pass the 32-bit range, which the check in
        // the loop then stops: 429496729* yields six cards, up to 4294967295.
        const uint64_t first = group ? uint64_t(r_.Number) * 10 : r_.Number;
        // The option's rate is only the starting value; loyaltyCard replaces it with that of each
        // card it finds. Text that is no number gives 0.
        if (r_.Mode == 3) pointsRate_ = uint16_t(objects::SystemOptionValueByID(176).trimmed().toLongLong() & 0xFFFF);
        for (int i = 0; i < count; ++i) {
            const uint64_t card = first + uint64_t(i);
            if (card > std::numeric_limits<uint32_t>::max()) break;
            // The record is shared by all cards of the group, so it starts anew each time;
            // otherwise values of the card before would show in this one.
            member().Clear();
            member().setNumber(1);
            if (r_.Mode == 3) {
                if (!loyaltyCard(uint32_t(card))) continue;
            } else if (!tagCard(uint32_t(card))) {
                continue;
            }
            if (r_.Kind != 2) addEntries(true);
            else addEntries(false);
        }
        // Kind 0 sends the detail before the list and kind 1 the other way round. Kind 2 gets
        // neither here: its answer is the door command that tagCard may give.
        if (r_.Kind == 0) {
            sendReply(2, detail_);
            sendReply(1, list_);
        } else if (r_.Kind == 1) {
            sendReply(1, list_);
            sendReply(2, detail_);
        }
    }

    bool loyaltyCard(uint32_t card) {
        std::optional<LoyaltyCard> rec;
        onMain([&] {
            if (LoyaltyLibrary().requestLoyaltyRecord) rec = LoyaltyLibrary().requestLoyaltyRecord(card);
        });
        // No library function set and no record found end the same way: the error is noted for Run
        // and the card gets no entry.
        if (!rec) {
            loyaltyError_ = true;
            onMain([&] { errorText_ = LoyaltyLibrary().errorMessage ? LoyaltyLibrary().errorMessage() : QString(); });
            return false;
        }
        member().setMemberID(rec->ID);
        member().setName(stripped(rec->Name).left(16));
        // The library's credit has the opposite sign to the account limit: -50.00 becomes a limit
        // of 5000 cents.
        member().setAccountLimit(AmountToCents(-rec->Credit));
        member().setAccountBalance(AmountToCents(rec->Balance));
        member().setPointsBalance(double(rec->Points));
        // Points rate is 1000 divided by the card's rate, cut to a whole number: 3 gives 333. A
        // rate of 0 is kept as 0 rather than divided by.
        pointsRate_ = rec->Rate == 0 ? 0 : uint16_t(int64_t(std::trunc(1000.0 / rec->Rate)) & 0xFFFF);
        // A record with ID 0 still makes an entry, named Unknown and carrying the card number
        // asked for.
        if (rec->ID == 0) unknown(card);
        return true;
    }
    static QString stripped(const QString& s) {
        QString out;
        for (QChar c : s)
            if (c.unicode() >= 32 && c.unicode() != 127) out += c;
        return out;
    }
    void unknown(uint32_t number) {
        member().setName(QStringLiteral("Unknown"));
        member().setNumber(0);
        member().setMemberID(number);
        member().setAccountLimit(0);
        member().setAccountBalance(0);
    }

    bool tagCard(uint32_t card) {
        auto q = select(QStringLiteral("select T.LogicalID, T.Name, T.TagTypeID, T.TagStatusID, T.EventID, T.MemberID, "
                                       "T.Balance, T.CreditLimit, T.StartDate, T.EndDate, S.IsActive from tblTag T "
                                       "left outer join tblTagStatus S on (S.ID = T.TagStatusID) where T.LogicalID = ?"),
                        {SqlInt(qint64(card))});
        // A card without a tag is skipped without an entry, unlike an invalid tag, which is
        // answered with number 0.
        if (q->IsEmpty()) return false;
        const uint32_t number = uint32_t(q->Field(0).AsInt64());
        const QString name = q->Field(1).AsString();
        const qint32 type = q->Field(2).AsInteger(), status = q->Field(3).AsInteger(), event = q->Field(4).AsInteger();
        const qint32 memberId = q->Field(5).AsInteger();
        const double balance = q->Field(6).AsFloat(), credit = q->Field(7).AsFloat();
        const double start = q->Field(8).IsNull() ? 0 : q->Field(8).AsDateTime();
        const double end = q->Field(9).IsNull() ? 0 : q->Field(9).AsDateTime();
        const bool active = q->Field(10).AsBoolean();
        // All fields are copied by now, so the query is released before tillEventIs or the member
        // look-up runs another on the same connection.
        q.reset();
        bool valid = active;
        if (valid && status == TagStatusEvent) valid = tillEventIs(event);
        if (valid && status == TagStatusDated) {
            // An unset date (none, or 0) bounds nothing.
            const double today = std::floor(platform::toDateTimeValue(platform::clock().now()));
            // Whole days are compared and both ends count: with an end of 45000.25 the tag is
            // still valid at 45000.9, and no longer at 45001.
            if ((start >= 1 && today < std::floor(start)) || (end >= 1 && today > std::floor(end))) valid = false;
        }
        // Name and amounts are still filled in below, so the till can show whose card was refused.
        if (!valid) member().setNumber(0);
        member().setMemberID(number);
        member().setName(name.left(16));
        member().setAccountLimit(AmountToCents(credit));
        member().setAccountBalance(AmountToCents(balance));
        member().setPointsBalance(0);
        if (number == 0) {
            unknown(card);
            return true;
        }
        if (type == TagTypeMember && memberId != 0) {
            auto m = select(QStringLiteral("select M.PointsObtained, MT.LogicalID, M.MemberTypeID from tblMember M left "
                                           "outer join tblMemberType MT on (MT.ID = M.MemberTypeID) where M.ID = ?"),
                            {SqlInt(memberId)});
            if (!m->IsEmpty()) {
                member().setPointsBalance(m->Field(0).AsFloat());
                const qint32 memberType = m->Field(1).AsInteger();
                const qint32 memberTypeRow = m->Field(2).AsInteger();
                m.reset();
                // The door opens for a kind 2 request only, with a valid tag, a member type and
                // access for that type in the till's area. The member query is released first
                // because doorAccess may run its own.
                if (r_.Kind == 2 && member().number() == 1 && memberTypeRow != 0 && doorAccess(memberTypeRow, memberType))
                    doorCommand();
            }
        }
        return true;
    }
    bool tillEventIs(qint32 event) {
        auto t = select(QStringLiteral("select ID from tblTill where LogicalID = ?"), {SqlInt(tillId())});
        if (t->IsEmpty()) return false;
        // The event look-up wants the till's row ID, not the number the till goes by.
        const qint32 tillRow = t->Field(0).AsInteger();
        t.reset();
        objects::TEvent e;
        // Set before the load, so the event is read through this worker's director.
        e.DB->DirectorCode = MemberThreadContext;
        e.LoadFromReferenceFlag = false;
        return e.LoadFirstActiveEventAtTill(tillRow) && e.ID == event;
    }

    // ---- the clerk path

    void clerkPath() {
        bool found = false;
        qint32 clerkType = 0;
        double allowance = 0, limit = 0;
        if (r_.Number != 0) {
            // A null IsDeleted needs its own test, since in SQL null <> true is not true and such
            // clerks would be missed. Number 0 is not looked up at all and ends as Unknown.
            auto q = select(QStringLiteral("select C.LogicalID, C.FullName, C.FirstName, C.LastName, CT.Allowance, "
                                           "CT.CreditLimit, C.ClerkTypeID from tblClerk C left outer join tblClerkType CT "
                                           "on (CT.ID = C.ClerkTypeID) where C.LogicalID = ? and (C.IsDeleted is null or "
                                           "C.IsDeleted <> ?)"),
                            {SqlInt(qint64(r_.Number)), framework::db::SqlBool(true)});
            if (!q->IsEmpty()) {
                found = true;
                QString name = q->Field(1).AsString().trimmed();
                // With no full name the two parts are joined; the outer trim removes the blank
                // left when one of them is empty.
                if (name.isEmpty())
                    name = (q->Field(2).AsString().trimmed() + QLatin1Char(' ') + q->Field(3).AsString().trimmed()).trimmed();
                member().setMemberID(uint32_t(q->Field(0).AsInt64()));
                member().setName(name.left(16));
                allowance = q->Field(4).AsFloat();
                limit = q->Field(5).AsFloat();
                clerkType = q->Field(6).AsInteger();
            }
        }
        if (!found) {
            member().setNumber(0);
            member().setName(QStringLiteral("Unknown"));
            member().setMemberID(r_.Number);
        }
        member().setPointsBalance(0);
        const uint8_t device = till().deviceType();
        // With this option on, a clerk found gets one hand-built detail entry and nothing else: no
        // list, no points rate, no tag amounts, and no door command even for kind 2.
        if (found && objects::SystemOptionValueByID(173).trimmed() == QLatin1String("Y")) {
            const uint8_t code = clerkPriceLevelCode(device);
            member().setMemberType(code);
            QByteArray m("\x00\x55\x55" "a\x02", 5);
            QByteArray e(MemberEntry, '\0');
            platform::ByteView v(reinterpret_cast<uint8_t*>(e.data()), MemberEntry);
            v.setU32(0, member().MemberID());
            // Padded to 16 after the conversion to cp1252, so copyIn has its 16 bytes even for a
            // short name.
            v.copyIn(4, platform::toCp1252(member().name()).left(16).leftJustified(16, ' ').constData(), 16);
            v.setU8(20, code);
            v.setU8(21, 174);
            v.setU16(22, 150);
            v.setI32(24, -1);
            send(m + e);
            return;
        }
        member().setMemberType(255);
        auto tag = select(QStringLiteral("select Balance, CreditLimit from tblTag where LogicalID = ?"),
                          {SqlInt(qint64(r_.Number))});
        // A tag with the clerk's number overrides the amounts of the clerk type, even when no
        // clerk was found.
        if (!tag->IsEmpty()) {
            member().setAccountBalance(AmountToCents(tag->Field(0).AsFloat()));
            member().setAccountLimit(AmountToCents(tag->Field(1).AsFloat()));
        } else {
            member().setAccountBalance(found ? AmountToCents(allowance) : 0);
            member().setAccountLimit(found ? AmountToCents(limit) : 0);
        }
        tag.reset();
        (void)clerkType;
        addEntries(r_.Kind != 2);
        sendReply(1, list_);
        // Kind 2 gets the door command in place of the detail, and only for a clerk that exists.
        if (r_.Kind != 2) sendReply(2, detail_);
        else if (found) doorCommand();
    }

    // Whether this thread's connection answered a read before.
    static thread_local bool keptConnection;
    MemberRequest r_;
    mutable QByteArray till_;
    mutable uint8_t area_[tillstore::AreaStruct::Size] = {};
    mutable uint8_t member_[CustomerStruct::Size] = {};
    tillstore::PriceLevelSet levels_;
    framework::db::TDatabaseDirector* director_ = nullptr;
    framework::db::TQtDatabaseDirector* db_ = nullptr;
    qint32 locationRow_ = 0;  // the till's location when the area came from the back office
    QByteArray list_, detail_;
    uint16_t pointsRate_ = 0;
    bool loyaltyError_ = false;
    QString errorText_;
};

thread_local bool MemberWorker::keptConnection = false;

class SqlMemberServices final : public dispatch::MemberServices {
public:
    bool StartMemberNodeRequest(int, uint32_t, const QString&, uint8_t, const tillstore::TillStruct&, char,
                                const tillstore::SRMStruct&) override {
        return false;
    }
    bool QueueRoomInterfaceMessage(int, uint32_t, const tillstore::TillStruct&, const tillstore::SRMStruct&) override {
        return false;
    }
    bool StartMemberRequest(int kind, uint32_t member, uint16_t, int mode, const tillstore::TillStruct& till,
                            char selector, const tillstore::SRMStruct& endpoint) override {
        MemberRequest r;
        r.Kind = kind;
        r.Number = member;
        r.Selector = selector;
        r.Mode = mode;
        // The bytes are copied because the request is worked on later, on another thread, when the
        // caller's till record may be gone.
        r.Till = till.data() ? QByteArray(reinterpret_cast<const char*>(till.data()), int(TillStruct::Size)) : QByteArray();
        r.Endpoint = endpoint;
        return backoffice::StartMemberRequest(r);
    }
};

} // namespace

int32_t AmountToCents(double amount) {
    // NaN and infinity count as 0.
    if (!std::isfinite(amount)) return 0;
    // Cents at six decimal places first: 1.255 and -12.35 as written, not as
    // their nearest doubles happen to fall (125.49999…).
    const double cents = std::nearbyint(amount * 100.0 * 1e6) / 1e6;
    // So 1.255 gives 126 and -0.125 gives -13.
    const double r = std::round(cents);  // half away from zero
    // The limits come before the cast, because converting a double outside the int32_t range is
    // undefined: 30000000.00 gives 2147483647.
    if (r > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r < double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

// The one shared set of library functions. MemberWorker reads it on the main thread without a
// lock, so it is to be changed there too.
MemberLoyaltyLibrary& LoyaltyLibrary() {
    static MemberLoyaltyLibrary l;
    return l;
}

MemberReplies ProgramMemberReplies() {
    MemberReplies r;
    r.send = [](uint16_t tillId, const tillstore::SRMStruct& ep, uint8_t device, const QByteArray& bytes) {
        return tillstore::QueueTillMessage(18, 0, 0, tillId, int(bytes.size()),
                                           reinterpret_cast<const uint8_t*>(bytes.constData()), &ep, 2, device);
    };
    r.displayLine = [](uint16_t tillId, const tillstore::SRMStruct& ep, uint8_t device, const QString& text) {
        dispatch::SendLocalPortLineDirect(tillId, ep, text, device, 1);
    };
    r.openDrawer = [](uint16_t tillId, uint8_t device, const tillstore::SRMStruct& ep) {
        dispatch::SendOpenDrawer(tillId, device, ep);
    };
    r.auditPair = [](uint16_t tillId, uint16_t area, uint32_t member) {
        dispatch::WriteAJLHeaderAndMoney(tillId, area, member, 0);
    };
    r.journal = [](const QString& text) { tillstore::PostActivityLine(text, platform::JournalOnly); };
    return r;
}

// Puts in another set of replies until this object goes. Nested ones must end in reverse order, or
// an older set comes back too early; a request that already took its copy finishes the reply with
// that.
ScopedMemberReplies::ScopedMemberReplies(MemberReplies r) {
    std::lock_guard<std::mutex> g(repliesLock);
    before_ = replies();
    replies() = std::move(r);
}
ScopedMemberReplies::~ScopedMemberReplies() {
    std::lock_guard<std::mutex> g(repliesLock);
    replies() = std::move(before_);
}

// Lets no exception out, as one would end the worker's loop. A failed request gets no reply of its
// own, just the journal line.
void RunMemberRequest(const MemberRequest& request) {
    QString what;
    try {
        MemberWorker(request).Run();
        return;
    } catch (const std::exception& e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
        what = QStringLiteral("unknown error");
    }
    // Low byte first: 0x2C 0x01 is till 300. Fewer than two bytes give 0.
    const uint16_t tillId = request.Till.size() >= 2 ? uint16_t(uint8_t(request.Till[0]) | (uint8_t(request.Till[1]) << 8)) : 0;
    const MemberReplies rep = currentReplies();
    // The last two texts are filled in by a single arg() call, so a percent sign in the error text
    // is not taken for a placeholder.
    const QString line = QStringLiteral("Member request of till %1 not answered: kind %2, number %3%4, %5")
                             .arg(tillId)
                             .arg(request.Kind)
                             .arg(request.Number)
                             .arg(request.Selector == '*' ? QStringLiteral("*") : QString(), what);
    onMain([&] { rep.journal(line); });
}

namespace {
// The member worker's requests, in the order they came. A worker keeps its
// own until it is told to stop; the next request after that starts another.
struct MemberQueue {
    // Guards requests and stop; wake is notified after either changes.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<MemberRequest> requests;
    bool stop = false;

    void run() {
        // A till that gets no answer asks again: a back office that stops
        // answering fails the look-up after the connection's time-out
        // instead of holding the worker until it answers.
        framework::db::SetThreadFailsOnLock(true);
        for (;;) {
            MemberRequest r;
            {
                std::unique_lock g(lock);
                wake.wait(g, [this] { return stop || !requests.empty(); });
                // Stop comes before waiting requests: those still queued are dropped unanswered.
                if (stop) return;
                r = std::move(requests.front());
                requests.pop_front();
            }
            // Runs with the lock released, so new requests can be queued during a slow look-up.
            RunMemberRequest(r);
        }
    }
};
// Guards currentQueue. Where both locks are needed this one is taken first, and the worker takes
// only the queue's own.
std::mutex queueLock;
std::shared_ptr<MemberQueue> currentQueue;
} // namespace

// True means the request is queued, not that it is answered.
bool StartMemberRequest(const MemberRequest& request) {
    std::lock_guard g(queueLock);
    if (std::shared_ptr<MemberQueue> q = currentQueue) {
        std::lock_guard lk(q->lock);
        // Tested under the queue's lock, so a stop cannot come between the test and the push and
        // leave the request with a worker that has ended.
        if (!q->stop) {
            q->requests.push_back(request);
            q->wake.notify_all();
            return true;
        }
    }
    auto q = std::make_shared<MemberQueue>();
    // Queued before the worker starts, so its first wait finds the request and needs no wake.
    q->requests.push_back(request);
    // Both functions hold the shared pointer, which keeps the queue alive for an old worker after
    // currentQueue has moved on.
    if (!services::StartRegisteredWorker(
            MemberThreadContext, [q] { q->run(); },
            [q] {
                {
                    std::lock_guard lk(q->lock);
                    q->stop = true;
                }
                q->wake.notify_all();
            }))
        return false;
    // Set only once the worker runs; after a failed start the next request tries again.
    currentQueue = q;
    return true;
}

void InstallMemberRequests() {
    // Static, because its address is handed over and must stay valid after this function returns.
    static SqlMemberServices services;
    dispatch::RegisterMemberServices(&services);
}

} // namespace backoffice
