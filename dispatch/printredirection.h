#pragma once
// Print jobs for printers that hang on the ports of tills. A till sends print
// text for a printer of another till (type 0x00 with d[3] 'D': u16 d[1..2] the
// destination, 0 none, 1 the server itself, else a till; d[4] the printer
// port from 1; the text from d[5]); a job may come in several parts, and a
// part of at most 254 bytes ends it. The parts are collected per source till,
// destination and port in the redirection store, and the job goes, in this
// order of trial, to the destination when it is online, to the server's
// printer named in the source till's port entry (destination 1), to the
// backup till and port of the printer, and last back to the source till and
// into the printer-error window. A till whose own printer fails reports the
// print (type 0x7F), which goes to the printer's backup or the window.
// Parts that no trial took wait for the once-a-minute re-send, which tries
// the destination only. Parts shorter than 6 bytes carry no text: they are
// kept with the job but never sent, printed or listed.
//
// Every send is queued with kind tag 18, other tags 0, priority 2 and device
// type 1, the part's u16 d[1..2] carrying the source till's ID.
//
// Main thread only: the message processor and the minute job both run
// there, so the store has no lock. Printing on the server is handed to the
// server print worker, which talks to the print service off the main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tillstore/tillrecords.h"

namespace dispatch {

struct Process_Struct;

// One stored part: the first 264 bytes of the message record (the 32-bit
// till ID, then data bytes 0 to 259) and the message's length.
struct PrintData {
    static constexpr int RecordSize = 264;
    static constexpr int TillIdSize = 4;
    std::array<uint8_t, RecordSize> record{};
    uint32_t length = 0;
    uint8_t* message() { return record.data() + TillIdSize; }
    const uint8_t* message() const { return record.data() + TillIdSize; }
};

struct TillPortNode {
    uint32_t ID = 0;                    // the printer port (d[4])
    std::vector<PrintData> parts;       // in arrival order
    uint32_t tick = 0;                  // tick count of the last addition
};
struct RemoteTillNode {
    uint32_t ID = 0;                    // the destination (u16 d[1..2])
    std::vector<std::unique_ptr<TillPortNode>> ports;   // sorted by ID
};
struct TillNode {
    uint32_t ID = 0;                    // the source till
    std::vector<std::unique_ptr<RemoteTillNode>> remotes;   // sorted by ID
};

// The redirection store: three levels, each sorted by ID and searched by
// binary search. Nodes live until pruned.
class RedirectedPrintStore {
public:
    TillNode* FindTillNode(uint32_t id) const;
    static RemoteTillNode* FindRemoteTillNode(const TillNode& till, uint32_t id);
    static TillPortNode* FindTillPortNode(const RemoteTillNode& remote, uint32_t id);
    // Finds or makes the nodes of a source, destination and port.
    TillPortNode& PortNode(uint32_t source, uint32_t destination, uint32_t port, RemoteTillNode** remote = nullptr);

    const std::vector<std::unique_ptr<TillNode>>& tills() const { return tills_; }
    // Every port node, with its source till and destination, in ID order.
    void ForEachPort(const std::function<void(TillNode&, RemoteTillNode&, TillPortNode&)>& visit);
    // Drops the port nodes whose last addition is more than idleMs old at
    // tick `now` (an unsigned 32-bit difference), and the source and
    // destination nodes left empty. `dropped` sees each port node before it
    // goes. Answers the number of port nodes dropped.
    int PruneIdle(uint32_t now, uint32_t idleMs,
                  const std::function<void(const TillNode&, const RemoteTillNode&, const TillPortNode&)>& dropped);
    void Clear() { tills_.clear(); }

private:
    std::vector<std::unique_ptr<TillNode>> tills_;
};

// The process's store.
RedirectedPrintStore& RedirectedPrints();

// How long a port node may stay without a new part before the minute job
// drops it (a job whose end never came is journalled as it goes).
constexpr uint32_t RedirectedPrintIdleMs = 24u * 3600u * 1000u;
// How old a port node's last part must be before the minute job sends again.
constexpr uint32_t RedirectedPrintResendMs = 10000;

// The message processor's entries (HandleRedirectedPrint for a print
// message, HandlePrinterError for a printer error) are in functions.h. The
// steps they run, each as the processor and the minute job use them; a port
// node answered means the job is still in the store (not taken).
TillPortNode* AddRedirectedPrint(uint32_t sourceTill, const Process_Struct& msg);
TillPortNode* SendRedirectedPrints(uint32_t sourceTill, const RemoteTillNode& destination, TillPortNode& port);
TillPortNode* PrintOnServerOrBackup(TillPortNode& port, uint32_t sourceTill, Process_Struct& msg);
void ReturnRedirectedPrints(TillPortNode& port, uint32_t sourceTill, const Process_Struct& msg);
bool ForwardPrinterError(Process_Struct& msg);
// The backup of a till's printer port: the till and port are replaced by the
// backup till and port (numbered from 1). False when the till has no record,
// no entry for that port, or the entry's backup till is 0.
bool ResolvePortRedirection(uint16_t& tillId, int& port);
// The till's port entry in use whose port number plus one equals `port`.
tillstore::TillPortStruct FindTillPortEntry(uint16_t tillId, int port);

// The minute job: every port node whose last part is more than
// RedirectedPrintResendMs old is tried on its destination again; then the
// store is pruned of nodes idle for RedirectedPrintIdleMs.
void ResendRedirectedPrints();

// The text of a job as the server prints it: the parts' bytes from d[5]
// joined, split into lines at line breaks.
QStringList RedirectedPrintLines(const std::vector<PrintData>& parts);

} // namespace dispatch
