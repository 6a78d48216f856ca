#include "backoffice/salebindings.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <QRegularExpression>

#include "framework/db/appservices.h"
#include "backoffice/keptposts.h"
#include "framework/db/director.h"
#include "objects/suites/suiteorder.h"
#include "platform/cp1252.h"
#include "services/backofficeoutage.h"
#include "tillstore/sharedhelpers.h"
#include "updates/sqldataaccesscore.h"

namespace backoffice {

namespace {

using updates::SQLDataAccessCore::LoadDataAccessFunction;
using updates::SQLDataAccessCore::LoadFunction;

const QString SubmissionLibrary = QStringLiteral("HalcotSubmitSales.dll");
// The data-access module's answer when it holds no back office.
constexpr int32_t NotInitialized = 1001;

struct Slot {
    void* fn = nullptr;
    bool tried = false;
};
struct Slots {
    Slot resultId, resultMessage, movementXmlAdd, movementXmlAddKept, submitKlsSale, submitSqlSale, cashOpen, cashMedia, cashClerk,
        cashClose, connected, outage;
};
Slots& bindings() {
    static Slots s;
    return s;
}

// The export posts on its worker while other calls come on the main thread.
std::mutex& bindingsLock() {
    static std::mutex m;
    return m;
}

template <class F>
F bindDataAccess(Slot& s, const char* name) {
    std::lock_guard lk(bindingsLock());
    if (!s.tried) {
        s.tried = true;
        s.fn = LoadDataAccessFunction(name);
    }
    return reinterpret_cast<F>(s.fn);
}

constexpr double OneSecond = 1.0 / 86400;

framework::db::TQtDatabaseDirector* globalDirector() {
    framework::db::TdsdZavarUviager* ds = framework::db::ApplicationDatasource();
    return ds ? ds->Global() : nullptr;
}

class ProgramLibraries final : public SaleLibraries {
public:
    bool MovementXMLAdd(const QByteArray& document) override {
        begin();
        auto fn = bindDataAccess<int32_t (*)(const char*)>(bindings().movementXmlAdd, "MovementXMLAdd");
        return fn && answered(fn(document.constData()));
    }
    bool KeptMovementXMLAdd(const QByteArray& document, const QString& key) override {
        begin();
        auto fn = bindDataAccess<int32_t (*)(const char*, const char*)>(bindings().movementXmlAddKept, "MovementXMLAddKept");
        return fn && answered(fn(document.constData(), key.toLatin1().constData()));
    }
    std::optional<bool> HoldsKeptSalePost(const QString& key) override {
        framework::db::TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        return KeptSalePosted(*d, key);
    }
    bool DropKeptSalePosts(const QStringList& keys) override {
        framework::db::TQtDatabaseDirector* d = globalDirector();
        return d && backoffice::DropKeptSalePosts(*d, keys);
    }
    bool DropKeptSalePostsBefore(double dateTime) override {
        framework::db::TQtDatabaseDirector* d = globalDirector();
        return d && backoffice::DropKeptSalePostsBefore(*d, dateTime);
    }
    bool SubmitKLSSale(const KelvoSaleRecord& sale) override {
        begin();
        auto fn = bindDataAccess<int32_t (*)(const KelvoSaleRecord*)>(bindings().submitKlsSale, "SubmitKLSSale");
        return fn && answered(fn(&sale));
    }
    bool Refused() const override { return refused_; }
    // Asked on the program's own connection, as the library's
    // SubmitKLSSale asks before it stores a sale.
    std::optional<bool> HoldsCapturedSale(uint16_t tillId, uint16_t saleNumber, double saleDate) override {
        using namespace framework::db;
        TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        auto q = d->Run(QStringLiteral("select ID from tblCapturedSaleNew where TillLogicalID = ? and SaleNumber = ? and "
                                       "SaleDate = ?"),
                        {SqlInt(tillId), SqlInt(saleNumber), SqlDate(saleDate)});
        if (!q || !q->IsSuccessful()) return std::nullopt;
        return !q->IsEmpty();
    }
    // The document's DATETIME is a text of 15 digits: its rows' MoveDate
    // is the sale's to the second, not the millisecond.
    std::optional<bool> HoldsStockMovement(uint16_t tillId, int32_t type, uint16_t saleNumber, double dateTime) override {
        using namespace framework::db;
        TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        auto q = d->Run(QStringLiteral("select M.ID from tblLocationStockMovement M join tblTill T on T.ID = M.TillID "
                                       "where T.LogicalID = ? and M.MoveTypeID = ? and M.SaleNumber = ? and "
                                       "M.MoveDate > ? and M.MoveDate < ?"),
                        {SqlInt(tillId), SqlInt(type), SqlInt(saleNumber), SqlDate(dateTime - OneSecond),
                         SqlDate(dateTime + OneSecond)});
        if (!q || !q->IsSuccessful()) return std::nullopt;
        return !q->IsEmpty();
    }
    std::optional<int64_t> HeldCashCount(uint16_t tillId, const std::vector<CountedMedia>& media, double from,
                                         double until, const std::set<int64_t>& taken) override {
        using namespace framework::db;
        TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        auto counts = d->Run(QStringLiteral("select C.ID from tblCashroom C join tblTill T on T.ID = C.TillID "
                                            "where T.LogicalID = ? and C.Created >= ? and C.Created < ? "
                                            "order by C.Created, C.ID"),
                             {SqlInt(tillId), SqlDate(from), SqlDate(until)});
        if (!counts || !counts->IsSuccessful()) return std::nullopt;
        std::vector<int64_t> ids;
        for (counts->First(); !counts->GetEOF(); counts->Next())
            if (!taken.count(counts->Field(0).AsInt64())) ids.push_back(counts->Field(0).AsInt64());
        std::vector<std::pair<int32_t, double>> want;
        for (const CountedMedia& m : media) want.emplace_back(m.media, m.quantity);
        std::sort(want.begin(), want.end());
        for (int64_t id : ids) {
            auto rows = d->Run(QStringLiteral("select M.LogicalID, R.LooseQuantity from tblCashroomMedia R join "
                                              "tblCashMedia M on M.ID = R.CashMediaID where R.CashroomID = ? union all "
                                              "select M.LogicalID, R.Quantity from tblCashroomTillMedia R join "
                                              "tblCashMedia M on M.ID = R.CashMediaID where R.CashroomID = ?"),
                               {SqlInt(id), SqlInt(id)});
            if (!rows || !rows->IsSuccessful()) return std::nullopt;
            std::vector<std::pair<int32_t, double>> held;
            for (rows->First(); !rows->GetEOF(); rows->Next())
                held.emplace_back(rows->Field(0).AsInteger(), rows->Field(1).AsFloat());
            std::sort(held.begin(), held.end());
            const bool same = std::equal(want.begin(), want.end(), held.begin(), held.end(), [](const auto& a, const auto& b) {
                return a.first == b.first && std::fabs(a.second - b.second) < 1e-6;
            });
            if (same) return id;
        }
        return int64_t(0);
    }
    std::optional<std::vector<int64_t>> HeldTransferRequest(uint16_t tillId, double from, double until,
                                                            const std::set<int64_t>& taken) override {
        using namespace framework::db;
        TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        auto q = d->Run(QStringLiteral("select S.ID, S.DestDate from tblStockTransfer S join tblTill T on T.ID = S.DestTillID "
                                       "where T.LogicalID = ? and S.DestDate >= ? and S.DestDate < ? "
                                       "order by S.DestDate, S.ID"),
                        {SqlInt(tillId), SqlDate(from), SqlDate(until)});
        if (!q || !q->IsSuccessful()) return std::nullopt;
        // One request's transfers share the time of its close.
        std::vector<std::pair<double, int64_t>> rows;
        for (q->First(); !q->GetEOF(); q->Next()) rows.emplace_back(q->Field(1).AsFloat(), q->Field(0).AsInt64());
        for (size_t i = 0; i < rows.size();) {
            size_t end = i;
            std::vector<int64_t> ids;
            bool free = true;
            for (; end < rows.size() && std::fabs(rows[end].first - rows[i].first) < OneSecond / 1000; ++end) {
                ids.push_back(rows[end].second);
                if (taken.count(rows[end].second)) free = false;
            }
            if (free) return ids;
            i = end;
        }
        return std::vector<int64_t>{};
    }
    std::optional<bool> HoldsEventDayOrder(int32_t suite, double dateTime) override {
        using namespace framework::db;
        TQtDatabaseDirector* d = globalDirector();
        if (!d) return std::nullopt;
        auto q = d->Run(QStringLiteral("select O.ID from tblSuiteOrder O join tblSuite S on S.ID = O.SuiteID "
                                       "where S.LogicalID = ? and O.OrderType = ? and O.RequestType = ? and "
                                       "O.DateCreated > ? and O.DateCreated < ?"),
                        {SqlInt(suite), SqlText(objects::suites::ReturnSuiteOrderTypeAsChar(objects::suites::soEventDayOrder)),
                         SqlText(objects::suites::ReturnSuiteOrderRequestTypeAsChar(objects::suites::rtTill)),
                         SqlDate(dateTime - OneSecond), SqlDate(dateTime + OneSecond)});
        if (!q || !q->IsSuccessful()) return std::nullopt;
        return !q->IsEmpty();
    }
    int32_t SubmitSQLSale(const KelvoSaleRecord& sale, int32_t value) override {
        using Fn = int32_t (*)(const KelvoSaleRecord*, const char*, const char*, const char*, int32_t);
        auto fn = reinterpret_cast<Fn>(bindSubmission());
        return fn ? fn(&sale, "", "", "", value) : 1;
    }
    bool PrepareSubmitSQLSale() override { return bindSubmission() != nullptr; }
    static void* bindSubmission() {
        std::lock_guard lk(bindingsLock());
        Slot& s = bindings().submitSqlSale;
        if (!s.tried) {
            s.tried = true;
            s.fn = LoadFunction("SubmitSQLSale", SubmissionLibrary, false);
        }
        return s.fn;
    }
    bool CashCountOpen(int32_t tillId, double dateTime) override {
        begin();
        auto fn = bindDataAccess<void (*)(int32_t, double)>(bindings().cashOpen, "CashCountOpen");
        if (!fn) return false;
        fn(tillId, dateTime);
        return checked();
    }
    bool CashCountAddMedia(int32_t media, double quantity) override {
        begin();
        auto fn = bindDataAccess<void (*)(int32_t, double)>(bindings().cashMedia, "CashCountAddMedia");
        if (!fn) return false;
        fn(media, quantity);
        return checked();
    }
    bool CashCountAddClerk(int32_t clerk) override {
        begin();
        auto fn = bindDataAccess<void (*)(int32_t)>(bindings().cashClerk, "CashCountAddClerk");
        if (!fn) return false;
        fn(clerk);
        return checked();
    }
    bool CashCountClose() override {
        begin();
        auto fn = bindDataAccess<int32_t (*)()>(bindings().cashClose, "CashCountClose");
        return fn && answered(fn());
    }
    void ConsolidatedTillReport(int32_t requestingClerk, double dateTime, int32_t clerk, int32_t tillId,
                                int32_t kind) override {
        updates::SQLDataAccessCore::ConsolidatedTillReport(requestingClerk, dateTime, clerk, tillId, kind);
    }

private:
    // A data-access call is about to go out on this thread.
    static void begin() {
        refused_ = false;
        call_ = services::BackOfficeCall();
    }
    // ReportDataAccessResult, noting whether the library refused: a failure
    // while its back office still answers is a refusal of what was sent; a
    // failure with the back office gone is an outage, tried again later,
    // and named (once for the outage) with the library's reason. A library
    // that cannot tell counts every failure as a refusal.
    bool answered(int32_t resultId) {
        refused_ = resultId != 0 && resultId != NotInitialized;
        const bool ok = ReportDataAccessResult(resultId);
        if (resultId == 0) {
            call_.Answered();
            return ok;
        }
        auto connected = bindDataAccess<uint8_t (*)()>(bindings().connected, "BackOfficeConnected");
        if (!connected) return ok;
        if (connected() != 0) {
            // Refused by a back office that answers.
            call_.Answered();
            return ok;
        }
        refused_ = false;
        QString reason;
        if (auto why = bindDataAccess<void (*)(char*)>(bindings().outage, "BackOfficeOutage")) {
            char buffer[256] = {};
            why(buffer);
            reason = platform::fromCp1252(buffer + 1, uint8_t(buffer[0]));
        }
        call_.Failed(reason);
        return ok;
    }
    // CheckDataAccessResult, noting whether the library refused.
    bool checked() {
        auto id = bindDataAccess<int32_t (*)()>(bindings().resultId, "ResultID");
        return id && answered(id());
    }

