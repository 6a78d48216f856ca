#pragma once
// One card request: fTrans_Thread_Call holds its own copy of the request
// record and runs the card request worker once (ProcessRequest): it reads
// the request block, logs it, and serves it itself (member card look-up,
// stored-value balance and purchase, drink limit, refusals) or through the
// outside approval program's file exchange. It answers the till with at
// most one reply, hands table-form approvals to the approval-list callback
// and ends by posting its collected log lines to the activity window, last
// "End of CC thread".
//
// Threads: ProcessRequest runs on the request's own worker thread (or on a
// caller's thread that runs it directly). Replies, the approval-list
// callback, the loyalty look-up and the log posting run on the main thread
// (platform::runOnMain), the stored-value library calls and the file work on
// the worker. Terminate() may be called from any thread: the waits give up
// and the caller's busy slot is left as it is.
//
// Card numbers reach log lines and the journal through the one card-number
// mask only; track texts never reach them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "cards/approvalfiles.h"
#include "cards/cardrequest.h"
#include "cards/storedvalue.h"

namespace cards {

// How long the worker waits for the outside approval programs; the
// defaults are the contract with them, tests shorten them.
struct ApprovalWaits {
    std::chrono::milliseconds program{60000};     // type 0: the process
    std::chrono::milliseconds answer{20000};      // type 1: the answer file
    std::chrono::milliseconds poll{500};          // type 1: between looks
    std::chrono::milliseconds lateAnswer{600000}; // type 0: a timed-out process
};
ApprovalWaits& Waits();

// "System Settings" ApprovalTimeScale, a double: the running program's
// waits for the approval programs are the contract's times this many times
// over. Missing, not above 0 or not a number reads 1. Below 1 it lets a test
// run a request's whole course in seconds.
constexpr const char* ApprovalTimeScaleName = "ApprovalTimeScale";

// Where a timed-out type 0 request is watched afterwards.
struct LateWatch {
    int64_t pid = 0;
    QString requestPath, answerPath;
};

class fTrans_Thread_Call {
public:
    explicit fTrans_Thread_Call(const Thread_Struct& params);
    ~fTrans_Thread_Call();
    fTrans_Thread_Call(const fTrans_Thread_Call&) = delete;
    fTrans_Thread_Call& operator=(const fTrans_Thread_Call&) = delete;

    // Runs the worker when the run flag is set, then watches a timed-out
    // approval program for its late answer.
    void Execute();
    // The reply record sent (or prepared) last, or null when none was or an
    // exception ended the request.
    const QByteArray* ProcessRequest();

    void ClearRunFlag() { run_.store(false); }
    bool RunFlag() const { return run_.load(); }
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Whether the request is over and only a late answer is being watched.
    bool Lingering() const { return lingering_.load(); }

    const Thread_Struct& ThreadParams() const { return params_; }

private:
    // ---- the worker
    void start();
    void memberNumberRule();
    void endSteps();
    void saleLines();
    void tableLines(bool storedValue);
    void expiryLines(int at);
    void cardLine();
    void memberLookUp();
    void storedValueBalance();
    void storedValuePurchase();
    void drinkLimit();
    void refuse(const QByteArray& text, int padTo, uint16_t id);
    void log(const QString& line);

    // ---- the approval exchange
    void RunApprovalExchange();
    bool WriteApprovalRequest();
    void ReadApprovalAnswer();
    bool ApprovePolledAnswer();
    void SendApprovalResult();
    bool waitForProgram(int64_t pid, std::chrono::milliseconds limit);
    bool sleepFor(std::chrono::milliseconds ms);
    void watchLateAnswer();
    QByteArray maskedCard(const QByteArray& card16) const;

    // ---- replies (main thread)
    bool send(const QByteArray& record, int length, uint32_t tag);
    void routeLine();
    void SendSaleApproval();
    void SendTableApproval();
    void SendSaleRefusal();
    void SendTableRefusal();
    void SendDrinkMaximum();
    void SendBalance();
    void AddApprovalToList();
    void PostLog();
    void onMain(const std::function<void()>& fn);

    Thread_Struct params_;
    RequestBlock& block_;
    std::atomic<bool> run_{true}, terminated_{false}, lingering_{false};

    std::optional<QStringList> log_;
    bool tableForm_ = true;
    uint16_t alternateRef_ = 0;
    QByteArray cardData_, authText_;
    uint32_t signatureLimit_ = 0;
    int signatureTrim_ = 16;
    int retries_ = 0;
    QString requestPath_, answerPath_;
    QString programFolder_;
    bool answerOpen_ = false;
    QByteArray answerContent_;
    ApprovalAnswer answer_;
    int64_t amount_ = 0;
    std::optional<LateWatch> late_;

    QByteArray saleApproved_, approved_, saleRefused_, refused_, drinkMax_;
    const QByteArray* last_ = nullptr;
    std::optional<CardDetails> cardDetails_;
    int32_t storedValueError_ = 0;
    QString balanceText_;
};

// The option the worker reads from the back office's system options (none:
// not answered, and always none in file mode). Any thread.
std::optional<QString> CardSystemOption(int id);
int CardSystemOptionNumber(int id);

} // namespace cards
