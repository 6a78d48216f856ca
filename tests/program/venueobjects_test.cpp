// The running program in SQL mode answers the back-office loaders through
// the venue objects: the source it installs finds a till with its ports, the
// till's location and the prompts as they are stored, and the till update
// queue the data-access library writes is the one the objects read and
// write, receipts queued as printer rows. On SQLite and on the PostgreSQL
// server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/app/appmgr.h"
#include "framework/db/director.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/backofficesource.h"
#include "objects/venue/keypad.h"
#include "objects/venue/country.h"
#include "objects/venue/department.h"
#include "objects/venue/promoitem.h"
#include "objects/venue/rule.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuestores.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "updates/backoffice.h"
#include "updates/sqldataaccesscore.h"

namespace {

using framework::db::TBackend;

// The library keeps the settings folder it first read: both runs share one.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramVenueObjects : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("vo"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The back office as the set-up step makes it, and a till with a
        // printer port, its location and a prompt.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblTillPort (TillID, ListPosition, PortNumber, PortTypeID, BaudRate) values (201, 1, 2, 9, 9600)",
              "insert into tblTillPrompt (LogicalID, Description, Definition) values (14, 'Total', 'TOTAL DUE')",
              "update tblLocation set HeaderText = 'Welcome' where ID = 101"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // The settings block the start reads, named after the program.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        if (window)
            programtest::endInProcess(window);
        // The program's application manager (and its "GLOBAL") would
        // outlive the start and keep this back office for the next.
        framework::FreeAppMgr();
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("vo"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    qint64 rows(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

TEST_P(ProgramVenueObjects, LoadersReadTillsPortsLocationsAndPromptsAndReceiptsQueueAsPrinterRows) {
    // An application manager an earlier in-process start left keeps its
    // "GLOBAL" aimed at that start's back office: this start makes its own.
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    auto* source = dynamic_cast<objects::venue::TVenueBackOfficeSource*>(updates::BackOfficeSource());
    ASSERT_NE(source, nullptr);
    auto till = source->TillByLogicalID(1);
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(till->ID, 201);
    EXPECT_EQ(till->Description, QStringLiteral("Till One"));
    ASSERT_EQ(till->Ports->GetCount(), 1);
    EXPECT_EQ(till->Ports->GetItem(0)->PortNumber, 2);
    EXPECT_EQ(till->Ports->GetItem(0)->PortType.ID, 9);
    EXPECT_EQ(till->Ports->GetItem(0)->BaudRate, 9600);
    auto location = source->LocationOfTill(1);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->Description, QStringLiteral("Bar"));
    EXPECT_EQ(location->HeaderText, QStringLiteral("Welcome"));
    const auto prompts = updates::BackOfficeSource()->TillPrompts(nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], (std::pair<int, QByteArray>{14, "TOTAL DUE"}));

    // A row the library queues reads back through the objects (the started
    // program may queue rows of its own meanwhile).
    const auto ofKind = [](objects::venue::TmgrTillUpdate& queue, qint32 kind) {
        std::vector<objects::venue::TTillUpdate*> out;
        auto g = queue.LockList();
        for (const auto& o : queue.GetList())
            if (auto* u = static_cast<objects::venue::TTillUpdate*>(o.get()); u->UpdateTypeID == kind)
                out.push_back(u);
        return out;
    };
    auto setTillUpdate = bound<decltype(&::SetTillUpdate2)>("SetTillUpdate2");
    ASSERT_NE(setTillUpdate, nullptr);
    setTillUpdate(1, 8, "5,6", 100);
    objects::venue::TmgrTillUpdate queue;
    queue.LoadFromReferenceFlag = false;
    queue.Load();
    auto records = ofKind(queue, 8);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->IDList, QByteArray("5,6"));
    EXPECT_EQ(records[0]->Priority, 100);
    EXPECT_EQ(records[0]->GetTill().LogicalID, 1);

    // A receipt through the till's printer port: printer rows of 1023
    // characters at most, the printer's digit first.
    objects::venue::TillUpdateSendReceipt(*till, QString(2500, QLatin1Char('r')), true, true, 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26 and TillID = 201 and "
                                  "Priority = 150")),
              3);
    queue.Reload();
    auto printed = ofKind(queue, 26);
    ASSERT_EQ(printed.size(), 3u);
    std::sort(printed.begin(), printed.end(), [](auto* a, auto* b) { return a->ID < b->ID; });
    EXPECT_EQ(printed[0]->IDList, QByteArray("2") + QByteArray(1023, 'r'));
    EXPECT_EQ(printed[2]->IDList, QByteArray("2") + QByteArray(454, 'r'));
}

