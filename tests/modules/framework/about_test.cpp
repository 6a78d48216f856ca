/*
 * Drives the about dialog and its hidden credits box the way a user would, with clicks and key
 * presses. Showing either box blocks until it closes, so a test first queues code with Later; that
 * code runs while the box is open, copies what it sees into locals and presses the closing button.
 * The checks follow once the blocking call has returned. The version shown comes from the global
 * application manager, which has to exist before a dialog is made.
 */
#include <QLabel>
#include <QPushButton>

#include "framework/app/appmgr.h"
#include "framework/bo/directors.h"
#include "modules/framework/moduleabout.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

// Creates the global application manager for each test and frees it afterwards, so version flags
// set in one test don't reach the next.
class About : public fwtest::FrameworkTest {
protected:
    About() { framework::AppMgr = new framework::TApplicationManager(); }
    ~About() override { framework::FreeAppMgr(); }
};

TEST_F(About, DisplayShowsTheVersionWithItsFlagsAndOkClosesIt) {
    struct Case {
        bool preRelease, debug;
        const char* version;
    };
    const Case cases[] = {
        {false, false, "Version 4.2.7"},
        {true, false, "Version 4.2.7 (beta)"},
        {false, true, "Version 4.2.7 (DEBUG)"},
        {true, true, "Version 4.2.7 (beta) (DEBUG)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        framework::TVersion& v = *framework::AppMgr->VersionDirector;
        // The first three parts, 4.2.7, go to the version label and the fourth, 1234, to the build
        // label. The flags are set after the parse and before the dialog is built.
        v.SetFromText("4.2.7.1234");
        v.PreRelease = c.preRelease;
        v.Debug = c.debug;
        TddStockModuleAbout about;
        TfrmStockModuleAbout* form = about.AboutForm.get();
        QString version, build, product, caption;
        bool okActive = false, visible = false;
        // Visibility and focus hold only while the dialog is open, so they are read here. The
        // click comes last because it ends the Display call below.
        fwtest::Later([&] {
            visible = form->isVisible();
            version = form->lblVersion->text();
            build = form->lblBuild->text();
            product = form->lblProduct->text();
            caption = form->lblBuildCaption->text();
            okActive = form->focusWidget() == form->btnOk;
            form->btnOk->click();
        });
        EXPECT_EQ(about.Display(), framework::bo::mrOK);
        EXPECT_TRUE(visible);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(build, "1234");
        EXPECT_EQ(product, "Stock Module");
        EXPECT_EQ(caption, "Build:");
        EXPECT_TRUE(okActive);
        EXPECT_EQ(form->btnOk->text(), "Ok");
        EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    }
}

// Keys go to the focused Ok button, as the user types them; the form
// follows them from there.
TEST_F(About, KeySequenceAdvancesHoldsAndResets) {
    // Shown without blocking, so each key is handled at once and the count can be read right after
    // it.
    TfrmStockModuleAbout form;
    form.show();
    ASSERT_EQ(QString(TfrmStockModuleAbout::KeySequence), "CORVX");
    struct Step {
        Qt::Key key;
        int expected;
    };
    // KeyStep counts the letters matched so far. After C and O it is 2: C or X keeps it there, R
    // makes it 3, A clears it. X is not typed at a count of 4 here, since that would open the
    // credits box and block the loop.
    const Step steps[] = {
        {Qt::Key_C, 1}, {Qt::Key_O, 2},
        {Qt::Key_C, 2}, // a sequence letter out of turn leaves the count
        {Qt::Key_X, 2}, {Qt::Key_R, 3},
        {Qt::Key_A, 0}, // any other letter resets
        {Qt::Key_C, 1}, {Qt::Key_O, 2}, {Qt::Key_R, 3}, {Qt::Key_V, 4},
        {Qt::Key_5, 0}, // so does a digit
        {Qt::Key_C, 1}, {Qt::Key_F1, 0}, {Qt::Key_O, 0}, {Qt::Key_C, 1},
    };
    for (const Step& s : steps) {
        QTest::keyClick(form.btnOk, s.key);
        EXPECT_EQ(form.KeyStep, s.expected) << QKeySequence(s.key).toString().toStdString();
    }
    EXPECT_TRUE(form.isVisible());
}

TEST_F(About, CompletedSequenceOpensTheCreditsBoxAndFreesIt) {
    TfrmStockModuleAbout form;
    form.show();
    // Types all but the last letter; the X has to wait until the code that closes the box is
    // queued.
    for (Qt::Key k : {Qt::Key_C, Qt::Key_O, Qt::Key_R, Qt::Key_V}) QTest::keyClick(form.btnOk, k);
    ASSERT_EQ(form.KeyStep, 4);

    bool shown = false, modal = false, frameless = false, picture = false;
    // Starting from -1 and false, the checks fail if the queued code never runs.
    int stepWhileOpen = -1;
    QString firm, address, contact, close;
    fwtest::Later([&] {
        // The box is looked up as a child of the about form. The same lookup after closing proves
        // that it was freed and not just hidden.
        auto* credits = form.findChild<TfrmDravelAbout*>();
        ASSERT_NE(credits, nullptr);
        shown = credits->isVisible();
        modal = credits->isModal();
        frameless = credits->windowFlags() & Qt::FramelessWindowHint;
        picture = !credits->imgPicture->pixmap().isNull();
        firm = credits->lblFirmName->text();
        address = credits->lblAddress->text();
        contact = credits->lblContact->text();
        close = credits->btnClose->text();
        stepWhileOpen = form.KeyStep;
        credits->btnClose->click();
    });
    QTest::keyClick(form.btnOk, Qt::Key_X); // returns when the box closes
    EXPECT_TRUE(shown);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(frameless);
    EXPECT_TRUE(picture);
    EXPECT_FALSE(firm.isEmpty());
    EXPECT_FALSE(address.isEmpty());
    EXPECT_FALSE(contact.isEmpty());
    EXPECT_EQ(close, "Close");
    // The count is already cleared while the box is open, not only once it closes.
    EXPECT_EQ(stepWhileOpen, 0);
    EXPECT_EQ(form.KeyStep, 0);
    EXPECT_EQ(form.findChild<TfrmDravelAbout*>(), nullptr); // freed
    EXPECT_TRUE(form.isVisible());                          // the about form stays

    // The count starts again from nothing.
    QTest::keyClick(form.btnOk, Qt::Key_C);
    EXPECT_EQ(form.KeyStep, 1);
}

} // namespace
