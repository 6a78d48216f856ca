// The edit that remembers recent entries, and a splitter pane whose size a
// form keeps: through their widgets, with the user settings of a temporary
// program folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/panesize.h"
#include "components/recentedit.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using components::PaneSize;
using components::RecentEntriesEdit;

namespace {

const QString Key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\TestForm");

struct KeptEdit {
    testsupport::TempProgramFolder folder;
    RecentEntriesEdit edit;
    KeptEdit() {
        platform::SettingsStore::reset();
        edit.setObjectName(QStringLiteral("txtFile"));
    }
};

} // namespace

// Newest first, each text once, at most MaxEntries; remembering never
// changes the edit's text nor raises its change.
TEST(RecentEntriesEdit, RemembersNewTextsFirstOnceEachAndLeavesTheTextAlone) {
    KeptEdit k;
    QSignalSpy changes(&k.edit, &RecentEntriesEdit::textChanged);
    k.edit.setText(QStringLiteral("typed"));
    ASSERT_EQ(changes.count(), 1);
    k.edit.Remember(QStringLiteral("a.com {1.00}"));
    k.edit.Remember(QStringLiteral("b.com {2.00}"));
    k.edit.Remember(QStringLiteral("a.com {1.00}"));
    k.edit.Remember(QString());
    EXPECT_EQ(k.edit.Entries(), (QStringList{"b.com {2.00}", "a.com {1.00}"}));
    EXPECT_EQ(k.edit.text(), QStringLiteral("typed"));
    EXPECT_EQ(changes.count(), 1);

    for (int i = 0; i < RecentEntriesEdit::MaxEntries; ++i) k.edit.Remember(QStringLiteral("f%1").arg(i));
    const QStringList entries = k.edit.Entries();
    ASSERT_EQ(entries.size(), RecentEntriesEdit::MaxEntries);
    EXPECT_EQ(entries.front(), QStringLiteral("f9"));
    EXPECT_EQ(entries.back(), QStringLiteral("f0")) << "the two oldest went";
    EXPECT_EQ(k.edit.text(), QStringLiteral("typed"));
    EXPECT_EQ(changes.count(), 1);
}

// An entry picked from the list is the edit's text, as if typed; Return
// after typing adds nothing to the list.
TEST(RecentEntriesEdit, APickedEntryIsTheTextAndTypingAddsNoEntry) {
    KeptEdit k;
    k.edit.Remember(QStringLiteral("a.com {1.00}"));
    k.edit.Remember(QStringLiteral("b.com {2.00}"));
    QSignalSpy changes(&k.edit, &RecentEntriesEdit::textChanged);
    k.edit.editor()->setCurrentIndex(1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("a.com {1.00}"));
    EXPECT_EQ(k.edit.text(), QStringLiteral("a.com {1.00}"));

    k.edit.editor()->lineEdit()->setText(QStringLiteral("c.com"));
    emit k.edit.editor()->lineEdit()->returnPressed();
    EXPECT_EQ(k.edit.Entries().size(), 2);
    EXPECT_EQ(k.edit.text(), QStringLiteral("c.com"));

    QSignalSpy clicks(&k.edit, &RecentEntriesEdit::buttonClicked);
    k.edit.button()->click();
    EXPECT_EQ(clicks.count(), 1);
}

