// The base form of the setup dialogs: its buttons, the read-only rule of
// its tag, the caption walk and the freeing of list-item objects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/captions.h"
#include "components/devicekinds.h"
#include "components/fDialog.h"
#include "components/ondemand.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "tests/support/tempfolder.h"
#include "tillstore/attacheddata.h"

using namespace components;

namespace {

struct AccessLevels {
    explicit AccessLevels(std::optional<std::array<uint8_t, 50>> levels) {
        SetLogonAccessLookup([levels](int area) -> std::optional<uint8_t> {
            if (!levels) return std::nullopt;
            return (*levels)[size_t(area)];
        });
    }
    ~AccessLevels() { SetLogonAccessLookup({}); }
};

struct Translated {
    Translated() { platform::setTranslator([](const QString& s) { return QStringLiteral("T:") + s; }); }
    ~Translated() { platform::setTranslator(nullptr); }
};

} // namespace

TEST(SetupDialog, ButtonsAndTheReadOnlyRuleOfTheFormTag) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    std::array<uint8_t, 50> levels{};
    levels[4] = 2;   // locations: read only
    levels[6] = 1;   // clerks: hidden, not read only
    struct Case {
        std::optional<std::array<uint8_t, 50>> levels;
        int tag;
        bool okEnabled;
    };
    for (Case c : {Case{levels, 96, false}, Case{levels, 211, true}, Case{levels, 216, true}, Case{levels, 0, true},
                   Case{levels, 12345, true}, Case{std::nullopt, 96, true}}) {
        SCOPED_TRACE(c.tag);
        AccessLevels access(c.levels);
        TfrmDialog d;
        d.Tag = c.tag;
        d.Loaded();
        EXPECT_EQ(d.cmbOK->isEnabled(), c.okEnabled);
        EXPECT_TRUE(d.cmbOK->isDefault());
        EXPECT_FALSE(d.cmbApply->isEnabled()) << "Apply stays disabled";
        EXPECT_TRUE(d.cmbCancel->isEnabled());
    }
    EXPECT_EQ(AccessAreaOfFormTag(579), 12);
    EXPECT_EQ(AccessAreaOfFormTag(519), 5);
}

TEST(SetupDialog, CaptionsAreTranslatedOnLoadAndTheWindowStateIsKept) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    Translated tr;
    {
        TfrmDialog d;
        d.setObjectName(QStringLiteral("frmProbe"));
        d.setWindowTitle(QStringLiteral("Probe"));
        auto* lay = new QVBoxLayout(d.body());
        auto* label = new QLabel(QStringLiteral("Name"), d.body());
        auto* edit = new QLineEdit(QStringLiteral("typed"), d.body());
        auto* tabs = new QTabWidget(d.body());
        auto* page = new QWidget;
        auto* check = new QCheckBox(QStringLiteral("On"), page);
        tabs->addTab(page, QStringLiteral("Page"));
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(tabs)})
            lay->addWidget(w);
        d.Loaded();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Probe")) << "tag 0: the caption stays";
        EXPECT_EQ(label->text(), QStringLiteral("T:Name"));
        EXPECT_EQ(edit->text(), QStringLiteral("typed"));
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("T:Page"));
        EXPECT_EQ(check->text(), QStringLiteral("T:On"));
        EXPECT_EQ(d.cmbOK->text(), QStringLiteral("T:OK"));
        d.setGeometry(40, 50, 321, 234);
    }
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\frmProbe");
    EXPECT_EQ(user.readInteger(key, QStringLiteral("Width")), 321);
    TfrmDialog again;
    again.setObjectName(QStringLiteral("frmProbe"));
    again.Loaded();
    EXPECT_EQ(again.width(), 321);
    EXPECT_EQ(again.height(), 234);
}

