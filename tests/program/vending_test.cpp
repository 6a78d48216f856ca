// The running program in SQL mode holds the vending and event-type objects:
// a vendor's order Pending at an event keeps event stop refusing, closing it
// posts one sale in the order's transaction, and the event-type batch store
// serves a set of types with their per-person rows reconciled, an event's
// subject load builds its forecast lines (the program's own and its
// data-access library's, each with the forecasting of its own start) while
// the sale road's look-ups never do — on SQLite and on the PostgreSQL server
// that scripts/services starts.

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "dataaccess/quenby.h"
#include "framework/app/logdirector.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stocktransfer.h"
#include "objects/suites/eventattribute.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventsuite.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/multitransfer.h"
#include "objects/suites/vendortypecategory.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/vending.h"
#include "objects/suites/vendorreceipt.h"
#include "objects/venue/venuekind.h"
#include "platform/cp1252.h"
#include "platform/localipc.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

using framework::db::TBackend;

// The folder is made on the first call and lasts until the process ends, so all tests of a run
// share one settings folder, while home is new for each test.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

// Each test gets a fresh back office on the engine given as its parameter. SetUp prepares the
// database and the saved settings but starts no program: a test does that itself with
// startInProcess, after any setting it needs in place beforehand.
class ProgramVending : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        // An empty string means success, any other text is the reason for the failure. FAIL
        // returns from SetUp at once and the test body is skipped, but TearDown still runs, so it
        // has to cope with a half-built fixture.
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("vend"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The tables and kinds are declared before SetupBackOfficeSchema runs, because the inserts
        // below need the tables of all these object families to exist.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallStockObjects();
        objects::InstallEventObjects();
        objects::suites::InstallSuiteKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The suite kinds and event objects were needed for the schema only. They are taken out
        // again so that the program's own start has to install them; otherwise the checks that it
        // does so would pass on what was left over from here.
        objects::suites::RemoveSuiteKinds();
        objects::RemoveEventObjects();
        // The tests rely on these IDs. ID and LogicalID differ on purpose in the checks: the kiosk
        // is ID 101 but LogicalID 1, so a mix-up of the two shows. Till 201 stands at location
        // 101, and clerk 5 is vendor clerk 3. The statements run one at a time so that a failure
        // names its own SQL.
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText, IsDeleted) values (101, 1, 'Kiosk', 0, 0, 0, '', 'N')",
             "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
             "StockFamilyID, TrailerText, IsDeleted, HasWorksheet) values (104, 4, 'Terrace', 0, 0, 0, '', 'N', 'N')",
             "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
             "StockFamilyID, TrailerText, IsDeleted, HasWorksheet) values (105, 5, 'Arcade', 0, 0, 0, '', 'N', 'N')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 0, 'Vending', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (1, 1, 'Cash', 1, 'N')",
              "insert into tblClerk (ID, LogicalID, FullName) values (5, 12, 'Ann Lee')",
              "insert into tblVendorClerk (ID, ClerkID, VendorTypeID, BadgeNumber, TotalBalance) values (3, 5, 0, 'B12', 0)",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (9, 9, 'Cup Final', 1)",
              "insert into tblEventType (ID, Code, Description, HistoricalEventGroupID, IsDefault) values (1, 'HM', 'Home match', 0, 'Y')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder, IsDeleted) "
              "values (401, 100, 'Pie', 'Pie', 'S', 'B', 'B', 1, 1, 0, 0, 'N')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // The name in force is kept before it is replaced. If SetUp fails earlier than this,
        // baseName stays empty and TearDown leaves the name alone.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        // This is a reference to the process-wide block, not a copy. SetDefaults comes first
        // because it would overwrite the SQL mode, and the block is saved so that the program's
        // start can read it.
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        // The window is null when SetUp failed or the test ended before it started the program.
        if (window)
            programtest::endInProcess(window);
        // The block is shared by the whole process, so SQL mode would otherwise carry over into
        // whatever test runs next.
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        // The connection is given up before the database is dropped: PostgreSQL refuses to drop a
        // database that still has a session connected.
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("vend"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // Gives the first column of the first row. A failed query and an empty result both give an
    // invalid QVariant, which converts to 0, so an expected value should be something other than 0
    // to tell them apart.
    QVariant value(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).Value() : QVariant();
    }

    // Vendor 3's order at the kiosk for event 9: ten pies out, four back, at 2.50.
    static void saveOrder(objects::suites::TVendorEventOrder& order) {
        // OrderState is not set in this helper, so the order is saved in its initial state, the
        // one that holds the event stop; a test closes it by a second Save.
        order.LoadFromReferenceFlag = false;
        order.VendorClerkID = 3;
        order.EventID = 9;
        order.LocationID = 101;
        // The order's Items are used right below, so its subjects have to exist by now.
        order.ensureSubjects();
        objects::suites::TVendorEventOrderItem* line = order.Items->Add();
        // Both quantities of the line name the same stock item. What is sold is the difference: 10
        // out less 4 back is 6, and 6 at 2.50 makes the 15.00 that the sale is checked for.
        line->OrderQuantity.Stock->ID = 401;
        line->ReturnQuantity.Stock->ID = 401;
        line->OrderQuantity.Amount = 10;
        line->ReturnQuantity.Amount = 4;
        line->OrderQuantity.AltPrice = line->ReturnQuantity.AltPrice = 2.5;
        order.Items->SetChanged();
        order.Save();
    }

    // Declared first and so destroyed last: the SQLite file lies in this folder and must outlast
    // the director and the window.
    testsupport::TempProgramFolder home;
    // The test's own connection, used to seed rows and to check what the program's objects have
    // written.
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    // Filled in by MakeSqlBackOffice and handed back to DropSqlBackOffice, which needs it to clear
    // up.
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

