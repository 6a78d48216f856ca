#pragma once
// A program state for dispatch tests: a temp program folder with the real
// record stores, the two online-till lists, the settings block at its
// defaults with sales intake on, and a message queue that records what is
// queued for the tills (the routing itself belongs to the links).

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QStringList>

#include "dispatch/families.h"
#include "tests/support/tempfolder.h"
#include "tillstore/activetills.h"
#include "tillstore/srmstruct.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillrecords.h"

namespace dispatchtest {

struct Sent {
    int kind, tag1, tag2;
    uint16_t tillId;
    QByteArray bytes;
    tillstore::SRMStruct endpoint;
    int priority, deviceType;
};

class RecordingQueue : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* endpoint, int priority, int deviceType) override {
        if (refuse) return false;
        sent.push_back({kind, tag1, tag2, tillId, QByteArray(reinterpret_cast<const char*>(data), length),
                        endpoint ? *endpoint : tillstore::SRMStruct{}, priority, deviceType});
        return true;
    }
    std::vector<Sent> sent;
    bool refuse = false;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored till record (a view into the store).
    tillstore::TillStruct addTill(uint16_t tillId, uint8_t deviceType = 1);
    tillstore::TillStruct till(uint16_t tillId);
    // Marks the till online on port slot 0.
    tillstore::SRMStruct online(uint16_t tillId, int16_t port = 0);
    // Activity lines posted since the last call.
    QStringList lines();
    // Today's main audit journal.
    QByteArray journal();

    std::unique_ptr<testsupport::TempProgramFolder> folder;
    RecordingQueue queue;
    std::unique_ptr<tillstore::TActiveTills> seen, onlineTills;
};

// "c3 0a ..." for test messages.
QByteArray bytes(std::initializer_list<int> values);

} // namespace dispatchtest
