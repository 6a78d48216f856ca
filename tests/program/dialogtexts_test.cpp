// The setup dialogs' texts in the real program with a language library that
// answers "T:" and the text: opened through the dialog registry with every
// page made, each shown caption, heading, title and menu item has passed the
// library exactly once, and the texts that are data not at all.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTreeView>

#include "components/fDialog.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "services/languagebinding.h"
#include "setup/system/fSystem.h"
#include "setup/system/systempage.h"
#include "platform/libraries.h"
#include "shell/fmain.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

namespace {

// A control inside the dialog the operator sees once its page is current:
// nothing on the way up is hidden but the pages a stack keeps out of view.
bool onSomePage(const QWidget* w, const QWidget* dialog) {
    for (const QWidget* p = w; p && p != dialog; p = p->parentWidget()) {
        if (p->isWindow()) return false;
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    }
    return true;
}

// The page of a tab control (or any stack) the control is on; none outside one.
QString pageOf(const QWidget* w, const QWidget* dialog) {
    QString page;
    for (const QWidget* p = w; p && p != dialog; p = p->parentWidget())
        if (qobject_cast<const QStackedWidget*>(p->parentWidget()) && page.isEmpty()) page = p->objectName();
    return page;
}

struct Shown {
    QString page;   // the page it is on, if any
    QString where;  // the control and what of it
    QString text;
};

// Every text the dialog shows as a caption, heading, title or menu item.
// Tool buttons keep their texts untranslated.
QList<Shown> shownTexts(QWidget* dialog) {
    QList<Shown> out;
    const QWidget* current = dialog;
    const auto add = [&](const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty()) out.push_back({pageOf(current, dialog), where, text});
    };
    add(QStringLiteral("title"), dialog->windowTitle());
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        current = w;
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) add(QStringLiteral("menu ") + menu->objectName(), a->text());
            continue;
        }
        if (!onSomePage(w, dialog)) continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (auto* l = qobject_cast<QLabel*>(w)) add(name, l->text());
        else if (qobject_cast<QToolButton*>(w)) continue;
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) add(name, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) add(name, g->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && !tabs->tabBar()->isHidden())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) add(name + QStringLiteral(" tab"), tabs->tabText(i));
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // A record grid's view is its "table".
            const QString list = view->objectName() == QLatin1String("table") ? view->parentWidget()->objectName() : name;
            QAbstractItemModel* m = view->model();
            QHeaderView* header = nullptr;
            if (auto* t = qobject_cast<QTableView*>(view)) header = t->horizontalHeader();
            if (auto* t = qobject_cast<QTreeView*>(view)) header = t->header();
            if (!m || !header || header->isHidden()) continue;
            // The record grid draws its headings cut and lower-cased; the
            // whole heading is its tip.
            for (int c = 0; c < m->columnCount(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
                const QString tip = m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
                add(list + QStringLiteral(" heading"),
                    tip.isEmpty() ? m->headerData(c, Qt::Horizontal).toString() : tip);
            }
        }
    }
    return out;
}

class DialogTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM_STANDIN_DIR "/prefix/libLexwyn.so"), home.file("libLexwyn.so")));
        services::ForgetLanguageLibrary();
        platform::SettingsStore::reset();
        programtest::startInProcess(window);
        seed();
    }
    void TearDown() override {
        programtest::endInProcess(window);
        services::ForgetLanguageLibrary();
        platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
    }
    // A PLU named "Lager" and a till named "Front Bar": data the dialogs show as stored.
    void seed() {
        tillstore::RecordStores& st = *tillstore::RecordStores::instance();
        tillstore::Record<tillstore::ProdStruct> p;
        p.Construct();
        p.Clear();
        p.setNumber(5);
        p.setChanged(0);
        p.setDescription(QStringLiteral("Lager"));
        st.store(tillstore::StoreKind::PLU).PutRecord(5, p.data(), 0, tillstore::ProdStruct::Size);
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(3);
        t.SetDefaults();
        t.setName(QStringLiteral("Front Bar"));
        st.tills().AddRecord(t.data(), t.data(), true);
        ASSERT_TRUE(st.store(tillstore::StoreKind::PLU).SaveFile());
        ASSERT_TRUE(st.tills().SaveFile());
    }
    // Opens the dialog through the registry, makes every page (and visits
    // each as `visit` does) and hands it to `check` before cancelling it.
    bool whenOpen(services::DialogId id, const std::function<void(components::TfrmDialog&)>& visit,
                  const std::function<void(components::TfrmDialog&)>& check) {
        bool driven = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<components::TfrmDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            poll.stop();
            d->BuildAllPages();
            if (visit) visit(*d);
            check(*d);
            driven = true;
            d->reject();
        });
        poll.start();
        if (!services::OpenDialog(id, window.get())) return false;
        return testsupport::waitFor([&] { return driven && !QApplication::activeModalWidget(); });
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
};

