// The approval exchange of a card request: the request file, the run of (or
// the wait for) the outside approval program, the answer and the one reply.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "cards/cardmasking.h"
#include "cards/cardreplies.h"
#include "cards/dottedtext.h"
#include "cards/ftransthread.h"
#include "objects/venue/cardlog.h"
#include "platform/clock.h"
#include "tillstore/sharedhelpers.h"

namespace cards {

namespace {
// Bounds the member counter retries_, which both file-creation loops advance. They test with <=,
// so a counter that starts at 0 allows 101 tries.
constexpr int RetryLimit = 100;

QString ticks() { return QString::number(platform::tickCount()); }

// Joins without adding a separator, so a folder that is not empty must already end in one. An
// empty folder gives the bare name, which resolves against the current directory.
QString inFolder(const QString& folder, const QString& name) { return folder.isEmpty() ? name : folder + name; }

// The whole answer, or nullopt when there is none or it cannot be read.
std::optional<QByteArray> readAnswer(const QString& path) {
    QFile f(path);
    // A file above the limit counts as no answer rather than as a cut one. The bounded read below
    // keeps to the limit even if the file grows after this check.
    if (!f.exists() || f.size() > AnswerFileLimit || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.read(AnswerFileLimit);
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it does,
// under another user. The test for pid > 0 comes first because kill takes 0 and negative numbers
// as process groups.
bool processAlive(int64_t pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Asks the kernel for a descriptor that turns readable when the process ends. The result is -1
// where the call is not available or fails, for instance because the process is already gone;
// waitForProgram then falls back to processAlive.
int openPidFd(int64_t pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    return -1;
#endif
}
} // namespace

// The mask works by position, so the caller must first lay the number out in its 16-character
// field. The same mask hits other digits when the field is filled from the right instead of the
// left.
QByteArray fTrans_Thread_Call::maskedCard(const QByteArray& card16) const {
    return ApplyCardMask(card16, params_.CardMask);
}

// Sleeps in slices of at most 50 ms, so a request to terminate is noticed soon even in a long
// wait. The result is false only on termination; callers use it to leave their loops.
bool fTrans_Thread_Call::sleepFor(std::chrono::milliseconds ms) {
    QElapsedTimer t;
    t.start();
    while (!terminated_.load()) {
        const qint64 left = ms.count() - t.elapsed();
        if (left <= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 50)));
    }
    return false;
}

// True when the process ended within the limit.
bool fTrans_Thread_Call::waitForProgram(int64_t pid, std::chrono::milliseconds limit) {
    // A false result means either that the limit passed or that the worker was told to terminate.
    // A caller that has to tell them apart must look at terminated_ itself, as watchLateAnswer
    // does.
    QElapsedTimer t;
    t.start();
    const int fd = openPidFd(pid);
    bool ended = false;
    while (!terminated_.load()) {
        // Taken before the look at the process and tested after it, so a last look still happens
        // when the time is up, and a limit of 0 gets one look.
        const qint64 left = limit.count() - t.elapsed();
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            // The wait is cut to 100 ms at a time so that terminated_ is seen. An interrupted poll
            // returns -1 and simply goes round again.
            const int r = ::poll(&p, 1, int(std::clamp<qint64>(left, 0, 100)));
            if (r > 0) {
                ended = true;
                break;
            }
        } else {
            if (!processAlive(pid)) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<qint64>(left, 0, 5)));
        }
        if (left <= 0) break;
    }
    if (fd >= 0) ::close(fd);
    return ended;
}

