#include "setup/rpl/tilltextfile.h"

#include <atomic>
#include <mutex>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"
#include "tillstore/prompttexts.h"

namespace setup::rpl {

namespace {
std::atomic<char> remembered{0};
// One reader of the file at a time in this program: two calls from two
// threads would otherwise find the file held by each other and remember "$".
std::mutex readMutex;
std::mutex heldMutex;
QByteArray heldSymbol;
int heldDepth = 0;
} // namespace

QString TillTextFileName() { return tillstore::BaseName() + QStringLiteral(".int"); }

bool WriteTillTextEntry(int handle, int entry, const QByteArray& text) {
    if (handle < 0) return false;
    QByteArray bytes = text.left(TillTextEntrySize);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    if (bytes.size() < TillTextEntrySize) bytes.append('\0');
    return platform::writeExactAt(handle, bytes.constData(), bytes.size(), qint64(entry) * TillTextEntrySize);
}

QByteArray ReadTillTextEntry(int handle, int entry) {
    if (handle < 0) return {};
    char bytes[TillTextEntrySize] = {};
    const qint64 got = platform::files().readAt(handle, bytes, TillTextEntrySize, qint64(entry) * TillTextEntrySize);
    if (got <= 0) return {};
    return QByteArray(bytes, int(qstrnlen(bytes, size_t(got))));
}

void FillTillTextDefaults(int first, int end, int handle) {
    if (handle < 0) return;
    for (int n = first; n < end; ++n)
        WriteTillTextEntry(handle, n, platform::toCp1252(tillstore::GetDefaultPromptText(n)));
}

void ExtendTillTextFile(int handle) {
    if (handle < 0) return;
    const qint64 size = platform::files().size(handle);
    if (size < 0) return;
    int count = int((size + TillTextEntrySize - 1) / TillTextEntrySize);
    if (count == 67) count = 66;
    FillTillTextDefaults(count, TillTextDefaultEntries, handle);
}

QByteArray GetCurrencySymbol() {
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        if (heldDepth > 0) return heldSymbol;
    }
    if (const char c = remembered.load()) return QByteArray(1, c);
    std::lock_guard<std::mutex> reading(readMutex);
    if (const char c = remembered.load()) return QByteArray(1, c);
    platform::FileHandle file(
        tillstore::OpenProgramFile(TillTextFileName(), O_RDWR, platform::ShareMode::Exclusive));
    char entry[TillTextEntrySize] = {};
    const qint64 got = file.valid() ? platform::files().readAt(file.get(), entry, TillTextEntrySize, 0) : -1;
    if (got <= 0) {
        remembered.store('$');
        return QByteArrayLiteral("$");
    }
    return QByteArray(entry, int(qstrnlen(entry, size_t(got))));
}

ScopedCurrencySymbol::ScopedCurrencySymbol(const QByteArray& symbol) {
    std::lock_guard<std::mutex> lock(heldMutex);
    outer_ = heldSymbol;
    ++heldDepth;
    heldSymbol = symbol;
}

ScopedCurrencySymbol::~ScopedCurrencySymbol() {
    std::lock_guard<std::mutex> lock(heldMutex);
    --heldDepth;
    heldSymbol = outer_;
}

void ScopedCurrencySymbol::set(const QByteArray& symbol) {
    std::lock_guard<std::mutex> lock(heldMutex);
    heldSymbol = symbol;
}

void ForgetRememberedCurrencySymbol() { remembered.store(0); }

} // namespace setup::rpl
