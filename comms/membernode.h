#pragma once
// The member-node link: member and account questions from the tills handed
// to an outside program through plain files. Each request runs on a worker
// of its own (Loyalty_Thread): it writes a request file in the program's
// folder, starts the program with the request and answer file paths as its
// two arguments, waits up to 60 s for it to end, reads the answer file and
// sends the members it names back to the till.
//
// The file names carry the till and a request number of their own,
// "%c%hu_%u.in" and "%c%hu_%u.out" ('A' for account requests, codes 1 and 4,
// 'L' for the others): two requests of one till never read each other's
// answers. Both files are removed once the request is done.
//
// Request file, one line per number asked (ten, number x 10 + 0 .. 9, with
// the range flag '*'): "eA, %lu, %.2f" for postings (codes 4 and 5, the
// amount in currency units), else "%lu"; each line ends with CR LF.
// Answer file: at most 9 comma-separated lines, texts in double quotes:
//   layout 0  Member ID, Name, Level, Points, Redemption ratio
//   layout 1  as 0, then Balance, Limit
//   layout 2  Member ID, Name, Balance, Limit (also every code 1 answer)
//   layout 3  as 1, then Promo PLU, Promo quantity, Promo value
//
// Replies, activity lines and settings writes run on the main thread
// (platform::runOnMain); the worker touches no till queue itself.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace comms {

namespace membernode {
constexpr int TimeoutMs = 60000;
constexpr int MaxAnswerLines = 9;
// The 16-bit quantity of the promotion message (2.5 gives 10025).
uint16_t EncodePromoQuantity(double quantity);
// The request file's lines.
QByteArray RequestLines(int code, uint32_t member, int64_t amount, char range);
} // namespace membernode

struct MemberNodeRequest {
    int code = 0;            // 0 member, 1 account, 2 display line, 3 door, 4 account posting, 5 loyalty posting
    uint32_t member = 0;
    QString program;         // full path of the node program
    int64_t layoutOrAmount = 0;
    QByteArray till;         // the till's record, copied
    char range = ' ';
    tillstore::SRMStruct endpoint;
};

// Starts the request's worker; false when it could not be started.
bool StartLoyaltyThread(const MemberNodeRequest& request);
// Requests still running (tests wait for 0).
int RunningLoyaltyThreads();

} // namespace comms
