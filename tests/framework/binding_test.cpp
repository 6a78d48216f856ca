// The framework's language binding over stand-in language libraries, and
// the described library methods of every kind over a stand-in library.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/app/appmgr.h"
#include "framework/app/dynamicdll.h"
#include "framework/app/languagedll.h"
#include "framework/common/prompter.h"
#include "platform/libraries.h"
#include "platform/programfolder.h"
#include "services/languagebinding.h"
#include "services/modulebinder.h"
#include "tests/support/tempfolder.h"

using namespace framework;

namespace {

// Collects message boxes and questions in one list, in the order they come, so an empty list means
// that the user was bothered with neither. Questions get the preset answer, which is no by
// default.
class RecordingPrompter : public Prompter {
public:
    void show(BoxKind, const QString& text, int) override { shown << text; }
    bool confirm(const QString& text, ConfirmButtons) override {
        shown << text;
        return answer;
    }
    QStringList shown;
    bool answer = false;
};

// Returns the process to the state before any language call. The bindings are dropped before the
// library is unloaded, so that none is left holding addresses inside a library that is gone.
void forgetLanguageLibrary() {
    ForgetLanguageDLL();
    services::ForgetLanguageLibrary();
    services::ResetModuleBinder();
    platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
}

// A program folder with the named stand-in language library in it ("" for none).
class LanguageBinding : public ::testing::Test {
protected:
    // Must run before the first language call of a test, and at most once with a name: QFile::copy
    // does not overwrite, so a second copy would fail the assertion.
    void use(const char* variant) {
        if (*variant) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(FRAMEWORK_STANDIN_DIR "/%1/libLexwyn.so").arg(QLatin1String(variant)),
                                    home.file(QStringLiteral("libLexwyn.so"))));
        }
    }
    // Done both before and after a test because the bindings belong to the process and not to the
    // fixture; otherwise the variant used by one test could answer in the next.
    void SetUp() override { forgetLanguageLibrary(); }
    void TearDown() override { forgetLanguageLibrary(); }
    testsupport::TempProgramFolder home;
    RecordingPrompter prompts;
    // Takes the address of prompts and so has to be declared after it; on destruction it goes
    // first, while prompts still exists.
    ScopedPrompter scoped{&prompts};
};

// One widget of each kind the walk has to tell apart, with nested ones to show which containers it
// enters. All of them end up as descendants of form, which deletes them; form is declared first
// because the others need it as their parent.
struct Form {
    QWidget form;
    QLabel* label = new QLabel(QStringLiteral("Name"), &form);
    QPushButton* button = new QPushButton(QStringLiteral("Save"), &form);
    QCheckBox* check = new QCheckBox(QStringLiteral("Active"), &form);
    QRadioButton* radio = new QRadioButton(QStringLiteral("Daily"), &form);
    QToolButton* speed = new QToolButton(&form);
    QLineEdit* edit = new QLineEdit(QStringLiteral("typed"), &form);
    QGroupBox* group = new QGroupBox(QStringLiteral("Group"), &form);
    QLabel* inner = new QLabel(QStringLiteral("Inner"), group);
    QFrame* panel = new QFrame(&form);
    QFrame* blankPanel = new QFrame(&form);
    QLabel* inPanel = new QLabel(QStringLiteral("In panel"), panel);
    QTabWidget* tabs = new QTabWidget(&form);
    // Created without a parent: addTab in the constructor hands it to the tab widget.
    QWidget* page = new QWidget;
    QLabel* onPage = new QLabel(QStringLiteral("On page"), page);
    QTreeWidget* tree = new QTreeWidget(&form);
    Form() {
        speed->setText(QStringLiteral("Speed"));
        // A QFrame has no caption of its own, so the caption of a panel is kept in a dynamic
        // property named text.
        panel->setProperty("text", QStringLiteral("Panel"));
        blankPanel->setProperty("text", QStringLiteral("  "));
        tabs->addTab(page, QStringLiteral("Page"));
        tree->setHeaderLabels({QStringLiteral("Column")});
    }
};

} // namespace

TEST_F(LanguageBinding, WithoutTheLibraryEveryCaptionStaysAndNothingIsShown) {
    use("");
    Form f;
    AssignObjectProperties(&f.form);
    EXPECT_EQ(f.label->text(), "Name");
    EXPECT_EQ(f.button->text(), "Save");
    EXPECT_EQ(f.tabs->tabText(0), "Page");
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("Open")), "Open");
    // Filled beforehand to show that the list is emptied and not merely left untouched.
    QStringList languages{QStringLiteral("stale")};
    GetLanguagesDLL(languages);
    EXPECT_TRUE(languages.isEmpty());
    // A missing library is silent, unlike a missing export in a library that is there.
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join('|').toStdString();
}

