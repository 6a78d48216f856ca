/*
 * Joins the sales code to the dispatcher and the minute jobs. SalesFamily turns the dispatcher's
 * calls into calls of the sales functions, repacking till data and arguments into their own
 * structures. InstallIntoProgram creates the long-lived objects, hands out pointers to them and
 * sets the callbacks for exceptions inside sales and for the periodic report.
 */
#include "sales/programinstall.h"

#include "dispatch/families.h"
#include "dispatch/maintimer.h"
#include "dispatch/processstruct.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "sales/exceptions.h"
#include "sales/filemodestore.h"
#include "sales/plunotes.h"
#include "sales/saledates.h"
#include "sales/saleintake.h"
#include "sales/salewalk.h"
#include "sales/sharedsyncs.h"
#include "sales/tempsalesbuffer.h"

namespace sales {

namespace {

// The sales family as the dispatch sees it.
class SalesFamily final : public dispatch::SaleIntake {
public:
    bool HandleTillSaleMessage(const dispatch::Process_Struct& msg, const dispatch::TillContext& till, int) override {
        // The context carries a pointer to this local, so it is valid only during the call, and a
        // change made through it does not reach the dispatcher's till.
        uint16_t area = till.AreaNumber;
        const TillContext context{till.Name, &area, till.AreaName};
        // Copies exactly Length bytes, so zero bytes inside the message are kept.
        const QByteArray data(reinterpret_cast<const char*>(msg.Data), msg.Length);
        return sales::HandleTillSaleMessage(msg.TillID, data, context, till.Endpoint);
    }
    std::optional<bool> ClearTillSaleBuffer(uint16_t tillId, const dispatch::TillContext& till) override {
        uint16_t area = till.AreaNumber;
        const TillContext context{till.Name, &area, till.AreaName};
        return sales::ClearTillSaleBuffer(tillId, context);
    }
    // Sets no clerk, time or date: those fields keep the defaults of ExceptionRequest, whereas
    // saleException fills them from the sale.
    void ProcessPriorityMessage(uint16_t code, uint16_t tillId, uint16_t areaNumber, const QByteArray& text) override {
        ExceptionRequest request;
        request.Number = code;
        request.Till = tillId;
        request.Location = areaNumber;
        request.Text = text;
        sales::ProcessPriorityMessage(request);
    }
    QString PluNotes(uint32_t plu) override { return PluNotesText(plu); }
    // The clerk is both the requesting clerk and the report's number.
    bool StartConsolidatedReport(uint16_t clerk, const tillstore::TimeRecord& time, const tillstore::DateRecord& date,
                                 uint16_t tillId, uint8_t optionA, uint8_t optionB, int kind) override {
        ReportRequest request;
        request.requestingClerk = clerk;
        request.time = time;
        request.date = date;
        request.number = clerk;
        request.tillId = tillId;
        request.optionA = optionA;
        request.optionB = optionB;
        request.kind = kind;
        LaunchConsolidatedReport(request);
        // Says that the launch was made; the outcome of the report is not known here.
        return true;
    }
};

// A till exception inside a sale, carried out once the sale is committed.
void saleException(int32_t number, uint16_t till, const tillstore::TimeRecord& time, const tillstore::DateRecord& date,
                   uint16_t location, uint16_t clerk, const QString&) {
    ExceptionRequest request;
    // Keeps the low 16 bits: 300 stays 300, while 70000 would become 4464. The text argument is
    // not passed on.
    request.Number = uint16_t(number);
    request.Till = till;
    request.Time = time;
    request.Date = date;
    request.Location = location;
    request.Clerk = clerk;
    sales::ProcessPriorityMessage(request);
}

} // namespace

// The store, family and syncs are static because the installed pointers are used after this
// function returns. A second call installs the same objects again.
void InstallIntoProgram() {
    static FileModeSaleStore store([]() -> platform::LocalDatabase* {
        localdb::LocalData* data = localdb::ProgramLocalData();
        return data ? &data->Database1 : nullptr;
    });
    static SalesFamily family;
    InstallSaleStores(&store);
    // The tills' buffer writes share their syncs off the main thread; their
    // answers wait for them.
    static SharedSaleSyncs bufferSyncs;
    InstallSharedSaleSyncs(&bufferSyncs);
    SaleWalkServices walk;
    walk.processPriorityMessage = saleException;
    InstallSaleWalkServices(std::move(walk));
    // Comes after the stores, syncs and walk services are installed, so a sale arriving through
    // the dispatcher finds them in place.
    dispatch::RegisterSaleIntake(&family);
    // The periodic time-attendance report of the minute jobs: no till asks
    // for it and none is answered.
    dispatch::MinuteJobs().startTimeAttendanceReport = [](const QDateTime& now) {
        ReportRequest r;
        r.tillId = 0xFFFF;
        r.kind = 4;
        // Day, month, year: 5 March 2024 gives {5, 3, 2024}. Date and time both come from the one
        // `now`, so they agree even at midnight.
        r.date = {uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())};
        r.time.hour = uint16_t(now.time().hour());
        r.time.minute = uint16_t(now.time().minute());
        r.time.second = uint16_t(now.time().second());
        LaunchTimeAttendanceReport(r);
    };
}

} // namespace sales
