// The dialog launcher as another program sees it: libPembry.so loaded by
// file name, its two functions writing one launch command each to the main
// program's local endpoint, byte for byte, and 0 when nothing listens.

#include <gtest/gtest.h>
#include <QLibrary>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/localipc.h"
#include "services/launchmessage.h"
#include "tests/support/waitfor.h"

namespace {

using LaunchDialogFn = int32_t (*)(int32_t);
using LaunchDialogPlusFn = int32_t (*)(int32_t, int32_t);

// The library and a runtime folder of the test's own, which the library
// finds through the environment as a program started beside it would.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        library.setFileName(QStringLiteral(PEMBRY_LIBRARY));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        launch = reinterpret_cast<LaunchDialogFn>(library.resolve("LaunchDialog"));
        launchPlus = reinterpret_cast<LaunchDialogPlusFn>(library.resolve("LaunchDialogPlus"));
        ASSERT_TRUE(launch && launchPlus);
    }
    void TearDown() override {
        library.unload();
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
    }
    QTemporaryDir runtime;
    QByteArray saved;
    QLibrary library;
    LaunchDialogFn launch = nullptr;
    LaunchDialogPlusFn launchPlus = nullptr;
};

TEST_F(Launcher, WithNoMainProgramNothingIsPostedAndBothAnswerZero) {
    EXPECT_EQ(launch(4), 0);
    EXPECT_EQ(launchPlus(4, 7), 0);
}

TEST_F(Launcher, EachCallWritesOneLaunchCommandWithItsNumberAndValueUnchecked) {
    platform::LocalEndpoint endpoint(QString::fromLatin1(services::kMainWindowClass));
    ASSERT_TRUE(endpoint.listen());
    QSignalSpy received(&endpoint, &platform::LocalEndpoint::messageReceived);

    EXPECT_NE(launch(4), 0);
    EXPECT_NE(launchPlus(11, 5), 0);  // a number the main window does not know goes out too
    EXPECT_NE(launchPlus(-3, 0), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return received.size() == 3; }));

    const QByteArray expected[] = {QByteArray::fromHex("0400000000000000"), QByteArray::fromHex("0b00000005000000"),
                                   QByteArray::fromHex("fdffffff00000000")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i][0].toUInt(), 0x8065u);
        EXPECT_EQ(received[i][1].toByteArray(), expected[i]) << i;
    }
}

TEST_F(Launcher, OnlyTheTwoEntryPointsLeaveTheLibrary) {
    EXPECT_EQ(library.resolve("_ZN8services18SendLaunchDialogEiii"), nullptr);
    EXPECT_EQ(library.resolve("_ZN8platform16sendLocalMessageERK7QStringjRK10QByteArrayi"), nullptr);
}

} // namespace
