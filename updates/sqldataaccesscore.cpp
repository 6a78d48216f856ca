#include "updates/sqldataaccesscore.h"

#include <atomic>
#include <mutex>
#include <vector>
#include <QFileInfo>

#include "platform/cp1252.h"
#include "platform/libraries.h"
#include "platform/programfolder.h"
#include "services/modulebinder.h"
#include "tillstore/sharedhelpers.h"
#include "updates/activityerror.h"

namespace updates {

namespace {

// The bound-once state of one wrapper.
struct Binding {
    Binding();
    std::mutex mu;
    bool bound = false;
    void* address = nullptr;
    int outcome = 0;
};

std::mutex bindingsMu;
std::vector<Binding*>& allBindings() {
    static std::vector<Binding*> list;
    return list;
}

Binding::Binding() {
    std::lock_guard lk(bindingsMu);
    allBindings().push_back(this);
}

template <typename Fn, typename Bind>
Fn bindOnce(Binding& b, Bind bind) {
    std::lock_guard lk(b.mu);
    if (!b.bound) {
        b.address = bind(b.outcome);
        b.bound = true;
    }
    return reinterpret_cast<Fn>(b.address);
}

template <typename Fn>
Fn dataAccess(Binding& b, const char* exportName) {
    return bindOnce<Fn>(b, [&](int&) { return SQLDataAccessCore::LoadDataAccessFunction(exportName); });
}

QString programLibrary(const char* file) { return platform::programFolder() + QLatin1String(file); }

// The screen library is optional: without it the tills' screens are not
// mirrored. Its absence is told once a run as a plain line naming the file
// looked for; a library there without an export the program calls is an
// error as any other library's.
std::atomic<bool> lorvetMissingTold{false};

template <typename Fn>
Fn lorvet(Binding& b, const char* exportName) {
    return bindOnce<Fn>(b, [&](int& outcome) {
        const QString library = programLibrary("Lorvet.dll");
        void* address = SQLDataAccessCore::LoadFunction(exportName, library, true, &outcome);
        if (outcome == SQLDataAccessCore::BindNoExport)
            LogActivityError(services::UnableToLoadText(exportName, library, true));
        else if (outcome == SQLDataAccessCore::BindNoLibrary && !lorvetMissingTold.exchange(true))
            tillstore::PostActivityLine(QStringLiteral("No screen library ") + platform::programFolder() +
                                            platform::libraryFileName(library) +
                                            QStringLiteral(": the tills' screens are not shown"),
                                        platform::Listed);
        return address;
    });
}

std::mutex listMu;
bool listExists = false;
QStringList loadedLibraries;
SQLDataAccessCore::LibraryReleaser releaser = nullptr;

bool alreadyLoaded(const QString& library) {
    const QString file = platform::libraryFileName(library);
    for (const QString& path : platform::loadedLibraryPaths())
        if (QFileInfo(path).fileName() == file) return true;
    return false;
}

// Texts handed to an export live until the call returns.
QByteArray text(const QString& s) { return platform::toCp1252(s); }

} // namespace

namespace SQLDataAccessCore {

void* LoadDLL(const QString& library) {
    if (alreadyLoaded(library)) return platform::loadLibrary(library);
    void* handle = platform::loadLibrary(library);
    if (!handle) return nullptr;
    std::lock_guard lk(listMu);
    if (listExists) loadedLibraries.append(library);
    return handle;
}

void* LoadFunction(const char* exportName, const QString& library, bool quiet, int* outcome) {
    if (outcome) *outcome = BindFound;
    void* address = nullptr;
    const bool found = LoadDLL(library) != nullptr;
    if (found) {
        address = platform::resolveExport(library, exportName);
        if (!address && outcome) *outcome = BindNoExport;
    } else if (outcome) {
        *outcome = BindNoLibrary;
    }
    if (!address && !quiet) LogActivityError(services::UnableToLoadText(exportName, library, found));
    return address;
}

bool FreeDLL(const QString& library) {
    if (!alreadyLoaded(library)) return true;
    try {
        return releaser ? releaser(library) : true;
    } catch (...) {
        return false;
    }
}

void* LoadDataAccessFunction(const char* exportName) {
    return LoadFunction(exportName, DataAccessLibraryPath(), false);
}

void CreateLoadedLibraries() {
    std::lock_guard lk(listMu);
    listExists = true;
}

QStringList LoadedLibraries() {
    std::lock_guard lk(listMu);
    return loadedLibraries;
}

void UnloadLoadedLibraries() {
    for (;;) {
        QString entry;
        {
            std::lock_guard lk(listMu);
            if (loadedLibraries.isEmpty()) break;
            entry = loadedLibraries.first();
        }
        try {
            if (entry.contains(QLatin1String("Quenby.dll"), Qt::CaseSensitive)) PerformBeforeDLLDestroy();
            FreeDLL(entry);
        } catch (...) {
            // The library is taken off the list below whatever its release did, so the loop ends.
        }
        std::lock_guard lk(listMu);
        if (!loadedLibraries.isEmpty()) loadedLibraries.removeFirst();
    }
    std::lock_guard lk(listMu);
    listExists = false;
}

void SetLibraryReleaser(LibraryReleaser r) { releaser = r; }

// ---- data-access wrappers ----

void PerformBeforeDLLDestroy() {
    static Binding b;
    if (auto fn = dataAccess<void (*)()>(b, "PerformBeforeDLLDestroy")) fn();
}

int32_t RequestSaleReceipt(int32_t tillId, int32_t receiptNumber) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, int32_t, int32_t)>(b, "RequestSaleReceipt");
    return fn ? fn(tillId, 0, receiptNumber) : 0;
}

