// The language database's opening: the tables it makes in a fresh folder,
// the older layouts it widens without losing rows, and the first language.

#include "libs/language/languagedb.h"
#include "libs/language/languagelookup.h"
#include "tests/libs/language/languagefixture.h"

namespace {

class LanguageDatabase : public ::testing::Test {
protected:
    void TearDown() override { language::CloseLanguageModule(); }
    void open() {
        std::lock_guard lk(language::ModuleLock());
        language::OpenLanguageDatabase();
    }
    languagetest::LanguageFolder folder;
};

TEST_F(LanguageDatabase, AFreshFolderGetsTheThreeTablesAndEnglish) {
    open();
    EXPECT_EQ(folder.rows("SELECT name, type FROM pragma_table_info('DefaultStringsTable')"),
              QStringList({"ID|INTEGER", "String|CHAR(100)"}));
    EXPECT_EQ(folder.rows("SELECT name, type FROM pragma_table_info('LanguageStringsTable')"),
              QStringList({"ID|INTEGER", "LanguageID|INTEGER", "String|CHAR(100)"}));
    EXPECT_EQ(folder.rows("SELECT name, type, pk FROM pragma_table_info('LanguagesTable')"),
              QStringList({"ID|INTEGER|1", "Name|CHAR(30)|0"}));
    EXPECT_EQ(folder.rows("SELECT ID, Name FROM LanguagesTable"), QStringList({"1|English"}));
    // The folder is the program's, and only its owner may enter it.
    EXPECT_EQ(QFileInfo(folder.path() + "Language Database").permissions() & 0x0077, 0);
}

TEST_F(LanguageDatabase, AnOlderTranslationTableIsWidenedAndKeepsItsRows) {
    QDir().mkpath(folder.path() + "Language Database");
    folder.exec("CREATE TABLE LanguageStringsTable (ID INTEGER, String CHAR(100))");
    folder.exec("INSERT INTO LanguageStringsTable VALUES (1, 'Print'), (2, 'File')");
    folder.exec("CREATE TABLE LanguagesTable (ID INTEGER PRIMARY KEY, Name CHAR(30), Note CHAR(10))");
    folder.exec("INSERT INTO LanguagesTable VALUES (1, 'Englisch', 'x')");
    open();
    EXPECT_EQ(folder.rows("SELECT name FROM pragma_table_info('LanguageStringsTable')"),
              QStringList({"ID", "String", "LanguageID"}));
    EXPECT_EQ(folder.rows("SELECT ID, String, IFNULL(LanguageID, 'empty') FROM LanguageStringsTable ORDER BY ID"),
              QStringList({"1|Print|empty", "2|File|empty"}));
    // The copy of the old rows stays beside it.
    EXPECT_EQ(folder.rows("SELECT ID, String FROM LanguageStringsTable_Saved ORDER BY ID"),
              QStringList({"1|Print", "2|File"}));
    // A table with every field and rows is left as it is: no second English.
    EXPECT_EQ(folder.rows("SELECT ID, Name, Note FROM LanguagesTable"), QStringList({"1|Englisch|x"}));
}

TEST(LanguageText, PreparingAndRestoringTheAccelerator) {
    struct Case {
        const char* caption;
        const char* plain;
        const char* translation;
        const char* shown;
    } cases[] = {
        {"Pri&nt", "Print", "Drucken", "Drucke&n"},
        {"&File", "File", "Datei", "&Datei"},
        {"Save && Exit", "Save & Exit", "Sichern & Ende", "Sichern && Ende"},
        {"\tOK \r\n", "OK", "Gut", "Gut"},
        // An "&" before a blank or at the end is text: it is kept, stored
        // and not put into the translation.
        {"Next &", "Next &", "Weiter &", "Weiter &"},
        {"File format (SLS, ATW & AJL)", "File format (SLS, ATW & AJL)", "Format (SLS, ATW & AJL)",
         "Format (SLS, ATW & AJL)"},
        {"Report (Time & Attendance)", "Report (Time & Attendance)", "Bericht (Zeit & Anwesenheit)",
         "Bericht (Zeit & Anwesenheit)"},
        // "&&" is one "&" shown: stored so, doubled again for the caller,
        // and an accelerator beside it is still the accelerator.
        {"Categories && PLUs", "Categories & PLUs", "Kategorien & PLUs", "Kategorien && PLUs"},
        {"Sa&ve && Exit", "Save & Exit", "Sichern & Ende", "&Sichern && Ende"},
        // Only the first accelerator is taken out.
        {"R&eceipt/&Journal trailer", "Receipt/&Journal trailer", "Receipt/&Journal trailer",
         "R&eceipt/&Journal trailer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const language::PreparedText p = language::PrepareText(QString::fromLatin1(c.caption));
        EXPECT_EQ(p.plain, QString(c.plain));
        EXPECT_EQ(language::RestoreAccelerator(QString::fromLatin1(c.translation), p), QString(c.shown));
    }
}

// A text whose "&" is its own comes back whole however often it is asked
// for, and is stored with it.
TEST_F(LanguageDatabase, ATextAmpersandSurvivesEveryLookUp) {
    for (const char* text : {"File format (SLS, ATW & AJL)", "Report (Time & Attendance)", "FTP && Modem", "Limi&t"}) {
        SCOPED_TRACE(text);
        for (int round = 0; round < 3; ++round)
            EXPECT_STREQ(language::GetLanguageString(nullptr, text, "English"), text);
    }
    EXPECT_EQ(folder.rows("SELECT String FROM DefaultStringsTable ORDER BY ID"),
              QStringList({"File format (SLS, ATW & AJL)", "Report (Time & Attendance)", "FTP & Modem", "Limit"}));
}

TEST_F(LanguageDatabase, RepeatedLookUpsKeepOneCopyPerText) {
    language::GetLanguageString(nullptr, "Print", "Deutsch");
    ASSERT_EQ(language::SetLanguageString(nullptr, 1, "Drucken", "Deutsch"), 1);
    const char* shown = language::GetLanguageString(nullptr, "Print", "Deutsch");
    const int kept = language::KeptCopyCount();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(language::GetLanguageString(nullptr, "Print", "Deutsch"), shown);
    EXPECT_EQ(language::KeptCopyCount(), kept);
    EXPECT_STREQ(shown, "Drucken");
}

} // namespace