    // Of the calling thread's last call.
    static thread_local bool refused_;
    static thread_local services::BackOfficeCall call_;
};
thread_local bool ProgramLibraries::refused_ = false;
thread_local services::BackOfficeCall ProgramLibraries::call_;

} // namespace

SaleLibraries& ProgramSaleLibraries() {
    static ProgramLibraries libraries;
    return libraries;
}

void ResetSaleBindings() {
    std::lock_guard lk(bindingsLock());
    bindings() = Slots{};
}

bool ReportDataAccessResult(int32_t resultId) {
    auto message = bindDataAccess<void (*)(char*)>(bindings().resultMessage, "ResultMessage");
    if (resultId == 0) return true;
    // A failure stays a failure when the library cannot say why.
    if (message) {
        char buffer[256] = {};
        message(buffer);
        const int length = uint8_t(buffer[0]);
        tillstore::PostActivityLine(platform::fromCp1252(buffer + 1, length), platform::Ordinary);
    }
    return false;
}

bool CheckDataAccessResult() {
    auto id = bindDataAccess<int32_t (*)()>(bindings().resultId, "ResultID");
    return id && ReportDataAccessResult(id());
}

QString ClerkElement(uint16_t clerk) { return QStringLiteral("<CLERKID>%1</CLERKID>").arg(clerk); }
QString MemberElement(uint16_t member) { return QStringLiteral("<MEMBERID>%1</MEMBERID>").arg(member); }

double ParseTillAmount(const QByteArray& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && uint8_t(text[begin]) <= 0x20) ++begin;
    while (end > begin && uint8_t(text[end - 1]) <= 0x20) --end;
    static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?"));
    const QString rest = QString::fromLatin1(text.mid(begin, end - begin));
    const QRegularExpressionMatch m = number.match(rest);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double v = m.captured(0).toLatin1().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace backoffice
