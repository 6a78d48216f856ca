#include "shell/editions.h"

#include <cstdio>
#include <QStringList>

#include "platform/bytes.h"
#include "platform/settings.h"
#include "shell/registry.h"
#include "tillstore/liststruct.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"

namespace shell {

namespace {
QString programTitle = QStringLiteral("Corvix");
int editionLevel = 3;

const QString VersionValue = QStringLiteral("Version");
} // namespace

Edition EditionOf(const QString& name) {
    for (const char* n : {"tw", "TW", "t&w", "T&W"})
        if (name == QLatin1String(n)) return {QStringLiteral("Tapwell"), QStringLiteral("T&W")};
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
    unsigned long a = 0, b = 0, c = 0;
    const QByteArray t = versionText.toLatin1();
    std::sscanf(t.constData(), " %lu.%lu.%lu", &a, &b, &c);
    return uint32_t(a * 10000 + b * 100 + c);
}

void ReadLinkVersion(tillstore::SystemSettingsStruct& settings) {
    const auto v = platform::SettingsStore::machine().readInteger(RegSectionKey(regsection::SystemSettings),
                                                                  QStringLiteral("Brontel"));
    settings.setLinkVersion(v ? uint16_t(*v) : uint16_t(118));
}

void RecomputePluCosts(tillstore::ListStruct& pluStore, PluCostQueries& costs) {
    try {
        costs.exec(QStringLiteral("update tblplu set cost = ( select sum(TR.Quantity*TI.Cost) from tblRecipeItems TR, "
                                  "tblIngredients TI where TR.IngredientID = TI.ID and tblplu.ID = TR.PLUID)"));
        costs.exec(QStringLiteral("update tblplu set cost = 0 where cost is null"));
        costs.forEachIdCost(QStringLiteral("select id, cost from tblplu"), [&](int32_t id, int32_t cost) {
            if (id < 0 || id > 0xFFFF) return;
            if (uint8_t* rec = tillstore::FindRecordByNumber(uint16_t(id), pluStore)) {
                platform::ByteView v(rec, 268);
                v.setI32(264, cost);
                v.setU8(2, 1);
            }
        });
        pluStore.SaveFile();
        int32_t cursor;
        pluStore.First(cursor);
        while (uint8_t* rec = pluStore.Next(cursor)) {
            const uint16_t number = platform::ByteView(rec, 2).u16(0);
            if (number != 0) costs.savePlu(rec, number);
        }
    } catch (...) {
        // The version is already written: the upgrade is not tried again.
    }
}

void UpgradeSettingsOnNewVersion(tillstore::SystemSettingsStruct& settings, tillstore::ListStruct* pluStore,
                                 PluCostQueries* costs) {
    const QString oldVersion = ReadRegString(VersionValue, regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    WriteRegString(VersionValue, tillstore::ProgramVersionText(), regsection::SystemSettings, HKEY_LOCAL_MACHINE);

    const uint32_t v = ParseVersionNumber(oldVersion);
    if (v < 10329) {
        platform::ByteView block = settings.view();
        for (int slot = 0; slot < tillstore::SystemSettingsStruct::PortSlotCount; ++slot) {
            const size_t base = tillstore::SystemSettingsStruct::PortSlots + 88 * size_t(slot);
            block.setI32(base + 4, 255);
            block.setI32(base + 64, 2);
        }
    }
    if (v < 10401) settings.setMaximumTender(10000);
    if (v < 10340 && EditionLevel() == 3 && pluStore && costs) RecomputePluCosts(*pluStore, *costs);

    if (oldVersion != tillstore::ProgramVersionText()) {
        // Every form and grid starts again with its built-in layout.
        platform::SettingsStore& user = platform::SettingsStore::user();
        for (const QString& section : {regsection::Forms, regsection::Grids}) user.removeKey(RegSectionKey(section));
    }
}

} // namespace shell
