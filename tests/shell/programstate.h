#pragma once
// The program-wide state the main window's tests start from and leave
// behind: fresh settings and record stores, the activity queue, no hooks,
// no shutdown under way.

#include "platform/activity.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "shell/activityqueue.h"
#include "shell/fmain.h"
#include "shell/programhooks.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace mainwindowtest {

inline void startProgramState() {
    platform::SettingsStore::reset();
    platform::resumeRunning();
    shell::ShuttingDown = 0;
    tillstore::SetBaseName("Corvix");
    shell::Hooks() = shell::ProgramHooks{};
    tillstore::SystemSettings().SetDefaults();
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    shell::CreateActivityQueue();
}

inline void endProgramState() {
    shell::DestroyActivityQueue();
    // The queue leaves a sink that drops lines; later tests read the lines
    // kept without one.
    platform::setActivitySink(nullptr);
    tillstore::RecordStores::install(nullptr);
    shell::Hooks() = shell::ProgramHooks{};
    platform::resumeRunning();
    shell::ShuttingDown = 0;
}

} // namespace mainwindowtest