int32_t ConsolidatedTillReport(int32_t a, double dateTime, int32_t b2, int32_t c, int32_t d) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, double, int32_t, int32_t, int32_t)>(b, "ConsolidatedTillReport");
    return fn ? fn(a, dateTime, b2, c, d) : 0;
}

void ProcessOrvaneUpdates(const QString& folder, CompletionFn completion) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(const char*, CompletionFn)>(b, "ProcessOrvaneUpdates")) {
        const QByteArray f = text(folder);
        fn(f.constData(), completion);
    } else if (completion) {
        completion();
    }
}

void ProcessOrvaneSales(const QString& folder) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(const char*)>(b, "ProcessOrvaneSales")) fn(text(folder).constData());
}

void ProcessPriorityUpdates2() {
    static Binding b;
    if (auto fn = dataAccess<void (*)()>(b, "ProcessPriorityUpdates2")) fn();
}

void RequestTillUpdates2() {
    static Binding b;
    if (auto fn = dataAccess<void (*)()>(b, "RequestTillUpdates2")) fn();
}

namespace {
Binding updateInformation;
int32_t updateInformationValue = 10;
} // namespace

void SetUpdateInformation2() {
    using Fn = void (*)(int32_t);
    Fn fn;
    int32_t value;
    {
        std::lock_guard lk(updateInformation.mu);
        if (!updateInformation.bound) {
            updateInformation.address = LoadDataAccessFunction("SetUpdateInformation2");
            updateInformation.bound = true;
        }
        if (!updateInformation.address) {
            updateInformation.address = LoadDataAccessFunction("SetUpdateInformation");
            updateInformationValue = 1;
        }
        fn = reinterpret_cast<Fn>(updateInformation.address);
        value = updateInformationValue;
    }
    if (fn) fn(value);
}

void SetTillUpdate(int32_t tillLogicalId, int32_t updateTypeId, const QString& objectText) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t, int32_t, const char*)>(b, "SetTillUpdate"))
        fn(tillLogicalId, updateTypeId, text(objectText).constData());
}

void SetTillUpdate2(int32_t tillLogicalId, int32_t updateTypeId, const QString& objectText, bool priority) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t, int32_t, const char*, int32_t)>(b, "SetTillUpdate2"))
        fn(tillLogicalId, updateTypeId, text(objectText).constData(), priority ? 100 : 0);
}