// A label without a buddy has no key to give: it shows its caption without
// the accelerator and with "&&" as one "&"; a label with a buddy, a group
// box and a button keep theirs. An "&" that is text stays everywhere.
TEST(SetupDialog, ALabelWithoutABuddyShowsNoAccelerator) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    struct Case {
        const char* caption;
        const char* alone;     // on a label without a buddy
    } cases[] = {
        {"Scroll ra&te:", "Scroll rate:"},
        {"R&eceipt/&Journal trailer", "Receipt/Journal trailer"},
        {"Categories && PLUs", "Categories & PLUs"},
        {"File format (SLS, ATW & AJL)", "File format (SLS, ATW & AJL)"},
        {"Tips &", "Tips &"},
        {"Limit", "Limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TfrmDialog d;
        auto* lay = new QVBoxLayout(d.body());
        auto* alone = new QLabel(QString::fromLatin1(c.caption), d.body());
        auto* withBuddy = new QLabel(QString::fromLatin1(c.caption), d.body());
        auto* edit = new QLineEdit(d.body());
        withBuddy->setBuddy(edit);
        auto* check = new QCheckBox(QString::fromLatin1(c.caption), d.body());
        for (QWidget* w : {static_cast<QWidget*>(alone), static_cast<QWidget*>(withBuddy), static_cast<QWidget*>(edit),
                           static_cast<QWidget*>(check)})
            lay->addWidget(w);
        d.Loaded();
        EXPECT_EQ(alone->text(), QString::fromLatin1(c.alone));
        EXPECT_EQ(withBuddy->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(check->text(), QString::fromLatin1(c.caption));
        // Set later by code, the same.
        SetCaption(alone, QString::fromLatin1(c.caption));
        EXPECT_EQ(alone->text(), QString::fromLatin1(c.alone));
        // The walk of a page built later leaves a shown caption as it is.
        TranslateControlCaptions(d.body(), true);
        EXPECT_EQ(alone->text(), QString::fromLatin1(c.alone));
    }
    // Translated, the translation shows the same way.
    Translated tr;
    TfrmDialog d;
    auto* alone = new QLabel(QStringLiteral("D&elay:"), d.body());
    d.Loaded();
    EXPECT_EQ(alone->text(), QStringLiteral("T:Delay:"));
}

// A stored window state that no screen could show leaves the designed one.
TEST(SetupDialog, AGarbageWindowStateIsIgnored) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\frmGarbage");
    user.writeInteger(key, QStringLiteral("Left"), 2000000000);
    user.writeInteger(key, QStringLiteral("Top"), -2000000000);
    user.writeInteger(key, QStringLiteral("Width"), 999999);
    user.writeString(key, QStringLiteral("Height"), QStringLiteral("tall"));
    TfrmDialog d;
    d.setObjectName(QStringLiteral("frmGarbage"));
    d.resize(300, 200);
    const QPoint designed = d.pos();
    d.Loaded();
    EXPECT_EQ(d.size(), QSize(300, 200));
    EXPECT_EQ(d.pos(), designed);
}

TEST(SetupDialog, ListItemObjectsAreFreedOnceAndTheItemsCleared) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    auto* d = new TfrmDialog;
    auto* box = new QComboBox(d->body());
    auto* list = new QListWidget(d->body());
    tillstore::AddComboBoxItem(box, QStringLiteral("a"), 1);
    tillstore::AddComboBoxItem(box, QStringLiteral("b"), 2);
    tillstore::AddListBoxItem(list, QStringLiteral("c"), 3);
    box->addItem(QStringLiteral("plain"), 42);   // a value that is no data object is left alone
    FreeListItemObjects(d);
    EXPECT_EQ(tillstore::AttachedDataOf(box, 0), nullptr);
    EXPECT_EQ(tillstore::AttachedDataOf(list, 0), nullptr);
    EXPECT_EQ(box->itemData(2).toInt(), 42);
    FreeListItemObjects(d);   // nothing left to free twice
    delete d;
}

// A form of three pages, the last two built on demand, counting builds.
struct PagedProbe : TfrmDialog {
    DemandPage second, third;
    QTabWidget* tabs = nullptr;
    QWidget *tab1 = nullptr, *tab2 = nullptr, *tab3 = nullptr;
    OnDemand<QCheckBox> chkSecond{second};
    OnDemand<QLabel> lblThird{third};
    int builds = 0;
    std::vector<QString> seenByHandler;   // what the form's own handler found on each change

