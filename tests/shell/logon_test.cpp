#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>

#include "platform/activity.h"
#include "platform/localtables.h"
#include "shell/fLogon.h"
#include "shell/logon.h"
#include "services/registry.h"
#include "tests/shell/mainui_fixture.h"

using mainuitest::MainUiFixture;
using namespace shell;
using namespace services;

namespace {

struct Typed {
    bool byName = false;
    QString name;
    int id = 0;
    QString password;
};

// A window in file mode with clerk logon on and three clerks; clerk type 2
// denies right 12, type 9 does not exist.
struct LogonFixture : MainUiFixture {
    std::unique_ptr<platform::LocalDatabase> db;
    QList<Typed> attempts;  // what the logon window gets typed, one per showing
    QStringList errors;
    int shown = 0;
    int toolBarLoads = 0;
    bool shutdownAsked = false;

    LogonFixture() {
        db = std::make_unique<platform::LocalDatabase>("CorvixDB", folder.path() + "Corvix32DB");
        db->exec("create table Clerks (ID integer primary key, Name char(100), Type integer, Password integer)");
        db->exec("insert into Clerks (ID, Name, Type, Password) values (1, 'Ann', 1, 1234), (2, 'O''Brien \"Jo\"', 2, 55),"
                 " (3, 'Ann', 9, 777), (4, 'Zero', 1, 0)");
        setClerkTypeRights([](int32_t type) -> std::optional<AccessRights> {
            if (type == 9) return std::nullopt;
            AccessRights r{};
            if (type == 2) r[12] = 1;
            return r;
        });
        tillstore::SystemSettings().setClerkLogonAtServer(1);
        close();
        MainUiHost h = host();
        h.localDatabase = [this] { return db.get(); };
        h.terminateApplication = [this] { shutdownAsked = true; };
        h.loadUserToolButtons = [this] { ++toolBarLoads; };
        h.runLogonWindow = [this](TfrmVELLogon& w) {
            ++shown;
            w.showError = [this](const QString& text, const QString& caption) { errors << text + "|" + caption; };
            while (!attempts.isEmpty() && w.result() == 0) {
                const Typed t = attempts.takeFirst();
                w.chkName->setChecked(t.byName);
                w.chkNameClick();
                w.txtName->setText(t.name);
                w.nedID->setValue(t.id);
                w.nedPassword->setText(t.password);
                if (t.password == "<shutdown>")
                    w.Button1->click();
                else
                    w.btnLogon->click();
                if (w.result() != 0) break;
            }
        };
        open(h);
        LogOffClerk();
        // Lines are read back from the ones kept while no sink takes them,
        // whatever an earlier test left installed.
        platform::setActivitySink(nullptr);
    }
    ~LogonFixture() {
        setClerkTypeRights(nullptr);
        SetMasterPassword(QString());
    }
};

} // namespace

TEST(Logon, RightClerkLogsOnWithTheTypesRights) {
    LogonFixture f;
    f.attempts = {{false, "", 2, "55"}};
    f.ui->ShowLogon();
    EXPECT_EQ(f.shown, 1);
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ((*LogonClerk().Rights)[12], 1);
    EXPECT_TRUE(f.ui->pnlLogoff->isVisible() || !f.ui->pnlLogoff->isHidden());
    EXPECT_EQ(f.ui->btnLogoff->toolTip(), "Logoff O'Brien \"Jo\"");
    // Right 12 denied: both till manager items hidden.
    EXPECT_FALSE(f.item("UpdateManager1")->isVisible());
    EXPECT_FALSE(f.item("TillManager1")->isVisible());
    EXPECT_TRUE(f.window->isVisible());
}

TEST(Logon, WrongPasswordsAreRefusedWithTheMessage) {
    LogonFixture f;
    // Wrong password; unknown number; a text that is no number does not log
    // on the clerk whose password is 0; then the right one.
    f.attempts = {{false, "", 1, "1235"}, {false, "", 42, "1234"}, {false, "", 4, "abc"}, {false, "", 4, ""},
                  {false, "", 1, "1234"}};
    f.ui->ShowLogon();
    EXPECT_EQ(f.errors, QStringList(4, "Incorrect password|Error"));
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ(f.ui->btnLogoff->toolTip(), "Logoff Ann");
}