void AddTillUpdate(int32_t tillLogicalId, int32_t updateTypeId, bool priority, const QString& objectText,
                   uint8_t flag) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t, int32_t, int32_t, const char*, uint8_t)>(b, "AddTillUpdate"))
        fn(tillLogicalId, updateTypeId, priority ? 100 : 0, text(objectText).constData(), flag);
}

void RemoveTillUpdate(int32_t tillLogicalId, int32_t updateTypeId) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t, int32_t)>(b, "RemoveTillUpdate")) fn(tillLogicalId, updateTypeId);
}

void UpdateState(uint8_t flag, int32_t value) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(uint8_t, int32_t)>(b, "UpdateState")) fn(flag, value);
}

void SetUpdateProcedure3(SQLTillUpdateProcedureFn procedure) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(SQLTillUpdateProcedureFn)>(b, "SetUpdateProcedure3")) fn(procedure);
}

int32_t UpdateClose(int32_t updateRecordId, uint8_t flag) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, uint8_t)>(b, "UpdateClose");
    if (!fn) return 0;
    try {
        return fn(updateRecordId, flag);
    } catch (...) {
        LogActivityError(QStringLiteral("Exception in UpdateClose, DBID: ") + QString::number(updateRecordId) +
                         QStringLiteral(" Value: ") + QString::number(flag));
        return 0;
    }
}

bool DestroyAllSalesOrdersDeliveriesTransfers() {
    static Binding b;
    auto fn = dataAccess<void (*)()>(b, "DestroyAllSalesOrdersDeliveriesTransfers");
    if (!fn) return false;
    fn();
    return true;
}

bool DestroyAllStockOnHandOnOrder() {
    static Binding b;
    auto fn = dataAccess<void (*)()>(b, "DestroyAllStockOnHandOnOrder");
    if (!fn) return false;
    fn();
    return true;
}

QString TillInformationText(const TillInformation& i) {
    const std::optional<QString>* fields[] = {&i.version,     &i.terminalTypeId, &i.totalMemory, &i.availableMemory,
                                              &i.screenSnoop, &i.ramFile,        &i.ramVersion};
    QStringList parts;
    for (auto* f : fields) parts << f->value_or(QString());
    return parts.join(QLatin1Char(','));
}

int32_t TillInformationSet(int32_t tillId, const TillInformation& info) {
    static Binding b;
    auto fn = dataAccess<void (*)(int32_t, const char*)>(b, "TillInformationSet");
    if (!fn) return 0;
    fn(tillId, text(TillInformationText(info)).constData());
    return 1;
}

int32_t ClerkBatchRequestAll() {
    static Binding b;
    auto fn = dataAccess<int32_t (*)()>(b, "ClerkBatchRequestAll");
    return fn ? fn() : 0;
}

int32_t ClerkBatchGet(int32_t batchId, void* record) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, void*)>(b, "ClerkBatchGet");
    return fn ? fn(batchId, record) : 0;
}

void ClerkBatchClose(int32_t batchId) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t)>(b, "ClerkBatchClose")) fn(batchId);
}

int32_t ClerkTypeBatchRequestIDs(const QString& idList) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(const char*)>(b, "ClerkTypeBatchRequestIDs");
    return fn ? fn(text(idList).constData()) : 0;
}

int32_t ClerkTypeBatchGet(int32_t batchId, void* record) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, void*)>(b, "ClerkTypeBatchGet");
    return fn ? fn(batchId, record) : 0;
}

void ClerkTypeBatchClose(int32_t batchId) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t)>(b, "ClerkTypeBatchClose")) fn(batchId);
}

int32_t TillOnlineBatchRequestAll() {
    static Binding b;
    auto fn = dataAccess<int32_t (*)()>(b, "TillOnlineBatchRequestAll");
    return fn ? fn() : 0;
}

int32_t TillOnlineBatchGet(int32_t batchId, int32_t* tillLogicalId) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, int32_t*)>(b, "TillOnlineBatchGet");
    return fn ? fn(batchId, tillLogicalId) : 0;
}

void TillOnlineBatchClose(int32_t batchId) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t)>(b, "TillOnlineBatchClose")) fn(batchId);
}

