/*
 * Turns an executable's base name into an edition, keeps the program title and edition level in
 * plain statics, and brings stored data forward when the program version changes. On a version
 * change, UpgradeSettingsOnNewVersion swaps the stored version text for the current one, then
 * picks its steps from the old text or, when there was none, from the StoredData it is handed.
 * StoredDataOfThisStart gathers that evidence from the settings block and the record stores, so
 * both must be loaded before it is called. The PLU cost step goes through the database first and
 * then copies the results into the record store.
 */
#include "shell/editions.h"

#include <cstdio>
#include <QStringList>

#include "platform/bytes.h"
#include "platform/settings.h"
#include "services/registry.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"

namespace shell {

namespace {
QString programTitle = QStringLiteral("Corvix");
int editionLevel = 3;

const QString VersionValue = QStringLiteral("Version");
} // namespace

Edition EditionOf(const QString& name) {
    // These four spellings match exactly: "Tw" falls through to the last return and becomes its
    // own title.
    for (const char* n : {"tw", "TW", "t&w", "T&W"})
        if (name == QLatin1String(n)) return {QStringLiteral("Tapwell"), QStringLiteral("T&W")};
    // The base name keeps the caller's spelling here, while the other known editions return a
    // fixed one.
    if (name == QLatin1String("vtoro") || name == QLatin1String("VTORO")) return {QStringLiteral("Vantoro"), name};
    if (name.compare(QLatin1String("PALOMIR"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("PALOMIRMIRROR"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Palomir"), QStringLiteral("Palomir")};
    if (name.compare(QLatin1String("CORVIX"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Corvix"), QStringLiteral("Corvix")};
    return {name, name};
}

QString ProgramTitle() { return programTitle; }
void SetProgramTitle(const QString& title) { programTitle = title; }

int EditionLevel() { return editionLevel; }
void SetEditionLevelForTests(int level) { editionLevel = level; }

uint32_t ParseVersionNumber(const QString& versionText) {
    // The zeros matter because sscanf leaves the parts it cannot read untouched: "1.4" gives
    // 10400, and "1.x.5" stops at the x and gives 10000.
    unsigned long a = 0, b = 0, c = 0;
    const QByteArray t = versionText.toLatin1();
    std::sscanf(t.constData(), " %lu.%lu.%lu", &a, &b, &c);
    return uint32_t(a * 10000 + b * 100 + c);
}

void ReadLinkVersion(tillstore::SystemSettingsStruct& settings) {
    const auto v = platform::SettingsStore::machine().readInteger(services::RegSectionKey(services::regsection::SystemSettings),
                                                                  QStringLiteral("Brontel"));
    // The fallback depends on the value being absent, not on its size, so a stored 0 stays 0.
    settings.setLinkVersion(v ? uint16_t(*v) : uint16_t(118));
}

StoredData StoredDataOfThisStart() {
    StoredData data;
    data.settingsBytes = tillstore::SettingsBytesLoaded();
    if (const tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
        for (const tillstore::StoreSpec& spec : tillstore::FileBackedStores()) {
            const auto& found = stores->store(spec.kind).FoundLayout();
            if (!found) continue;
            // On equal layouts the first one found stays.
            const auto& newest = data.newestRecordFile;
            if (!newest || newest->before(found->version, found->build)) data.newestRecordFile = found;
        }
        data.pluFile = stores->store(tillstore::StoreKind::PLU).FoundLayout();
    }
    return data;
}

namespace {

// A step is named by the release that brought it; its layout is the one
// that release writes.
bool layoutBefore(const std::optional<tillstore::LayoutId>& layout, uint32_t release) {
    // Splits the step number into a layout: 10329 becomes (103, 29). An absent layout counts as
    // not older, so a missing file never triggers a step by itself.
    return layout && layout->before(uint16_t(release / 100), release % 100);
}

// With no version stored: a step of the settings block applies when the
// file did not hold its fields (they hold the defaults), or when the record
// files were last written by a release before the step.
bool settingsPredate(const StoredData& data, uint32_t release, size_t fieldsEnd) {
    // With no record file found, the byte count alone decides; a block of defaults has 0 bytes and
    // so always qualifies.
    return data.settingsBytes < fieldsEnd || layoutBefore(data.newestRecordFile, release);
}

constexpr uint32_t PortSlotStep = 10329;
constexpr uint32_t MaximumTenderStep = 10401;
constexpr uint32_t PluCostStep = 10340;

} // namespace

void RecomputePluCosts(tillstore::ListStruct& pluStore, PluCostQueries& costs) {
    // Only PLUs made of a recipe get a cost from it: the others' costs are
    // the operator's own.
    const QString withRecipe = QStringLiteral("tblplu.ID in (select PLUID from tblRecipeItems)");
    try {
        costs.exec(QStringLiteral("update tblplu set cost = ( select sum(TR.Quantity*TI.Cost) from tblRecipeItems TR, "
                                  "tblIngredients TI where TR.IngredientID = TI.ID and tblplu.ID = TR.PLUID) where ") +
                   withRecipe);
        // The sum is null when none of a recipe's ingredients exist. The recipe condition is
        // repeated so that a null cost on other PLUs is left alone.
        costs.exec(QStringLiteral("update tblplu set cost = 0 where cost is null and ") + withRecipe);
        costs.forEachIdCost(QStringLiteral("select id, cost from tblplu where ") + withRecipe, [&](int32_t id, int32_t cost) {
            // Record numbers have 16 bits; without this check id 70000 would be cast to 4464 and
            // overwrite another PLU's cost.
            if (id < 0 || id > 0xFFFF) return;
            if (uint8_t* rec = tillstore::FindRecordByNumber(uint16_t(id), pluStore)) {
                platform::ByteView v(rec, 268);
                v.setI32(264, cost);
                v.setU8(2, 1);
            }
        });
        // Saved before the rows are written back, so an exception from savePlu leaves the new
        // costs in the file.
        pluStore.SaveFile();
        int32_t cursor;
        pluStore.First(cursor);
        while (uint8_t* rec = pluStore.Next(cursor)) {
            const uint16_t number = platform::ByteView(rec, 2).u16(0);
            // Runs for every numbered record, including those whose cost did not change.
            if (number != 0) costs.savePlu(rec, number);
        }
    } catch (...) {
        // The version is already written: the upgrade is not tried again.
    }
}

void UpgradeSettingsOnNewVersion(tillstore::SystemSettingsStruct& settings, tillstore::ListStruct* pluStore,
                                 PluCostQueries* costs, const StoredData& data) {
    // Must be read before the next line overwrites it, since the steps below depend on the old
    // text.
    const QString oldVersion = services::ReadRegString(VersionValue, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    services::WriteRegString(VersionValue, tillstore::ProgramVersionText(), services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);

    const uint32_t v = ParseVersionNumber(oldVersion);
    // A stored text that cannot be parsed still counts as known; it gives 0, which is below each
    // step, so all three are selected.
    const bool known = !oldVersion.isEmpty();
    using S = tillstore::SystemSettingsStruct;
    // The offset just past the last 88-byte slot; a settings file that ends earlier did not hold
    // all the slots.
    const size_t portSlotsEnd = S::PortSlots + 88 * size_t(S::PortSlotCount);
    const size_t maximumTenderEnd = 4140 + 4;  // the 32-bit field at 4140
    const bool portSlots = known ? v < PortSlotStep : settingsPredate(data, PortSlotStep, portSlotsEnd);
    const bool maximumTender = known ? v < MaximumTenderStep : settingsPredate(data, MaximumTenderStep, maximumTenderEnd);
    // The PLU file says itself whether its costs are older than the step.
    const bool pluCosts = known ? v < PluCostStep : layoutBefore(data.pluFile, PluCostStep);

    if (portSlots) {
        platform::ByteView block = settings.view();
        for (int slot = 0; slot < tillstore::SystemSettingsStruct::PortSlotCount; ++slot) {
            const size_t base = tillstore::SystemSettingsStruct::PortSlots + 88 * size_t(slot);
            // Only these two fields of each slot are set; the rest of its 88 bytes keep what was
            // loaded.
            block.setI32(base + 4, 255);
            block.setI32(base + 64, 2);
        }
    }
    if (maximumTender) settings.setMaximumTender(10000);
    if (pluCosts && EditionLevel() == 3 && pluStore && costs) RecomputePluCosts(*pluStore, *costs);

    // Compares the texts rather than the parsed numbers, so a return to an older version drops the
    // layouts too.
    if (oldVersion != tillstore::ProgramVersionText()) {
        // Every form and grid starts again with its built-in layout.
        platform::SettingsStore& user = platform::SettingsStore::user();
        for (const QString& section : {services::regsection::Forms, services::regsection::Grids}) user.removeKey(services::RegSectionKey(section));
    }
}

} // namespace shell
