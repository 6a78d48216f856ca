#include "setup/rpl/programinstall.h"

#include "dispatch/maintimer.h"
#include "services/programhooks.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplimport.h"

namespace setup::rpl {

void InstallIntoProgram() {
    using namespace setup::rpl;
    RegisterBuiltInRPLLineKinds();
    RegisterExportSections();
    dispatch::MinuteJobs().runProgramRPLFile = [] { RunProgramRPLFile(); };
    RplServices().exportRPLFile = [](const QString& fileName, const RplSections& sections) {
        return ExportRPLIntoProgramFolder(fileName, sections);
    };
    // The main window's command: its first ten flags are the sections.
    services::MainServices().exportRPLFile = [](const QString& fileName, const std::array<bool, 14>& flags) {
        RplSections sections{};
        for (int s = 0; s < SectionCount; ++s) sections[size_t(s)] = flags[size_t(s)];
        ExportRPLIntoProgramFolder(fileName, sections);
    };
}

} // namespace setup::rpl
