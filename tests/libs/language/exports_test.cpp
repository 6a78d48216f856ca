// The language library as the program sees it: libLexwyn.so loaded by file
// name, its exports learning texts and languages into a fresh program
// folder, translating with the accelerator kept, and writing translations.

#include <QDir>
#include <QLibrary>
#include <QSqlRecord>

#include "tests/libs/language/languagefixture.h"

namespace {

using GetLanguageStringFn = const char* (*)(void*, const char*, const char*);
using GetLanguageStringByIDFn = const char* (*)(void*, int32_t, const char*);
using SetLanguageStringFn = int32_t (*)(void*, int32_t, const char*, const char*);
using GetLanguageFn = const char* (*)();
using GetCounterFn = int32_t (*)();
using GetTimerFn = double (*)();
using VoidFn = void (*)();

// Loads the library at run time and calls it through plain function pointers, as a foreign program
// would. Every test gets a fresh folder and a newly loaded library, so learnt texts, counters and
// the language cursor start over.
class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library.setFileName(QStringLiteral(LEXWYN_LIBRARY));
        // A failed load ends SetUp here, and GoogleTest then skips the test body, so no unresolved
        // pointer is called.
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        get = resolve<GetLanguageStringFn>("GetLanguageString");
        getByID = resolve<GetLanguageStringByIDFn>("GetLanguageStringByID");
        set = resolve<SetLanguageStringFn>("SetLanguageString");
        first = resolve<GetLanguageFn>("GetLanguageFirst");
        next = resolve<GetLanguageFn>("GetLanguageNext");
        count = resolve<GetCounterFn>("GetStringCount");
        counter = resolve<GetCounterFn>("GetCounter");
        timer = resolve<GetTimerFn>("GetTimer");
        reset = resolve<VoidFn>("ResetCounters");
    }
    // Unloading ends the module: the next test opens its own folder.
    void TearDown() override { library.unload(); }

    template <typename Fn>
    Fn resolve(const char* name) {
        // The cast checks nothing but the name: the function types above must match the exported
        // signatures by hand, or the call itself goes wrong.
        auto fn = reinterpret_cast<Fn>(library.resolve(name));
        EXPECT_TRUE(fn) << name;
        return fn;
    }
    static QString text(const char* s) { return s ? QString::fromLatin1(s) : QStringLiteral("<none>"); }

    // Declared before the library so that CORVIX_HOME is set when the library is loaded and stays
    // set until after it is unloaded.
    languagetest::LanguageFolder folder;
    QLibrary library;
    GetLanguageStringFn get = nullptr;
    GetLanguageStringByIDFn getByID = nullptr;
    SetLanguageStringFn set = nullptr;
    GetLanguageFn first = nullptr;
    GetLanguageFn next = nullptr;
    GetCounterFn count = nullptr;
    GetCounterFn counter = nullptr;
    GetTimerFn timer = nullptr;
    VoidFn reset = nullptr;
};

TEST_F(LanguageLibrary, FirstLookUpInAFreshFolderLearnsTheTextAndTheLanguage) {
    const char* caption = "Pri&nt";
    EXPECT_EQ(get(nullptr, caption, "Deutsch"), caption);  // the caller's own pointer
    EXPECT_TRUE(QDir(folder.path() + "Language Database").exists());
    // English comes with the new database; Deutsch is added by the look-up that named it.
    EXPECT_EQ(folder.rows("SELECT ID, Name FROM LanguagesTable ORDER BY ID"), QStringList({"1|English", "2|Deutsch"}));
    EXPECT_EQ(folder.rows("SELECT ID, String FROM DefaultStringsTable"), QStringList({"1|Print"}));
    // The learnt text is also stored as its own English translation (language 1), not as a Deutsch
    // one. That is why the Deutsch look-up above had nothing to show but the caller's text.
    EXPECT_EQ(folder.rows("SELECT ID, LanguageID, String FROM LanguageStringsTable"), QStringList({"1|1|Print"}));
    EXPECT_EQ(count(), 1);
}

