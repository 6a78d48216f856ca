/*
 * Connects the program to two optional libraries, a banquet module and a kitchen monitor. Outward
 * calls bind their export on first use and hand nothing over when it is missing. Store lists are
 * turned into blocks of fixed-size entries and passed in one call, while a sale's items are
 * gathered over several calls until the last. In the other direction, two callbacks let the
 * modules queue data for an online till or print text on it; StartMessagingBridges hands these
 * over. The bindings, the sale buffer and the services pointer are shared by all of these
 * functions.
 */
#include "services/kmbridge.h"

#include <memory>
#include <vector>

#include "platform/activity.h"
#include "platform/cp1252.h"
#include "services/activityqueue.h"
#include "services/kmrecords.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordview.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace services {

namespace {

ModuleBridgeServices defaultServices;
// Not owned: an object given to SetModuleBridgeServices has to stay alive until another, or null
// for the default, replaces it.
ModuleBridgeServices* services = &defaultServices;

// One bridge's export: bound on the first call only, a miss never retried.
struct Binding {
    bool tried = false;
    void* address = nullptr;
};

struct Bindings {
    Binding initBanquet, banquetMsgRcv, banquetTillNotify;
    Binding initKM, initKMPrintFunc, kmMsgRcv, kmTillNotify2, kmPLURcv, kmTillRcv, kmGroupRcv, kmSaleRcv;
    Binding dataAccessModuleMode;
};
Bindings bindings;

template <typename Fn>
Fn bound(Binding& b, const char* exportName, const char* library) {
    if (!b.tried) {
        // Set before the load, so a load that throws also counts as tried and later calls get
        // null.
        b.tried = true;
        b.address = LoadModuleFunction(exportName, QString::fromLatin1(library), true);
    }
    // Nothing checks this cast: Fn has to match the export's real signature.
    return reinterpret_cast<Fn>(b.address);
}

template <typename Fn>
Fn km(Binding& b, const char* exportName) {
    return bound<Fn>(b, exportName, kKitchenMonitorLibrary);
}
template <typename Fn>
Fn banquet(Binding& b, const char* exportName) {
    return bound<Fn>(b, exportName, kBanquetLibrary);
}

// The items of one sale, collected until its last call.
struct SaleBuffer {
    // Sized once for capacity pairs and not grown; the first count pairs are filled and the rest
    // stay zero.
    std::vector<uint8_t> pairs;
    int capacity = 0;
    int count = 0;
    // Items that came after the buffer was full, counted for one journal line at the end of the
    // sale.
    int dropped = 0;
};
std::unique_ptr<SaleBuffer> saleBuffer;

// The line is posted whatever the logging switch says; the switch, read at each call, sets only
// the show flag.
void postDetailed(const QString& text) {
    platform::postActivity(
        text, platform::ActivityFlags{
                  .transient = false, .replacePrevious = false, .show = DetailedLogging.load(), .mainList = false});
}

void postShown(const QString& text) { platform::postActivity(text, platform::Listed); }

QByteArray cp(const QString& s) { return platform::toCp1252(s); }

// The view points into the block's own storage, so the block must not be resized while a view is
// in use. The index is not checked here; callers keep it below the block's entry count.
platform::ByteView entryAt(std::vector<uint8_t>& block, size_t index, size_t size) {
    return platform::ByteView(block.data() + index * size, size);
}

void writePluEntry(platform::ByteView e, const tillstore::ProdStruct& plu, tillstore::ListStruct* categories) {
    using namespace kmrecord::plu;
    e.setU8(kKind, kmrecord::kDataEntry);
    e.setU16(kNumber, plu.number());
    e.setText(kDescription, kDescriptionLength, plu.description());
    e.setU8(kEnd, 0);
    // These zeros go out when there is no category store or the PLU's category is not found in it.
    uint16_t group = 0;
    uint8_t instruction = 0;
    if (uint8_t* c = categories ? categories->FindRecord(plu.CategoryID()) : nullptr) {
        const tillstore::CategoryStruct cat(platform::ByteView(c, tillstore::CategoryStruct::Size));
        group = cat.groupNumber();
        // Any nonzero instruction is sent as 1.
        instruction = cat.instruction() != 0 ? 1 : 0;
    }
    e.setU16(kGroup, group);
    e.setU8(kInstruction, instruction);
}

} // namespace

// ---------------------------------------------------------------- services

tillstore::ListStruct* ModuleBridgeServices::store(tillstore::StoreKind kind) {
    // Null while no record stores exist, so callers have to expect a missing list; KMSendTills,
    // for instance, then sends its header alone.
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(kind) : nullptr;
}

