#pragma once
// SQL mode: a till's member request (its door reader, port 5, kind 2; its
// two member look-up ports, 10 and 11, kinds 0 and 1) answered from the back
// office or, in loyalty mode 3, from the loyalty library.
//
// The requests run in the order they come on one worker, which reads the
// back office on its own connection of the director "PQ_SQLMemberThread"
// and no shared reference list. The worker lives until the program stops,
// so its connection serves one request after another: a back office far
// away is logged in to once, not at every look-up, and a connection the
// server has closed meanwhile is opened again before it is used. Every send to the till, the loyalty-library call, the
// member entries of the update engine (dispatch::MemberEntries) and the
// activity line are blocking calls onto the main thread (platform::runOnMain)
// that the worker waits on. A look-up that raises ends the request without a
// reply and leaves a journal line with the till, the request and the number.
//
// Threads: StartMemberRequest on the main thread (the request is copied);
// shutdown stops the worker through the program's workers, and requests it
// had not begun go unanswered, as a till's look-up does when the server
// stops.

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

#include "platform/hooks.h"
#include "tillstore/srmstruct.h"

namespace tillstore {
class TillStruct;
}

namespace backoffice {

inline const QString MemberThreadContext = QStringLiteral("PQ_SQLMemberThread");

// Amounts in currency units to cents, half a cent away from zero.
int32_t AmountToCents(double amount);

// The loyalty library's record of a card as the member worker needs it.
struct LoyaltyCard {
    uint32_t ID = 0;
    QString Name;
    double Balance = 0, Credit = 0, Rate = 0;
    uint32_t Points = 0;
};
// The loyalty library, filled by the card workers' install (main thread calls).
struct MemberLoyaltyLibrary {
    platform::Hook<std::optional<LoyaltyCard>(uint32_t card)> requestLoyaltyRecord{"backoffice.requestLoyaltyRecord"};
    platform::Hook<QString()> errorMessage{"backoffice.loyaltyErrorMessage"};
};
MemberLoyaltyLibrary& LoyaltyLibrary();

// What the worker sends and posts; the program's own by default. Tests put
// a recorder in place with ScopedMemberReplies.
struct MemberReplies {
    // A message to the till: kind tag 18, tags 0, priority 2.
    std::function<bool(uint16_t tillId, const tillstore::SRMStruct& endpoint, uint8_t deviceType, const QByteArray&)>
        send;
    std::function<void(uint16_t tillId, const tillstore::SRMStruct& endpoint, uint8_t deviceType, const QString&)>
        displayLine;
    std::function<void(uint16_t tillId, uint8_t deviceType, const tillstore::SRMStruct& endpoint)> openDrawer;
    std::function<void(uint16_t tillId, uint16_t area, uint32_t member)> auditPair;
    std::function<void(const QString&)> journal;
};
MemberReplies ProgramMemberReplies();
class ScopedMemberReplies {
public:
    explicit ScopedMemberReplies(MemberReplies r);
    ~ScopedMemberReplies();

private:
    MemberReplies before_;
};

struct MemberRequest {
    int Kind = 0;          // 0, 1 look-ups; 2 the door reader
    uint32_t Number = 0;   // below 1000000000
    char Selector = 0;     // '*' asks for a group of nine cards
    int Mode = 0;          // 3: the loyalty library
    QByteArray Till;       // the till's record (TillStruct::Size bytes)
    tillstore::SRMStruct Endpoint;
};

// The request on the calling thread (the worker's body, and tests).
void RunMemberRequest(const MemberRequest& request);
// Queues it for the worker, starting the worker when none runs; false when
// none could be started.
bool StartMemberRequest(const MemberRequest& request);

// Registers the worker as the member services' SQL-mode part (its node and
// room parts answer false: those are the links').
void InstallMemberRequests();

} // namespace backoffice
