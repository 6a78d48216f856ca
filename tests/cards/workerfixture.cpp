/*
 * Runs a card worker on the test's own thread, so its replies can be checked as soon as run
 * returns. A request built by record carries callbacks that append to the fixture's lists, and
 * display lines land in the queue. Settings, record stores, waits and environment variables are
 * shared by the whole process, so TearDown clears or restores them for the next test.
 */
#include "tests/cards/workerfixture.h"

#include <QDir>

#include "cards/storedvalue.h"
#include "dispatch/localport.h"
#include "platform/activity.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace cardtest {

namespace {
// Cleared before and after each test; a variable missing from this list would carry over into the
// next one.
const char* const StandInSettings[] = {"STANDIN_ANSWER", "STANDIN_CAPTURE", "STANDIN_SLEEP_MS", "STANDIN_MODE",
                                       "STANDIN_LOG",    "STANDIN_BALANCE", "STANDIN_RESULT",   "STANDIN_CARD",
                                       "STANDIN_HOLD"};
}

void CardWorkerTest::SetUp() {
    folder = std::make_unique<testsupport::TempProgramFolder>();
    tillstore::SystemSettings().SetDefaults();
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::InstallTillMessageQueue(&queue);
    dispatch::InstallLocalPortTextSender();
    cards::ResetCardLibraryBindings();
    // Copied before the poll time below is changed, because Waits gives access to the shared
    // values themselves.
    savedWaits = cards::Waits();
    // The workers keep the contract's waits for the programs (a shorter one
    // ran out on a loaded machine before a stand-in that answers had); only
    // the pace of the looks for a type 1 answer is quicker.
    cards::Waits().poll = std::chrono::milliseconds(20);
    QDir().mkpath(pbFolder());
    const QString program = pbFolder() + QStringLiteral("approval");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/approval"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : StandInSettings) qunsetenv(name);
    // Set only after the loop has cleared the variables, or it would be lost again.
    qputenv("STANDIN_CAPTURE", captured().toLocal8Bit());
    platform::takeUnsunkActivity();
}

void CardWorkerTest::TearDown() {
    // The worker goes first, while the queue and the stores it may use are still installed; the
    // folder goes last.
    call.reset();
    for (const char* name : StandInSettings) qunsetenv(name);
    cards::Waits() = savedWaits;
    cards::ResetCardLibraryBindings();
    tillstore::InstallTillMessageQueue(nullptr);
    tillstore::RecordStores::install(nullptr);
    tillstore::SystemSettings().SetDefaults();
    platform::takeUnsunkActivity();
    folder.reset();
}

cards::Thread_Struct CardWorkerTest::record(const cards::RequestBlock& block) {
    cards::Thread_Struct r;
    // The callbacks hold this fixture, so a record must not be used after its test. The reply
    // bytes are copied, as the pointer is only lent for the call.
    r.ReplyCallback = [this](int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                             const tillstore::SRMStruct* endpoint, int priority, uint32_t tag, int deviceType) {
        replies.push_back({kind, tag1, tag2, tillId, QByteArray(reinterpret_cast<const char*>(data), length),
                           endpoint ? *endpoint : tillstore::SRMStruct{}, priority, tag, deviceType});
        return true;
    };
    r.ApprovalListCallback = [this](const QByteArray& b, const QByteArray& approved, uint16_t till) {
        approvals.push_back({b, approved, till});
    };
    r.Endpoint.TillID = 3;
    r.Endpoint.Port = 0;
    r.TillNumber = 3;
    r.CardRefNumber = 40;
    r.ApprovalSoftwareType = 0;
    r.ApprovalProgramFile = pbFolder() + QStringLiteral("approval");
    r.ItemText = "bar";
    r.Block = block;
    return r;
}

const QByteArray* CardWorkerTest::run(const cards::Thread_Struct& r) {
    // The worker is kept in the fixture so that the returned record can be read after this method
    // ends. The next run replaces the worker, so don't hold on to an earlier result.
    call = std::make_unique<cards::fTrans_Thread_Call>(r);
    return call->ProcessRequest();
}

void CardWorkerTest::answerWith(const QByteArray& content) {
    const QString file = folder->path() + QStringLiteral("answer.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    qputenv("STANDIN_ANSWER", file.toLocal8Bit());
}

QStringList CardWorkerTest::lines() { return platform::takeUnsunkActivity(); }

} // namespace cardtest
