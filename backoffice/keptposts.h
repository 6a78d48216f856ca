#pragma once
// Posts of kept sales that leave nothing in the back office to find them
// by (stocktakes and stand counts, customer-summary requests): each such
// post stores its kept sale's key in tblKeptSalePost in the same
// transaction as what it posts, so a start stopped after the post and
// before its unposted-sale file was rewritten is followed by one that finds
// the key and does not post the sale again. The keys of a file go once the
// file is rewritten.
//
// A key is the SHA-1, in 40 hex digits, of the file's name, the date the
// try was noted with and the sale's slots: the same on every start for the
// same noted try, and another for another try of the same bytes. A key a
// rewrite did not drop (a summary's worker may store it after the rewrite)
// goes once it is KeptSalePostDays old.
//
// The director is the calling thread's; any thread.

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace framework::db {
class TQtDatabaseDirector;
}

namespace backoffice {

inline const QString KeptSalePostTable = QStringLiteral("tblKeptSalePost");

QString KeptSalePostKey(const QString& fileName, double notedAt, const QByteArray& saleSlots);
// The table, for the set-up step.
void DeclareKeptSalePostTable();
// Whether the key is stored; none when the back office could not be asked.
std::optional<bool> KeptSalePosted(framework::db::TQtDatabaseDirector& director, const QString& key);
// Stores the key (inside the caller's transaction); false when it failed.
bool StoreKeptSalePost(framework::db::TQtDatabaseDirector& director, const QString& key, double at);
// Removes the keys; false when the back office failed.
bool DropKeptSalePosts(framework::db::TQtDatabaseDirector& director, const QStringList& keys);
// Removes the keys stored before that date; false when the back office failed.
bool DropKeptSalePostsBefore(framework::db::TQtDatabaseDirector& director, double dateTime);
// How long a key is kept at most: a start reads its own keys long before.
constexpr double KeptSalePostDays = 30;

} // namespace backoffice
