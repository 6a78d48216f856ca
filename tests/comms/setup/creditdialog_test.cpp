// The credit setup dialog over real stores and the settings file: what it
// shows, what OK stores and which till updates it flags in file and SQL
// mode, Cancel, and the terminal configuration it builds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "comms/setup/fCredit.h"
#include "platform/libraries.h"
#include "services/modulebinder.h"
#include "services/registry.h"
#include "tests/comms/setup/commssite.h"
#include "tests/support/waitfor.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"

using namespace comms::setup;
using namespace commstest;

namespace {

constexpr int AreaKind = 5, SystemKind = 7;

void select(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

void ok(TfrmCredit& d) { QTest::mouseClick(d.cmbOK, Qt::LeftButton); }

struct Flags {
    bool area, system;
    bool operator==(const Flags&) const = default;
};
Flags flagsOf(const CommsSite& site) {
    Flags f{true, true};
    for (uint16_t id : {1, 2, 3}) {
        f.area = f.area && site.till(id).update(AreaKind) != 0;
        f.system = f.system && site.till(id).update(SystemKind) != 0;
    }
    return f;
}

void storeCardSettings() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.setCardTypeChoice(7);
    s.setCardAuthorisationChoice(5);
    s.setCardExpiryChoice(0);
    s.setCardTipsChoice(10);
    s.setCardApprovalDelay(45);
    s.setCardNumberMask("****");
    s.setCardItemCode(3);
    s.setCardItemText("Visa");
    s.setCardMerchantNumber(99);
    s.setCardBatchPath("/srv/batch");
}

} // namespace

TEST(CreditDialog, ShowsTheStoredSettingsAndTheProductsSortedWithNoneFirst) {
    CommsSite site;
    storeCardSettings();
    TfrmCredit d;
    ASSERT_EQ(d.cbxCard->count(), 4);
    EXPECT_EQ(d.cbxCard->itemText(0), " <None>");
    EXPECT_EQ(d.cbxCard->itemText(1), "Beer");
    EXPECT_EQ(d.cbxCard->itemText(3), "Wine");
    EXPECT_EQ(d.cbxCard->currentText(), "Wine");
    EXPECT_EQ(d.cbxAuth->currentText(), "Beer");
    EXPECT_EQ(d.cbxExpiry->currentText(), " <None>");
    EXPECT_EQ(d.cbxTips->currentText(), "Cola");
    EXPECT_EQ(d.txtADelay->text(), "45");
    EXPECT_EQ(d.smpMask->text(), "****");
    EXPECT_EQ(d.txtItemText->text(), "Visa");
    EXPECT_EQ(d.nedItemCode->text(), "3");
    EXPECT_EQ(d.numMerchant->text(), "99");
    EXPECT_EQ(d.txtBatch->text(), "/srv/batch");
    EXPECT_EQ(d.txtCodeVers->text(), "None");
    EXPECT_EQ(d.cbxCreditSW->currentText(), "Protobase");
    EXPECT_EQ(d.pgCreditType->currentIndex(), 0);
}

// Which change marks which update of every till, in file mode; the
// settings file is rewritten on every OK.
TEST(CreditDialog, OkStoresTheChangesRewritesTheFileAndFlagsTheUpdatesTheyNeed) {
    struct Case {
        const char* what;
        std::function<void(TfrmCredit&)> edit;
        Flags flags;
    };
    const Case cases[] = {
        {"nothing", [](TfrmCredit&) {}, {false, false}},
        {"tips item", [](TfrmCredit& d) { select(d.cbxTips, "Beer"); }, {true, false}},
        {"approval delay", [](TfrmCredit& d) { d.txtADelay->setText("60"); }, {false, true}},
        {"delay out of range", [](TfrmCredit& d) { d.txtADelay->setText("200"); }, {false, false}},
        {"card item and delay", [](TfrmCredit& d) {
             select(d.cbxCard, "Cola");
             d.txtADelay->setText("10");
         }, {true, true}},
        {"mask, item text and code", [](TfrmCredit& d) {
             d.smpMask->setText("**__");
             d.txtItemText->setText("Amex");
             d.nedItemCode->setText("12");
         }, {false, false}},
    };
    for (const Case& c : cases) {
        CommsSite site;
        storeCardSettings();
        QFile::remove(tillstore::SystemSettingsPath());
        {
            TfrmCredit d;
            c.edit(d);
            ok(d);
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flagsOf(site), c.flags);
        const tillstore::SystemSettingsStruct file = site.settingsFile();
        for (const tillstore::SystemSettingsStruct& s : {tillstore::SystemSettings(), file}) {
            EXPECT_EQ(s.cardTipsChoice(), QString(c.what) == "tips item" ? 5 : 10);
            EXPECT_EQ(s.cardApprovalDelay(), QString(c.what) == "approval delay" ? 60
                                             : QString(c.what) == "card item and delay" ? 10 : 45);
            EXPECT_EQ(s.cardTypeChoice(), QString(c.what) == "card item and delay" ? 10 : 7);
            EXPECT_EQ(s.cardNumberMask(), QString(c.what).startsWith("mask") ? "**__" : "****");
            EXPECT_EQ(s.cardItemText(), QString(c.what).startsWith("mask") ? "Amex" : "Visa");
            EXPECT_EQ(s.cardItemCode(), QString(c.what).startsWith("mask") ? 12 : 3);
            EXPECT_EQ(s.cardBatchPath(), "/srv/batch");
        }
    }
}