// Type 0 starts the approval program and waits for it to end; type 1 leaves the request in a
// folder and polls for the answer. Both then meet in ReadApprovalAnswer, after which type 1
// replies through ApprovePolledAnswer or a refusal here, and type 0 through SendApprovalResult.
void fTrans_Thread_Call::RunApprovalExchange() {
    const uint16_t replyRef = tableForm_ ? block_.u16(table::CardRef) : block_.u16(sale::SaleId);
    const uint8_t type = params_.ApprovalSoftwareType;
    if (type != 0 && type != 1) {
        refuse("Error:Invalid SW type", 32, replyRef);
        return;
    }
    // Has to be set before the exchange: the journal line of a timeout and the signature decision
    // both read it.
    amount_ = DeriveRequestValues(params_, block_, true).Amount;
    if (!WriteApprovalRequest()) return;
    log(QStringLiteral("In file creation - completed"));
    answer_ = ApprovalAnswer{};
    answerOpen_ = false;

    if (type == 0) {
        log(QStringLiteral("Creating in & out file paths"));
        log(QStringLiteral("Remove any previous Out file"));
        // After the run, whatever lies at this path is taken as the program's answer, so a file
        // left by an earlier run has to go before the start.
        QFile::remove(answerPath_);
        log(QStringLiteral("Create pb command line"));
        log(ticks() + QStringLiteral(", Till#%1, Ref#%2 start pb EXE").arg(params_.TillNumber).arg(block_.u16(2)));
        qint64 pid = 0;
        // An empty program name counts as a failed start. The program is started detached, so it
        // can outlive this wait, and pid is the only handle kept on it.
        const bool started =
            !params_.ApprovalProgramFile.isEmpty() &&
            QProcess::startDetached(params_.ApprovalProgramFile,
                                    {QStringLiteral("-i") + requestPath_, QStringLiteral("-o") + answerPath_},
                                    QString(), &pid);
        if (!started) {
            log(QStringLiteral("Couldn't spawn Protobase"));
            QFile::remove(requestPath_);
            refuse("Couldn't spawn Protobase", 32, alternateRef_);
            return;
        }
        log(QStringLiteral("wait for pb to return"));
        if (!waitForProgram(pid, Waits().program)) {
            log(QStringLiteral("Timed-out while hanging for Protobase"));
            platform::postJournalOnly(
                QStringLiteral("Card request of till %1, reference %2, amount %3, card %4 is unresolved: the "
                               "approval program did not answer in time")
                    .arg(params_.TillNumber)
                    .arg(replyRef)
                    .arg(QString::fromLatin1(SignedCentsText(amount_)))
                    .arg(MaskedCardText(cardData_)));
            // Kept for watchLateAnswer, which goes on waiting for the same process. The request
            // file stays in place here, unlike on the other paths, because the program may still
            // be reading it.
            late_ = LateWatch{pid, requestPath_, answerPath_};
            refuse("Timeout", 32, alternateRef_);
            return;
        }
        QFile::remove(requestPath_);
        log(ticks() + QStringLiteral(", Till#%1, Ref#%2 Open Out file").arg(params_.TillNumber).arg(block_.u16(2)));
        // Without a readable answer answerOpen_ stays false, ReadApprovalAnswer sets result code
        // -1, and the till is told "No Approval S/W".
        if (auto content = readAnswer(answerPath_)) {
            answerContent_ = *content;
            answerOpen_ = true;
        }
    } else {
        QElapsedTimer t;
        t.start();
        while (!terminated_.load()) {
            if (auto first = readAnswer(answerPath_)) {
                // An answer still being written is read again until it
                // stays the same.
                if (!sleepFor(std::chrono::milliseconds(50))) break;
                // The two reads are 50 ms apart and must match byte for byte. If they differ, the
                // loop starts over without testing the time limit, so an answer that shows up just
                // before the limit can still be read in full.
                auto second = readAnswer(answerPath_);
                if (second && *second == *first) {
                    answerContent_ = *second;
                    answerOpen_ = true;
                    break;
                }
                continue;
            }
            // Tested only after a look that found nothing, so even a limit of 0 looks once for the
            // answer.
            if (t.elapsed() >= Waits().answer.count()) break;
            if (!sleepFor(Waits().poll)) break;
        }
    }
    ReadApprovalAnswer();
    log(QStringLiteral("Out file processing - completed"));
    if (type == 1) {
        if (ApprovePolledAnswer()) return;
        QFile::remove(answerPath_);
        QByteArray text;
        // Code -1 stands for no answer read, and ApprovePolledAnswer sets -2 when it cannot rename
        // the answer file. Other codes are shown with their text: code 5 with "DECLINED" gives
        // "Err 5 DECLINED".
        switch (answer_.ResultCode) {
        case -3: text = answer_.ErrorText.left(20); break;
        case -2: text = "No DUN file"; break;
        case -1: text = "No Approval S/W"; break;
        default: text = "Err " + QByteArray::number(answer_.ResultCode) + ' ' + answer_.ErrorText.left(20);
        }
        refuse(text, 33, replyRef);
        return;
    }
    QFile::remove(answerPath_);
    SendApprovalResult();
}

