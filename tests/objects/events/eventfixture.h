#pragma once
// The event objects on a fresh back office of either engine: the venue and
// stock objects and the event objects installed, their tables made by the
// set-up step, and helpers that store events, stands, runs and lines.

#include <memory>

#include "framework/common/prompter.h"
#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "tests/objects/stock/stockfixture.h"

namespace eventtest {

// Answers every question the same way and keeps what was asked.
class Answering : public framework::Prompter {
public:
    explicit Answering(bool answer) : answer_(answer) {}
    void show(framework::BoxKind, const QString&, int) override {}
    bool confirm(const QString& text, framework::ConfirmButtons) override {
        asked << text;
        return answer_;
    }
    QStringList asked;

private:
    bool answer_;
};

class EventTest : public stocktest::StockTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A location row (tblLocation), its ID.
    qint32 location(qint32 id, const QString& name, bool worksheet = true);
    // A stored event; its stands at the locations given.
    std::unique_ptr<objects::TEvent> event(qint32 logicalID, const QString& name, objects::TEventState state,
                                           std::initializer_list<qint32> locations = {});
    void run(qint32 eventID, double start, double end);
    // The event as stored (a fresh object).
    std::unique_ptr<objects::TEvent> reload(qint32 id);
};

} // namespace eventtest
