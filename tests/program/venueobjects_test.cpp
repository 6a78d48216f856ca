// The running program in SQL mode answers the back-office loaders through
// the venue objects: the source it installs finds a till with its ports, the
// till's location and the prompts as they are stored, and the till update
// queue the data-access library writes is the one the objects read and
// write, receipts queued as printer rows. On SQLite and on the PostgreSQL
// server that scripts/services starts.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include "dataaccess/iorecords.h"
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
#include "objects/venue/discounttype.h"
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
    // Built on the first call and kept until the process ends, so each SetUp sets the same path,
    // whereas home is a fresh folder for each test.
    static QTemporaryDir dir;
    return dir;
}

// Each test gets its own fixture, and with it a new program folder and back office on the engine
// named by GetParam(). SetUp only prepares the data and the settings; the test body starts the
// program itself, so it can add rows first. TearDown then takes things down from the program
// outward: window, application manager, connection, back office.
class ProgramVenueObjects : public ::testing::TestWithParam<TBackend> {
protected:
    // FAIL and the ASSERTs leave SetUp at once. GoogleTest then skips the test body but still runs
    // TearDown, which is why TearDown checks what was reached.
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        // An empty text means success; otherwise it is the reason. The call also fills director
        // and database, and TearDown needs that database name to drop the same back office.
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("vo"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The back office as the set-up step makes it, and a till with a
        // printer port, its location and a prompt.
        framework::db::DeclareFrameworkTables();
        // Tables and kinds are declared before the schema set-up runs, and the inserts below need
        // the tables it leaves.
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Database IDs and logical numbers are kept apart on purpose: till 1 has ID 201 and its
        // location 1 has ID 101. A look-up that mixes the two up finds nothing here.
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
        // The name comes from the edition of the running executable, so the block saved below is
        // the one the start looks for. Saved under another name, the SQL mode would not reach it.
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        // Defaults first, then SQL mode: the other way round SetDefaults could undo the mode. The
        // block is saved because the start reads the stored settings.
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        // No window exists when SetUp or a check before the start failed.
        if (window)
            programtest::endInProcess(window);
        // The program's application manager (and its "GLOBAL") would
        // outlive the start and keep this back office for the next.
        framework::FreeAppMgr();
        // The settings block is shared by the process, so SQL mode is taken out of it before the
        // next test.
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        // The fixture's own connection goes before the back office is dropped; a PostgreSQL server
        // refuses to drop a database that is still in use.
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("vo"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // Gives the first field of the first row as a number, or -1 when the statement fails or
    // returns no row. A count over an empty table is therefore 0 and over a missing table -1, so
    // expecting 0 also proves that the table exists.
    qint64 rows(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }

    // Declared first and so destroyed last: the SQLite file lies in this folder, and the director
    // and the window are gone before the folder is.
    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

// Looks an export of the data-access library up by name and casts it to F. Nothing checks F
// against the real function, so a wrong signature compiles and goes wrong only when called.
template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

// A record the library filled, read at its fields' offsets.
struct Filled {
    // Only a pointer into the record's bytes: the vector must outlive this view and must not be
    // resized. The offsets are not checked, so the record must have the full size of its layout.
    const uint8_t* p;
    Filled(const std::vector<uint8_t>& r) : p(r.data()) {}
    int32_t Int(const dataaccess::io::TIOField& f) const {
        int32_t v;
        // Copied byte by byte because a field may lie at an offset that is not aligned for its
        // type, where reading through a cast pointer is not allowed.
        std::memcpy(&v, p + f.offset, sizeof v);
        return v;
    }
    double Double(const dataaccess::io::TIOField& f) const {
        double v;
        std::memcpy(&v, p + f.offset, sizeof v);
        return v;
    }
    uint8_t Byte(const dataaccess::io::TIOField& f) const { return p[f.offset]; }
    // A text up to its first zero; a one-letter field as its letter.
    QString Text(const dataaccess::io::TIOField& f) const {
        // A one-letter field has no room for a closing zero, so its width is fixed at 1. The
        // length is capped at the width, so a text that fills its field does not run on into the
        // next one.
        const int width = f.kind == dataaccess::io::TIOKind::Char1 ? 1 : f.width;
        const auto* c = reinterpret_cast<const char*>(p + f.offset);
        return QString::fromLatin1(c, int(strnlen(c, size_t(width))));
    }
};

TEST_P(ProgramVenueObjects, LoadersReadTillsPortsLocationsAndPromptsAndReceiptsQueueAsPrinterRows) {
    // An application manager an earlier in-process start left keeps its
    // "GLOBAL" aimed at that start's back office: this start makes its own.
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    // An ASSERT inside the lambda leaves only the lambda. Nothing follows this call in the test,
    // so the test ends there as well.
    programtest::onWorker([&] {
        // The cast gives null when the program installed a source of another class, so the check
        // below also proves which source is in place.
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
        // Takes the till's logical number, not its ID: till 1 is row 201, whose LocationID 101
        // leads to 'Bar'.
        auto location = source->LocationOfTill(1);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->Description, QStringLiteral("Bar"));
        EXPECT_EQ(location->HeaderText, QStringLiteral("Welcome"));
        const auto prompts = updates::BackOfficeSource()->TillPrompts(nullptr);
        ASSERT_EQ(prompts.size(), 1u);
        // The pair is the prompt's LogicalID and its Definition; the Description 'Total' is not
        // part of it.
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
        // decltype takes only the type from the library's header, so the cast follows the
        // declaration while the call still goes through the function looked up at run time.
        auto setTillUpdate = bound<decltype(&::SetTillUpdate2)>("SetTillUpdate2");
        ASSERT_NE(setTillUpdate, nullptr);
        // Till number 1, update kind 8, the ID list and the priority, in that order, as the checks
        // below read them back.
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
        // Counted through the fixture's own connection, so the rows are known to be in the table
        // before the objects read them again.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26 and TillID = 201 and "
                                      "Priority = 150")),
                  3);
        queue.Reload();
        auto printed = ofKind(queue, 26);
        ASSERT_EQ(printed.size(), 3u);
        // The order of the list is not relied on. Sorted by ID, the first row queued comes first,
        // so printed[0] is a full piece and printed[2] the remaining 454 characters.
        std::sort(printed.begin(), printed.end(), [](auto* a, auto* b) { return a->ID < b->ID; });
        EXPECT_EQ(printed[0]->IDList, QByteArray("2") + QByteArray(1023, 'r'));
        EXPECT_EQ(printed[2]->IDList, QByteArray("2") + QByteArray(454, 'r'));
    });
}

