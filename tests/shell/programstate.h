#pragma once
// The program-wide state the main window's tests start from and leave
// behind: fresh settings and record stores, the activity queue, no hooks,
// no shutdown under way.

#include "platform/activity.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "shell/fmain.h"
#include "services/programhooks.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace mainwindowtest {

inline void startProgramState() {
    platform::SettingsStore::reset();
    platform::resumeRunning();
    shell::ShuttingDown = 0;
    tillstore::SetBaseName("Corvix");
    services::Hooks() = services::ProgramHooks{};
    tillstore::SystemSettings().SetDefaults();
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    services::CreateActivityQueue();
}

inline void endProgramState() {
    services::DestroyActivityQueue();
    // The queue leaves a sink that drops lines; later tests read the lines
    // kept without one.
    platform::setActivitySink(nullptr);
    tillstore::RecordStores::install(nullptr);
    services::Hooks() = services::ProgramHooks{};
    platform::resumeRunning();
    shell::ShuttingDown = 0;
}

} // namespace mainwindowtest
