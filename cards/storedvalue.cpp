/*
 * Calls into two C libraries through exports that are looked up by name at run time. Each call
 * fetches its address from a Binding, casts it to the contract's function type and answers a
 * substitute result when the address is null. The stored-value calls turn card data into account
 * text first, while the loyalty calls load the data-access library first and copy the returned
 * record into Qt types. The bindings are the state shared between threads.
 */
#include "cards/storedvalue.h"

#include <atomic>
#include <mutex>

#include "cards/cardlibraries.h"
#include "updates/sqldataaccesscore.h"

namespace cards {

namespace {
const QString StoredValueLibrary = QStringLiteral("stiapi32.dll");
const QString LoyaltyLibrary = QStringLiteral("Cressil.dll");
const QString DataAccessLibrary = QStringLiteral("Quenby.dll");

// One export's binding: tried once, its address kept for every thread.
struct Binding {
    Binding(const char* n, const QString* l) : name(n), library(l) {}
    const char* name;
    const QString* library;
    std::mutex mu;
    std::atomic<bool> tried{false};
    std::atomic<void*> address{nullptr};

    void* get() {
        // The fast path takes no lock. The address is stored before the flag, with release order,
        // so a thread that sees the flag set also sees the address.
        if (tried.load(std::memory_order_acquire)) return address.load(std::memory_order_acquire);
        std::lock_guard lk(mu);
        // A second look under the lock: a thread that waited here while another did the binding
        // must not load again. A failed load is kept as a null address with the flag set, so it is
        // not retried.
        if (!tried.load(std::memory_order_relaxed)) {
            address.store(updates::SQLDataAccessCore::LoadFunction(name, *library, false),
                          std::memory_order_release);
            tried.store(true, std::memory_order_release);
        }
        return address.load(std::memory_order_acquire);
    }
    // Clears the flag as well as the address, since a null address with the flag still set would
    // read as a failed binding.
    void reset() {
        std::lock_guard lk(mu);
        tried.store(false);
        address.store(nullptr);
    }
};

Binding getBalance{"_STI_GetBalance", &StoredValueLibrary};
Binding debitAccount{"_STI_DebitAccount", &StoredValueLibrary};
Binding creditAccount{"_STI_CreditAccount", &StoredValueLibrary};
Binding requestLoyaltyRecord{"RequestLoyaltyRecord", &LoyaltyLibrary};
Binding requestCCDetails{"RequestCCDetails", &LoyaltyLibrary};
Binding getErrorMessage{"GetErrorMessage", &LoyaltyLibrary};

// The loyalty module is bound after the data-access library, on every call.
void loadDataAccess() { updates::SQLDataAccessCore::LoadDLL(DataAccessLibrary); }

// Copies zero-terminated UTF-16 text into a string of our own. Null gives an empty string, and
// text without an end within 4096 units is cut there.
QString wide(const uint16_t* text) {
    if (!text) return {};
    int n = 0;
    while (text[n] && n < 4096) ++n;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), n);
}

QByteArray account(const QByteArray& cardData, int issueOption) {
    return StoredValueCore::StoredValueAccountText(cardData, issueOption);
}
} // namespace