TEST_F(LanguageBinding, TheWalkTranslatesByExactClassAndEntersContainers) {
    use("full");
    Form f;
    AssignObjectProperties(&f.form);
    EXPECT_EQ(f.label->text(), "English:Name");
    EXPECT_EQ(f.button->text(), "English:Save");
    EXPECT_EQ(f.check->text(), "English:Active");
    EXPECT_EQ(f.radio->text(), "English:Daily");
    EXPECT_EQ(f.tabs->tabText(0), "English:Page");
    EXPECT_EQ(f.onPage->text(), "English:On page");
    EXPECT_EQ(f.tree->headerItem()->text(0), "English:Column");
    EXPECT_EQ(f.panel->property("text").toString(), "English:Panel");
    EXPECT_EQ(f.inPanel->text(), "English:In panel");
    // A group box keeps its own title, its children are translated.
    EXPECT_EQ(f.group->title(), "Group");
    EXPECT_EQ(f.inner->text(), "English:Inner");
    // Blank panels, edits and speed buttons keep their texts.
    EXPECT_EQ(f.blankPanel->property("text").toString(), "  ");
    EXPECT_EQ(f.edit->text(), "typed");
    EXPECT_EQ(f.speed->text(), "Speed");
    EXPECT_TRUE(prompts.shown.isEmpty());

    QStringList languages;
    GetLanguagesDLL(languages);
    EXPECT_EQ(languages, QStringList({"English", "Francais"}));
}

TEST_F(LanguageBinding, TextsComeInTheWorkstationsLanguage) {
    use("full");
    // Supplies nothing but the workstation's language, which the binding reads through the
    // application manager's DatasourceDirector.
    struct Connection : TDatasourceConnection {
        bool InitialiseConnection() override { return true; }
        QString SystemWorkstationLanguage() const override { return QStringLiteral("Francais"); }
    };
    TApplicationManager manager;
    manager.DatasourceDirector = std::make_unique<Connection>();
    AppMgr = &manager;
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("Open")), "Francais:Open");
    manager.ApplicationType = atDurazoVavizod;
    // For this application type the workstation's language is passed over and English is used,
    // although the connection still says Francais.
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("Open")), "English:Open");
    // The manager lives on this test's stack, so the global pointer must be cleared before it
    // goes. The checks above are EXPECTs, which let the test run on to this line even when one of
    // them fails.
    AppMgr = nullptr;
}

TEST_F(LanguageBinding, AFaultyAnswerGivesTheTextOrIsCutTo255) {
    use("full");
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("answer-null")), "answer-null");
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("answer-empty")), "answer-empty");
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("answer-long")), QString(255, QLatin1Char('x')));
}

TEST_F(LanguageBinding, AMissingExportIsReportedOnceAndOnlyTheFrameworkBindingFallsBack) {
    use("nonext");
    // The library can translate this text, as the till side shows below, but with one export
    // missing the framework binding uses none of it and returns the text unchanged.
    EXPECT_EQ(GetLanguageStringDLL(QStringLiteral("Open")), "Open");
    Form f;
    AssignObjectProperties(&f.form);
    EXPECT_EQ(f.label->text(), "Name");
    QStringList languages;
    GetLanguagesDLL(languages);
    EXPECT_TRUE(languages.isEmpty());
    // Three calls have gone through the binding by now and only one message was shown, so the
    // failure is remembered and not tried and reported again.
    ASSERT_EQ(prompts.shown.size(), 1) << prompts.shown.join('|').toStdString();
    EXPECT_EQ(prompts.shown[0], "Could not load method GetLanguageNext in Lexwyn.dll");
    // The till side resolves per function, from the same mapped library.
    EXPECT_EQ(services::TranslateWithLanguageLibrary(QStringLiteral("Open")), "English:Open");
    // Both bindings share one mapping; a second copy of the library would have a state of its own.
    EXPECT_EQ(platform::loadedLibraryPaths().filter(QStringLiteral("libLexwyn.so")).size(), 1);
}

// ---- described library methods -------------------------------------------------

namespace {

class LibraryMethods : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::programFolder();
        platform::setProgramFolder(QStringLiteral(FRAMEWORK_STANDIN_DIR "/kinds/"));
    }
    void TearDown() override {
        platform::unloadLibrary(QStringLiteral("DllKinds.dll"));
        platform::setProgramFolder(saved_);
    }
    // Asks the library itself for its record of the last call. The parameters are thus checked as
    // they arrived on the other side, not as the caller believes it sent them.
    QString lastCall() {
        auto fn = platform::resolveFunction<const char* (*)()>(QStringLiteral("DllKinds.dll"), "LastCall");
        return fn ? QString::fromLatin1(fn()) : QStringLiteral("<no library>");
    }
    QString saved_;
};

} // namespace