int32_t TillPortBatchRequestPrinters() {
    static Binding b;
    auto fn = dataAccess<int32_t (*)()>(b, "TillPortBatchRequestPrinters");
    return fn ? fn() : 0;
}

int32_t TillPortBatchGet(int32_t batchId, void* record) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, void*)>(b, "TillPortBatchGet");
    return fn ? fn(batchId, record) : 0;
}

void TillPortBatchClose(int32_t batchId) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t)>(b, "TillPortBatchClose")) fn(batchId);
}

int32_t XMLTillOnline(const QString& datapacket) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(const char*)>(b, "XMLTillOnline");
    return fn ? fn(text(datapacket).constData()) : 0;
}

// ---- screen library ----

QString LorvetVersionText(uint32_t n) {
    return QStringLiteral("%1.%2.%3.%4").arg(n / 1000000).arg(n / 10000 % 100).arg(n / 100 % 100).arg(n % 100);
}

void LorvetCheckVersion() {
    static Binding b;
    auto fn = bindOnce<uint32_t (*)()>(
        b, [](int& outcome) { return LoadFunction("version", programLibrary("Lorvet.dll"), true, &outcome); });
    if (fn) {
        const uint32_t version = fn();
        if (version <= 1000001u)
            LogActivityError(QStringLiteral("New version of lorvet.dll required! Version ") + LorvetVersionText(version) +
                             QStringLiteral(" detected."));
    } else if (b.outcome == BindNoExport) {
        LogActivityError(QStringLiteral("New version of lorvet.dll required!"));
    }
}

void LorvetInit() {
    static Binding b;
    if (auto fn = lorvet<void (*)()>(b, "init")) fn();
}

void LorvetFinit() {
    static Binding b;
    if (auto fn = lorvet<void (*)()>(b, "finit")) fn();
}

int32_t LorvetDisplay(uint16_t tillId, uint16_t length, const uint8_t* data) {
    static Binding b;
    auto fn = lorvet<int32_t (*)(uint16_t, uint16_t, const uint8_t*)>(b, "display");
    return fn ? fn(tillId, length, data) : 0;
}

void LorvetRemove(uint16_t tillId) {
    static Binding b;
    if (auto fn = lorvet<void (*)(uint16_t)>(b, "remove")) fn(tillId);
}

void LorvetForm(uint16_t tillId, const QString& caption, void* panel) {
    static Binding b;
    if (auto fn = lorvet<void (*)(uint16_t, const char*, void*)>(b, "form")) fn(tillId, text(caption).constData(), panel);
}

// ---- POS utility library ----

void OpenFerrow() {
    static Binding b;
    auto fn = bindOnce<void (*)()>(
        b, [](int&) { return LoadFunction("OpenFerrow", programLibrary("Mabry.dll"), false); });
    if (fn) fn();
}

void ResetForTests() {
    std::lock_guard all(bindingsMu);
    for (Binding* b : allBindings()) {
        std::lock_guard lk(b->mu);
        b->bound = false;
        b->address = nullptr;
        b->outcome = 0;
    }
    {
        std::lock_guard lk(updateInformation.mu);
        updateInformationValue = 10;
    }
    std::lock_guard lk(listMu);
    loadedLibraries.clear();
    listExists = false;
    releaser = nullptr;
    lorvetMissingTold = false;
}

} // namespace SQLDataAccessCore

void CallRequestKelvoSQLExchangeTillUpdate(int32_t a, int32_t b2) {
    static Binding b;
    if (auto fn = dataAccess<void (*)(int32_t, int32_t)>(b, "RequestKelvoSQLExchangeTillUpdate")) fn(a, b2);
}

int32_t CallRequestLoyaltyCentralServerTillUpdate(int32_t a, int32_t b2, const QString& t) {
    static Binding b;
    auto fn = dataAccess<int32_t (*)(int32_t, int32_t, const char*)>(b, "RequestLoyaltyCentralServerTillUpdate");
    return fn ? fn(a, b2, text(t).constData()) : 0;
}

} // namespace updates