tillstore::TActiveTills* ModuleBridgeServices::onlineTills() { return tillstore::OnlineTills(); }

bool ModuleBridgeServices::sqlMode() const { return tillstore::SqlModeActive(); }

std::optional<QString> ModuleBridgeServices::systemOption(int optionId) {
    if (Hooks().systemOption) return Hooks().systemOption(optionId);
    return std::nullopt;
}

// Null does not clear the pointer but brings the default object back, so the functions here can
// use it without a test.
void SetModuleBridgeServices(ModuleBridgeServices* s) { services = s ? s : &defaultServices; }

QString ProgramLanguage() {
    // The stored option counts in SQL mode only; an absent or blank one falls through to English.
    if (services->sqlMode()) {
        if (auto option = services->systemOption(145)) {
            const QString trimmed = option->trimmed();
            if (!trimmed.isEmpty()) return trimmed;
        }
    }
    return QStringLiteral("English");
}

void CallDataAccessModuleMode(int32_t mode) {
    // This export has a loader of its own, so it does not go through bound(), but it keeps the
    // same rule of a single try.
    Binding& b = bindings.dataAccessModuleMode;
    if (!b.tried) {
        b.tried = true;
        b.address = LoadDataAccessFunction("DataAccessModuleMode");
    }
    if (auto fn = reinterpret_cast<DataAccessModuleModeFn>(b.address)) fn(mode);
}

// ---------------------------------------------------------------- banquet

void BanquetInit(ModuleSendToTillFn send, int32_t count) {
    if (auto fn = banquet<InitBanquetFn>(bindings.initBanquet, "InitBanquet")) {
        // Held in a named variable so that the pointer stays valid for the whole call; it is gone
        // once this block ends.
        const QByteArray version = cp(tillstore::ProgramVersionText());
        fn(send, count, version.constData());
    }
}

void BanquetPassMessage(int32_t deviceId, const uint8_t* data, int32_t length) {
    if (auto fn = banquet<ModuleMsgRcvFn>(bindings.banquetMsgRcv, "BanquetMsgRcv")) fn(deviceId, data, length, 0, 0);
}

void BanquetNotifyTill(int32_t tillId, bool online) {
    if (auto fn = banquet<BanquetTillNotifyFn>(bindings.banquetTillNotify, "BanquetTillNotify"))
        fn(tillId, online ? 1 : 0);
}

// ---------------------------------------------------------------- kitchen monitor

bool KMInit(ModuleSendToTillFn send) {
    auto fn = km<InitKMFn>(bindings.initKM, "InitKM");
    // With a null send this only asks whether the monitor is there: the export is bound but not
    // called.
    if (!fn || !send) return fn != nullptr;
    try {
        const QByteArray version = cp(tillstore::ProgramVersionText());
        const QByteArray language = cp(ProgramLanguage());
        const uint16_t kmVersion = fn(send, version.constData(), language.constData());

        tillstore::ListStruct* tills = services->store(tillstore::StoreKind::Till);
        // The monitor has a till record of its own, added once. A record already there is left as
        // it is, including its code version.
        if (!tills || tills->FindRecord(KMTillId)) return true;

        tillstore::Record<tillstore::TillStruct> till;
        till.SetDefaults();
        till.setTillId(KMTillId);
        till.SetDeviceType(KMDeviceType);
        till.setName(QStringLiteral("KM Module"));
        till.setCodeVersion(kmVersion);
        till.setBuild(0);
        till.setTotalMemory(0);
        till.setAvailableMemory(0);

        // Done before the record joins the store: if this throws, the store still lacks the record
        // and the test above lets the next start try again.
        if (services->sqlMode()) {
            // The build goes in the upper 16 bits and the code version in the lower. With build 0
            // the result is the code version itself; build 2 with version 300 would give 131372.
            const uint32_t combined = uint32_t(till.build()) * 65536u + till.codeVersion();
            services->tillInformationSet(KMTillId, {QString::number(combined), QString::number(KMDeviceType),
                                                    QString::number(till.totalMemory()),
                                                    QString::number(till.availableMemory()), QString(), QString(),
                                                    QString()});
        }
        tills->AddRecord(till.data(), till.data(), false);
        postDetailed(QString::asprintf(">Till #%hu \"", KMTillId) + till.name() + QStringLiteral("\" added"));
    } catch (...) {
        // The monitor is bound either way (true below); a till record it could not be given is made at
        // the next start, which finds none.
    }
    return true;
}