// The program makes the references the new batch stores copy from: a
// volunteer group with its department, a report list by number with its
// entries, and a department batch, as the program's own objects read them.
TEST_P(ProgramVenueObjects, BatchStoresServeVolunteerGroupsReportListsAndDepartmentsOfTheRunningProgram) {
    // These rows go in before the start, so they are there when the program makes its references.
    // One department and one group are marked deleted, to show below that they are left out.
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
    programtest::onWorker([&] {
        ASSERT_NE(objects::venue::VolunteerGroupRef, nullptr);
        ASSERT_NE(objects::venue::ReportListRef, nullptr);

        objects::venue::TVolunteerGroupStakkum groups;
        // CreateStak returns a number for the batch; each PopStak with that number fills the
        // caller's object with the next record and returns false once none is left, and CloseStack
        // ends the batch.
        const int g = groups.CreateStak();
        objects::venue::TVolunteerGroup group;
        ASSERT_TRUE(groups.PopStak(g, &group));
        EXPECT_EQ(group.ID, 41);
        EXPECT_EQ(group.Department.Description, QStringLiteral("Clubs"));
        EXPECT_FALSE(groups.PopStak(g, &group)); // the deleted group is not served
        EXPECT_TRUE(groups.CloseStack(g));

        objects::venue::TReportList list;
        list.LoadFromReferenceFlag = false;
        // With MatchByKey the list is found by its LogicalID, since no ID is set: number 7 goes in
        // and ID 51 comes back.
        list.LogicalID = 7;
        list.MatchByKey = true;
        list.Load();
        ASSERT_EQ(list.ID, 51);
        objects::venue::TReportListReportStakkum reports;
        // Entries belong to the list's ID (51), not to its number (7), so the list has to be
        // loaded first.
        const int r = reports.CreateStakByReportList(list.ID);
        QStringList entries;
        objects::venue::TReportListReport entry;
        while (reports.PopStak(r, &entry))
            entries << entry.Description;
        // Sorted so that the check does not depend on the order in which entries are handed out.
        entries.sort();
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Sales"), QStringLiteral("Tills")}));

        objects::venue::TDepartmentStakkum departments;
        // Takes IDs as a comma-separated text. Both are asked for, but 32 is marked deleted, so
        // only 31 comes out.
        const int d = departments.CreateStakSet(QStringLiteral("31,32"));
        objects::venue::TDepartment department;
        ASSERT_TRUE(departments.PopStak(d, &department));
        EXPECT_EQ(department.ID, 31);
        EXPECT_FALSE(departments.PopStak(d, &department));
    });
}