// On success requestPath_ and answerPath_ name a matching pair of files and the request is
// complete on disk. A false result ends the exchange; a failure to create the file has then
// already been refused to the till.
bool fTrans_Thread_Call::WriteApprovalRequest() {
    const uint8_t type = params_.ApprovalSoftwareType;
    const uint16_t id = block_.messageId();
    const uint16_t replyRef = tableForm_ ? block_.u16(table::CardRef) : block_.u16(sale::SaleId);
    log(QStringLiteral("In file creation - started"));
    std::optional<QByteArray> content;
    programFolder_ = ExchangeFolder(params_.ApprovalProgramFile);
    if (UsesV10(type, id)) {
        content = V10Request(params_, block_);
    } else {
        const QString zip = cardDetails_ ? cardDetails_->Zip : QString();
        content = TaggedRequest(params_, block_, programFolder_, ExchangeFolder(params_.BatchFolder), zip);
    }
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    if (type == 1) {
        const QString folder = ExchangeFolder(params_.InputFolder);
        // Runs before the new request is written, while no answer to it can exist yet, so only
        // leftovers of earlier requests are set aside.
        const int kept = KeepStaleAnswers(folder, params_.TillNumber);
        if (kept > 0)
            platform::postJournalOnly(
                QStringLiteral("Card answers of till %1 that came after their request was given up: %2 kept "
                               "as .pld in %3")
                    .arg(params_.TillNumber)
                    .arg(kept)
                    .arg(folder.isEmpty() ? QDir::currentPath() : folder));
        requestPath_ = inFolder(folder, InputFolderName(params_.TillNumber, params_.CardRefNumber, ".inp"));
        answerPath_ = inFolder(folder, InputFolderName(params_.TillNumber, params_.CardRefNumber, ".out"));
        if (!content) return false;
        // Written aside and renamed, so the program never picks up half a
        // request.
        for (; retries_ <= RetryLimit; ++retries_) {
            QSaveFile f(requestPath_);
            // A short write or a failed commit leaves nothing under the final name, so the next
            // try starts afresh. The permissions are narrowed once the file has that name.
            if (f.open(QIODevice::WriteOnly) && f.write(*content) == content->size() && f.commit()) {
                QFile::setPermissions(requestPath_, owner);
                return true;
            }
        }
        refuse("Error:File creation", 32, replyRef);
        return false;
    }
    // Type 0: a name of its own for every request of the till, made
    // exclusively, so two requests never share a file.
    const QString base = QStringLiteral("%1_%2").arg(params_.TillNumber).arg(alternateRef_);
    // The first name has no suffix and later ones count from 2: till 12 with alternate reference
    // 345 tries "12_345.in", then "12_345_2.in".
    for (int k = 1; retries_ <= RetryLimit; ++retries_, ++k) {
        const QString stem = inFolder(programFolder_, k == 1 ? base : base + QStringLiteral("_%1").arg(k));
        QFile f(stem + QStringLiteral(".in"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner)) {
            // An open that fails although no such file exists has another cause, such as a missing
            // folder, and a different name would not help.
            if (!f.exists()) break;
            continue;
        }
        requestPath_ = f.fileName();
        answerPath_ = stem + QStringLiteral(".out");
        if (!content) {
            f.close();
            f.remove();
            return false;
        }
        // The flush brings a write error, such as a full disk, to light before the program is
        // started on the file.
        const bool ok = f.write(*content) == content->size() && f.flush();
        f.close();
        if (ok) return true;
        f.remove();
        break;
    }
    if (!content) return false;
    refuse("Error:File creation", 32, replyRef);
    return false;
}