// The list comes back in its order from the user's settings; a shorter
// list kept later leaves no entries of the longer one behind, and a store
// holding empty or repeated entries gives each text once.
TEST(RecentEntriesEdit, TheListIsKeptPerUserUnderTheFormsKey) {
    KeptEdit k;
    auto& user = platform::SettingsStore::user();
    for (const char* t : {"c", "b", "a"}) k.edit.Remember(QLatin1String(t));
    k.edit.SaveEntries(Key);
    EXPECT_EQ(user.readString(Key, QStringLiteral("txtFile.Item0")), QStringLiteral("a"));
    EXPECT_EQ(user.readString(Key, QStringLiteral("txtFile.Item2")), QStringLiteral("c"));
    {
        RecentEntriesEdit again;
        again.setObjectName(QStringLiteral("txtFile"));
        again.LoadEntries(Key);
        EXPECT_EQ(again.Entries(), (QStringList{"a", "b", "c"}));
        EXPECT_TRUE(again.text().isEmpty()) << "loading fills the list, not the edit";
    }

    RecentEntriesEdit shorter;
    shorter.setObjectName(QStringLiteral("txtFile"));
    shorter.Remember(QStringLiteral("z"));
    shorter.SaveEntries(Key);
    EXPECT_EQ(user.readString(Key, QStringLiteral("txtFile.Item0")), QStringLiteral("z"));
    EXPECT_FALSE(user.readString(Key, QStringLiteral("txtFile.Item1")));
    EXPECT_FALSE(user.readString(Key, QStringLiteral("txtFile.Item2")));

    user.writeString(Key, QStringLiteral("txtFile.Item1"), QString());
    user.writeString(Key, QStringLiteral("txtFile.Item2"), QStringLiteral("z"));
    user.writeString(Key, QStringLiteral("txtFile.Item3"), QStringLiteral("y"));
    RecentEntriesEdit damaged;
    damaged.setObjectName(QStringLiteral("txtFile"));
    damaged.LoadEntries(Key);
    EXPECT_EQ(damaged.Entries(), (QStringList{"z", "y"}));

    // An edit without a name keeps nothing.
    RecentEntriesEdit unnamed;
    unnamed.Remember(QStringLiteral("q"));
    unnamed.SaveEntries(Key);
    EXPECT_FALSE(user.valueNames(Key).contains(QStringLiteral(".Item0")));
}

namespace {

// A form with two panes one above the other, the lower one kept.
struct SplitForm {
    QWidget form;
    QSplitter* splitter = nullptr;
    QWidget* upper = nullptr;
    QWidget* lower = nullptr;
    PaneSize* kept = nullptr;
    explicit SplitForm(std::optional<int> size) {
        auto* lay = new QVBoxLayout(&form);
        splitter = new QSplitter(Qt::Vertical, &form);
        upper = new QWidget;
        lower = new QWidget;
        upper->setMinimumHeight(40);
        lower->setMinimumHeight(30);
        splitter->addWidget(upper);
        splitter->addWidget(lower);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        lay->addWidget(splitter);
        kept = new PaneSize(splitter, lower, size);
        form.resize(300, 400);
    }
};

} // namespace

// The kept size is the pane's once the splitter shows, within what the
// other pane needs; a pane never shown hands back the size it was given.
TEST(PaneSize, AKeptSizeIsGivenWhenTheSplitterFirstShows) {
    struct Case {
        std::optional<int> kept;
        int shown;   // the lower pane's height once shown; 0: not shown
        std::optional<int> after;
    };
    const int total = [] {
        SplitForm probe(std::nullopt);
        probe.form.show();
        return probe.upper->height() + probe.lower->height();
    }();
    const Case cases[] = {
        {123, 123, 123},
        {total, total - 40, total - 40},     // the upper pane keeps its least
        {5, 30, 30},                         // the lower pane its own
        {-7, 0, std::nullopt},               // no such size: the splitter's own
        {99999, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SplitForm f(c.kept);
        EXPECT_FALSE(f.kept->shown());
        EXPECT_EQ(f.kept->size(), c.after == std::nullopt ? std::nullopt : c.kept) << "before the show";
        f.form.show();
        EXPECT_TRUE(f.kept->shown());
        if (c.shown) {
            EXPECT_EQ(f.lower->height(), c.shown) << *c.kept;
        }
        EXPECT_EQ(f.upper->height() + f.lower->height(), total);
        EXPECT_EQ(f.kept->size(), f.lower->height());
        // The operator's size is the one handed back.
        f.splitter->setSizes({total - 77, 77});
        EXPECT_EQ(f.kept->size(), 77);
    }

    // A hidden pane hands back what it was given.
    SplitForm hidden(150);
    hidden.lower->hide();
    hidden.form.show();
    EXPECT_FALSE(hidden.kept->shown());
    EXPECT_EQ(hidden.kept->size(), 150);
}
