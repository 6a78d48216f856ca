// The help binding: bound once, a missing viewer reported once.
#include <gtest/gtest.h>

#include <QUrl>
#include "components/htmlhelp.h"
#include "platform/activity.h"

using namespace components;

namespace {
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
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{QStringLiteral("Unable to load function HtmlHelpA from DLL ")});
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm"), HH_DISPLAY_INDEX, QStringLiteral("Till Test")), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty()) << "never bound again";
    viewer.path = QStringLiteral("/bin/sh");   // a viewer installed later is not seen in this run
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm::/main.htm"), HH_DISPLAY_TOPIC, {}), 0);
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(HelpBinding, AViewerWhoseFileIsGoneIsNoViewer) {
    viewer.path = QStringLiteral("/no/such/viewer");
    EXPECT_EQ(GetHtmlHelpPath(), QString());
    EXPECT_EQ(CallHtmlHelp(nullptr, {}, HH_CLOSE_ALL, {}), 0) << "the close-all at shutdown binds too";
    EXPECT_EQ(platform::takeUnsunkActivity().size(), 1);
}

TEST_F(HelpBinding, TopicAndIndexShowTheHelpFile) {
    viewer.path = QStringLiteral("/bin/sh");
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm::/main.htm"), HH_DISPLAY_TOPIC, {}), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, QStringLiteral("/p/CorvixHelp.chm"), HH_DISPLAY_INDEX, QStringLiteral("Warning")), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, {}, HH_CLOSE_ALL, {}), 0);
    EXPECT_EQ(viewer.opened, (QList<QUrl>{QUrl::fromLocalFile("/p/CorvixHelp.chm"), QUrl::fromLocalFile("/p/CorvixHelp.chm")}));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}