TEST_F(LibraryMethods, EveryKindPassesItsParametersInOrder) {
    TDLLs dlls;
    TDLL* dll = dlls.AddDLL(QStringLiteral("DllKinds.dll"));
    EXPECT_EQ(dlls.DLLByName(QStringLiteral("DllKinds.dll")), dll);
    // The lookup by name is case-sensitive.
    EXPECT_EQ(dlls.DLLByName(QStringLiteral("dllkinds.dll")), nullptr);
    ASSERT_TRUE(dll->Load());
    // Each row pairs a method with its parameters as text and the call the library should have
    // seen. The window handle 123456789012 needs more than 32 bits, so a handle cut to 32 bits on
    // the way would show.
    struct Case {
        TDLLMethod* method;
        QStringList params;
        const char* call;
    } cases[] = {
        {dll->AddMethodProcedure("Proc1"), {}, "Proc1"},
        {dll->AddMethodProcedure_Integer("Proc2"), {"-7"}, "Proc2 -7"},
        {dll->AddMethodProcedure_IntegerShortString("Proc3"), {"3", "abc"}, "Proc3 3 abc"},
        {dll->AddMethodProcedure_IntegerReal("Proc4"), {"4", "2.5"}, "Proc4 4 2.50"},
        {dll->AddMethodProcedure_IntegerPChar("Proc5"), {"5", "text"}, "Proc5 5 text"},
        {dll->AddMethodProcedure_IntegerIntegerReal("Proc6"), {"6", "7", "0.25"}, "Proc6 6 7 0.25"},
        {dll->AddMethodProcedure_IntegerIntegerRealRealShortString("Proc7"), {"1", "2", "3.5", "4.5", "five"},
         "Proc7 1 2 3.50 4.50 five"},
        {dll->AddMethodProcedure_HWND("Proc8"), {"123456789012"}, "Proc8 123456789012"},
        {dll->AddMethodFunction_PChar_Integer("Func10"), {"four"}, "Func10 four"},
        // Defaults: what a method is created with.
        {dll->AddMethodProcedure_IntegerIntegerReal("Proc6"), {}, "Proc6 0 0 0.00"},
    };
    for (Case& c : cases) {
        // Rows without parameters leave the method as it was created, which is how the last row
        // comes to pass 0, 0 and 0.00.
        if (!c.params.isEmpty()) c.method->SetParams(c.params);
        EXPECT_TRUE(c.method->Invoke()) << c.call << " " << c.method->ErrorText.toStdString();
        EXPECT_EQ(lastCall(), QLatin1String(c.call));
    }
    EXPECT_EQ(dll->MethodByName(QStringLiteral("Func10"))->IntegerResult, 4);
    // Two methods named Proc6 were added, at index 5 and in the last row; the lookup gives the
    // first one.
    EXPECT_EQ(dll->MethodByName(QStringLiteral("Proc6")), cases[5].method);
}

// A text result is an address of the library's: kept whole, it reads back.
TEST_F(LibraryMethods, ATextResultIsKeptAsAFullPointer) {
    TDLL dll(QStringLiteral("DllKinds.dll"));
    ASSERT_TRUE(dll.Load());
    TDLLMethod* m = dll.AddMethodFunction_None_PChar(QStringLiteral("Func9"));
    ASSERT_TRUE(m->Invoke());
    // An address above 4 GB loses its upper half if it passes through a 32-bit integer. This check
    // makes sure that the address at hand is one that would reveal the loss.
    EXPECT_GT(reinterpret_cast<uintptr_t>(m->PCharResult), uintptr_t(0xFFFFFFFFu));
    EXPECT_EQ(m->PCharResultText(), "sixty-four bits");
}

// A short string holds 255 characters: a longer parameter is cut, and what
// the library writes back is read up to its length byte.
TEST_F(LibraryMethods, AShortStringIsCutAt255AndReadBackByItsLength) {
    TDLL dll(QStringLiteral("DllKinds.dll"));
    ASSERT_TRUE(dll.Load());
    TDLLMethod* m = dll.AddMethodProcedure_IntegerShortString(QStringLiteral("Proc3"));
    // 300 characters go in and 255 arrive: the length of a short string is a single byte.
    m->SetParams({QStringLiteral("1"), QString(300, QLatin1Char('a'))});
    ASSERT_TRUE(m->Invoke());
    EXPECT_EQ(lastCall(), QStringLiteral("Proc3 1 ") + QString(255, QLatin1Char('a')));
    // Params counts from 0, so this is the second parameter. The library has overwritten the
    // buffer, and the method has put the text back in place of the one that was sent.
    EXPECT_EQ(m->Params[1], QString(255, QLatin1Char('y')));
}