    PagedProbe() {
        setObjectName(QStringLiteral("frmPaged"));
        auto* lay = new QVBoxLayout(body());
        tabs = new QTabWidget(body());
        lay->addWidget(tabs);
        for (QWidget** t : {&tab1, &tab2, &tab3}) {
            *t = new QWidget;
            tabs->addTab(*t, QStringLiteral("Page"));
        }
        new QLabel(QStringLiteral("First"), tab1);
        AddDemandPage(second, tabs, tab2, [this] {
            ++builds;
            chkSecond = new QCheckBox(QStringLiteral("On"), tab2);
            auto* hidden = new QLabel(QStringLiteral("Hidden"), tab2);
            hidden->setObjectName(QStringLiteral("hidden"));
            hidden->hide();
        });
        AddDemandPage(third, tabs, tab3, [this] {
            ++builds;
            lblThird = new QLabel(QStringLiteral("Third"), tab3);
        });
        // The form's own handler, connected after the pages: it finds the
        // page it is given built.
        connect(tabs, &QTabWidget::currentChanged, this, [this] {
            seenByHandler.push_back(second.built() && chkSecond.get() ? chkSecond.get()->text() : QStringLiteral("-"));
        });
        Loaded();
    }
};

TEST(SetupDialog, DemandPagesAreBuiltOnceWhenFirstShownOrAskedFor) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    Translated tr;
    {
        PagedProbe d;
        EXPECT_EQ(d.builds, 0);
        EXPECT_EQ(d.chkSecond.get(), nullptr) << "get() looks without building";
        d.show();
        EXPECT_EQ(d.builds, 0) << "opening on the first page builds neither other page";
        d.tabs->setCurrentWidget(d.tab2);
        EXPECT_EQ(d.builds, 1);
        ASSERT_EQ(d.seenByHandler.size(), 1u);
        EXPECT_EQ(d.seenByHandler[0], QStringLiteral("T:On")) << "built, and translated, before the form's handler";
        EXPECT_TRUE(d.chkSecond->isVisible()) << "a page built on show shows its controls";
        EXPECT_FALSE(d.tab2->findChild<QLabel*>(QStringLiteral("hidden"))->isVisible()) << "but not those it hid";
        d.tabs->setCurrentWidget(d.tab1);
        d.tabs->setCurrentWidget(d.tab2);
        EXPECT_EQ(d.builds, 1) << "built once";
        // Asking for a control builds its page, off show too.
        EXPECT_EQ(d.lblThird->text(), QStringLiteral("T:Third"));
        EXPECT_EQ(d.builds, 2);
        EXPECT_FALSE(d.lblThird->isVisible());
    }
    {
        // Every page at once, each translated once.
        PagedProbe d;
        d.BuildAllPages();
        EXPECT_EQ(d.builds, 2);
        EXPECT_EQ(d.lblThird->text(), QStringLiteral("T:Third"));
    }
    {
        // A form shown with a demand page current builds it before it paints.
        PagedProbe d;
        d.tabs->blockSignals(true);
        d.tabs->setCurrentWidget(d.tab3);
        d.tabs->blockSignals(false);
        EXPECT_EQ(d.builds, 0);
        d.show();
        EXPECT_EQ(d.builds, 1);
        EXPECT_TRUE(d.lblThird.get() && d.lblThird.get()->isVisible());
        EXPECT_EQ(d.chkSecond.get(), nullptr);
    }
}

TEST(SetupDialog, DeviceKinds) {
    struct Case { uint8_t kind; const char* text; int ports; uint8_t layout; };
    for (Case c : {Case{2, "Controller", 1, 2}, Case{7, "Touch Screen", 4, 7}, Case{9, "Vedevaz", 3, 9},
                   Case{15, "Rovane", 1, 9}, Case{253, "ZU Vazire", 0, 2}, Case{1, "Terminal", 3, 1},
                   Case{99, "Terminal", 3, 1}}) {
        const DeviceKind& k = DeviceKindOf(c.kind);
        EXPECT_STREQ(k.typeText, c.text) << int(c.kind);
        EXPECT_EQ(k.localPorts, c.ports) << int(c.kind);
        EXPECT_EQ(k.keypadLayout, c.layout) << int(c.kind);
    }
    EXPECT_FALSE(DeviceKindOf(253).listed);
}
