// The language editor: what its first showing lists, filtering, recording
// edits as pending changes, OK writing them, Cancel dropping them and the
// languages it added, and the add-string and add-language dialogs.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "libs/language/flanguageeditor.h"
#include "libs/language/languagedb.h"
#include "libs/language/languagelookup.h"
#include "tests/libs/language/languagefixture.h"

namespace {

using language::TLanguageEditorDialog;

// The folder member is built before SetUp runs and destroyed after TearDown, so the first look-up
// already finds the temporary program folder and the module is closed before that folder goes.
class LanguageEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The order fixes the numbers the tests rely on: Print becomes 1, File 2 (learnt without
        // its "&") and Close 3.
        for (const char* t : {"Print", "&File", "Close"}) language::GetLanguageString(nullptr, t, "English");
        // Looking a text up in an unknown language adds that language, so Deutsch is number 2
        // before the translation of text 1 is written. File and Close stay untranslated on
        // purpose.
        language::GetLanguageString(nullptr, "Print", "Deutsch");
        ASSERT_EQ(language::SetLanguageString(nullptr, 1, "Drucken", "Deutsch"), 1);
    }
    void TearDown() override {
        language::FreeLanguageEditor();
        language::CloseLanguageModule();
    }
    TLanguageEditorDialog& show() {
        language::DialogInvokeHandleClerk(0, 7);
        TLanguageEditorDialog* e = language::LanguageEditor();
        EXPECT_NE(e, nullptr);
        return *e;
    }
    static QComboBox* languageBox(TLanguageEditorDialog& e) { return e.findChild<QComboBox*>("cmbGetLanguage"); }
    // Gives the grid's rows in their displayed order as "default=translation", so one comparison
    // checks content, filtering and sorting together.
    static QStringList shown(TLanguageEditorDialog& e) {
        QStringList rows;
        auto* grid = e.findChild<QTreeWidget*>("griResults");
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            rows << grid->topLevelItem(i)->text(0) + '=' + grid->topLevelItem(i)->text(1);
        return rows;
    }
    // Edits through the grid item, whose setText makes the tree widget emit itemChanged, the way a
    // typed edit arrives. A default text that is not in the grid changes nothing.
    static void editTranslation(TLanguageEditorDialog& e, const QString& defaultText, const QString& text) {
        auto* grid = e.findChild<QTreeWidget*>("griResults");
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            if (grid->topLevelItem(i)->text(0) == defaultText) grid->topLevelItem(i)->setText(1, text);
    }
    // Setting the edit text instead of an index lets a test enter a name that is not in the list,
    // such as "Deut". Qt ignores the call unless the box is editable.
    static void choose(TLanguageEditorDialog& e, const char* language) {
        languageBox(e)->setEditText(QString::fromLatin1(language));
    }

    languagetest::LanguageFolder folder;
};

TEST_F(LanguageEditor, FirstShowingSelectsEnglishAndListsEveryDefaultString) {
    TLanguageEditorDialog& e = show();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(languageBox(e)->currentText(), QString("English"));
    // Rows are sorted by default text, not by number: Close is number 3 and still comes first.
    EXPECT_EQ(shown(e), QStringList({"Close=Close", "File=File", "Print=Print"}));
    EXPECT_TRUE(e.findChild<QPushButton*>("btnAddString")->isEnabled());
    // The timing page is built but cannot be reached.
    auto* pages = e.findChild<QTabWidget*>("pagLanguageEditor");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(1), QString("Timing"));

    choose(e, "Deutsch");
    // A stored text without a Deutsch translation shows its default text in the second column.
    EXPECT_EQ(shown(e), QStringList({"Close=Close", "File=File", "Print=Drucken"}));
    // A name that matches no language empties the list.
    choose(e, "Deut");
    EXPECT_TRUE(shown(e).isEmpty());
    EXPECT_TRUE(e.findChild<QPushButton*>("btnAddString")->isEnabled());
}

