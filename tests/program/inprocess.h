#pragma once
// The program started inside the test's own process, up to its main window,
// for the tests that reach into its windows, and ended again. The start
// names the data files after the program and loads the settings block; the
// end puts back what the test process had, so the tests after it write the
// files their own programs read.

#include <gtest/gtest.h>
#include <chrono>
#include <future>
#include <memory>
#include <type_traits>
#include <QDir>
#include <QFile>

#include "platform/activity.h"
#include "platform/programfolder.h"
#include "services/activityqueue.h"
#include "services/backofficestart.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/startup.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"
#include "tests/program/listenplaces.h"
#include "tests/support/waitfor.h"

namespace programtest {

struct InProcessSaved {
    QString baseName;
    QString programFolder;
};
inline InProcessSaved& inProcessSaved() {
    static InProcessSaved saved;
    return saved;
}

// Whether today's journal holds `text`.
inline bool journalHolds(const QByteArray& text) {
    const QDir folder(platform::programFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.atw")}, QDir::Files)) {
        QFile f(folder.filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// In SQL mode the back office is started on a worker while the program
// runs: the tests go on once that start is done (its settings made on the
// main thread too), or once the journal names its failure.
inline void waitForBackOfficeStart() {
    if (tillstore::SystemSettings().sqlMode() == 0)
        return;
    ASSERT_TRUE(testsupport::waitFor([] {
        return services::BackOfficeStarted() || journalHolds("the back office could not be reached");
    }));
    QCoreApplication::processEvents();
}

// `awaitBackOffice` false: the test goes on at once, with the back-office
// start under way.
inline void startInProcess(std::unique_ptr<shell::TfrmMain>& window, bool awaitBackOffice = true) {
    inProcessSaved() = {tillstore::BaseName(), platform::programFolder()};
    GiveServersTheirOwnPlaces();
    shell::InstallProgram();
    window = shell::StartProgram({QStringLiteral("corvix")});
    ASSERT_NE(shell::MainUi(), nullptr);
    if (awaitBackOffice)
        waitForBackOfficeStart();
}

inline void endInProcess(std::unique_ptr<shell::TfrmMain>& window) {
    window.reset();
    shell::EndProgram();
    services::DestroyActivityQueue();
    platform::setActivitySink(nullptr);
    tillstore::SystemSettings().SetDefaults();
    tillstore::SetBaseName(inProcessSaved().baseName);
    platform::setProgramFolder(inProcessSaved().programFolder);
}

// Runs `work` on a thread of its own and answers what it answers. The
// test's own calls into the objects and the data-access library run here, a
// caller that may wait: on the program's main thread a back-office
// statement is given up after a short time (the main thread never waits on
// the back office), which a loaded machine's server can exceed. The main
// thread runs its events meanwhile, the calls the work hands to it among
// them. A results check of the library (ResultID) belongs in the same work:
// results are the calling thread's own.
template <typename Work>
std::invoke_result_t<Work&> onWorker(Work work) {
    std::future<std::invoke_result_t<Work&>> done = std::async(std::launch::async, std::move(work));
    if (!testsupport::waitFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              testsupport::WaitLimitAfter(5 * testsupport::WaitLimitMs)))
        ADD_FAILURE() << "the test's step on its worker did not end";
    return done.get();
}

} // namespace programtest