TEST(Logon, NameModeMatchesLiterallyAndTheFirstMatchingRowWins) {
    LogonFixture f;
    f.attempts = {{true, "O'Brien \"Jo\"", 0, "55"}};
    f.ui->ShowLogon();
    EXPECT_TRUE(LoggedOn());
    LogOffClerk();
    // Two clerks named Ann: the one whose password matches; its type does not
    // exist, so no right is given.
    f.attempts = {{true, "Ann", 0, "777"}};
    f.ui->ShowLogon();
    ASSERT_TRUE(LoggedOn());
    AccessRights none;
    none.fill(1);
    EXPECT_EQ(*LogonClerk().Rights, none);
    EXPECT_FALSE(f.item("TillManager1")->isVisible());
    // The choice and the typed name are remembered for the next logon.
    EXPECT_EQ(services::ReadRegInteger("chkName", LogonPropertiesSection, services::HKEY_CURRENT_USER, -1), 1);
    EXPECT_EQ(services::ReadRegString("txtName", LogonPropertiesSection, services::HKEY_CURRENT_USER), "Ann");
}

TEST(Logon, LogoffShowsTheLogonAgainUnlessAModuleDialogIsOpen) {
    LogonFixture f;
    bool dialogOpen = true;
    f.ui->host().modifyDialogsOpen = [&] { return dialogOpen; };
    f.attempts = {{false, "", 2, "55"}};
    f.ui->ShowLogon();
    ASSERT_TRUE(LoggedOn());
    f.ui->btnLogoff->click();
    EXPECT_EQ(f.warnings, QStringList{"Close all Modify dialods before logging off!"});
    EXPECT_TRUE(LoggedOn());
    dialogOpen = false;
    SetMasterPassword("4711");
    f.attempts = {{false, "", 0, "4711"}};
    f.ui->btnLogoff->click();
    EXPECT_EQ(f.shown, 2);
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ(*LogonClerk().Rights, MasterRights());
    EXPECT_EQ(f.ui->btnLogoff->toolTip(), "Logoff Master");
    EXPECT_TRUE(f.item("UpdateManager1")->isVisible());
}

TEST(Logon, MasterPasswordIsASettingAndEveryUseIsJournalled) {
    LogonFixture f;
    platform::takeUnsunkActivity();
    // None set: no service logon at all.
    LogonAttempt a;
    a.password = "0";
    EXPECT_EQ(CheckLogonCredentials(a, false, nullptr).outcome, LogonOutcome::Refused);
    ASSERT_TRUE(SetMasterPassword("31415"));
    EXPECT_FALSE(SetMasterPassword("31x15"));
    // Only a digest is kept.
    EXPECT_FALSE(platform::SettingsStore::machine().valueNames(services::RegSectionKey(services::regsection::SystemSettings)).isEmpty());
    EXPECT_NE(services::ReadRegString(kMasterPasswordDigest, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE), "31415");
    a.password = "31415";
    EXPECT_EQ(CheckLogonCredentials(a, true, nullptr).outcome, LogonOutcome::Master);
    EXPECT_FALSE(LogonClerk().Clerk.has_value());
    a.password = "31416";
    EXPECT_EQ(CheckLogonCredentials(a, false, f.db.get()).outcome, LogonOutcome::Refused);
    EXPECT_FALSE(LoggedOn());
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Logon Master"});
}