TEST_P(ProgramVending, APendingOrderHoldsEventStopAndClosingItPostsOneSale) {
    programtest::startInProcess(window);
    // The objects are worked on a worker thread, and onWorker returns when the body is done, so
    // capturing locals by reference is fine. A failing ASSERT inside returns from the lambda only;
    // the test goes on after the call.
    programtest::onWorker([&] {
        ASSERT_NE(objects::suites::VendorEventOrderRef, nullptr) << "the program installs the vending objects";
        ASSERT_NE(objects::suites::EventTypeRef, nullptr) << "the program installs the event types";

        objects::suites::TVendorEventOrder order;
        saveOrder(order);
        ASSERT_TRUE(order.DB->IsLoaded());
        // The database is new for each test, so the first order saved gets number 1.
        EXPECT_EQ(order.OrderNumber, QStringLiteral("1"));

        objects::TEvent event;
        event.LoadFromReferenceFlag = false;
        event.SkipReconcile = true;
        event.ID = 9;
        event.LoadFromDB();
        QString message;
        // The order was saved before this check and is still open, which by itself must be enough
        // to refuse the stop.
        EXPECT_FALSE(event.ValidateEventStop(message));
        EXPECT_TRUE(message.contains(QStringLiteral("Open vending orders must be finalized before closing event."))) << message.toStdString();

        order.OrderState = objects::suites::ssClosed;
        // The same object is saved again, now closed. This second Save is the one that posts the
        // sale, and the count of 1 shows that the first Save posted none.
        order.Save();
        EXPECT_TRUE(order.Adjusted);
        EXPECT_EQ(value(QStringLiteral("select count(*) from tblSale")).toLongLong(), 1);
        // The order names only location 101, not a till; 201 is the till seeded at that location.
        EXPECT_EQ(value(QStringLiteral("select TillID from tblSale")).toLongLong(), 201);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from tblSaleTransaction")).toDouble(), 15);
        message.clear();
        // The result is not checked, only that the vending message has gone. The message is
        // cleared first so that the text of the refused attempt cannot be found again.
        event.ValidateEventStop(message);
        EXPECT_FALSE(message.contains(QStringLiteral("Open vending orders")));
    });
}