TEST_F(LibraryMethods, FailuresAreLeftInTheErrorText) {
    // A method without a library can be created, and fails only when it is invoked.
    TDLLMethod orphan(nullptr, mkProcedure_Integer, QStringLiteral("Proc2"), {"0"});
    EXPECT_FALSE(orphan.Invoke());
    EXPECT_EQ(orphan.InvokeError(), "There is no DLL assigned to this method.");

    TDLL dll(QStringLiteral("DllKinds.dll"));
    // A method may be added before its library is loaded. The same object is invoked again after
    // Load further down, and then succeeds.
    TDLLMethod* m = dll.AddMethodProcedure_Integer(QStringLiteral("Proc2"));
    EXPECT_FALSE(m->Invoke());
    EXPECT_EQ(m->ErrorText, "The DLL for this method could not be loaded.");
    // There is nothing to unload yet, which is reported as false.
    EXPECT_FALSE(dll.Unload());

    ASSERT_TRUE(dll.Load());
    TDLLMethod* missing = dll.AddMethodFunction_None_PChar(QStringLiteral("Nope"));
    EXPECT_FALSE(missing->Invoke());
    EXPECT_EQ(missing->ErrorText, "Could not locate method : Nope");
    EXPECT_EQ(missing->PCharResult, nullptr);
    EXPECT_TRUE(m->Invoke());
    // A successful call clears the text left by the failed one, so ErrorText speaks of the latest
    // call only.
    EXPECT_TRUE(m->ErrorText.isEmpty());
    EXPECT_TRUE(dll.Unload());
    EXPECT_FALSE(dll.ValidHandle());
}

TEST(LibraryMethodParams, ReadingParameters) {
    TDLLMethod m(nullptr, mkProcedure_IntegerIntegerRealRealShortString, QStringLiteral("P"), {});
    m.SetParams({QStringLiteral("abc"), QStringLiteral("12"), QStringLiteral("2.5"), QStringLiteral("x")});
    // Positions count from 1 here. A text that is not a number reads as zero, so "abc" gives 0.0
    // and 0 without an error.
    EXPECT_EQ(m.ParamAsReal(1), 0.0);
    EXPECT_EQ(m.ParamAsInteger(1), 0);
    EXPECT_EQ(m.ParamAsInteger(2), 12);
    EXPECT_EQ(m.ParamAsReal(3), 2.5);
    // With four parameters, 0 and 5 lie just outside the range and 99 far outside. Reading there
    // gives zero or an empty text; callers who must tell that from a real zero have to ask
    // ParamExists.
    for (int n : {0, 5, 99}) {
        EXPECT_FALSE(m.ParamExists(n));
        EXPECT_EQ(m.ParamAsInteger(n), 0);
        EXPECT_EQ(m.ParamAsReal(n), 0.0);
        // The first byte of a short string is its length, so 0 means empty.
        EXPECT_EQ(m.ParamAsShortString(n)[0], 0);
        EXPECT_EQ(m.ParamAsPChar(n), QByteArray(""));
    }
    EXPECT_EQ(m.DisplayString(), " . P ( abc , 12 , 2.5 , x ) ");
    TDLLMethod none(nullptr, mkProcedure, QStringLiteral("P"), {});
    // Without parameters the brackets are left out altogether.
    EXPECT_EQ(none.DisplayString(), " . P");
}

// A holder releases only what its own load mapped: the program's other
// users of a library keep it.
TEST_F(LibraryMethods, ALibraryMappedBeforeStaysMappedWhenAHolderLetsGo) {
    // Stands for another user of the library, who had it loaded before the holder came.
    ASSERT_NE(platform::loadLibrary(QStringLiteral("DllKinds.dll")), nullptr);
    {
        // The holder lives only in this block, and lets go of the library at the closing brace.
        TDynamicDLLManager manager(QStringLiteral("DllKinds.dll"));
        EXPECT_TRUE(manager.Loaded);
        EXPECT_NE(manager.GetProcedureAddress("Proc1"), nullptr);
        EXPECT_EQ(manager.GetProcedureAddress("Nope"), nullptr);
    }
    EXPECT_NE(platform::resolveExport(QStringLiteral("DllKinds.dll"), "Proc1"), nullptr);
    auto unloaded = TDynamicDLLManager::CreateUnloaded(QStringLiteral("DllKinds.dll"));
    EXPECT_FALSE(unloaded->ValidHandle());
    // The library is still mapped at this point, yet a holder that did not load it has no handle
    // and finds no export through it.
    EXPECT_EQ(unloaded->GetProcedureAddress("Proc1"), nullptr);
}
