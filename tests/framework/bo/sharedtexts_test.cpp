// The shared texts: English with their fixed pieces without the language
// library, built once through it.
#include <gtest/gtest.h>

#include <QFile>

#include "framework/app/appmgr.h"
#include "framework/app/languagedll.h"
#include "framework/bo/sharedtexts.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

using namespace framework::bo;

namespace {
// Texts are kept once built, so a test that wants them built under its own conditions has to drop
// them along with the language library. Calling this at both ends of a test keeps it independent
// of the tests around it.
void forget() {
    ResetSharedTexts();
    framework::ForgetLanguageDLL();
    platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
}
} // namespace

TEST(SharedTexts, WithoutTheLanguageLibraryTheEnglishWordsAndTheirPieces) {
    testsupport::TempProgramFolder home;
    forget();
    // The table holds function pointers and not texts, so each text is built when the loop calls
    // it, after forget().
    const std::pair<QString (*)(), const char*> cases[] = {
        {THREAD_LOADING, " Loading ..."},      {THREAD_ROWS, " Rows : "},
        {THREAD_TERM, " Terminating ..."},     {THREAD_STOPPED, " Loading Stopped ..."},
        {DEFAULT_UC, "DEFAULT"},               {WILDCARDSTRINGALL, " <All>"},
        {WILDCARDSTRINGNONE, " <None>"},       {WILDCARDSTRINGNULL, " <Please select>"},
        {WILDCARDSTRINGUSER, " <USER DEFINED>"}, {PREFERENCESDEFAULT, "<PREFERENCES DEFAULT>"},
        {SHEETSTATE_LC_OPEN, "Open"},          {SHEETSTATE_LC_VALID, "Validated"},
        {SHEETSTATE_LC_POSTED, "Closed"},      {DISABLED_LC, "Disabled"},
        {OPEN_LC, "Open"},                     {COMMTYPELOCAL, "Local"},
        {COMMTYPEREMOTE, "Remote"},            {CONST_MONDAY_STR, "Monday"},
        {CONST_TUESDAY_STR, "Tuesday"},        {CONST_WEDNESDAY_STR, "Wednesday"},
        {CONST_THURSDAY_STR, "Thursday"},      {CONST_FRIDAY_STR, "Friday"},
        {CONST_SATURDAY_STR, "Saturday"},      {CONST_SUNDAY_STR, "Sunday"},
        {CONST_DAILY_STR, "Daily"},            {CONST_PERMANENT_STR, "Permanent"},
        {CONST_DOLLARSIGN_STR, "$"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text(), QLatin1String(expected));
    forget();
}

TEST(SharedTexts, ALanguageChangeAfterTheFirstCallLeavesTheTextAsBuilt) {
    testsupport::TempProgramFolder home;
    forget();
    ASSERT_TRUE(QFile::copy(QStringLiteral(FRAMEWORK_STANDIN_DIR "/full/libLexwyn.so"), home.file(QStringLiteral("libLexwyn.so"))));
    // The words are translated one by one and the brackets put around the result, which is why the
    // prefix appears twice inside a single pair.
    EXPECT_EQ(PREFERENCESDEFAULT(), "<English:PREFERENCES English:DEFAULT>");
    EXPECT_EQ(THREAD_LOADING(), " English:Loading ...");
    struct Connection : framework::TDatasourceConnection {
        bool InitialiseConnection() override { return true; }
        QString SystemWorkstationLanguage() const override { return QStringLiteral("Francais"); }
    };
    framework::TApplicationManager manager;
    manager.DatasourceDirector = std::make_unique<Connection>();
    framework::AppMgr = &manager;
    EXPECT_EQ(framework::GetLanguageStringDLL(QStringLiteral("Loading")), "Francais:Loading");
    // This text was built under English and stays so, although the direct lookup above already
    // answers in Francais. THREAD_ROWS is called for the first time below and therefore takes the
    // new language.
    EXPECT_EQ(THREAD_LOADING(), " English:Loading ...");
    EXPECT_EQ(THREAD_ROWS(), " Francais:Rows : ");
    // The manager is a local variable, so the global pointer must not outlive it.
    framework::AppMgr = nullptr;
    forget();
}