// A vendor receipt of the running program goes, twice, to the device the
// machine setting "Comm Devices" names for the workstation's vending port.
TEST_P(ProgramVending, AReceiptGoesTwiceToTheDeviceTheCommDevicesSettingNames) {
    // A pseudo-terminal takes the place of the serial device: the program opens the slave end by
    // name and the test reads what arrives at the other end.
    testsupport::PtyPair pty;
    // The key is the port's name and the value the device behind it. It meets the port number 3
    // given to the workstation below: 3 leads to COM3, and COM3 to the pty.
    platform::SettingsStore::machine().writeString(platform::SerialPort::ComDevicesKey, QStringLiteral("COM3"), pty.slaveName());
    programtest::startInProcess(window);
    // Both live outside the worker's body because the worker saves the order and encodes the text,
    // while the printing is started from the main thread.
    objects::suites::TVendorEventOrder order;
    QByteArray copy;
    programtest::onWorker([&] {
        const qint32 ws = objects::suites::ThisWorkstationID();
        ASSERT_NE(ws, 0) << "the program knows its workstation";
        ASSERT_TRUE(objects::suites::SetVendingWorkstationComPort(ws, 3));

        saveOrder(order);
        ASSERT_TRUE(order.DB->IsLoaded());
        // The expected bytes come from the same receipt text and the same argument as the print
        // below, so the test checks the delivery and the number of copies, not the wording.
        copy = objects::suites::TAproComPortDirector::Encode(order.ReceiptText(true));
    });
    // A failed ASSERT in the worker only ended the lambda; an empty copy shows that here and stops
    // the test before it prints.
    ASSERT_FALSE(copy.isEmpty());
    // The optional keeps "not reported yet" apart from "reported as failed", since the outcome
    // comes through the callback and not through the return value.
    std::optional<bool> result;
    EXPECT_TRUE(order.PrintReceipt(true, [&](bool ok) { result = ok; }));
    // Twice the length is read and compared with two copies end to end, so a single copy or other
    // bytes in between would fail.
    EXPECT_EQ(pty.readExactly(copy.size() * 2), copy + copy);
    ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
}

// The stop's question about stands without sales is the program's error
// list box: the message lines above the stands, sorted; Cancel keeps the
// event open, OK lets the stop go on. Stands 104 and 105 keep no worksheet,
// so nothing else holds the stop.
TEST_P(ProgramVending, EventStopListsStandsWithoutSalesInTheErrorListBox) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        objects::TEvent stands;
        stands.LoadFromReferenceFlag = false;
        stands.SkipReconcile = true;
        stands.ID = 9;
        stands.LoadFromDB();
        stands.ActivateSubjects_SkipReconcile();
        // Terrace is added before Arcade, in the order of the IDs. The box is expected to show
        // Arcade first, which proves that it sorts by name.
        for (qint32 l : {104, 105}) stands.Locations->Add()->LocationID = l;
        stands.Locations->SetChanged();
        stands.Save();
        ASSERT_TRUE(stands.DB->IsLoaded());
    });

    // Each round loads the event anew and saves nothing, so the answer given in the first round
    // does not affect the question in the second.
    for (const char* button : {"btnCancel", "btnOK"}) {
        QStringList shownItems, shownLines;
        // The stop runs on a worker, which hands its question to the main
        // thread and waits for the answer: the box is answered here, in the
        // main thread's events, once it is up.
        QTimer answering;
        // The timer keeps polling until the box is visible. The lists it fills are declared before
        // it, so they outlive the connection that refers to them.
        QObject::connect(&answering, &QTimer::timeout, [&] {
            QDialog* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmErrorListBox") && w->isVisible()) box = qobject_cast<QDialog*>(w);
            if (!box) return;
            // Stopped only once a box is found, so a timer still active after the stop means that
            // no box came up.
            answering.stop();
            auto* list = box->findChild<QListWidget*>(QStringLiteral("lstItems"));
            for (int i = 0; i < list->count(); ++i) shownItems << list->item(i)->text();
            shownLines = box->findChild<QPlainTextEdit*>(QStringLiteral("mmoError"))->toPlainText().split(QLatin1Char('\n'));
            // The click comes last: it closes the box and lets the waiting worker go on, so the
            // texts have to be read before it.
            box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        answering.start(5);
        QString message;
        // onWorker hands back the body's result. The main thread must keep handling events
        // meanwhile, or the timer could not answer the box and the worker would wait for ever.
        const bool stops = programtest::onWorker([&] {
            objects::TEvent event;
            event.LoadFromReferenceFlag = false;
            event.SkipReconcile = true;
            event.ID = 9;
            event.LoadFromDB();
            return event.ValidateEventStop(message);
        });
        EXPECT_FALSE(answering.isActive()) << "no error list box came up";
        // ValidateEventStop gives true for OK and false for Cancel.
        EXPECT_EQ(stops, QLatin1String(button) == QLatin1String("btnOK")) << button << " " << message.toStdString();
        EXPECT_EQ(shownItems, (QStringList{QStringLiteral("Arcade"), QStringLiteral("Terrace")}));
        // An ASSERT, because the lines below are picked by index and a shorter text would read
        // past the end.
        ASSERT_EQ(shownLines.size(), 4);
        EXPECT_TRUE(shownLines[0].startsWith(QStringLiteral("Before the event is closed, please note")));
        EXPECT_TRUE(shownLines[2].isEmpty());
        EXPECT_EQ(shownLines[3], QStringLiteral("Do you want to continue closing this event?"));
    }
}

TEST_P(ProgramVending, TheEventTypeStoreServesTypesWithTheirPerPersonRows) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        objects::suites::TEventTypeStakkum& store = objects::suites::EventTypeStore();
        // The IDs go in as text and a number for the set comes back. PopStak takes the next type
        // from that set, and CloseStack ends it.
        const int stak = store.CreateStakSet(QStringLiteral("1"));
        objects::suites::TEventType type;
        type.LoadFromReferenceFlag = false;
        ASSERT_TRUE(store.PopStak(stak, &type));
        EXPECT_EQ(type.Code, QStringLiteral("HM"));
        store.CloseStack(stak);
        type.ActivateSubjects(true, false);
        // No tblEventTypeStock row was inserted for this type. The one line for stock 401 comes
        // from reconciling the type with the stock items, of which there is just one.
        ASSERT_EQ(type.Stocks->GetCount(), 1);
        EXPECT_EQ(type.Stocks->GetItem(0)->StockID, 401);

        // The data-access library's batch call hands the same type out.
        const int32_t batch = EventTypeBatchRequestIDs("1");
        ASSERT_NE(batch, 0);
        // The record starts with the ID in 4 bytes, followed by the description as zero-terminated
        // text from offset 4.
        std::vector<char> record(260, '\0');
        ASSERT_EQ(EventTypeBatchGet(batch, record.data()), 1);
        int32_t id = 0;
        // Copied out byte by byte, since the char buffer may not be read through an int32_t
        // pointer.
        std::memcpy(&id, record.data(), 4);
        EXPECT_EQ(id, 1);
        EXPECT_EQ(QString::fromLatin1(record.data() + 4), QStringLiteral("Home match"));
        // The set held one type, so the second call returns 0, meaning no further record, where
        // the first returned 1.
        EXPECT_EQ(EventTypeBatchGet(batch, record.data()), 0);
        EXPECT_EQ(EventTypeBatchClose(batch), 1);
    });
}