TEST_F(LanguageLibrary, TranslationsKeepTheCallersAccelerator) {
    struct Case {
        const char* caption;
        const char* stored;       // the learnt default text
        const char* translation;  // written for Deutsch
        const char* shown;
    } cases[] = {
        {"Pri&nt", "Print", "Drucken", "Drucke&n"},
        {"&File", "File", "Datei", "&Datei"},                      // no F in Datei: at the start
        {"Save && Exit", "Save & Exit", "Sichern && Ende", "Sichern && Ende"},  // stored "Sichern & Ende"
        {"  Close  ", "Close", "Schliessen", "Schliessen"},        // trimmed, no accelerator
    };
    // All captions are learnt first, in order, so the case at index 0 has number 1 and the running
    // id below matches the table.
    for (const Case& c : cases) get(nullptr, c.caption, "Deutsch");
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(folder.rows(QString("SELECT String FROM DefaultStringsTable WHERE ID = %1").arg(id)),
                  QStringList({c.stored}));
        EXPECT_EQ(set(nullptr, id, c.translation, "Deutsch"), 1);
        const char* shown = get(nullptr, c.caption, "Deutsch");
        // An address comparison: the translation must come from the library's own copy and not
        // from the caller's buffer.
        EXPECT_NE(shown, c.caption);
        EXPECT_EQ(text(shown), QString(c.shown));
        // The same translation is the same kept copy, however often it is asked for.
        EXPECT_EQ(get(nullptr, c.caption, "Deutsch"), shown);
    }
    // A language with no translation of a text shows the caller's text.
    get(nullptr, "Pri&nt", "Francais");
    // Held in a variable because the next check compares addresses, and two equal literals need
    // not share one.
    const char* caption = "Pri&nt";
    EXPECT_EQ(get(nullptr, caption, "Francais"), caption);
}

TEST_F(LanguageLibrary, TextWithAnApostropheIsFoundAgainAndStoredOnce) {
    const char* caption = "Don't save";
    get(nullptr, caption, "Deutsch");
    get(nullptr, caption, "Deutsch");
    // The second look-up must find the row the first one stored. If the apostrophe upset the
    // comparison, a second row would appear here.
    EXPECT_EQ(folder.rows("SELECT ID, String FROM DefaultStringsTable"), QStringList({"1|Don't save"}));
    EXPECT_EQ(set(nullptr, 1, "Nicht speichern", "Deutsch"), 1);
    EXPECT_EQ(text(get(nullptr, caption, "Deutsch")), QString("Nicht speichern"));
}

// The cursor moves by number and not by row: with languages 1, 2 and 4 it answers null for 3, then
// Italiano for 4, then null for 5. One null is therefore no proof that the list has ended, and
// only GetLanguageFirst goes back to 1.
TEST_F(LanguageLibrary, LanguagesAreListedFromOneUpAndTheCursorStepsOverGaps) {
    get(nullptr, "Print", "Deutsch");  // 1 English, 2 Deutsch
    folder.exec("INSERT INTO LanguagesTable (ID, Name) VALUES (4, 'Italiano')");
    EXPECT_EQ(text(first()), QString("English"));
    EXPECT_EQ(text(next()), QString("Deutsch"));
    EXPECT_EQ(next(), nullptr);
    EXPECT_EQ(text(next()), QString("Italiano"));
    EXPECT_EQ(next(), nullptr);
    EXPECT_EQ(text(first()), QString("English"));
}

TEST_F(LanguageLibrary, SetLanguageStringRefusesANumberThatNamesNoText) {
    get(nullptr, "Print", "English");
    EXPECT_EQ(set(nullptr, 0, "Drucken", "Deutsch"), 0);
    // Only text 1 exists, so 0 and 7 name nothing. Deutsch is still added, because the language is
    // registered even when the text is refused.
    EXPECT_EQ(set(nullptr, 7, "Drucken", "Deutsch"), 0);
    // Only the new language was written.
    EXPECT_EQ(folder.rows("SELECT ID, Name FROM LanguagesTable ORDER BY ID"), QStringList({"1|English", "2|Deutsch"}));
    EXPECT_EQ(folder.rows("SELECT ID, LanguageID, String FROM LanguageStringsTable"), QStringList({"1|1|Print"}));
}

