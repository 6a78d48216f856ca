// The grid package built as libGrennet.so: it loads through the program's
// library loader, hands out grids whose code is the package's own (not this
// test program's copy of the components), and nothing but its two entry
// points leaves it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <cstring>
#include <set>
#include <string>
#include <QFile>
#include <QMetaObject>
#include <QTableView>
#include "components/recordgrid.h"
#include "components/treelistwrapper.h"
#include "libs/gridpackage/gridpackage.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

using namespace components;

namespace {

const QString BuiltPackage = QStringLiteral(GRENNET_LIBRARY);

// The file a piece of code or data was loaded from.
QString loadedFrom(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// Names of one symbol table of an ELF64 file: the defined global and weak
// symbols (dynamic: what the library exports), or every named symbol.
struct ElfSymbols {
    bool found = false;
    std::set<std::string> names;
};
ElfSymbols symbolsOf(const QByteArray& elf, uint32_t tableType, bool definedGlobalsOnly) {
    ElfSymbols out;
    if (elf.size() < int(sizeof(Elf64_Ehdr)) || std::memcmp(elf.constData(), ELFMAG, SELFMAG) != 0) return out;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(elf.constData());
    if (eh->e_ident[EI_CLASS] != ELFCLASS64 || eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr) > uint64_t(elf.size()))
        return out;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(elf.constData() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& table = sections[i];
        if (table.sh_type != tableType || table.sh_link >= eh->e_shnum) continue;
        const Elf64_Shdr& strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > uint64_t(elf.size()) ||
            strings.sh_offset + strings.sh_size > uint64_t(elf.size()))
            return out;
        out.found = true;
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(elf.constData() + table.sh_offset);
        for (size_t n = 0; n < table.sh_size / sizeof(Elf64_Sym); ++n) {
            const Elf64_Sym& s = syms[n];
            if (s.st_name == 0 || s.st_name >= strings.sh_size) continue;
            const int bind = ELF64_ST_BIND(s.st_info);
            if (definedGlobalsOnly && (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK))) continue;
            out.names.insert(elf.constData() + strings.sh_offset + s.st_name);
        }
    }
    return out;
}

} // namespace

TEST(GridPackage, ExportsOnlyItsEntryPointsAndHoldsOnlyTheGrid) {
    QFile file(BuiltPackage);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << BuiltPackage.toStdString() << " is missing: build the Grennet target";
    const QByteArray elf = file.readAll();

    const ElfSymbols exported = symbolsOf(elf, SHT_DYNSYM, true);
    ASSERT_TRUE(exported.found);
    EXPECT_EQ(exported.names, (std::set<std::string>{"GrennetCreateGrid", "GrennetCreateTreeListWrapper"}));

    // The package's own symbol table names the grid's code, and none of the
    // other components.
    const ElfSymbols all = symbolsOf(elf, SHT_SYMTAB, false);
    ASSERT_TRUE(all.found) << "the built package keeps its symbol table";
    auto holds = [&](const char* part) {
        for (const std::string& name : all.names)
            if (name.find(part) != std::string::npos) return true;
        return false;
    };
    for (const char* grid : {"TOvcCustomTable1", "TreeListWrapper", "MakeFilterBar", "TextToHundredths"})
        EXPECT_TRUE(holds(grid)) << grid;
    for (const char* other : {"TfrmTillTest", "TfrmTableManager", "TfrmColorFont", "TfrmFirmwareMismatch",
                              "TfrmToolbarConfig", "TfrmFloatSite", "KeyPalette"})
        EXPECT_FALSE(holds(other)) << other;
}

TEST(GridPackage, LoadsBesideTheProgramAndRunsItsOwnGrid) {
    testsupport::TempProgramFolder home;
    // The package keeps its own copy of the platform layers: it finds the
    // same settings store through the environment, as the program's does.
    const QByteArray settingsBefore = qgetenv("CORVIX_SETTINGS");
    qputenv("CORVIX_SETTINGS", QFile::encodeName(home.file(QStringLiteral("settings"))));
    const QString beside = home.file(QStringLiteral("libGrennet.so"));
    ASSERT_TRUE(QFile::copy(BuiltPackage, beside)) << BuiltPackage.toStdString() << " is missing";
    auto create = platform::resolveFunction<GrennetCreateGridFn>(QStringLiteral("Grennet.dll"), "GrennetCreateGrid");
    ASSERT_TRUE(create) << "libGrennet.so or its entry point is missing";
    auto createWrapper = platform::resolveFunction<GrennetCreateTreeListWrapperFn>(QStringLiteral("Grennet.dll"),
                                                                                   "GrennetCreateTreeListWrapper");
    ASSERT_TRUE(createWrapper);
    EXPECT_TRUE(platform::loadedLibraryPaths().contains(beside));
    EXPECT_EQ(loadedFrom(reinterpret_cast<const void*>(create)), beside);

    QByteArray record("\x07\x00" "Ale\0\0\0\0\0", 10);
    QStringList refusals;
    {
        std::unique_ptr<TOvcCustomTable1> grid(create(nullptr));
        // The grid's class, and everything its set-up makes, is the package's.
        EXPECT_EQ(loadedFrom(grid->metaObject()), beside);
        grid->setObjectName(QStringLiteral("ggPackage"));
        grid->ShowRefusal = [&](const QString& text) { refusals << text; };
        grid->OnDefineColumns = [](TOvcCustomTable1* g) {
            g->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
            g->AddCellComponent(QStringLiteral("Name"), wpString, 2, 0, {}, {}, {}, {}, {}, true, {}, 8);
        };
        grid->OnLoadData = [&](TOvcCustomTable1* g) { g->AddTList(7, record.data()); };
        ASSERT_TRUE(QMetaObject::invokeMethod(grid.get(), "Loaded"));
        QAbstractItemModel* model = grid->view()->model();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(loadedFrom(model->metaObject()), beside);

        // Reading, editing and refusing are the package's code.
        EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Ale"));
        EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("Porter's"), Qt::EditRole));
        EXPECT_EQ(refusals, QStringList{QStringLiteral("The entry is too long for this field: at most 7 characters")});
        EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Stout"), Qt::EditRole));
        ASSERT_TRUE(QMetaObject::invokeMethod(grid.get(), "CommitChanges"));
    }
    EXPECT_EQ(record.mid(2, 6), QByteArray("Stout\0", 6));

    std::unique_ptr<TreeListWrapper> wrapper(createWrapper());
    EXPECT_NE(wrapper, nullptr);
    wrapper.reset();

    platform::unloadLibrary(QStringLiteral("Grennet.dll"));
    if (settingsBefore.isEmpty()) qunsetenv("CORVIX_SETTINGS");
    else qputenv("CORVIX_SETTINGS", settingsBefore);
}