// An event's subject load in the running program rebuilds its forecast from
// its type; the look-ups of the sale road leave it alone.
TEST_P(ProgramVending, AnEventsSubjectLoadBuildsItsForecastAndTheSaleRoadNever) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        // The hook has to be filled by the program's start; an empty one would leave the forecast
        // unbuilt.
        ASSERT_TRUE(objects::EventStockReconcile()) << "the program installs the event forecasting";
        for (const char* sql : {"update tblEvent set EventTypeID = 1 where ID = 9",
                                "insert into tblEventLocation (ID, EventID, LocationID) values (1, 9, 101)",
                                "insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (1, 1, 401, 0.25)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;

        objects::TEvent event;
        event.LoadFromReferenceFlag = false;
        event.ID = 9;
        event.LoadFromDB();
        // SkipReconcile is not set on this event, unlike in the other tests, so loading the
        // subjects rebuilds the forecast: the type's 0.25 per person for stock 401 becomes the
        // event's single line.
        event.ActivateSubjects(true, false);
        objects::suites::TmgrEventStock* lines = objects::suites::EventStocks(event);
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->GetCount(), 1);
        EXPECT_EQ(lines->GetItem(0)->StockID, 401);
        EXPECT_DOUBLE_EQ(lines->GetItem(0)->PerPersonAmount, 0.25);

        // A copy of the installed function, taken before the hook is replaced. The wrapper below
        // counts each call and passes it on, so behaviour stays the same while rebuilds are
        // counted.
        const auto installed = objects::EventStockReconcile().function();
        int rebuilt = 0;
        objects::EventStockReconcile() = [&](objects::TEvent& e, qint32 department) {
            ++rebuilt;
            installed(e, department);
        };
        objects::TEvent active;
        // Three look-ups must reach the event without a rebuild: by location, by till, and through
        // a filtered list. Till 201 stands at location 101, so the first two lead to the same
        // event 9.
        ASSERT_TRUE(active.LoadFirstActiveEventAtLocation(101));
        ASSERT_TRUE(active.LoadFirstActiveEventAtTill(201));
        EXPECT_EQ(active.ID, 9);
        objects::TmgrEvent open;
        open.Filter.LocationIDList = QStringLiteral("101");
        open.Load();
        EXPECT_EQ(open.GetCount(), 1);
        EXPECT_EQ(rebuilt, 0) << "a look-up of the sale road rebuilds no forecast";
        // The wrapper refers to locals of this body, so it has to leave the process-wide hook
        // before they go out of scope.
        objects::EventStockReconcile() = installed;
    });
}