TEST(CreditDialog, AnItemGoneFromTheProductsShowsNoneAndOkStoresNoItem) {
    CommsSite site;
    storeCardSettings();
    tillstore::SystemSettings().setCardTypeChoice(99);
    {
        TfrmCredit d;
        EXPECT_EQ(d.cbxCard->currentText(), " <None>");
        ok(d);
    }
    EXPECT_EQ(tillstore::SystemSettings().cardTypeChoice(), 0);
    EXPECT_EQ(flagsOf(site), (Flags{true, false}));
}

TEST(CreditDialog, TheInputFolderSoftwareStaysSelectedThroughOk) {
    CommsSite site;
    storeCardSettings();
    tillstore::SystemSettings().setCardSoftwareChoice(1);
    tillstore::SystemSettings().setCardPaymentFile("/srv/in/x");
    {
        TfrmCredit d;
        EXPECT_EQ(d.pgCreditType->currentIndex(), 1);
        EXPECT_EQ(d.txtTPInput->text(), "/srv/in/x");
        ok(d);
    }
    EXPECT_EQ(tillstore::SystemSettings().cardSoftwareChoice(), 1);
    EXPECT_EQ(flagsOf(site), (Flags{false, false}));
    {
        TfrmCredit d;
        select(d.cbxCreditSW, "Protobase");
        EXPECT_EQ(d.pgCreditType->currentIndex(), 0);
        ok(d);
    }
    EXPECT_EQ(tillstore::SystemSettings().cardSoftwareChoice(), 0);
    EXPECT_EQ(flagsOf(site), (Flags{false, true}));
}

TEST(CreditDialog, CancelKeepsEvenTheFilesAndFoldersChosenBeforeIt) {
    CommsSite site;
    storeCardSettings();
    tillstore::SystemSettings().setSqlMode(0);
    const tillstore::SystemSettingsStruct before = tillstore::SystemSettings();
    {
        TfrmCredit d;
        d.ChooseProgramFile = [](const QString&) { return QStringLiteral("/opt/pb/protobase.exe"); };
        d.ChooseInputFolder = [](const QString&) { return QStringLiteral("/srv/in/file"); };
        d.ChooseBatchFolder = [](const QString&) { return QStringLiteral("/srv/other"); };
        QTest::mouseClick(d.btnFWUpdate, Qt::LeftButton);
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QTest::mouseClick(d.btnBatch, Qt::LeftButton);
        EXPECT_EQ(d.txtCodeVers->text(), "/opt/pb/protobase.exe");
        select(d.cbxTips, "Beer");
        QTest::mouseClick(d.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tillstore::SystemSettings().data()), 4152),
              QByteArray(reinterpret_cast<const char*>(before.data()), 4152));
    {
        TfrmCredit d;
        d.ChooseProgramFile = [](const QString&) { return QStringLiteral("/opt/pb/protobase.exe"); };
        QTest::mouseClick(d.btnFWUpdate, Qt::LeftButton);
        ok(d);
    }
    EXPECT_EQ(tillstore::SystemSettings().cardRequestFile(), "/opt/pb/protobase.exe");
    EXPECT_EQ(site.settingsFile().cardRequestFile(), "/opt/pb/protobase.exe");
}