void fTrans_Thread_Call::ReadApprovalAnswer() {
    const uint8_t type = params_.ApprovalSoftwareType;
    if (!answerOpen_) {
        answer_ = ApprovalAnswer{};
        answer_.ResultCode = -1;
        return;
    }
    const QList<QByteArray> lines = AnswerLines(answerContent_);
    if (type == 0) {
        for (const QByteArray& line : lines) {
            // The card number line is logged by its last digits only.
            QString shown = QString::fromLatin1(line);
            // Masking happens before the line is logged, so the log does not get the full number
            // from it. Skipping two characters removes the "3," that is put back in front.
            if (TaggedLineCode(line) == 3)
                shown = QStringLiteral("3,") + MaskedCardText(line.mid(2).trimmed());
            log(QStringLiteral("Processing Out File - Line:") + shown);
        }
        answer_ = ParseTaggedAnswer(lines);
        // A card type line of an answer for an amount: its limit in the back
        // office's card type limits, in cents.
        if (params_.SqlMode && amount_ > 0 && !answer_.CardType.isEmpty()) {
            const double limit =
                objects::venue::SignatureLimitByProtobaseDescription(QString::fromLatin1(answer_.CardType)) * 100.0;
            // Fractions of a cent are dropped: a limit of 25.00 becomes 2500. A limit that is
            // zero, negative or too large for 32 bits becomes 0, which makes SendApprovalResult
            // ask for a signature.
            signatureLimit_ = limit > 0 && limit < 4294967295.0 ? uint32_t(std::trunc(limit)) : 0;
        }
    } else {
        answer_ = ParsePositionalAnswer(lines);
    }
}

// Accepts codes 0 and 8 only. The answer file is renamed to ".dun" before anything is sent; if
// that fails, the code becomes -2 and the caller refuses, so no approval goes out for an answer
// that could not be marked as done.
bool fTrans_Thread_Call::ApprovePolledAnswer() {
    if (answer_.ResultCode != 0 && answer_.ResultCode != 8) return false;
    const uint16_t replyRef = tableForm_ ? block_.u16(table::CardRef) : block_.u16(sale::SaleId);
    const QByteArray auth = BlankPadded(QByteArray::number(answer_.ApprovalNumber), 16);
    // Fills the field from the right: a 15-digit number gets one blank in front.
    const QByteArray card = QByteArray(answer_.CardNumber.size() < 16 ? 16 - answer_.CardNumber.size() : 0, ' ') +
                            answer_.CardNumber.left(16);
    const QByteArray expiry = BlankPadded(answer_.Expiry.left(16), 16);
    if (tableForm_)
        approved_ = MakeApproved(replyRef, ResultSignature, maskedCard(card), expiry, auth);
    else
        saleApproved_ = MakeSaleApproved(replyRef, expiry, maskedCard(card), auth);
    const QString done = QFileInfo(answerPath_).path() + '/' + QFileInfo(answerPath_).completeBaseName() +
                         QStringLiteral(".dun");
    // QFile::rename does not overwrite, so an older file of that name would make it fail.
    QFile::remove(done);
    if (!QFile::rename(answerPath_, done)) {
        answer_.ResultCode = -2;
        return false;
    }
    QFile::setPermissions(done, QFile::ReadOwner | QFile::WriteOwner);
    if (tableForm_) {
        // last_ points at the member record itself, so the change to the card number below shows
        // through it too.
        last_ = &approved_;
        onMain([this] { SendTableApproval(); });
        // Put in after the send call because the record handed to the till carries the masked
        // number. Sixteen bytes replace sixteen, so the later offsets hold.
        approved_.replace(approved::CardNumber, 16, BlankPadded(answer_.CardNumber.left(16), 16));
    } else {
        last_ = &saleApproved_;
        onMain([this] { SendSaleApproval(); });
        saleApproved_.replace(saleapproved::CardNumber, 16, BlankPadded(answer_.CardNumber.left(16), 16));
    }
    return true;
}

