#pragma once
// A card worker's surroundings for the tests: a temp program folder with the
// record stores, a reply callback and an approval-list callback that record
// what they get, the stand-in approval program in a folder of its own, and
// short waits for the outside programs.

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "cards/cardrequest.h"
#include "cards/ftransthread.h"
#include "tests/support/tempfolder.h"
#include "tillstore/tilltexts.h"

namespace cardtest {

struct Reply {
    int kind, tag1, tag2;
    uint16_t tillId;
    QByteArray bytes;
    tillstore::SRMStruct endpoint;
    int priority;
    uint32_t replyTag;
    int deviceType;
};

struct Approval {
    QByteArray block, approved;
    uint16_t till;
};

// What goes through the till message queue (display lines).
class QueueRecorder : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int kind, int, int, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct*, int priority, int) override {
        sent.append(QByteArray(reinterpret_cast<const char*>(data), length));
        return true;
    }
    QList<QByteArray> sent;
};

class CardWorkerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record of till 3 on port slot 0 for the block, answering through
    // the recorder, with type 0 pointed at the stand-in program.
    cards::Thread_Struct record(const cards::RequestBlock& block);
    // Runs the worker on this thread and answers its reply record (null
    // when none).
    const QByteArray* run(const cards::Thread_Struct& r);
    // The stand-in's answer for the next run.
    void answerWith(const QByteArray& content);
    void standIn(const char* name, const QByteArray& value) { qputenv(name, value); }
    // Activity lines posted since the last call.
    QStringList lines();
    QString pbFolder() const { return folder->path() + QStringLiteral("pb/"); }
    QString captured() const { return folder->path() + QStringLiteral("captured.in"); }

    std::unique_ptr<testsupport::TempProgramFolder> folder;
    std::vector<Reply> replies;
    std::vector<Approval> approvals;
    QueueRecorder queue;
    std::unique_ptr<cards::fTrans_Thread_Call> call;
    cards::ApprovalWaits savedWaits;
};

} // namespace cardtest
