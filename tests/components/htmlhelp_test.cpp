// The help binding: bound once, a missing viewer reported once.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include "components/htmlhelp.h"
#include "platform/activity.h"

using namespace components;

namespace {
// Stands in for the program that opens help files. An empty path, the default, means no viewer is
// installed; open() starts nothing and keeps the URL, so a test can compare exactly what would
// have been shown.
struct RecordingViewer : HelpViewer {
    QString path;
    QList<QUrl> opened;
    QString viewerPath() override { return path; }
    bool open(const QUrl& file) override {
        opened << file;
        return true;
    }
};
struct HelpBinding : ::testing::Test {
    // The binding and the unsunk activity lines outlive a test. Both are cleared here so that the
    // first request of each test is really a first one and takeUnsunkActivity() returns that
    // test's lines alone.
    void SetUp() override {
        ResetHtmlHelpBinding();
        platform::takeUnsunkActivity();
    }
    void TearDown() override { ResetHtmlHelpBinding(); }
    RecordingViewer viewer;
    ScopedHelpViewer scoped{&viewer};
};
} // namespace

TEST_F(HelpBinding, NoViewerIsReportedOnceAndShowsNothing) {
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm"), HH_DISPLAY_INDEX, QStringLiteral("Till Test")), 0);
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Help cannot be shown: the program that opens help files (xdg-open) is not installed"});
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm"), HH_DISPLAY_INDEX, QStringLiteral("Till Test")), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty()) << "never bound again";
    // The path now names a program that exists, yet the call below still returns 0: the failed
    // look-up is remembered until ResetHtmlHelpBinding().
    viewer.path = QStringLiteral("/bin/sh");   // a viewer installed later is not seen in this run
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm::/main.htm"), HH_DISPLAY_TOPIC, {}), 0);
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(HelpBinding, AViewerWhoseFileIsGoneIsNoViewer) {
    viewer.path = QStringLiteral("/no/such/viewer");
    EXPECT_EQ(GetHtmlHelpPath(), QString());
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm"), HH_DISPLAY_INDEX, {}), 0);
    // GetHtmlHelpPath() and CallHtmlHelp() both met the missing program, but one line is reported
    // between them.
    EXPECT_EQ(platform::takeUnsunkActivity().size(), 1);
}

// The close-all at shutdown is no request for help: without a viewer it says
// nothing and binds nothing, so a help request after it is still the first.
TEST_F(HelpBinding, TheCloseAllAtShutdownSaysNothingWithoutAViewer) {
    EXPECT_EQ(CallHtmlHelp(nullptr, {}, HH_CLOSE_ALL, {}), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm::/main.htm"), HH_DISPLAY_TOPIC, {}), 0);
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Help cannot be shown: the program that opens help files (xdg-open) is not installed"});
}

TEST_F(HelpBinding, TopicAndIndexShowTheHelpFile) {
    QTemporaryDir dir;
    // The help file must exist for a request to reach the viewer; its content is not looked at
    // here, so an empty one will do.
    const QString file = dir.filePath("CorvixHelp.chm");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    viewer.path = QStringLiteral("/bin/sh");
    EXPECT_EQ(CallHtmlHelp(nullptr, file + "::/main.htm", HH_DISPLAY_TOPIC, {}), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, file, HH_DISPLAY_INDEX, QStringLiteral("Warning")), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, {}, HH_CLOSE_ALL, {}), 0);
    // The topic part after "::" is cut off before the viewer is asked, so the topic and the index
    // request give the same URL. HH_CLOSE_ALL adds no third entry.
    EXPECT_EQ(viewer.opened, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

// A help file that is not there is named, at every request.
TEST_F(HelpBinding, AMissingHelpFileIsNamed) {
    viewer.path = QStringLiteral("/bin/sh");
    // Taking the activity empties it, so the second round passes only if the missing file is
    // reported anew.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm::/main.htm"), HH_DISPLAY_TOPIC, {}), 0);
        EXPECT_EQ(platform::takeUnsunkActivity(),
                  QStringList{"Help cannot be shown: the help file /p/CorvixHelp.chm is missing"});
    }
    EXPECT_TRUE(viewer.opened.isEmpty());
}