TEST(Logon, MasterPasswordDigestIsASlowSaltedHashWithItsCost) {
    LogonFixture f;
    ASSERT_TRUE(SetMasterPassword("31415"));
    const QString first = services::ReadRegString(kMasterPasswordDigest, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(first.startsWith("scrypt$32768$8$1$")) << first.toStdString();
    EXPECT_EQ(first.size(), QString("scrypt$32768$8$1$").size() + 64);
    // The same password set again gets its own salt, so another digest.
    ASSERT_TRUE(SetMasterPassword("31415"));
    EXPECT_NE(ReadRegString(kMasterPasswordDigest, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE), first);
    EXPECT_TRUE(MasterPasswordAccepted(31415));
    EXPECT_FALSE(MasterPasswordAccepted(31416));
    // A digest whose cost was tampered with, or an old bare SHA-256, never matches.
    const QString kept = ReadRegString(kMasterPasswordDigest, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    for (const QString& bad : {QString(kept).replace("$32768$", "$3$"), QString(kept).replace("$32768$", "$2097152$"),
                               kept.section('$', 4)}) {
        services::WriteRegString(kMasterPasswordDigest, bad, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(MasterPasswordAccepted(31415)) << bad.toStdString();
    }
}

TEST(Logon, ShutdownEndsTheProgramWithoutALogon) {
    LogonFixture f;
    f.attempts = {{false, "", 0, "<shutdown>"}};
    f.ui->ShowLogon();
    EXPECT_TRUE(f.shutdownAsked);
    EXPECT_EQ(*LogonClerk().Rights, MasterRights());
}

TEST(Logon, NoClerksMeansNoLogonWindow) {
    LogonFixture f;
    f.db->exec("delete from Clerks");
    f.ui->ShowLogon();
    EXPECT_EQ(f.shown, 0);
    EXPECT_TRUE(LoggedOn());
    EXPECT_TRUE(f.window->isVisible());
}

TEST(Logon, SqlModeClerksFromTheBackOffice) {
    LogonFixture f;
    setBackOfficeClerkLookup([](bool byName, const QString& name, int32_t id) {
        std::vector<BackOfficeClerk> out;
        if (!byName && id == 8) out.push_back({8, "Bo Office", "12", {3, 12, 60}});
        return out;
    });
    LogonAttempt a;
    a.id = 8;
    a.password = "012";
    EXPECT_EQ(CheckLogonCredentials(a, true, nullptr).outcome, LogonOutcome::Clerk);
    const AccessRights& r = *LogonClerk().Rights;
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(r[12], 0);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(LogonClerk().Clerk->ID, 8);
    a.password = "x";
    EXPECT_EQ(CheckLogonCredentials(a, true, nullptr).outcome, LogonOutcome::Refused);
    setBackOfficeClerkLookup(nullptr);
}

TEST(Logon, AccessRightNumbersInSqlMode) {
    const int sql[13] = {0, 1, 6, 7, 5, 9, 12, 11, 8, 4, 17, 20, 21};
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(MapAccessRight(r, true), sql[r]);
        EXPECT_EQ(MapAccessRight(r, false), r);
    }
    EXPECT_EQ(MapAccessRight(30, true), 30);
    EXPECT_EQ(PasswordNumber(" 42 "), 42);
    EXPECT_FALSE(PasswordNumber("4 2").has_value());
    EXPECT_FALSE(PasswordNumber("").has_value());
}

TEST(Logon, UnreadableClerksTableStillAsksForALogon) {
    LogonFixture f;
    f.ui->host().localDatabase = [] { return nullptr; };
    f.attempts = {{false, "", 1, "1234"}};
    f.ui->ShowLogon();
    EXPECT_EQ(f.shown, 1);
    EXPECT_FALSE(LoggedOn());
    EXPECT_EQ(f.errors, QStringList{"Incorrect password|Error"});
}

// The tool bar is rebuilt once each time the logged-on clerk (and so the
// rights it is built for) changes, and not when nothing changed.
TEST(Logon, ToolBarIsRebuiltOnceForEveryChangeOfClerk) {
    LogonFixture f;
    f.attempts = {{false, "", 1, "1235"}, {false, "", 1, "1234"}};
    f.ui->ShowLogon();
    EXPECT_EQ(f.toolBarLoads, 1);
    f.ui->ShowLogon();  // already logged on
    EXPECT_EQ(f.toolBarLoads, 1);
    f.attempts = {{false, "", 2, "55"}};
    f.ui->btnLogoff->click();
    EXPECT_EQ(f.toolBarLoads, 2);
    // Logoff with no logon asked any more: nobody is logged on afterwards.
    tillstore::SystemSettings().setClerkLogonAtServer(0);
    f.ui->btnLogoff->click();
    EXPECT_FALSE(LoggedOn());
    EXPECT_EQ(f.toolBarLoads, 3);
    f.ui->btnLogoff->click();  // nobody to log off
    EXPECT_EQ(f.toolBarLoads, 3);
    // An empty Clerks table gives every right at once.
    f.db->exec("delete from Clerks");
    f.ui->ShowLogon();
    EXPECT_EQ(*LogonClerk().Rights, MasterRights());
    EXPECT_EQ(f.toolBarLoads, 4);
    // A logon window left without a logon changes nothing.
    tillstore::SystemSettings().setClerkLogonAtServer(1);
    f.db->exec("insert into Clerks (ID, Name, Type, Password) values (1, 'Ann', 1, 1234)");
    f.attempts = {{false, "", 1, "1"}};
    f.ui->btnLogoff->click();
    EXPECT_FALSE(LoggedOn());
    EXPECT_EQ(f.toolBarLoads, 5);  // the logoff itself
    f.attempts = {{false, "", 1, "1"}};
    f.ui->ShowLogon();
    EXPECT_EQ(f.toolBarLoads, 5);
}