void KMInitPrintFunc(KMPrintCallbackFn print) {
    if (auto fn = km<InitKMPrintFuncFn>(bindings.initKMPrintFunc, "InitKMPrintFunc")) {
        try {
            fn(print);
        } catch (...) {
            // Without the print callback the monitor prints nothing through the server; the rest of its
            // binding stands.
        }
    }
}

void KMPassMessage(int32_t deviceId, const uint8_t* data, int32_t length) {
    if (auto fn = km<ModuleMsgRcvFn>(bindings.kmMsgRcv, "KMMsgRcv")) fn(deviceId, data, length, 0, 0);
}

void KMNotifyTill(int32_t tillId, bool online, uint8_t deviceType, const QString& name) {
    if (auto fn = km<KMTillNotify2Fn>(bindings.kmTillNotify2, "KMTillNotify2")) {
        try {
            const QByteArray n = cp(name);
            fn(tillId, online ? 1 : 0, deviceType, n.constData());
        } catch (...) {
            // A notice the monitor cannot take changes nothing here; the next one is sent as usual.
        }
    }
}

// True only when a block was handed over without an exception. False means that the export is
// missing, that a list named no PLU in the store, or that the monitor's function threw.
bool KMSendPLUs(platform::ByteView pluList) {
    using namespace kmrecord::plu;
    auto fn = km<KMListRcvFn>(bindings.kmPLURcv, "KMPLURcv");
    if (!fn) return false;
    tillstore::ListStruct* plus = services->store(tillstore::StoreKind::PLU);
    tillstore::ListStruct* categories = services->store(tillstore::StoreKind::Category);
    const uint16_t capacity = plus ? plus->Capacity() : 0;
    // One block per call: the header entry and every PLU the store can hold.
    std::vector<uint8_t> block((size_t(capacity) + 1) * kSize, 0);
    size_t count = 0;

    // No data, fewer than four bytes or a first number of -1 asks for every PLU. Anything else is
    // read as a list of 32-bit PLU numbers.
    const bool all = pluList.data() == nullptr || pluList.size() < 4 || pluList.i32(0) == -1;
    if (all) {
        // A full send starts with this header, so it passes at least one entry even from an empty
        // store. A list send has no header and can end up with nothing to pass.
        platform::ByteView header = entryAt(block, count++, kSize);
        header.setU8(kKind, kmrecord::kHeaderEntry);
        header.setU16(kNumber, 65535);
        if (plus) {
            int32_t cursor;
            plus->First(cursor);
            while (uint8_t* r = plus->Next(cursor)) {
                const tillstore::ProdStruct plu(platform::ByteView(r, tillstore::ProdStruct::Size));
                // A PLU numbered 0 is passed over and the walk goes on.
                if (plu.number() == 0) continue;
                // The block was sized from the store's capacity; this keeps the writes inside it
                // whatever the walk yields.
                if (count >= block.size() / kSize) break;
                writePluEntry(entryAt(block, count++, kSize), plu, categories);
            }
        }
    } else {
        // The list is cut at PendingListLength, and bytes that do not fill a number are ignored:
        // 10 bytes give 2 numbers.
        const size_t entries = std::min<size_t>(tillstore::TillStruct::PendingListLength, pluList.size() / 4);
        for (size_t i = 0; i < entries; ++i) {
            const int32_t number = pluList.i32(4 * i);
            if (number <= 0) continue;
            // Cleared in the caller's own list as it is taken and before the look-up, so a number
            // without a record is removed too and does not stay pending.
            pluList.setI32(4 * i, 0);
            uint8_t* r = plus ? plus->FindRecord(uint32_t(number)) : nullptr;
            // A number listed twice gives two entries, so a list can outrun the block: with a
            // capacity of 1 there is room for 2 entries, and of 5, 5, 5 the third is not written.
            // The loop continues instead of breaking so that the remaining numbers are still
            // cleared.
            if (!r || count >= block.size() / kSize) continue;
            writePluEntry(entryAt(block, count++, kSize),
                          tillstore::ProdStruct(platform::ByteView(r, tillstore::ProdStruct::Size)), categories);
        }
    }
    if (count == 0) return false;
    try {
        fn(block.data(), int32_t(count));
    } catch (...) {
        return false;
    }
    return true;
}