// The trace viewer's endpoint while this lives: the data-access library the
// program linked sends its log lines here ("category|text" kept).
class LibraryTrace {
public:
    // Whether the variable was set is kept apart from its value, as qgetenv gives an empty array
    // both for an unset variable and for an empty one, and the destructor has to restore exactly
    // what was there.
    LibraryTrace() : had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), saved_(qgetenv("XDG_RUNTIME_DIR")) {
        // The endpoint makes its folder itself, closed to others whatever
        // the umask.
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
        // Made only after the variable points to dir_, so that the endpoint's folder falls inside
        // it.
        endpoint_ = std::make_unique<platform::LocalEndpoint>(framework::kTraceWindowClass);
        QObject::connect(endpoint_.get(), &platform::LocalEndpoint::messageReceived, [this](quint32, const QByteArray& payload) {
            // dd/mm/yyyy|hh:nn:ss|type|category|text
            const QStringList f = platform::fromCp1252(payload.left(payload.size() - 1)).split(QLatin1Char('|'));
            // The text may itself contain the separator, so everything from the fifth field on is
            // joined again: with category C and text a|b the line kept is C|a|b. Shorter messages
            // are dropped.
            if (f.size() >= 5)
                lines << f[3] + QLatin1Char('|') + f.mid(4).join(QLatin1Char('|'));
        });
        // An EXPECT, because an ASSERT returns from its function with a value expression and
        // cannot be used in a constructor.
        EXPECT_TRUE(endpoint_->listen()) << "the trace viewer cannot listen at " << endpoint_->path().toStdString();
    }
    ~LibraryTrace() {
        endpoint_->close();
        if (had_)
            qputenv("XDG_RUNTIME_DIR", saved_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    // Filled as messages arrive, so a test has to wait for a line and not look just once.
    QStringList lines;

private:
    // Declared before the endpoint, so the folder is still there when the endpoint is destroyed.
    QTemporaryDir dir_;
    bool had_;
    QByteArray saved_;
    std::unique_ptr<platform::LocalEndpoint> endpoint_;
};

// The program's data-access library reads an event with its stands and
// rebuilds its forecast from its type, with the forecasting its own start
// installed: the program's forecasting hook is not the one it runs.
TEST_P(ProgramVending, TheLibrarysEventReadRebuildsTheForecast) {
    programtest::startInProcess(window);
    for (const char* sql : {"update tblEvent set EventTypeID = 1 where ID = 9",
                            "insert into tblEventLocation (ID, EventID, LocationID) values (1, 9, 101)",
                            "insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (1, 1, 401, 0.25)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    const auto installed = objects::EventStockReconcile().function();
    // Without an installed function the zero count at the end would prove nothing.
    ASSERT_TRUE(installed) << "the program installs the event forecasting";
    int programRebuilds = 0;
    objects::EventStockReconcile() = [&](objects::TEvent& e, qint32 department) {
        ++programRebuilds;
        installed(e, department);
    };

    // Has to be listening before the library is called, or the line the test waits for would have
    // no one to receive it.
    LibraryTrace trace;
    programtest::onWorker([&] {
        const int32_t batch = LocationBatchRequestByEvent(9);
        EXPECT_EQ(ResultID(), 0);
        std::vector<char> record(10104, '\0');
        ASSERT_EQ(LocationBatchGet(batch, record.data()), 1);
        int32_t logicalID = 0;
        std::memcpy(&logicalID, record.data(), 4);
        // The record begins with the LogicalID, which is 1 for the kiosk, and not with its ID 101.
        EXPECT_EQ(logicalID, 1) << "the kiosk is the event's stand";
        EXPECT_EQ(LocationBatchGet(batch, record.data()), 0);
        LocationBatchClose(batch);
    });
    // Category and text as LibraryTrace keeps them; 401:0.25 is the stock item and per-person
    // amount inserted above.
    const QString rebuilt = QStringLiteral("TDataAccessModuleInterface|ReconcileStockRecords : EventID=9 StockLines=401:0.25");
    EXPECT_TRUE(testsupport::waitFor([&] { return trace.lines.contains(rebuilt); })) << trace.lines.join(QLatin1Char('\n')).toStdString();
    // Checked after the log line has arrived, so the library's rebuild has already happened and
    // the zero shows that it did not go through the program's hook.
    EXPECT_EQ(programRebuilds, 0) << "the library runs its own forecasting";
    objects::EventStockReconcile() = installed;
}

TEST_P(ProgramVending, TheProgramHoldsAttributesSuitesVendorCategoriesAndMultiLocationTransfers) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        ASSERT_NE(objects::suites::EventAttributeRef, nullptr) << "the program installs the event attributes";
        ASSERT_NE(objects::suites::EventSuiteRef, nullptr) << "the program installs the event suites";
        for (const char* sql :
             {"insert into tblEventAttribute (ID, Description, AttributeType) values (1, 'Attendance', 'N'), (2, 'Attendance Forecast', 'N')",
              "insert into tblEventAttributeValue (EventID, AttributeID, Value, Weight) values (9, 1, '0', 50), (9, 2, '800', 50)",
              "insert into tblSuite (ID, LogicalID, Code, Description) values (31, 1, 'S1', 'Suite One')",
              "insert into tblCategory (ID, LogicalID, Description) values (51, 1, 'Pies')",
              "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, StockFamilyID, "
              "TrailerText, IsDeleted) values (102, 2, 'Stand B', 0, 0, 0, '', 'N'), (103, 3, 'Stand C', 0, 0, 0, '', 'N')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // The attendance is 0 and the forecast 800, each with weight 50. A plain weighted mean
        // would be 400; the expected 800 shows that the zero attendance is not averaged in.
        EXPECT_DOUBLE_EQ(objects::suites::EventCalculatedAttendance(9), 800);
        // The two weights add up to 100 and are accepted.
        EXPECT_TRUE(objects::suites::EventValidateWeights(9));

        objects::TEvent event;
        event.LoadFromReferenceFlag = false;
        event.SkipReconcile = true;
        event.ID = 9;
        event.LoadFromDB();
        objects::venue::TmgrSuite suites;
        suites.LoadFromReferenceFlag = false;
        suites.Load();
        objects::suites::TmgrEventSuite eventSuites;
        eventSuites.LoadFromReferenceFlag = false;
        // The list is tied to the event before the import; the one suite seeded above then gives
        // exactly one row for event 9.
        eventSuites.Filter.Event = &event;
        eventSuites.ImportEventSuites(&event, &suites);
        eventSuites.Save();
        EXPECT_EQ(value(QStringLiteral("select count(*) from tblEventSuite where EventID = 9 and SuiteID = 31")).toLongLong(), 1);

        objects::suites::TVendorType vendorType;
        vendorType.LoadFromReferenceFlag = false;
        vendorType.Description = QStringLiteral("Roaming");
        // The category is added by its LogicalID 1, but the row must store its ID, 51.
        vendorType.GetCategories().AddCategoryByLogicalID(1);
        vendorType.Save();
        EXPECT_EQ(value(QStringLiteral("select CategoryID from tblVendorTypeCategory")).toLongLong(), 51);

        // One transfer to the kiosk, then the same number sent on to B and C.
        objects::TStockTransfer first;
        first.SourceLocationID = 103;
        first.DestLocationID = 101;
        objects::TStockTransferItem* item = first.GetItems().Add();
        item->StockID = 401;
        item->Amount = 6;
        first.GetItems().SetChanged();
        first.Save();
        ASSERT_TRUE(first.DB->IsLoaded());
        objects::TmgrStockTransfer transfers;
        // Loads the transfers that share this Ref, at this point only the one just saved.
        objects::suites::LoadMultiTransfers(transfers, first.Ref);
        objects::suites::TStockMultiTransfer multi;
        multi.ImportTransfers(transfers);
        objects::TStockStub pie;
        pie.ID = 401;
        pie.Description = QStringLiteral("Pie");
        pie.TransferUnitBaseQty = 1;
        // Location 102 has no transfer under this Ref yet. Giving it 4 pies makes the export add a
        // second transfer to the list, and Save writes it under the same Ref, hence the count of
        // 2.
        multi.SetDestStockVirtualQuantity(102, pie, 4);
        multi.ExportTransfers(transfers);
        transfers.Save();
        EXPECT_EQ(value(QStringLiteral("select count(*) from tblStockTransfer where Ref = '%1'").arg(first.Ref)).toLongLong(), 2);
        EXPECT_FALSE(objects::suites::IsTransferAlreadyClosed(first.Ref));
    });
}

// Every test runs once per engine. The lambda supplies the last part of the test's name, which
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramVending, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