TEST_F(LanguageEditor, TheFilterTakesRowsWhateverTheirLettersCase) {
    TLanguageEditorDialog& e = show();
    choose(e, "Deutsch");
    auto* filter = e.findChild<QLineEdit*>("edtGetString");
    // "druck" occurs only in the translation "Drucken", so this row proves that the second column
    // is searched and that case is ignored.
    filter->setText("druck");
    EXPECT_EQ(shown(e), QStringList({"Print=Drucken"}));
    filter->setText("L");
    EXPECT_EQ(shown(e), QStringList({"Close=Close", "File=File"}));
}

TEST_F(LanguageEditor, EditsWaitForOkAndTheNewestChangeWins) {
    TLanguageEditorDialog& e = show();
    choose(e, "Deutsch");
    editTranslation(e, "Close", "Schliesen");
    editTranslation(e, "Close", "Schliessen");
    // The second edit of the same text is appended and does not replace the first, so reading the
    // list must let the later entry win.
    EXPECT_EQ(e.pendingList().size(), 2);
    // Nothing is written before OK.
    EXPECT_EQ(language::GetLanguageStringByID(nullptr, 3, "Deutsch"), nullptr);
    // After a recorded change, choosing again reloads with the pending text.
    choose(e, "English");
    // Going to English and back makes the language change twice, which is what forces the reload.
    choose(e, "Deutsch");
    EXPECT_EQ(shown(e), QStringList({"Close=Schliessen", "File=File", "Print=Drucken"}));

    e.findChild<QPushButton*>("btnOK")->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_STREQ(language::GetLanguageString(nullptr, "Close", "Deutsch"), "Schliessen");
    EXPECT_TRUE(e.pendingList().isEmpty());
}

// Added languages and edited texts are undone differently: a language is written to the table at
// once and has to be deleted again on Cancel, while an edit lives only in the pending list.
TEST_F(LanguageEditor, CancelDropsTheChangesAndTheAddedLanguagesAndOkKeepsThem) {
    TLanguageEditorDialog& e = show();
    choose(e, "Deutsch");
    editTranslation(e, "Close", "Schliessen");
    EXPECT_TRUE(e.AddLanguage("Francais"));
    EXPECT_TRUE(e.AddLanguage("Nederlands"));
    EXPECT_EQ(folder.rows("SELECT ID, Name FROM LanguagesTable ORDER BY ID"),
              QStringList({"1|English", "2|Deutsch", "3|Francais", "4|Nederlands"}));
    e.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(folder.rows("SELECT Name FROM LanguagesTable ORDER BY ID"), QStringList({"English", "Deutsch"}));
    const char* caption = "Close";
    // Both sides are char pointers, so this compares addresses: with no translation stored, the
    // look-up hands back the caller's own pointer.
    EXPECT_EQ(language::GetLanguageString(nullptr, caption, "Deutsch"), caption);

    TLanguageEditorDialog& again = show();
    // A language added in a second showing must survive OK, and the two cancelled ones must not
    // come back.
    EXPECT_TRUE(again.AddLanguage("Dansk"));
    again.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(folder.rows("SELECT Name FROM LanguagesTable ORDER BY ID"),
              QStringList({"English", "Deutsch", "Dansk"}));
}

// The editor's limit of 16 characters is tighter than the 30 of the table's Name field, so the
// dialog has to check it itself.
TEST_F(LanguageEditor, LanguageNamesOfMoreThanSixteenCharactersAreRefused) {
    TLanguageEditorDialog& e = show();
    e.findChild<QPushButton*>("btnAddLanguage")->click();
    QWidget* add = nullptr;
    // The add dialog is looked up among the application's top-level windows by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "AddLanguageDialog") add = w;
    ASSERT_NE(add, nullptr);
    auto* field = add->findChild<QLineEdit*>("edtLanguage");
    field->setText("Seventeen letters");  // 17
    add->findChild<QPushButton*>("btnOK")->click();
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(field->text(), QString("Seventeen letters"));
    // The box can be found only because click() has already returned, so the message must be shown
    // without blocking.
    auto* box = e.findChild<QMessageBox*>("LanguageEditorError");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString("The language name must be less than 17 characters long."));
    box->close();

    // The apostrophe also checks that the name reaches the table unharmed by SQL quoting.
    field->setText("Sixteen's letter");  // 16, with an apostrophe
    add->findChild<QPushButton*>("btnOK")->click();
    EXPECT_FALSE(add->isVisible());
    EXPECT_EQ(folder.rows("SELECT Name FROM LanguagesTable WHERE ID = 3"), QStringList({"Sixteen's letter"}));
}