bool KMSendTills() {
    using namespace kmrecord::till;
    auto fn = km<KMListRcvFn>(bindings.kmTillRcv, "KMTillRcv");
    if (!fn) return false;
    tillstore::ListStruct* tills = services->store(tillstore::StoreKind::Till);
    const uint16_t capacity = tills ? tills->Capacity() : 0;
    std::vector<uint8_t> block((size_t(capacity) + 1) * kSize, 0);
    size_t count = 0;
    // Entry 0 is the header, so even without a till store the monitor gets a block of one entry.
    platform::ByteView header = entryAt(block, count++, kSize);
    header.setU8(kKind, kmrecord::kHeaderEntry);
    header.setI32(kTillId, -1);
    if (tills) {
        int32_t cursor;
        tills->First(cursor);
        while (uint8_t* r = tills->Next(cursor)) {
            const tillstore::TillStruct till(platform::ByteView(r, tillstore::TillStruct::Size));
            // Till id 0 ends the walk here, unlike number 0 in the PLU and group walks, which is
            // only passed over.
            if (till.tillId() == 0 || count >= block.size() / kSize) break;
            platform::ByteView e = entryAt(block, count++, kSize);
            e.setU8(kKind, kmrecord::kDataEntry);
            e.setI32(kTillId, till.tillId());
            e.setText(kName, kNameLength, till.name());
            e.setU8(kEnd, 0);
            e.setU8(kDeviceType, till.deviceType());
        }
    }
    try {
        fn(block.data(), int32_t(count));
    } catch (...) {
        return false;
    }
    return true;
}

bool KMSendGroups() {
    using namespace kmrecord::group;
    auto fn = km<KMListRcvFn>(bindings.kmGroupRcv, "KMGroupRcv");
    if (!fn) return false;
    tillstore::ListStruct* groups = services->store(tillstore::StoreKind::Group);
    const uint16_t capacity = groups ? groups->Capacity() : 0;
    std::vector<uint8_t> block((size_t(capacity) + 1) * kSize, 0);
    size_t count = 0;
    platform::ByteView header = entryAt(block, count++, kSize);
    header.setU8(kKind, kmrecord::kHeaderEntry);
    header.setU16(kNumber, 65535);
    if (groups) {
        int32_t cursor;
        groups->First(cursor);
        while (uint8_t* r = groups->Next(cursor)) {
            const tillstore::GroupStruct group(platform::ByteView(r, tillstore::GroupStruct::Size));
            // Passed over, not taken as the end: groups after it are still sent.
            if (group.number() == 0) continue;
            if (count >= block.size() / kSize) break;
            platform::ByteView e = entryAt(block, count++, kSize);
            e.setU8(kKind, kmrecord::kDataEntry);
            e.setU16(kNumber, group.number());
            e.setText(kName, kNameLength, group.name());
            e.setU8(kEnd, 0);
        }
    }
    try {
        fn(block.data(), int32_t(count));
    } catch (...) {
        return false;
    }
    return true;
}

void KMSendSaleItems(int32_t tillId, const uint8_t* saleBlock, size_t blockLength, int capacity, bool last,
                     uint8_t source) {
    using namespace kmrecord::saleblock;
    auto fn = km<KMSaleRcvFn>(bindings.kmSaleRcv, "KMSaleRcv");
    // The first call of a sale makes the buffer and fixes its capacity; the value given by later
    // calls of the same sale is not looked at. There is one buffer for all tills, so a sale has to
    // reach its last call before items of another arrive.
    if (!saleBuffer) {
        saleBuffer = std::make_unique<SaleBuffer>();
        saleBuffer->capacity = std::max(0, capacity);
        saleBuffer->pairs.assign(size_t(saleBuffer->capacity) * kmrecord::pair::kSize, 0);
    }
    SaleBuffer& buf = *saleBuffer;
    // The number handed over comes from the block of the last call; a last call without a usable
    // block passes 0.
    uint16_t saleNumber = 0;
    if (saleBlock && blockLength >= kItems) {
        // The view wants a writable pointer, but the block is only read here.
        platform::ByteView block(const_cast<uint8_t*>(saleBlock), blockLength);
        saleNumber = block.u16(kSaleNumber);
        if (fn) {
            // The stated item count is capped by the number of whole items the remaining bytes can
            // hold, so a short block is not read past its end.
            const size_t items = std::min<size_t>(block.u8(kItemCount), (blockLength - kItems) / kItemSize);
            for (size_t i = 0; i < items; ++i) {
                const size_t at = kItems + i * kItemSize;
                const uint16_t plu = block.u16(at + kItemPlu);
                if (plu >= 40000) continue;
                // Numbers from 20000 to 39999 fold onto the base PLU: 20123 is sent as 123. A
                // remainder of 0, from 0 or 20000, names no PLU and is passed over.
                const uint16_t base = plu % 20000;
                if (base == 0) continue;
                int16_t quantity = block.i16(at + kItemQuantity);
                // A negative amount turns the quantity's sign: 2 items at -500 go out as -2.
                if (block.i32(at + kItemAmount) < 0) quantity = int16_t(-quantity);
                if (buf.count >= buf.capacity) {
                    ++buf.dropped;
                    continue;
                }
                platform::ByteView p(buf.pairs.data() + size_t(buf.count) * kmrecord::pair::kSize,
                                     kmrecord::pair::kSize);
                p.setI16(kmrecord::pair::kQuantity, quantity);
                p.setU16(kmrecord::pair::kPlu, base);
                ++buf.count;
            }
        }
    }
    if (!last) return;
    if (buf.dropped > 0)
        postShown(QStringLiteral("Kitchen monitor: %1 items of sale %2 from till %3 dropped, more than %4")
                      .arg(buf.dropped)
                      .arg(saleNumber)
                      .arg(tillId)
                      .arg(buf.capacity));
    if (fn) fn(tillId, saleNumber, source, buf.pairs.data(), buf.count, 0);
    // Lets the next call begin a new sale with a capacity of its own.
    saleBuffer.reset();
}