// True when some list or grid of the dialog shows the text in a cell.
bool inSomeCell(QWidget* dialog, const QString& text) {
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = view->model();
        if (!m) continue;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == text) return true;
    }
    return false;
}

// The system setup's pages are reached through its tree: each node is made
// current once, as the operator's click makes it. The warnings some nodes
// give are translated once too.
void visitSystemTree(components::TfrmDialog& d) {
    auto* system = qobject_cast<setup::system::TfrmSystem*>(&d);
    ASSERT_NE(system, nullptr);
    QStringList warned;
    system->ShowWarning = [&](const QString& text, const QString& title) { warned << text << title; };
    for (QTreeWidgetItemIterator it(system->otlSystem); *it; ++it) system->otlSystem->setCurrentItem(*it);
    system->ShowWarning = nullptr;
    EXPECT_FALSE(warned.isEmpty());
    for (const QString& text : warned)
        EXPECT_TRUE(text.startsWith(QStringLiteral("T:")) && !text.startsWith(QStringLiteral("T:T:")))
            << text.toStdString();
}

struct Case {
    const char* name;
    services::DialogId id;
    std::function<void(components::TfrmDialog&)> visit;
    // Stored names the dialog shows in its lists as they are.
    QStringList data;
    // Pages that keep the captions they were built with.
    QStringList designedPages;
    // Lists whose headings stand as written.
    QStringList plainHeadings{};
};

// The system setup translates a page designed disabled when it is first
// shown; the others keep their captions.
QStringList systemDesignedPages() {
    QStringList pages;
    for (int i = 0; i < setup::system::SystemPageCount; ++i)
        if (!setup::system::SystemPageDesignedDisabled(i)) pages << QString::fromLatin1(setup::system::SystemPageName(i));
    return pages;
}

const Case cases[] = {
    {"products", services::DialogId::Products, {}, {"Lager"}, {}},
    {"locations", services::DialogId::Locations, {}, {}, {}, {"ggQOH"}},
    {"tills", services::DialogId::Tills, {}, {"Front Bar"}, {}},
    {"clerks", services::DialogId::Clerks, {}, {}, {}},
    {"members", services::DialogId::Members, {}, {}, {}},
    {"system", services::DialogId::SystemSetup, visitSystemTree, {}, systemDesignedPages()},
    {"keypads", services::DialogId::Keypads, {}, {}, {}},
    {"communications", services::DialogId::Communications, {}, {}, {}, {"ggPorts"}},
    {"credit", services::DialogId::Credit, {}, {}, {}},
    {"loyalty", services::DialogId::Loyalty, {}, {}, {}},
    {"tillmanager", services::DialogId::TillManager, {}, {}, {},
     {"ggAllTills", "ggTill", "ggFirmwareMismatch", "ggBoot"}},
    {"tablerestore", services::DialogId::TableRestore, {}, {}, {}, {"ggRestore"}},
    {"cashup", services::DialogId::CashUp, {}, {}, {}, {"ggTakings", "ggSaleHeader", "ggSaleItems"}},
};

} // namespace

class EachDialog : public DialogTexts, public ::testing::WithParamInterface<Case> {};

TEST_P(EachDialog, EveryShownTextPassesTheLanguageLibraryOnce) {
    const Case& c = GetParam();
    ASSERT_TRUE(whenOpen(c.id, c.visit, [&](components::TfrmDialog& d) {
        for (const Shown& s : shownTexts(&d)) {
            const std::string at = (s.page + QLatin1Char(' ') + s.where + QStringLiteral(": ") + s.text).toStdString();
            EXPECT_FALSE(s.text.contains(QStringLiteral("T:T:"))) << at;
            // A form of tag 0 keeps its caption.
            const bool plain = (s.where == QLatin1String("title") && d.Tag == 0) || c.designedPages.contains(s.page) ||
                               (c.plainHeadings.contains(s.where.section(QLatin1Char(' '), 0, 0)) &&
                                s.where.endsWith(QLatin1String(" heading")));
            if (!plain) { EXPECT_TRUE(s.text.startsWith(QStringLiteral("T:"))) << at; }
        }
        for (const QString& name : c.data) {
            EXPECT_TRUE(inSomeCell(&d, name)) << name.toStdString();
            EXPECT_FALSE(inSomeCell(&d, QStringLiteral("T:") + name)) << name.toStdString();
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(SetupDialogs, EachDialog, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