TEST_F(LanguageEditor, ANewDefaultStringNeverTakesTheNumberOfAStoredOne) {
    // Stored numbers 1, 2, 3 and 7: a count of rows would give an existing one.
    folder.exec("INSERT INTO DefaultStringsTable (ID, String) VALUES (7, 'Exit')");
    TLanguageEditorDialog& e = show();
    // With this filter the grid shows a single row, so a number derived from the shown rows would
    // be wrong too.
    e.findChild<QLineEdit*>("edtGetString")->setText("Print");
    e.AddDefaultString("Open");
    e.AddDefaultString("Save");
    ASSERT_EQ(e.pendingList().size(), 2);
    // The highest stored number is 7, so the first new text gets 8. The second gets 9 because the
    // pending 8 counts as taken although it is not yet in the table.
    EXPECT_EQ(e.pendingList()[0].TempID, 8);
    EXPECT_EQ(e.pendingList()[1].TempID, 9);
    // Reloading shows the pending new strings after the stored ones.
    choose(e, "Deutsch");
    e.findChild<QLineEdit*>("edtGetString")->clear();
    // A pending new text has no translation and shows an empty second column, unlike a stored one,
    // which falls back to its default text.
    EXPECT_EQ(shown(e), QStringList({"Close=Close", "Exit=Exit", "File=File", "Open=", "Print=Drucken", "Save="}));
    e.SaveChanges();
    EXPECT_EQ(folder.rows("SELECT ID, String FROM DefaultStringsTable ORDER BY ID"),
              QStringList({"1|Print", "2|File", "3|Close", "7|Exit", "8|Open", "9|Save"}));
}

TEST_F(LanguageEditor, AnAmpersandInAStoredTextIsNotShown) {
    // Written straight into the table, because a look-up would have taken the "&" out before
    // storing.
    folder.exec("INSERT INTO DefaultStringsTable (ID, String) VALUES (4, 'Ca&ncel')");
    TLanguageEditorDialog& e = show();
    ASSERT_EQ(e.fullList().size(), 4);
    EXPECT_EQ(e.fullList()[3].DefaultString, QString("Cancel"));
    // Positions count from 1: in "Ca&ncel" the "&" is the third character.
    EXPECT_EQ(e.fullList()[3].DefaultPos, 3);
}

// A stored "&" that is text (before a blank, at the end, the one of "&&")
// shows as it is stored.
TEST_F(LanguageEditor, AnAmpersandThatIsTextIsShown) {
    folder.exec("INSERT INTO DefaultStringsTable (ID, String) VALUES (4, 'ATW & AJL'), (5, 'Tips &'), (6, 'A&&B')");
    TLanguageEditorDialog& e = show();
    ASSERT_EQ(e.fullList().size(), 6);
    EXPECT_EQ(e.fullList()[3].DefaultString, QString("ATW & AJL"));
    // 0 means that the text has no accelerator, which works because real positions start at 1.
    EXPECT_EQ(e.fullList()[3].DefaultPos, 0);
    EXPECT_EQ(e.fullList()[4].DefaultString, QString("Tips &"));
    EXPECT_EQ(e.fullList()[5].DefaultString, QString("A&&B"));
}

TEST_F(LanguageEditor, TimingCountsOneLookUpPerShownRow) {
    TLanguageEditorDialog& e = show();
    e.TestGetString();
    EXPECT_EQ(e.findChild<QLineEdit*>("edtTotalRecords")->text(), QString("3"));
    // The time differs from run to run, so only its presence is checked.
    EXPECT_FALSE(e.findChild<QLineEdit*>("edtAverageTime")->text().isEmpty());
}

} // namespace
