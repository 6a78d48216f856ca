#pragma once
// Editions and the start-up data upgrades. The edition follows from the
// executable's base name: it sets the program's title and may rename every
// data file. The link version comes from the registry, never from the
// settings file. A newer program version than the one that last ran gets its
// one-time upgrades of the settings block (and, in the analysis edition, of
// the PLU costs), and the saved form and grid layouts are dropped when the
// version changed. Main thread, at start-up.
//
// The settings store that remembers the version that last ran may start
// empty beside data that is current (an installation moved to a machine of
// its own, where the machine settings start empty). With no version stored
// each step is judged by the data it would change: it applies only to data
// older than that step, as the files themselves say it is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

#include "tillstore/recordconversion.h"

namespace tillstore { class SystemSettingsStruct; class ListStruct; }

#include "services/programhooks.h"

namespace shell {

using services::PluCostQueries;

struct Edition {
    QString title;
    QString baseName;
};
// The edition of an executable's base name.
Edition EditionOf(const QString& executableBaseName);

// The title the edition step settled ("Corvix" before it ran).
QString ProgramTitle();
void SetProgramTitle(const QString& title);

// The installation's edition level (0 to 3, 3 the analysis edition). The
// program only reads it; nothing here provides another, so it is 3.
int EditionLevel();
void SetEditionLevelForTests(int level);

// a.b.c read as a x 10000 + b x 100 + c; what cannot be read counts as 0.
uint32_t ParseVersionNumber(const QString& versionText);

// The link version (settings word 3576): "Brontel" of "System Settings",
// 118 when it cannot be read.
void ReadLinkVersion(tillstore::SystemSettingsStruct& settings);


// What the data files say of the release that wrote them. Release a.b.c
// writes record files of layout (a x 100 + b, c): 1.4.48 writes (104, 48).
struct StoredData {
    // Bytes of the settings block that came from the settings file; 0 when
    // the block holds the defaults.
    size_t settingsBytes = 0;
    // The newest layout among the record files found at start-up: the
    // release that last wrote the installation's files.
    std::optional<tillstore::LayoutId> newestRecordFile;
    // The PLU file's own layout.
    std::optional<tillstore::LayoutId> pluFile;
};
// Of this start: the settings file as loaded and the process-wide record
// stores as they found their files.
StoredData StoredDataOfThisStart();

// The one-time upgrades after the "Version" last run; writes "Version".
// pluStore and costs may be null (no analysis-edition cost upgrade). With
// no version stored, `data` decides each step.
void UpgradeSettingsOnNewVersion(tillstore::SystemSettingsStruct& settings, tillstore::ListStruct* pluStore,
                                 PluCostQueries* costs, const StoredData& data);
// The cost upgrade alone: each PLU that has recipe rows costs what its
// recipe costs; a PLU without any keeps its own cost. An exception ends it
// silently.
void RecomputePluCosts(tillstore::ListStruct& pluStore, PluCostQueries& costs);

} // namespace shell
