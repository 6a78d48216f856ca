// The grid package built as libGrennet.so loads through the program's
// library loader and hands out the same grid.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableView>
#include "components/recordgrid.h"
#include "libs/gridpackage/gridpackage.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

using namespace components;

TEST(GridPackage, LoadsBesideTheProgramAndMakesTheSameGrid) {
    const QByteArray build = qgetenv("CORVIX_TEST_BINARY_DIR");
    if (build.isEmpty()) GTEST_SKIP() << "CORVIX_TEST_BINARY_DIR is set by ctest";
    testsupport::TempProgramFolder home;
    // The package keeps its own copy of the platform layers: it finds the
    // same settings store through the environment, as the program's does.
    const QByteArray settingsBefore = qgetenv("CORVIX_SETTINGS");
    qputenv("CORVIX_SETTINGS", QFile::encodeName(home.file(QStringLiteral("settings"))));
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(build) + QStringLiteral("/bin/libGrennet.so"),
                            home.file(QStringLiteral("libGrennet.so"))));
    auto create = platform::resolveFunction<GrennetCreateGridFn>(QStringLiteral("Grennet.dll"), "GrennetCreateGrid");
    ASSERT_TRUE(create) << "libGrennet.so or its entry point is missing";
    EXPECT_TRUE(platform::resolveFunction<GrennetCreateTreeListWrapperFn>(QStringLiteral("Grennet.dll"),
                                                                          "GrennetCreateTreeListWrapper"));
    EXPECT_TRUE(platform::loadedLibraryPaths().contains(home.file(QStringLiteral("libGrennet.so"))));

    QByteArray record("\x07\x00" "Ale\0\0\0\0\0", 10);
    {
        std::unique_ptr<TOvcCustomTable1> grid(create(nullptr));
        grid->setObjectName(QStringLiteral("ggPackage"));
        grid->OnDefineColumns = [](TOvcCustomTable1* g) {
            g->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
            g->AddCellComponent(QStringLiteral("Name"), wpString, 2, 0, {}, {}, {}, {}, {}, true, {}, 8);
        };
        grid->OnLoadData = [&](TOvcCustomTable1* g) { g->AddTList(7, record.data()); };
        grid->Loaded();
        const QAbstractItemModel* model = grid->view()->model();
        EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Ale"));
        EXPECT_TRUE(grid->view()->model()->setData(model->index(0, 1), QStringLiteral("Stout"), Qt::EditRole));
        grid->CommitChanges();
    }
    EXPECT_EQ(record.mid(2, 6), QByteArray("Stout\0", 6));
    platform::unloadLibrary(QStringLiteral("Grennet.dll"));
    if (settingsBefore.isEmpty()) qunsetenv("CORVIX_SETTINGS");
    else qputenv("CORVIX_SETTINGS", settingsBefore);
}