// ---------------------------------------------------------------- callbacks

extern "C" int32_t ModuleSendToTill(int32_t tillId, const uint8_t* data, int32_t length, int32_t tag1, int32_t tag2) {
    tillstore::TActiveTills* online = services->onlineTills();
    tillstore::SRMStruct endpoint;
    // The range is tested before the id is narrowed to 16 bits; 65537 would otherwise be looked up
    // as till 1.
    if (!online || tillId <= 0 || tillId > 65535 || !online->FindTill(uint16_t(tillId), endpoint)) return 0;
    return tillstore::QueueTillMessage(ModuleMessageKind, tag1, tag2, uint16_t(tillId), length, data, &endpoint, 1, 12)
               ? 1
               : 0;
}

extern "C" int32_t KMPrintCallback(int32_t tillId, const char* text) {
    tillstore::TActiveTills* online = services->onlineTills();
    tillstore::ListStruct* tills = services->store(tillstore::StoreKind::Till);
    tillstore::SRMStruct endpoint;
    // The till has to be online, for its endpoint, and also have a record, for its ports; without
    // either nothing is printed.
    if (!online || !tills || tillId <= 0 || tillId > 65535 || !online->FindTill(uint16_t(tillId), endpoint)) return 0;
    uint8_t* r = tills->FindRecord(uint32_t(tillId));
    if (!r) return 0;
    const tillstore::TillStruct till(platform::ByteView(r, tillstore::TillStruct::Size));

    // Null text counts as empty, and the area's trailer is still added to it when there is an area
    // store.
    QString printText = text ? platform::fromCp1252(QByteArray(text)) : QString();
    if (tillstore::ListStruct* areas = services->store(tillstore::StoreKind::Area))
        printText += tillstore::ExpandReceiptTrailer(uint16_t(till.areaNumber()), unsigned(tillId), areas);

    for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct port = till.port(k);
        const int32_t number = port.port();
        const uint32_t deviceValue = uint32_t(port.deviceKind());
        // Ports 1 to 3 are on the till itself. The loop goes on after sending, so each of them
        // with device kind 9 gets the text.
        if (number >= 1 && number <= 3) {
            if (deviceValue == 9) tillstore::SendLongTextToTill(nullptr, endpoint, number, printText);
        } else if (number > 3) {
            // For higher port numbers the device value packs a destination: the low 16 bits are
            // the till, the next 8 its type and the top 8 its port. 0x02090005 means till 5, type
            // 9, port 2.
            const uint16_t destination = uint16_t(deviceValue & 0xFFFF);
            const uint8_t destinationType = uint8_t((deviceValue >> 16) & 0xFF);
            const int destinationPort = int((deviceValue >> 24) & 0xFF);
            tillstore::SRMStruct remote;
            if (destinationType == 9 && online->FindTill(destination, remote)) {
                tillstore::SendLongTextToTill(nullptr, remote, destinationPort, printText);
                // One remote destination is enough. If that till is not online, the loop goes on
                // to the next port instead.
                break;
            }
        }
    }
    // Says that the till was found and its ports were gone through, even when none of them
    // matched.
    return 1;
}

void StartMessagingBridges() {
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    BanquetInit(&ModuleSendToTill, settings.banquetBridgeCount());
    // The monitor is initialised with its send callback before the next line gives it the print
    // callback.
    KMInit(&ModuleSendToTill);
    KMInitPrintFunc(&KMPrintCallback);
}

void ResetModuleBridgesForTests() {
    // Forgets misses as well as addresses, so the next call loads again. The services pointer is
    // left as it was set.
    bindings = Bindings{};
    saleBuffer.reset();
}

} // namespace services
