// The running program and the language library: once a translation exists,
// the program's texts come through libLexwyn.so from its program folder;
// every text it asks for is learnt; and "Language setup" opens the library's
// editor, whose Cancel deletes the languages it added.

#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/libraries.h"
#include "platform/settings.h"
#include "services/languagebinding.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "tests/program/inprocess.h"
#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

using GetLanguageStringFn = const char* (*)(void*, const char*, const char*);
using SetLanguageStringFn = int32_t (*)(void*, int32_t, const char*, const char*);
using GetLanguageFn = const char* (*)();
using CountFn = int32_t (*)();

QWidget* visibleTopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

class ProgramLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        // The library finds the program folder as the program does.
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        const QString built = QFileInfo(programtest::programPath()).absolutePath() + "/libLexwyn.so";
        ASSERT_TRUE(QFile::copy(built, home.file("libLexwyn.so"))) << built.toStdString();
        platform::SettingsStore::reset();
        services::ForgetLanguageLibrary();
        library.setFileName(home.file("libLexwyn.so"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        get = reinterpret_cast<GetLanguageStringFn>(library.resolve("GetLanguageString"));
        set = reinterpret_cast<SetLanguageStringFn>(library.resolve("SetLanguageString"));
        first = reinterpret_cast<GetLanguageFn>(library.resolve("GetLanguageFirst"));
        next = reinterpret_cast<GetLanguageFn>(library.resolve("GetLanguageNext"));
        count = reinterpret_cast<CountFn>(library.resolve("GetStringCount"));
        ASSERT_TRUE(get && set && first && next && count);
    }
    void TearDown() override {
        if (window) programtest::endInProcess(window);
        // Nothing of the library stays loaded for the next test.
        services::ForgetLanguageLibrary();
        platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
        library.unload();
        qunsetenv("CORVIX_HOME");
    }
    QStringList languages() {
        QStringList names;
        for (const char* n = first(); n; n = next()) names << QString::fromLatin1(n);
        return names;
    }

    testsupport::TempProgramFolder home;
    QLibrary library;
    GetLanguageStringFn get = nullptr;
    SetLanguageStringFn set = nullptr;
    GetLanguageFn first = nullptr;
    GetLanguageFn next = nullptr;
    CountFn count = nullptr;
    std::unique_ptr<shell::TfrmMain> window;
};

TEST_F(ProgramLanguage, TheProgramShowsTheTranslationTheLibraryHolds) {
    // The program runs in English: give its menu text an English wording.
    get(nullptr, "Language setup", "English");
    ASSERT_EQ(set(nullptr, 1, "Languages and texts", "English"), 1);

    programtest::startInProcess(window);
    EXPECT_EQ(shell::MainUi()->item("Languagesetup1")->text(), QString("Languages and texts"));
    // A text without a translation is shown as the program has it.
    EXPECT_EQ(shell::MainUi()->item("CashUp1")->text(), QString("Cash Up"));
    // Every text the program asked for was learnt.
    EXPECT_GT(count(), 20);
    const char* cashUp = "Cash Up";
    EXPECT_EQ(get(nullptr, cashUp, "English"), cashUp);
}

TEST_F(ProgramLanguage, LanguageSetupOpensTheEditorAndCancelDropsTheAddedLanguages) {
    programtest::startInProcess(window);
    shell::MainUi()->item("Languagesetup1")->trigger();
    QWidget* editor = visibleTopLevel("LanguageEditorDialog");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QComboBox*>("cmbGetLanguage")->currentText(), QString("English"));
    EXPECT_EQ(editor->findChild<QTreeWidget*>("griResults")->topLevelItemCount(), count());

    for (const char* name : {"Deutsch", "Francais"}) {
        editor->findChild<QPushButton*>("btnAddLanguage")->click();
        QWidget* add = visibleTopLevel("AddLanguageDialog");
        ASSERT_NE(add, nullptr);
        add->findChild<QLineEdit*>("edtLanguage")->setText(QString::fromLatin1(name));
        add->findChild<QPushButton*>("btnOK")->click();
        EXPECT_FALSE(add->isVisible());
    }
    EXPECT_EQ(languages(), QStringList({"English", "Deutsch", "Francais"}));

    editor->findChild<QPushButton*>("btnCancel")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(languages(), QStringList({"English"}));

    // Shown again, it is the same window, prepared anew.
    shell::MainUi()->item("Languagesetup1")->trigger();
    EXPECT_EQ(visibleTopLevel("LanguageEditorDialog"), editor);
    editor->findChild<QPushButton*>("btnCancel")->click();
}

} // namespace