// Codes 0 and -5 are approvals, -5 being logged as a duplicate; every other code is refused. Code
// 60 takes its text from ErrorText, the rest from ResponseText.
void fTrans_Thread_Call::SendApprovalResult() {
    const uint16_t replyRef = tableForm_ ? block_.u16(table::CardRef) : block_.u16(sale::SaleId);
    const int32_t code = answer_.ResultCode;
    if (code != 0 && code != -5) {
        log(QStringLiteral("Creating not approved structure"));
        QByteArray text;
        if (code == -1)
            text = "No Approval S/W";
        else
            text = ("Err " + QByteArray::number(code) + ' ' + (code == 60 ? answer_.ErrorText : answer_.ResponseText))
                       .left(32);
        refuse(text, 33, replyRef);
        return;
    }
    log(code == -5 ? QStringLiteral("Creating approved structure - DUP Error")
                   : QStringLiteral("Creating approved structure"));
    const QByteArray returned = BlankPadded(answer_.CardNumber.left(16), 16);
    QByteArray expiry = BlankPadded(answer_.Expiry.left(16), 16);
    if (tableForm_) {
        const QByteArray type = answer_.CardType.left(11);
        // The card type shares the expiry field, set against its right end: "1225" and "VISA" give
        // "1225", eight blanks, "VISA". Cut to 11 characters, it leaves the first five bytes
        // alone.
        expiry.replace(16 - type.size(), type.size(), type);
        // Six, five and five digits fill the 16 bytes: approval 1234, till 7 and reference 89 give
        // "0012340000700089".
        const QByteArray auth = BlankPadded(QByteArray::number(answer_.ApprovalNumber).rightJustified(6, '0') +
                                                QByteArray::number(answer_.ReturnedTill).rightJustified(5, '0') +
                                                QByteArray::number(answer_.ReturnedReference).rightJustified(5, '0'),
                                            16);
        // The amount must be below the limit: with 2500, an amount of 2499 needs no signature and
        // 2500 does. Zero and negative amounts are signed for.
        const bool noSignature = amount_ > 0 && amount_ < int64_t(signatureLimit_);
        signatureTrim_ = noSignature ? 16 : 0;
        approved_ = MakeApproved(replyRef, noSignature ? ResultNoSignature : ResultSignature,
                                 answer_.PrintFlag == 1 ? returned : maskedCard(returned), expiry, auth);
        log(QStringLiteral("Sending approval"));
        last_ = &approved_;
        onMain([this] { SendTableApproval(); });
        // Must come after the send and before AddApprovalToList, since the list takes the number
        // unmasked.
        approved_.replace(approved::CardNumber, 16, returned);
        log(QStringLiteral("Adding approval to internal list"));
        onMain([this] { AddApprovalToList(); });
        return;
    }
    const QByteArray card = QByteArray(answer_.CardNumber.size() < 16 ? 16 - answer_.CardNumber.size() : 0, ' ') +
                            answer_.CardNumber.left(16);
    // Unlike the table form, a blank divides the parts and the till is left out: approval 1234 and
    // reference 89 give "001234 89", then blanks.
    const QByteArray auth = BlankPadded(QByteArray::number(answer_.ApprovalNumber).rightJustified(6, '0') + ' ' +
                                            QByteArray::number(answer_.ReturnedReference),
                                        16);
    saleApproved_ = MakeSaleApproved(replyRef, expiry, maskedCard(card), auth);
    log(QStringLiteral("Sending approval"));
    last_ = &saleApproved_;
    onMain([this] { SendSaleApproval(); });
    saleApproved_.replace(saleapproved::CardNumber, 16, returned);
}

// A timed-out approval program is left running with its request file; when
// it ends, an answer it wrote is kept beside it as ".pld" for the operator,
// so a card tendered again can be checked against it.
void fTrans_Thread_Call::watchLateAnswer() {
    // late_ must be set before this is called; only the timeout path of RunApprovalExchange does
    // so here.
    const LateWatch w = *late_;
    const bool ended = waitForProgram(w.pid, Waits().lateAnswer);
    if (terminated_.load()) return;
    const QFileInfo answer(w.answerPath);
    // Checked even if the program is still running, because it may have written its answer without
    // ending.
    if (answer.exists()) {
        const QString kept = answer.path() + '/' + answer.completeBaseName() + QStringLiteral(".pld");
        QFile::remove(kept);
        if (QFile::rename(w.answerPath, kept)) {
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
            platform::postJournalOnly(
                QStringLiteral("Late answer of the approval program for till %1, reference %2 kept as %3; "
                               "check it before the card is tendered again")
                    .arg(params_.TillNumber)
                    .arg(alternateRef_)
                    .arg(kept));
            return;
        }
    }
    if (!ended)
        platform::postJournalOnly(
            QStringLiteral("The approval program for till %1, reference %2 is still running; its answer "
                           "will not be read")
                .arg(params_.TillNumber)
                .arg(alternateRef_));
    else
        platform::postJournalOnly(
            QStringLiteral("The approval program for till %1, reference %2 ended late without an answer")
                .arg(params_.TillNumber)
                .arg(alternateRef_));
}

} // namespace cards