// The running program answers the update senders' look-ups through the
// venue objects (options, discount types as stored, a keypad by number, a
// key written back and reset), finds its workstation through the objects
// (their name match ignores case and blanks; the connection's own fallback
// would add a row), and makes the tables and references of the departments, upsizes,
// promotion items and countries.
TEST_P(ProgramVenueObjects, UpdateLookUpsWorkstationAndFurtherKindsAreTheObjectsOfTheRunningProgram) {
    const QString computer = QSysInfo::machineHostName();
    // The doubled quote is SQL for a single one, so option 5 holds it's. The computer name is
    // stored in capitals with a blank on each side, which a plain SQL comparison would not match
    // on either engine.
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
    programtest::onWorker([&] {
        ASSERT_NE(framework::db::ApplicationDatasource(), nullptr);
        // ID 77 proves that the stored row was found; a row added by the fallback would carry
        // another ID.
        EXPECT_EQ(framework::db::ApplicationDatasource()->WorkstationID, 77);

        updates::BackOfficeUpdateSource* source = updates::BackOfficeSource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->SystemOption(nullptr, 5), std::optional<QString>(QStringLiteral("it's")));
        // An option without a row gives no value at all, which callers can tell from an option
        // stored with an empty text.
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
        key->KeyType.SetID(12);
        key->Data = 9;
        // Saves the keypad together with its key and fills in the keypad's ID, which is still
        // unset before this call.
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
        // Overwrites key 30 of the keypad found above from a key record in the till's layout: the
        // type goes from 12 to 4 and the data from 9 to 3. The reset further down keeps the row
        // but sets its type to 0.
        EXPECT_TRUE(source->SaveKeypadKey(nullptr, *found, 30, image));
        EXPECT_EQ(rows(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 4);
        EXPECT_EQ(rows(QStringLiteral("select Data from tblKeypadKey where LogicalID = 30")), 3);
        source->ResetKeypadKey(nullptr, *found, 30);
        EXPECT_EQ(rows(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 0);

        ASSERT_NE(objects::venue::UpsizeRef, nullptr);
        ASSERT_NE(objects::venue::PromoItemRef, nullptr);
        ASSERT_NE(objects::venue::CountryRef, nullptr);
        objects::venue::TDepartment corporate;
        // Option 122 was stored empty above. The call fills in the department and leaves its ID in
        // that option, which the next check reads from the table.
        ASSERT_TRUE(objects::venue::DepartmentOrvane(corporate));
        EXPECT_EQ(rows(QStringLiteral("select Value from tblSystemOption where ID = 122")), corporate.ID);
        // Expecting 0 and not -1 shows that each table was made, though it has no rows.
        for (const char* table : {"tblDepartmentPriceLevel", "tblUpsize", "tblPromoItem", "tblPromoItemCategory", "tblCountry"})
            EXPECT_EQ(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    });
}

// A keypad the running program saves through the objects, with its keys,
// its menu nodes and a discount type, is what the data-access library's
// batches hand out: each field as the objects stored it.
TEST_P(ProgramVenueObjects, AKeypadSavedThroughTheObjectsComesOutOfTheLibrarysBatchesAsStored) {
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        namespace io = dataaccess::io;
        namespace v = objects::venue;

        v::TKeypad keypad;
        keypad.LogicalID = 6;
        // The quotes are there to show that a text containing them is stored and read back
        // unchanged.
        keypad.Description = QStringLiteral("Bar 'main'");
        keypad.TerminalType.ID = 1;
        keypad.FastClerkKey.LogicalID = 12;
        keypad.Voids = true;
        keypad.DefaultFinaliser = 2;
        keypad.ActivateSubjects(true, false);
        v::TKeypadKey* lager = keypad.Keys->Add();
        lager->LogicalID = 12;
        lager->Description = QStringLiteral("Lager pint");
        lager->TillDescription = QStringLiteral("LAGER");
        lager->KeyType.SetID(30);
        // Three decimals, so that rounding to two anywhere on the way would show.
        lager->DiscountAmount = 12.345;
        lager->Spare = 3;
        lager->Data = 100;
        lager->HasPassword = true;
        // The leading zero would be lost if the password were handled as a number.
        lager->PasswordText = QStringLiteral("0123");
        lager->FontSize = 10;
        lager->FontBold = true;
        lager->SetFontColourAsInteger(int(v::tcWRED));
        lager->Security = 2;
        lager->KeySize = 1;
        v::TKeypadKey* cider = keypad.Keys->Add();
        cider->LogicalID = 200;
        cider->Description = QStringLiteral("Cider");
        keypad.Save();
        ASSERT_GT(keypad.ID, 0);
        ASSERT_GT(lager->ID, 0);

        v::TmgrKeypadMenu nodes;
        // The nodes take their KeypadID from this keypad, as checked after the save, so the keypad
        // is saved first and already has its ID.
        nodes.Keypad = &keypad;
        v::TKeypadMenu* drinks = nodes.Add();
        drinks->NodeIndex = 1;
        drinks->SetNodeTypeAsChar(QStringLiteral("M"));
        drinks->SetSortTypeAsChar(QStringLiteral("2"));
        drinks->Description = QStringLiteral("Drinks");
        v::TKeypadMenu* pint = nodes.Add();
        pint->NodeIndex = 2;
        // Nodes are linked by NodeIndex, not by database ID: the 1 here is the NodeIndex of
        // "Drinks", which makes "Pint" its child.
        pint->RootNodeIndex = 1;
        pint->SetNodeTypeAsChar(QStringLiteral("P"));
        pint->SetLinkTypeAsChar(QStringLiteral("M"));
        pint->ItemLogicalID = 100;
        pint->Description = QStringLiteral("Pint");
        pint->MultiValues = QStringLiteral("1,2");
        pint->HasPassword = true;
        pint->PasswordText = QStringLiteral("77");
        pint->DiscountAmount = 1.5;
        nodes.SetChanged();
        nodes.Save();
        ASSERT_EQ(pint->KeypadID, keypad.ID);

        objects::TDiscountType staff;
        staff.LogicalID = 4;
        staff.Description = QStringLiteral("Staff");
        staff.Percentage = 12.345;
        staff.Save();
        ASSERT_GT(staff.ID, 0);

        // Every record of a batch, each in a buffer that starts as 0xAB bytes.
        const auto drain = [](const char* kind, int32_t batch, int size) {
            std::vector<std::vector<uint8_t>> all;
            auto get = bound<int32_t (*)(int32_t, void*)>((std::string(kind) + "BatchGet").c_str());
            // At most 20 records are read, so a batch that never reports its end cannot hang the
            // test.
            for (int guard = 0; get && batch > 0 && guard < 20; ++guard) {
                // A field the library leaves untouched keeps 0xAB in every byte and cannot pass
                // for a zero or an empty text.
                std::vector<uint8_t> r(size_t(size), 0xAB);
                if (!get(batch, r.data()))
                    break;
                all.push_back(std::move(r));
            }
            // Closed even when the loop stopped at its limit, so that the library does not keep
            // the batch open.
            if (auto close = bound<uint8_t (*)(int32_t)>((std::string(kind) + "BatchClose").c_str()); close && batch > 0)
                close(batch);
            return all;
        };

        auto keypads = drain("Keypad", bound<int32_t (*)(const char*)>("KeypadBatchRequestIDs")("6"), io::TIOKeypad::Size);
        ASSERT_EQ(keypads.size(), 1u);
        const Filled kp(keypads[0]);
        EXPECT_EQ(kp.Int(io::TIOKeypad::LogicalID), 6);
        EXPECT_EQ(kp.Text(io::TIOKeypad::Description), keypad.Description);
        EXPECT_EQ(kp.Int(io::TIOKeypad::TermTypeID), 1);
        EXPECT_EQ(kp.Int(io::TIOKeypad::FastClerkKeyLogicalID), 12);
        EXPECT_EQ(kp.Byte(io::TIOKeypad::Voids), 1);
        // Never set on the keypad, so the 0 must have been written by the library: an untouched
        // byte would read 0xAB.
        EXPECT_EQ(kp.Byte(io::TIOKeypad::Sticky), 0);
        EXPECT_EQ(kp.Int(io::TIOKeypad::DefaultFinaliser), 2);

        auto keys = drain("KeypadKey", bound<int32_t (*)(int32_t)>("KeypadKeyBatchRequestAll")(6), io::TIOKey::Size);
        ASSERT_EQ(keys.size(), 2u);
        std::map<int32_t, Filled> byNumber;
        // Indexed by key number because the order within the batch is not relied on. The views
        // point into keys, which must stay unchanged while the map is in use.
        for (const auto& r : keys)
            byNumber.emplace(Filled(r).Int(io::TIOKey::LogicalID), Filled(r));
        ASSERT_EQ(byNumber.count(12), 1u);
        ASSERT_EQ(byNumber.count(200), 1u);
        const Filled& k = byNumber.at(12);
        EXPECT_EQ(k.Text(io::TIOKey::Description), QStringLiteral("Lager pint"));
        EXPECT_EQ(k.Text(io::TIOKey::TillDescription), QStringLiteral("LAGER"));
        EXPECT_EQ(k.Int(io::TIOKey::KeyTypeID), 30);
        EXPECT_DOUBLE_EQ(k.Double(io::TIOKey::DiscountAmount), 12.345) << "unrounded";
        EXPECT_EQ(k.Int(io::TIOKey::Spare), 3);
        EXPECT_EQ(k.Int(io::TIOKey::Data), 100);
        EXPECT_EQ(k.Byte(io::TIOKey::HasPassword), 1);
        EXPECT_EQ(k.Text(io::TIOKey::PasswordText), QStringLiteral("0123")) << "the password as typed";
        EXPECT_EQ(k.Int(io::TIOKey::FontSize), 10);
        EXPECT_EQ(k.Byte(io::TIOKey::FontBold), 1);
        EXPECT_EQ(k.Int(io::TIOKey::FontColour), int(v::tcWRED));
        EXPECT_EQ(k.Int(io::TIOKey::Security), 2);
        EXPECT_EQ(k.Int(io::TIOKey::ID), lager->ID);
        EXPECT_EQ(k.Int(io::TIOKey::KeySize), 1);
        EXPECT_EQ(byNumber.at(200).Text(io::TIOKey::Description), QStringLiteral("Cider"));
        // The list names key numbers, not database IDs: "200" is the cider key, and its ID is
        // compared below.
        const auto listed = drain("KeypadKey", bound<int32_t (*)(int32_t, const char*)>("KeypadKeyBatchRequestIDs")(6, "200"),
                                  io::TIOKey::Size);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(Filled(listed[0]).Int(io::TIOKey::ID), cider->ID);

        const auto nodesOut =
            drain("KeypadMenu", bound<int32_t (*)(int32_t)>("KeypadMenuBatchRequestAll")(6), io::TIOKeypadMenu::Size);
        ASSERT_EQ(nodesOut.size(), 2u);
        // Keypad number 6 and parent NodeIndex 1: only "Pint" comes back, not the parent "Drinks"
        // itself.
        auto children = drain("KeypadMenu", bound<int32_t (*)(int32_t, int32_t)>("KeypadMenuBatchRequestChildren")(6, 1),
                              io::TIOKeypadMenu::Size);
        ASSERT_EQ(children.size(), 1u);
        const Filled m(children[0]);
        // The request names the keypad by its number, 6, but the record carries the keypad's
        // database ID.
        EXPECT_EQ(m.Int(io::TIOKeypadMenu::KeypadID), keypad.ID);
        EXPECT_EQ(m.Int(io::TIOKeypadMenu::NodeIndex), 2);
        EXPECT_EQ(m.Int(io::TIOKeypadMenu::RootNodeIndex), 1);
        EXPECT_EQ(m.Text(io::TIOKeypadMenu::NodeType), QStringLiteral("P"));
        EXPECT_EQ(m.Text(io::TIOKeypadMenu::LinkType), QStringLiteral("M"));
        EXPECT_EQ(m.Int(io::TIOKeypadMenu::ItemLogicalID), 100);
        EXPECT_EQ(m.Text(io::TIOKeypadMenu::Description), QStringLiteral("Pint"));
        EXPECT_EQ(m.Text(io::TIOKeypadMenu::MultiValues), QStringLiteral("1,2"));
        EXPECT_EQ(m.Byte(io::TIOKeypadMenu::HasPassword), 1);
        EXPECT_EQ(m.Text(io::TIOKeypadMenu::PasswordText), QStringLiteral("77"));
        EXPECT_DOUBLE_EQ(m.Double(io::TIOKeypadMenu::DiscountAmount), 1.5);
        const auto rootNode = std::find_if(nodesOut.begin(), nodesOut.end(), [](const std::vector<uint8_t>& n) {
            return Filled(n).Int(io::TIOKeypadMenu::NodeIndex) == 1;
        });
        ASSERT_NE(rootNode, nodesOut.end());
        const Filled r(*rootNode);
        EXPECT_EQ(r.Text(io::TIOKeypadMenu::Description), QStringLiteral("Drinks"));
        EXPECT_EQ(r.Text(io::TIOKeypadMenu::SortType), QStringLiteral("2"));

        auto discounts = drain("DiscountType", bound<int32_t (*)(const char*)>("DiscountTypeBatchRequestIDs")("4"),
                               io::TIODiscountTypeStub::Size);
        ASSERT_EQ(discounts.size(), 1u);
        const Filled d(discounts[0]);
        // This field carries the discount type's number, the LogicalID 4 saved above, and not the
        // database ID in staff.ID.
        EXPECT_EQ(d.Int(io::TIODiscountTypeStub::ID), 4);
        EXPECT_EQ(d.Text(io::TIODiscountTypeStub::Description), QStringLiteral("Staff"));
        // Asked of the table itself, so a value rounded on saving is told apart from one rounded
        // by the library.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from tblDiscountType where Percentage = 12.345")), 1) << "unrounded";
    });
}

// Runs each test once per engine and ends its name with the engine's. GoogleTest needs these names
// to be unique, and the lambda calls everything but SQLite "PostgreSQL", so a further engine needs
// a name of its own here.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramVenueObjects,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