// An empty language and "0" both mean the default text. Number 0 then asks for a new text, while
// an existing number overwrites that text.
TEST_F(LanguageLibrary, WithoutALanguageTheDefaultTextItselfIsWritten) {
    get(nullptr, "Print", "English");
    EXPECT_EQ(set(nullptr, 1, "Print all", ""), 1);  // changes text 1
    EXPECT_EQ(set(nullptr, 0, "&Open", "0"), 1);     // a new text, number 2
    EXPECT_EQ(folder.rows("SELECT ID, String FROM DefaultStringsTable ORDER BY ID"),
              QStringList({"1|Print all", "2|Open"}));
    // Each default text written this way is mirrored under language 0. The English row of text 1
    // keeps "Print", and the new text 2 gets no English row, unlike one learnt by a look-up.
    EXPECT_EQ(folder.rows("SELECT ID, LanguageID, String FROM LanguageStringsTable ORDER BY ID, LanguageID"),
              QStringList({"1|0|Print all", "1|1|Print", "2|0|Open"}));
    // Language 0's window is read by number.
    EXPECT_EQ(text(getByID(nullptr, 2, "")), QString("Open"));
    EXPECT_EQ(getByID(nullptr, 3, ""), nullptr);
}

TEST_F(LanguageLibrary, ANewLanguageTakesTheNumberAfterTheHighest) {
    get(nullptr, "Print", "English");
    folder.exec("INSERT INTO LanguagesTable (ID, Name) VALUES (3, 'Francais')");
    // Two rows: a count-based number (3) would collide and never be stored.
    get(nullptr, "Print", "Deutsch");
    // The free number 2 is not reused: the highest is 3, so Deutsch becomes 4.
    EXPECT_EQ(folder.rows("SELECT ID, Name FROM LanguagesTable ORDER BY ID"),
              QStringList({"1|English", "3|Francais", "4|Deutsch"}));
    EXPECT_EQ(set(nullptr, 1, "Drucken", "Deutsch"), 1);
    EXPECT_EQ(text(get(nullptr, "Print", "Deutsch")), QString("Drucken"));
}

TEST_F(LanguageLibrary, AWriteTheDatabaseRefusesIsAnsweredWithZero) {
    get(nullptr, "Print", "Deutsch");
    // The trigger makes SQLite abort each insert into the translation table, while updates and the
    // other tables still work. Deutsch was learnt before it exists.
    folder.exec("CREATE TRIGGER refuse BEFORE INSERT ON LanguageStringsTable BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(set(nullptr, 1, "Drucken", "Deutsch"), 0);
    const char* caption = "Print";
    // After the refused write the look-up must not show "Drucken", so a translation may be kept in
    // memory only once the database has taken it.
    EXPECT_EQ(get(nullptr, caption, "Deutsch"), caption);
}

TEST_F(LanguageLibrary, TheWindowServesNeighboursAndLeavesGapsEmpty) {
    for (int i = 1; i <= 5; ++i) get(nullptr, QByteArray("Text ").append(QByteArray::number(i)).constData(), "English");
    // Removed before the first read by number, so the window is filled with the gap already in it.
    folder.exec("DELETE FROM LanguageStringsTable WHERE ID = 3");
    EXPECT_EQ(text(getByID(nullptr, 2, "English")), QString("Text 2"));
    EXPECT_EQ(getByID(nullptr, 3, "English"), nullptr);  // the gap
    EXPECT_EQ(text(getByID(nullptr, 4, "English")), QString("Text 4"));
    // Rows written behind the library's back are not seen through the window
    // it holds; its own writes are.
    folder.exec("UPDATE LanguageStringsTable SET String = 'changed' WHERE ID = 5");
    // Reading the earlier numbers has already loaded text 5 into the window, so the change made on
    // the test's own connection does not show.
    EXPECT_EQ(text(getByID(nullptr, 5, "English")), QString("Text 5"));
    // A write through the library has to refresh the window as well as the table, or the next read
    // would still answer "Text 5".
    EXPECT_EQ(set(nullptr, 5, "mine", "English"), 1);
    EXPECT_EQ(text(getByID(nullptr, 5, "English")), QString("mine"));
}

TEST_F(LanguageLibrary, CountersCountLookUpsUntilReset) {
    // Starts from zero whatever loading has counted.
    reset();
    get(nullptr, "Print", "English");
    get(nullptr, "Print", "English");
    getByID(nullptr, 1, "English");
    // Two look-ups by text and one by number: both kinds count, and a repeated text counts again.
    EXPECT_EQ(counter(), 3);
    EXPECT_GE(timer(), 0.0);
    reset();
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(timer(), 0.0);
}

} // namespace

