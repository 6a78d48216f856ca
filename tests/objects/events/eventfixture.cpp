/*
 * Gives each event test its installed objects and the means to store events, runs and locations.
 * The event objects go in before the stock fixture sets up and come out after it has torn down.
 * The global hooks are cleared in between, because a test's lambda captures locals that are gone
 * by then. Events are handed back as fresh reads, so a test sees what was stored.
 */
#include "tests/objects/events/eventfixture.h"

#include "objects/events/eventinstall.h"

using namespace objects;

namespace eventtest {

void EventTest::SetUp() {
    RemoveEventObjects();
    InstallEventObjects();
    StockTest::SetUp();
}

void EventTest::TearDown() {
    StockTest::TearDown();
    EventEmailTrigger() = nullptr;
    EventStockReconcile() = nullptr;
    EventAdvanceOrdersComplete() = nullptr;
    RemoveEventObjects();
}

qint32 EventTest::location(qint32 id, const QString& name, bool worksheet) {
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, HasWorksheet, IsDeleted) values (%1, %1, '%2', '%3', 'N')")
             .arg(id)
             .arg(name, worksheet ? "Y" : "N"));
    return id;
}

std::unique_ptr<TEvent> EventTest::event(qint32 logicalID, const QString& name, TEventState state,
                                         std::initializer_list<qint32> locations) {
    auto e = std::make_unique<TEvent>();
    e->LogicalID = logicalID;
    e->Description = name;
    e->ProgressState = state;
    e->TimeStart = 46000.5;
    e->TimeEnd = 46000.9;
    // Stands can be added only once Locations exists, so the subjects are activated before the
    // loop.
    e->ActivateSubjects_SkipReconcile();
    for (qint32 l : locations)
        e->Locations->Add()->LocationID = l;
    e->Locations->SetChanged();
    e->Save();
    EXPECT_TRUE(e->DB->IsLoaded()) << name.toStdString();
    return reload(e->ID);
}

void EventTest::run(qint32 eventID, double start, double end) {
    TEventHistory h;
    // The run points to its event, so this object, which carries only the ID, must live until the
    // save is done.
    TEvent owner;
    owner.ID = eventID;
    h.Event = &owner;
    h.StartTime = start;
    h.EndTime = end;
    h.Save();
    EXPECT_TRUE(h.DB->IsLoaded());
}

std::unique_ptr<TEvent> EventTest::reload(qint32 id) {
    auto e = std::make_unique<TEvent>();
    // Reads the row itself and not the shared reference copy.
    e->LoadFromReferenceFlag = false;
    e->ID = id;
    e->Load();
    EXPECT_TRUE(e->DB->IsLoaded()) << id;
    return e;
}

} // namespace eventtest
