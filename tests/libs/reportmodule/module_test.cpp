// The built libBrekkon.so as a program loads it: by file name, its C entry
// points looked up by name, the report form shown modally inside the call,
// and the report definitions that ship beside it.

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QLibrary>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "tests/libs/reportmodule/reportfixture.h"
#include "tests/support/waitfor.h"

namespace {

QWidget* reportForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmReportMain") && w->isVisible()) return w;
    return nullptr;
}

TEST(BrekkonLibrary, ExportsTheModuleEntriesAndShowsTheReportForm) {
    reporttest::ReportFolder folder;
    // The library finds the program folder as the program does.
    qputenv("CORVIX_HOME", folder.path().toLocal8Bit());
    QLibrary lib(QStringLiteral(BREKKON_LIBRARY));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    using Launch = void (*)(uintptr_t, int32_t, double, const char*);
    using SetStart = void (*)(double, const char*);
    using Handle = void (*)(uintptr_t);
    using Version = const char* (*)();
    using Plain = void (*)();
    auto launch = reinterpret_cast<Launch>(lib.resolve("LaunchReportModule"));
    auto setStart = reinterpret_cast<SetStart>(lib.resolve("SetTradeDayStart"));
    auto invoke = reinterpret_cast<Handle>(lib.resolve("DialogInvokeHandle"));
    auto version = reinterpret_cast<Version>(lib.resolve("ModuleVersion"));
    auto clear = reinterpret_cast<Plain>(lib.resolve("DialogClear"));
    auto reset = reinterpret_cast<Plain>(lib.resolve("DialogReset"));
    ASSERT_TRUE(launch && setStart && invoke && version && clear && reset);
    // Nothing else leaves the library.
    EXPECT_EQ(lib.resolve("_ZN12reportmodule18LaunchReportModuleEidRK7QString"), nullptr);

    EXPECT_STREQ(version(), "0.0.1");
    clear();
    reset();

    auto nodesShown = [](auto call) {
        int nodes = -1;
        QString title;
        QTimer::singleShot(0, [&] {
            QWidget* form = reportForm();
            ASSERT_NE(form, nullptr);
            title = form->windowTitle();
            nodes = form->findChild<QTreeWidget*>("trvReports")->topLevelItemCount();
            QTest::mouseClick(form->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        });
        call();
        EXPECT_EQ(reportForm(), nullptr);
        EXPECT_EQ(title, QString("Reports v0.2.17"));
        return nodes;
    };
    EXPECT_EQ(nodesShown([&] { launch(0, 1, 38047.25, ""); }), 27);
    EXPECT_EQ(nodesShown([&] { launch(0, 0, 38047.25, nullptr); }), 5);
    setStart(38047.25, "text");
    EXPECT_EQ(nodesShown([&] { invoke(0); }), 5);
    // The library's first use made and filled its text table.
    EXPECT_EQ(folder.value("SELECT Description FROM tblReportLanguage WHERE ID = 782").toString(), QString("Price List"));

    // A report whose definition the program folder lacks is run from the
    // copy that ships beside the library: printed (to the PDF printer)
    // with its title.
    ASSERT_TRUE(QFile::remove(folder.file("_45BK/_45BK_6.bkr")));
    ASSERT_TRUE(QFile::exists(QFileInfo(QStringLiteral(BREKKON_LIBRARY)).absolutePath() + "/_45BK/_45BK_6.bkr"));
    bool printed = false;
    QTimer::singleShot(0, [&] {
        QWidget* form = reportForm();
        ASSERT_NE(form, nullptr);
        auto* tree = form->findChild<QTreeWidget*>("trvReports");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 6) tree->setCurrentItem(tree->topLevelItem(i));
        auto* range = form->findChild<QComboBox*>("cbxDateRange");
        const int today = range->findText("Today");
        auto* print = form->findChild<QPushButton*>("btnPrint");
        if (today >= 0 && print->isEnabled()) {
            range->setCurrentIndex(today);
            emit range->activated(today);
            QTest::mouseClick(print, Qt::LeftButton);
            printed = true;
        }
        QTest::mouseClick(form->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    launch(0, 1, 38047.25, "");
    ASSERT_TRUE(printed);
    const QStringList pdfs = QDir(folder.file("Prints")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    QProcess text;
    text.start("pdftotext", {"-layout", folder.file("Prints/" + pdfs.first()), "-"});
    ASSERT_TRUE(text.waitForFinished(testsupport::WaitLimitMs));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Media, Clerk & Group Summary"));
    qunsetenv("CORVIX_HOME");
}

} // namespace
