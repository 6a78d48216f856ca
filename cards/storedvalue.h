#pragma once
// The bindings of the stored-value library ("stiapi32.dll") and of the
// loyalty access module ("Cressil.dll"), whose C contract is
// cards/cardlibraries.h, and the account text the stored-value library
// knows a card by.
//
// Each export is bound on its first call, whatever the outcome, and stays so
// until the program ends: a library missing at the first call stays unbound
// (one activity line names it, from the module binder) until a restart.
// Binding is guarded, so threads making the first call together get the one
// address. A missing stored-value export answers MissingLibrary (65535); a
// missing loyalty export answers no record and no text. Exceptions of a
// library call are not caught here.
//
// Threads: the stored-value calls from any thread, with no lock of ours
// around the library; the loyalty look-ups on the main thread.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

namespace cards {

namespace StoredValueCore {
constexpr int32_t MissingLibrary = 65535;
// Characters 2 to 10 of the card data, then the issue part that the option
// (system option 207) chooses: 1 the number in characters 12 and 13, 2 those
// two characters as they stand, anything else "0".
QByteArray StoredValueAccountText(const QByteArray& cardData, int issueOption);
int32_t GetBalance(const QByteArray& cardData, int32_t* balance, uint16_t option, int issueOption);
// A negative amount is credited, zero or more debited; the amount is passed
// unchanged either way.
int32_t PostAmount(const QByteArray& cardData, int32_t amount, int32_t value, uint16_t option, int32_t* out,
                   int issueOption);
int32_t DebitAccount(const QByteArray& account, int32_t amount, int32_t value, uint16_t option, int32_t* out);
int32_t CreditAccount(const QByteArray& account, int32_t amount, int32_t value, uint16_t option);
// The text of a result code; "Uknown error" for one outside the table.
QString ErrorText(int32_t code);
} // namespace StoredValueCore

// A member's stored card as the loyalty module returned it, copied at once.
struct CardDetails {
    QString CCNumber, CCExpiry, FirstName, LastName, Zip, BillingAddress, City, State, PhoneNumber;
};
struct LoyaltyRecord {
    uint32_t ID = 0;
    QString Name;
    uint32_t PointsBalance = 0;
    double DollarBalance = 0, DollarLimit = 0, ConversionRatio = 0;
};

namespace LoyaltyAccessCore {
std::optional<LoyaltyRecord> RequestLoyaltyRecord(int32_t member);
std::optional<CardDetails> RequestCCDetails(int32_t member);
// No text when the export is missing.
std::optional<QString> GetErrorMessage();
} // namespace LoyaltyAccessCore

// Tests: forgets every binding, so the next call binds again.
void ResetCardLibraryBindings();

} // namespace cards
