#pragma once
// The till text file (base name + ".int", program folder): 16-byte entries
// of the texts the tills show and print, entry n at n x 16. A text of fewer
// than 16 characters is followed by a zero byte, a 16-character one fills
// its entry; bytes behind the zero do not matter. Entries 0 to 91 have
// default texts; entry 0 is the currency symbol the server uses too.
//
// Every opener asks for exclusive sharing, so an import run that holds the
// file keeps every other opener out: while a run lasts the amount readers
// take the run's symbol (ScopedCurrencySymbol) instead of opening the file.
//
// Main thread, apart from GetCurrencySymbol, which any thread may call.

#include <QByteArray>
#include <QString>

namespace setup::rpl {

constexpr int TillTextEntrySize = 16;
constexpr int TillTextDefaultEntries = 92;

QString TillTextFileName();  // BaseName() + ".int"

// Writes the text into entry n of the open file: at most 16 bytes, a zero
// byte behind a shorter text. False when the write failed.
bool WriteTillTextEntry(int handle, int entry, const QByteArray& text);
// Entry n of the open file as a text (at most 16 characters); empty when it
// cannot be read.
QByteArray ReadTillTextEntry(int handle, int entry);

// Entries first to end - 1 get their default texts (85 and numbers without
// one an empty entry).
void FillTillTextDefaults(int first, int end, int handle);
// The defaults of the entries a short file lacks, up to entry 91. A count of
// exactly 67 entries is taken as 66. A handle of -1 does nothing.
void ExtendTillTextFile(int handle);

// Entry 0 of the file as it stands at each call (read again whenever the
// file may have changed; the file stays open between calls without a lock,
// and each call takes its exclusive lock as an opener would); while an
// import run holds the file, the run's copy of it (ScopedCurrencySymbol).
// A file that is
// missing, held by another opener or empty gives "$", and from then on every
// call answers "$" without reading, until the program ends. Calls from
// several threads read one after the other, so they never find the file
// held by each other. (The sale path asks once per sale: SaleCurrencySymbol.)
QByteArray GetCurrencySymbol();
// The symbol the amount readers use (the same answer).
inline QByteArray CurrencySymbolInForce() { return GetCurrencySymbol(); }

// Says, while it lives, that a run holds the till text file and what its
// entry 0 holds (set() when a line changes it). Created and ended on the
// main thread; GetCurrencySymbol reads it from any thread.
class ScopedCurrencySymbol {
public:
    explicit ScopedCurrencySymbol(const QByteArray& symbol);
    ~ScopedCurrencySymbol();
    ScopedCurrencySymbol(const ScopedCurrencySymbol&) = delete;
    ScopedCurrencySymbol& operator=(const ScopedCurrencySymbol&) = delete;
    void set(const QByteArray& symbol);

private:
    QByteArray outer_;
};

// For tests: forgets the remembered "$".
void ForgetRememberedCurrencySymbol();

} // namespace setup::rpl