// Texts and names keep their fields' widths (100 and 30): a longer one is
// never stored, so never found, and the caller's own text is answered; what
// unknown texts and languages can add is bounded.
TEST_F(LanguageLibrary, TextsAndNamesPastTheirFieldsAreRefusedAndLearningIsBounded) {
    const QByteArray fits(100, 'a'), wide(101, 'b'), huge(1 << 20, 'c');
    const QByteArray name(30, 'n'), wideName(31, 'w'), hugeName(100000, 'h');
    // Learns the 100-character text as number 1 and adds Deutsch, so the refusals below come from
    // the widths and not from a missing text.
    EXPECT_EQ(get(nullptr, fits.constData(), "Deutsch"), fits.constData());
    struct Case {
        const char* name;
        // References, so the arrays above must outlive the cases; the megabyte text is not copied.
        const QByteArray& text;
        const QByteArray& language;
    } refused[] = {
        {"101 characters", wide, name},
        {"1 MB", huge, name},
        {"a 31-character name", fits, wideName},
        {"a 100,000-byte name", fits, hugeName},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get(nullptr, c.text.constData(), c.language.constData()), c.text.constData());
        EXPECT_EQ(set(nullptr, 1, c.text.constData(), c.language.constData()), 0);
        // Without a language only the text's width matters: the texts of 101 characters and 1 MB
        // give 0, while the two cases whose language name was too long use the 100-character text
        // and give 1.
        EXPECT_EQ(set(nullptr, 0, c.text.constData(), ""), c.text.size() > 100 ? 0 : 1);
    }
    EXPECT_EQ(folder.rows("SELECT MAX(LENGTH(String)) FROM DefaultStringsTable"), QStringList{"100"});
    EXPECT_EQ(folder.rows("SELECT MAX(LENGTH(String)) FROM LanguageStringsTable"), QStringList{"100"});
    // The valid 30-character name was used only with texts that were refused, so 7 also shows that
    // a refused text does not add its language.
    EXPECT_EQ(folder.rows("SELECT MAX(LENGTH(Name)) FROM LanguagesTable"), QStringList{"7"}) << "English, Deutsch";
    EXPECT_EQ(set(nullptr, 1, "Drucken", name.constData()), 1) << "a name of 30 is one";
    EXPECT_EQ(folder.rows("SELECT COUNT(*) FROM LanguagesTable WHERE Name = '" + QString::fromLatin1(name) + "'"),
              QStringList{"1"});

    // Full: unknown texts and languages are answered and not stored.
    QString rows = "INSERT INTO DefaultStringsTable (ID, String) VALUES ";
    // One statement with 20,000 rows, numbered 100 to 20099 and clear of the texts already learnt.
    // Both %1 markers take the number, and %2 is the comma that the last row must not have.
    for (int i = 100; i < 20100; ++i) rows += QString("(%1, 't%1')%2").arg(i).arg(i + 1 < 20100 ? "," : "");
    folder.exec(rows);
    // The exact total depends on the writes above, so it is read here and compared with itself
    // after the unknown texts.
    const int texts = count();
    ASSERT_GE(texts, 20000);
    for (int i = 0; i < 50; ++i) {
        const QByteArray unknown = "never seen " + QByteArray::number(i);
        EXPECT_EQ(get(nullptr, unknown.constData(), "Deutsch"), unknown.constData());
    }
    EXPECT_EQ(count(), texts);
    // The bound also holds for a new default text written directly, not only for learning by
    // look-up.
    EXPECT_EQ(set(nullptr, 0, "one more", ""), 0);
    QString languages = "INSERT INTO LanguagesTable (ID, Name) VALUES ";
    for (int i = 100; i < 200; ++i) languages += QString("(%1, 'L%1')%2").arg(i).arg(i + 1 < 200 ? "," : "");
    folder.exec(languages);
    const QStringList before = folder.rows("SELECT COUNT(*) FROM LanguagesTable");
    // Comparing with a QByteArray checks the characters and not the address, unlike the pointer
    // comparisons above.
    EXPECT_EQ(get(nullptr, "t100", "Klingon"), QByteArray("t100")) << "answered, not translated";
    EXPECT_EQ(folder.rows("SELECT COUNT(*) FROM LanguagesTable"), before);
}