namespace StoredValueCore {

// For card data ";123456789007" the account is "123456789" and the issue characters are "07":
// option 1 gives "1234567897", option 2 "12345678907" and any other "1234567890". The character
// between the two parts is skipped. Under option 1 an issue part that is not a number counts as 0.
QByteArray StoredValueAccountText(const QByteArray& cardData, int issueOption) {
    QByteArray text = cardData.mid(1, 9);
    const QByteArray issue = cardData.mid(11, 2);
    switch (issueOption) {
    case 1: {
        bool ok = false;
        const int n = issue.toInt(&ok);
        text += QByteArray::number(ok ? n : 0);
        break;
    }
    case 2:
        text += issue;
        break;
    default:
        text += '0';
    }
    return text;
}

int32_t GetBalance(const QByteArray& cardData, int32_t* balance, uint16_t option, int issueOption) {
    auto fn = reinterpret_cast<STI_GetBalanceFn>(getBalance.get());
    if (!fn) return MissingLibrary;
    // The temporary account text lives until the end of this statement, so its pointer is valid
    // during the library call. With the export missing, balance is left unwritten.
    return fn(account(cardData, issueOption).constData(), balance, option);
}

int32_t PostAmount(const QByteArray& cardData, int32_t amount, int32_t value, uint16_t option, int32_t* out,
                   int issueOption) {
    const QByteArray a = account(cardData, issueOption);
    // A credit has no out value: for an amount of -500 the caller's out is left as it was, so it
    // must be set beforehand if it is read afterwards.
    if (amount < 0) return CreditAccount(a, amount, value, option);
    return DebitAccount(a, amount, value, option, out);
}

int32_t DebitAccount(const QByteArray& account, int32_t amount, int32_t value, uint16_t option, int32_t* out) {
    auto fn = reinterpret_cast<STI_DebitAccountFn>(debitAccount.get());
    if (!fn) return MissingLibrary;
    return fn(account.constData(), amount, value, option, out);
}

int32_t CreditAccount(const QByteArray& account, int32_t amount, int32_t value, uint16_t option) {
    auto fn = reinterpret_cast<STI_CreditAccountFn>(creditAccount.get());
    if (!fn) return MissingLibrary;
    return fn(account.constData(), amount, value, option);
}

// The two tables are indexed by the code less their first number, so 30031 reads uploads[1]. Codes
// 30025 to 30029 lie between the tables and get the general text. An entry added to a table needs
// its range below widened too.
QString ErrorText(int32_t code) {
    static const char* const texts[] = {
        "no envelope defined",                   // 30000
        "no memory for envelope",
        "exceeded size of envelope",
        "no data left in envelope",
        "inable to connect to server",
        "inable to disconnect from server",
        "socket not defined",
        "write to server failed",
        "read from server failed",
        "data in != data out",
        "server cannot communicate with TP",     // 30010
        "setting an IP Word failed",
        "getting an IP Word failed",
        "setting an IP DWord failed",
        "couldn't get IP DWord from structure",
        "couldn't set IP Bytes in structure",
        "couldn't get IP Bytes from structure",
        "credit/debit amount > 0xffffff",
        "Config File Not Loaded",
        "risk amount missing from config",
        "offline path is missing from config",   // 30020
        "offline specifier missing in config",
        "DC IP missing from config",
        "TP IP missing from config",
        "Crypt key missing from config",         // 30024
    };
    static const char* const uploads[] = {
        "could not forward trans to file",       // 30030
        "transaction was forwarded to file",
        "transaction was denied",
        "tran upload successful",
        "resend current tran for upload",
        "stop uploading transactions",           // 30035
    };
    if (code >= 30000 && code <= 30024) return QString::fromLatin1(texts[code - 30000]);
    if (code >= 30030 && code <= 30035) return QString::fromLatin1(uploads[code - 30030]);
    if (code == MissingLibrary) return QStringLiteral("Unable to load stiapi32.dll");
    if (code == -1005) return QStringLiteral("Unable to connect to server");
    return QStringLiteral("Uknown error");
}

} // namespace StoredValueCore

namespace LoyaltyAccessCore {

std::optional<LoyaltyRecord> RequestLoyaltyRecord(int32_t member) {
    loadDataAccess();
    auto fn = reinterpret_cast<RequestLoyaltyRecordFn>(requestLoyaltyRecord.get());
    if (!fn) return std::nullopt;
    const KLSLoyalty* r = fn(member);
    if (!r) return std::nullopt;
    // The record belongs to the library, so numbers and texts are copied before returning and the
    // pointer is not kept.
    return LoyaltyRecord{r->ID, wide(r->Name), r->PointsBalance, r->DollarBalance, r->DollarLimit,
                         r->ConversionRatio};
}

std::optional<CardDetails> RequestCCDetails(int32_t member) {
    loadDataAccess();
    auto fn = reinterpret_cast<RequestCCDetailsFn>(requestCCDetails.get());
    if (!fn) return std::nullopt;
    const KLSCCDetails* r = fn(member);
    // No record from the library and a missing export look the same to the caller.
    if (!r) return std::nullopt;
    return CardDetails{wide(r->CCNumber), wide(r->CCExpiry), wide(r->FirstName),     wide(r->LastName),
                       wide(r->Zip),      wide(r->BillingAddress), wide(r->City), wide(r->State),
                       wide(r->PhoneNumber)};
}

std::optional<QString> GetErrorMessage() {
    loadDataAccess();
    auto fn = reinterpret_cast<GetErrorMessageFn>(getErrorMessage.get());
    if (!fn) return std::nullopt;
    uint16_t text[512] = {};
    fn(text, 512);
    // Ends the text even if the library filled the whole buffer, so that reading it stops inside
    // the 512 units.
    text[511] = 0;
    return wide(text);
}

} // namespace LoyaltyAccessCore

void ResetCardLibraryBindings() {
    for (Binding* b : {&getBalance, &debitAccount, &creditAccount, &requestLoyaltyRecord, &requestCCDetails,
                       &getErrorMessage})
        b->reset();
}

} // namespace cards
