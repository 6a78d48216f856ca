#pragma once
// The program started inside the test's own process, up to its main window,
// for the tests that reach into its windows, and ended again. The start
// names the data files after the program and loads the settings block; the
// end puts back what the test process had, so the tests after it write the
// files their own programs read.

#include <gtest/gtest.h>
#include <memory>

#include "platform/activity.h"
#include "platform/programfolder.h"
#include "services/activityqueue.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/startup.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"

namespace programtest {

struct InProcessSaved {
    QString baseName;
    QString programFolder;
};
inline InProcessSaved& inProcessSaved() {
    static InProcessSaved saved;
    return saved;
}

inline void startInProcess(std::unique_ptr<shell::TfrmMain>& window) {
    inProcessSaved() = {tillstore::BaseName(), platform::programFolder()};
    shell::InstallProgram();
    window = shell::StartProgram({QStringLiteral("corvix")});
    ASSERT_NE(shell::MainUi(), nullptr);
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

} // namespace programtest
