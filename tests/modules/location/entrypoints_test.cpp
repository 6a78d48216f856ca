// The module as hosts reach it: libCorvix.so opened with dlopen, its
// exports bound by name, its dialog found among the process's windows.
// The library keeps a module state of its own (its own application manager
// and back-office connection, from the same settings).

#include <dlfcn.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "modules/location/corvixmodule.h"
#include "tests/modules/location/locfixture.h"
#include "tests/support/waitfor.h"

namespace {

struct Exports {
    decltype(&::LocationModuleLocalInit) localInit;
    decltype(&::LocationModuleLocalFinit) localFinit;
    decltype(&::DialogInvokeHandleClerk) invokeClerk;
    decltype(&::DialogInvokeHandleClerkOVCorporate) invokeCorporate;
    decltype(&::DialogUnloadReady) unloadReady;
    decltype(&::DialogClose) close;
    decltype(&::GetResult) getResult;
    decltype(&::ModuleSiteTabSheet) siteTabSheet;
};

const Exports& module() {
    static Exports e = [] {
        void* h = ::dlopen(CORVIX_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << ::dlerror();
        auto f = [h](const char* n) {
            void* p = h ? ::dlsym(h, n) : nullptr;
            EXPECT_NE(p, nullptr) << n;
            return p;
        };
        Exports x{};
        x.localInit = reinterpret_cast<decltype(x.localInit)>(f("LocationModuleLocalInit"));
        x.localFinit = reinterpret_cast<decltype(x.localFinit)>(f("LocationModuleLocalFinit"));
        x.invokeClerk = reinterpret_cast<decltype(x.invokeClerk)>(f("DialogInvokeHandleClerk"));
        x.invokeCorporate = reinterpret_cast<decltype(x.invokeCorporate)>(f("DialogInvokeHandleClerkOVCorporate"));
        x.unloadReady = reinterpret_cast<decltype(x.unloadReady)>(f("DialogUnloadReady"));
        x.close = reinterpret_cast<decltype(x.close)>(f("DialogClose"));
        x.getResult = reinterpret_cast<decltype(x.getResult)>(f("GetResult"));
        x.siteTabSheet = reinterpret_cast<decltype(x.siteTabSheet)>(f("ModuleSiteTabSheet"));
        // Only the entry points leave the library.
        EXPECT_EQ(h ? ::dlsym(h, "_ZN7modules8location20GlobalLocationModuleEv") : nullptr, nullptr);
        return x;
    }();
    return e;
}

QWidget* dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmLocationModuleRvw" && w->isVisible())
            return w;
    return nullptr;
}

QStringList boxes() {
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
            out << b->text();
            b->close();
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

class ModuleLibrary : public loctest::LocationTest {
protected:
    void SetUp() override {
        LocationTest::SetUp();
        if (HasFatalFailure())
            return;
        // The library reads the same settings files as this process.
        qputenv("CORVIX_SETTINGS", folder_->file("settings").toLocal8Bit());
        ASSERT_NE(module().localInit, nullptr);
    }
    void TearDown() override {
        qunsetenv("CORVIX_SETTINGS");
        LocationTest::TearDown();
    }
    std::pair<int32_t, QString> result() {
        int32_t id = -1;
        char buffer[256] = {};
        module().getResult(&id, buffer);
        return {id, QString::fromLatin1(buffer + 1, uint8_t(buffer[0]))};
    }
    QTabWidget* pages() { return dialog() ? dialog()->findChild<QTabWidget*>("pgcPseudoForms") : nullptr; }
    QPushButton* button(int page, const char* name) { return pages()->widget(page)->findChild<QPushButton*>(name); }
};

TEST_P(ModuleLibrary, HostsOpenPollAndCloseTheModuleThroughItsExports) {
    const Exports& m = module();
    static bool first = true;
    if (first) {
        first = false;
        // Before LocalInit nothing shows and the result stays as it was.
        m.invokeClerk(0, 5);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(result(), std::make_pair(0, QString()));
    }
    // Bad input: null addresses and a null parent are passed over.
    m.getResult(nullptr, nullptr);
    m.siteTabSheet(nullptr, 0);
    EXPECT_EQ(m.unloadReady(), 1);

    ASSERT_EQ(m.localInit(), 1);
    EXPECT_EQ(m.localInit(), 0);
    EXPECT_EQ(result(), std::make_pair(1002, QString("Already Initialized.")));

    m.invokeClerk(0, 0);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(result(), std::make_pair(0, QString("Dialog Invoked.")));
    ASSERT_EQ(pages()->count(), 3);
    EXPECT_EQ(pages()->tabText(2), "&Seat Assignment");

    // While a modify form of a tab is open the module may not be unloaded.
    int whileOpen = -1;
    loctest::Later([&] {
        whileOpen = m.unloadReady();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSeatAssignmentMod" && w->isVisible())
                w->findChild<QPushButton*>("btnCancel")->click();
    });
    pages()->setCurrentIndex(2);
    button(2, "btnAdd")->click();
    EXPECT_EQ(whileOpen, 0);
    EXPECT_EQ(m.unloadReady(), 1);

    // No location-modify library: said at every call.
    pages()->setCurrentIndex(0);
    boxes();
    button(0, "btnAdd")->click();
    button(0, "btnAdd")->click();
    EXPECT_EQ(boxes(), QStringList({"Could not find Ostrin.dll", "Could not find Ostrin.dll"}));

    // Closing flags the dialog; the close timer frees it.
    EXPECT_EQ(m.close(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(dialog() == nullptr, testsupport::WaitLimitAfter(3000));

    // Another host embeds the corporate tabs in its own window.
    QWidget host;
    new QVBoxLayout(&host);
    m.siteTabSheet(&host, 0);
    auto* embedded = host.findChild<QTabWidget*>("pgcPseudoForms");
    ASSERT_NE(embedded, nullptr);
    ASSERT_EQ(embedded->count(), 2);
    EXPECT_EQ(embedded->tabText(0), "&Sites");
    m.siteTabSheet(&host, 1);
    EXPECT_EQ(host.findChild<QTabWidget*>("pgcPseudoForms"), nullptr);
    m.close();
    m.localFinit();
    EXPECT_EQ(result(), std::make_pair(0, QString("Finalized")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ModuleLibrary, DB_ENGINES);

} // namespace
