#pragma once
// The program started inside the test's own process, up to its main window,
// for the tests that reach into its windows, and ended again.

#include <gtest/gtest.h>
#include <memory>

#include "platform/activity.h"
#include "services/activityqueue.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/startup.h"

namespace programtest {

inline void startInProcess(std::unique_ptr<shell::TfrmMain>& window) {
    shell::InstallProgram();
    window = shell::StartProgram({QStringLiteral("corvix")});
    ASSERT_NE(shell::MainUi(), nullptr);
}

inline void endInProcess(std::unique_ptr<shell::TfrmMain>& window) {
    window.reset();
    shell::EndProgram();
    services::DestroyActivityQueue();
    platform::setActivitySink(nullptr);
}

} // namespace programtest