TEST(CreditDialog, ConfigureBuildsTheTerminalConfigurationBesideTheApprovalProgram) {
    CommsSite site;
    QDir(site.folder.path()).mkdir("pb");
    site.folder.write("pbconfig.mas", "MASTER");
    site.folder.write("terminal.tpl", "T;");
    TfrmCredit d;
    d.ChooseProgramFile = [&](const QString&) { return site.folder.file("pb/protobase.exe"); };
    QTest::mouseClick(d.btnFWUpdate, Qt::LeftButton);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(site.folder.read("pb/pbconfig.cfg"),
              "MASTER\r\n\r\nDefine Terminals\r\n\r\n\r\nTerminal=1\r\nT;\r\nTerminal=2\r\nT;\r\nTerminal=3\r\nT;");
}

class CreditDialogSql : public ::testing::Test {
protected:
    void SetUp() override {
        platform::unloadLibraries();
        updates::SQLDataAccessCore::ResetForTests();
        qputenv("STANDIN_LOG", QFile::encodeName(site.folder.file("calls.log")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMMS_STANDIN_DIR "/libQuenby.so"), site.folder.file("libQuenby.so")));
        updates::SetDataAccessLibraryPath(site.folder.path() + "Quenby.dll");
        updates::SQLDataAccessCore::CreateLoadedLibraries();
        storeCardSettings();
        tillstore::SystemSettings().setSqlMode(1);
        // The back office's saleable items; the PLU store's "Wine" is not
        // offered in SQL mode.
        TfrmCredit::SqlItemSource() = [] {
            return std::vector<std::pair<QString, int32_t>>{{QStringLiteral("Beer"), 5}, {QStringLiteral("Ale"), 9}};
        };
    }
    void TearDown() override {
        TfrmCredit::SqlItemSource() = nullptr;
        platform::unloadLibraries();
        updates::SQLDataAccessCore::ResetForTests();
        qunsetenv("STANDIN_LOG");
        tillstore::SystemSettings().setSqlMode(0);
    }
    // The library's calls so far, once the data-access worker has made
    // every call the dialog handed it.
    QStringList calls() const {
        EXPECT_TRUE(testsupport::waitFor([] { return services::DataAccessWorker().Waiting() == 0; }));
        QStringList out = QString::fromLatin1(site.folder.read("calls.log")).split('\n');
        out.removeAll(QString());
        return out;
    }
    CommsSite site;
};

TEST_F(CreditDialogSql, ChangingOnlyTheTipsItemQueuesTheOptionsReadBackAndTheAreaUpdate) {
    {
        TfrmCredit d;
        EXPECT_EQ(d.cbxTips->findText("Wine"), -1);
        EXPECT_EQ(d.cbxTips->itemText(1), "Ale");
        select(d.cbxTips, "Beer");
        ok(d);
    }
    EXPECT_EQ(calls(), QStringList({"SetTillUpdate2(1,27,,100)", "SetTillUpdate(0,5,)"}));
    EXPECT_EQ(flagsOf(site), (Flags{false, false}));
    EXPECT_EQ(tillstore::SystemSettings().cardTipsChoice(), 5);
}

TEST_F(CreditDialogSql, ADelayChangeQueuesTheSystemUpdateAndAnUnchangedOkQueuesNothing) {
    const QString sys = services::regsection::SystemSettings;
    services::WriteRegString("CC_CreditBatch", "/srv/sql-batch", sys, services::HKEY_LOCAL_MACHINE);
    {
        TfrmCredit d;
        EXPECT_EQ(d.txtBatch->text(), "/srv/sql-batch");
        ok(d);
    }
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(services::ReadRegString("CC_CreditBatch", sys, services::HKEY_LOCAL_MACHINE), "/srv/sql-batch");
    {
        TfrmCredit d;
        d.ChooseBatchFolder = [](const QString&) { return QStringLiteral("/srv/b2"); };
        QTest::mouseClick(d.btnBatch, Qt::LeftButton);
        ok(d);
    }
    EXPECT_EQ(services::ReadRegString("CC_CreditBatch", sys, services::HKEY_LOCAL_MACHINE), "/srv/b2");
    EXPECT_TRUE(calls().isEmpty());
    {
        TfrmCredit d;
        // No back office answers: the delay option reads as its default.
        EXPECT_EQ(d.txtADelay->text(), "30");
        d.txtADelay->setText("90");
        ok(d);
    }
    EXPECT_EQ(calls(), QStringList({"SetTillUpdate2(1,27,,100)", "SetTillUpdate(0,7,)"}));
}