// The program makes the references the new batch stores copy from: a
// volunteer group with its department, a report list by number with its
// entries, and a department batch, as the program's own objects read them.
TEST_P(ProgramVenueObjects, BatchStoresServeVolunteerGroupsReportListsAndDepartmentsOfTheRunningProgram) {
    for (const char* sql :
         {"insert into tblDepartment (ID, Description, IsDeleted) values (31, 'Clubs', 'N')",
          "insert into tblDepartment (ID, Description, IsDeleted) values (32, 'Gone', 'Y')",
          "insert into tblVolunteerGroup (ID, Description, DepartmentID, VolunteerTypeID, IsDeleted) values (41, 'Rotary', 31, 0, 'N')",
          "insert into tblVolunteerGroup (ID, Description, DepartmentID, VolunteerTypeID, IsDeleted) values (42, 'Lions', 31, 0, 'Y')",
          "insert into tblReportList (ID, LogicalID, Description) values (51, 7, 'Daily')",
          "insert into tblReportListReport (ID, ReportListID, Description, Data, NodeIndex, ParentNodeIndex) values (61, 51, 'Sales', 3, 1, 0)",
          "insert into tblReportListReport (ID, ReportListID, Description, Data, NodeIndex, ParentNodeIndex) values (62, 51, 'Tills', 4, 2, 1)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    ASSERT_NE(objects::venue::VolunteerGroupRef, nullptr);
    ASSERT_NE(objects::venue::ReportListRef, nullptr);

    objects::venue::TVolunteerGroupStakkum groups;
    const int g = groups.CreateStak();
    objects::venue::TVolunteerGroup group;
    ASSERT_TRUE(groups.PopStak(g, &group));
    EXPECT_EQ(group.ID, 41);
    EXPECT_EQ(group.Department.Description, QStringLiteral("Clubs"));
    EXPECT_FALSE(groups.PopStak(g, &group)); // the deleted group is not served
    EXPECT_TRUE(groups.CloseStack(g));

    objects::venue::TReportList list;
    list.LoadFromReferenceFlag = false;
    list.LogicalID = 7;
    list.MatchByKey = true;
    list.Load();
    ASSERT_EQ(list.ID, 51);
    objects::venue::TReportListReportStakkum reports;
    const int r = reports.CreateStakByReportList(list.ID);
    QStringList entries;
    objects::venue::TReportListReport entry;
    while (reports.PopStak(r, &entry))
        entries << entry.Description;
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Sales"), QStringLiteral("Tills")}));

    objects::venue::TDepartmentStakkum departments;
    const int d = departments.CreateStakSet(QStringLiteral("31,32"));
    objects::venue::TDepartment department;
    ASSERT_TRUE(departments.PopStak(d, &department));
    EXPECT_EQ(department.ID, 31);
    EXPECT_FALSE(departments.PopStak(d, &department));
}

// The running program answers the update senders' look-ups through the
// venue objects (options, discount types as stored, a keypad by number, a
// key written back and reset), finds its workstation through the objects
// (their name match ignores case and blanks; the connection's own fallback
// would add a row), and makes the tables and references of the departments, upsizes,
// promotion items and countries.
TEST_P(ProgramVenueObjects, UpdateLookUpsWorkstationAndFurtherKindsAreTheObjectsOfTheRunningProgram) {
    const QString computer = QSysInfo::machineHostName();
    for (const QString& sql :
         {QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (5, 'it''s', 'Quote')"),
          QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (122, '', 'Corporate department')"),
          QStringLiteral("insert into tblDiscountType (ID, LogicalID, Description, PriceLevelID, Percentage) values "
                         "(61, 2, 'Staff', 3, 12.345)"),
          QStringLiteral("insert into tblWorkstation (ID, ComputerName, LanguageID) values (77, ' %1 ', 'EN')")
              .arg(computer.toUpper())})
        ASSERT_TRUE(director->Run(sql)->IsSuccessful()) << sql.toStdString();
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    ASSERT_NE(framework::db::ApplicationDatasource(), nullptr);
    EXPECT_EQ(framework::db::ApplicationDatasource()->WorkstationID, 77);

    updates::BackOfficeUpdateSource* source = updates::BackOfficeSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SystemOption(nullptr, 5), std::optional<QString>(QStringLiteral("it's")));
    EXPECT_EQ(source->SystemOption(nullptr, 6), std::nullopt);
    const auto discounts = source->DiscountTypes(nullptr);
    ASSERT_EQ(discounts.size(), 1u);
    EXPECT_EQ(discounts[0].number, 2);
    EXPECT_EQ(discounts[0].priceLevel, 3);
    EXPECT_DOUBLE_EQ(discounts[0].percentage, 12.345);

    objects::venue::TKeypad keypad;
    keypad.LogicalID = 8;
    keypad.Description = QStringLiteral("Bar");
    keypad.TerminalType.ID = 21;
    keypad.ActivateSubjects(true, false);
    objects::venue::TKeypadKey* key = keypad.Keys->Add();
    key->LogicalID = 30;
    key->KeyType.ID = 12;
    key->Data = 9;
    keypad.Save();
    ASSERT_GT(keypad.ID, 0);
    const auto found = source->KeypadByLogicalID(nullptr, 8);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, keypad.ID);
    EXPECT_EQ(found->terminalTypeId, 21);
    tillstore::Record<tillstore::KeypadKey> image;
    image.setKeyType(4);
    image.setKeyData(3);
    image.setPrintLabel(QStringLiteral("Card"));
    EXPECT_TRUE(source->SaveKeypadKey(nullptr, *found, 30, image));
    EXPECT_EQ(rows(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 4);
    EXPECT_EQ(rows(QStringLiteral("select Data from tblKeypadKey where LogicalID = 30")), 3);
    source->ResetKeypadKey(nullptr, *found, 30);
    EXPECT_EQ(rows(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 0);

    ASSERT_NE(objects::venue::UpsizeRef, nullptr);
    ASSERT_NE(objects::venue::PromoItemRef, nullptr);
    ASSERT_NE(objects::venue::CountryRef, nullptr);
    objects::venue::TDepartment corporate;
    ASSERT_TRUE(objects::venue::DepartmentOrvane(corporate));
    EXPECT_EQ(rows(QStringLiteral("select Value from tblSystemOption where ID = 122")), corporate.ID);
    for (const char* table : {"tblDepartmentPriceLevel", "tblUpsize", "tblPromoItem", "tblPromoItemCategory", "tblCountry"})
        EXPECT_EQ(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramVenueObjects,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
