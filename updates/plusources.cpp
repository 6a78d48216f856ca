/*
 * Fills PLU lists from the PLU store or from tblPLUFamily, sorts them by name and keeps them in
 * one process-wide cache with a slot for the full list and one for each family from 0 to 255. An
 * update takes its copy through SnapshotPLUSourceList, which picks the list and has it built if
 * its slot is empty, and then asks GetRecord for each image. The cache accessors and drops take no
 * lock themselves, so the caller holds PLUListLock around them.
 */
#include "updates/plusources.h"

#include <algorithm>

#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/localtables.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"

namespace updates {

using tillstore::ProdStruct;

namespace {
constexpr int FamilyCount = 256;

struct CachedLists {
    std::unique_ptr<PLUSourceList> all;
    std::array<std::unique_ptr<PLUSourceList>, FamilyCount> families;
};
CachedLists& cached() {
    static CachedLists lists;
    return lists;
}

tillstore::ListStruct* pluStore() {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    return rs ? &rs->store(tillstore::StoreKind::PLU) : nullptr;
}

// Empty for number 0 or a PLU the store lacks. LoadFamilyPLUList keeps such entries; they sort to
// the front, and GetRecord later answers false for them.
QString storedDescription(uint32_t number) {
    tillstore::ListStruct* store = pluStore();
    uint8_t* p = store && number ? store->FindRecord(number) : nullptr;
    return p ? ProdStruct(platform::ByteView(p, ProdStruct::Size)).description() : QString();
}

// The sort is stable, so names that differ only in case stay in store or query order.
void sortByName(PLUSourceList& list) { std::stable_sort(list.begin(), list.end(), CompareSendPLUDataByName); }
} // namespace

bool TSendPLUData::GetRecord(const ProdStruct& out) const {
    if (fromStore) {
        // The PLU set-up swaps the live store under this lock and frees the
        // old one later: the record is found and copied while it is held.
        std::lock_guard<std::recursive_mutex> lock(PLUListLock());
        tillstore::ListStruct* store = pluStore();
        uint8_t* p = store && number ? store->FindRecord(number) : nullptr;
        if (!p) return false;
        out.bytes().copyIn(0, p, ProdStruct::Size);
        return true;
    }
    out.setNumber(uint16_t(number));
    // The name is cut or padded with blanks to exactly 16 characters, so "Tea" goes into the image
    // with 13 blanks behind it.
    out.bytes().setText(6, 17, name.left(16).leftJustified(16, QLatin1Char(' ')));
    out.setCategoryID(uint16_t(category));
    for (int n = 1; n <= 10; ++n) out.setPLV(n, prices[size_t(n - 1)]);
    out.setBarcode(barcode.left(300));
    return true;
}

bool CompareSendPLUDataByName(const TSendPLUData& a, const TSendPLUData& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

// Recursive, so a thread that already holds it can still call GetRecord, which locks again.
std::recursive_mutex& PLUListLock() {
    static std::recursive_mutex lock;
    return lock;
}

void LoadAllPLUList(PLUSourceList& list) {
    list.clear();
    tillstore::ListStruct* store = pluStore();
    if (!store) return;
    int32_t cursor;
    store->First(cursor);
    while (uint8_t* p = store->Next(cursor)) {
        const ProdStruct plu(platform::ByteView(p, ProdStruct::Size));
        if (plu.number() == 0) continue;
        TSendPLUData e;
        e.number = plu.number();
        e.name = plu.description();
        list.push_back(std::move(e));
    }
    sortByName(list);
}

void LoadFamilyPLUList(PLUSourceList& list, int family, platform::LocalQuery& q) {
    list.clear();
    if (family < 0 || family >= FamilyCount) return;
    struct Closer {
        platform::LocalQuery& q;
        ~Closer() {
            q.Close();
            q.UnPrepare();
        }
    } closer{q};
    q.clear();
    q.add(QStringLiteral("select PLUID from tblPLUFamily"));
    q.add(QStringLiteral("where FamilyID = :family"));
    q.bind(QStringLiteral("family"), family);
    q.Prepare();
    q.Open();
    for (; !q.eof(); q.Next()) {
        TSendPLUData e;
        e.number = q.field(0).toUInt();
        e.name = storedDescription(e.number);
        list.push_back(std::move(e));
    }
    sortByName(list);
}

const PLUSourceList& AllPLUList() {
    std::unique_ptr<PLUSourceList>& all = cached().all;
    if (!all) {
        all = std::make_unique<PLUSourceList>();
        LoadAllPLUList(*all);
    }
    return *all;
}

const PLUSourceList* FamilyPLUList(int family) {
    if (family < 0 || family >= FamilyCount) return nullptr;
    std::unique_ptr<PLUSourceList>& slot = cached().families[size_t(family)];
    if (!slot) {
        localdb::LocalData* data = localdb::ProgramLocalData();
        if (!data) return nullptr;
        // Built aside and moved into the slot when complete: a query that throws leaves the slot
        // empty, and the next call tries again.
        auto list = std::make_unique<PLUSourceList>();
        LoadFamilyPLUList(*list, family, data->qryGeneral);
        slot = std::move(list);
    }
    return slot.get();
}

PLUSourceList SnapshotPLUSourceList(int family, bool& allList) {
    // Outside back-office mode, family 12 gives that family's list and 0 or 256 the full list. A
    // negative family does not set allList and ends as an empty copy.
    allList = family == 0 || family >= FamilyCount || ServingBackOffice();
    std::lock_guard<std::recursive_mutex> lock(PLUListLock());
    if (allList) return AllPLUList();
    const PLUSourceList* f = FamilyPLUList(family);
    return f ? *f : PLUSourceList();
}

// Frees the list, so a reference from AllPLUList is dead afterwards; copies from
// SnapshotPLUSourceList are not touched.
void DropAllPLUList() { cached().all.reset(); }

void DropFamilyPLUList(int family) {
    if (family >= 0 && family < FamilyCount) cached().families[size_t(family)].reset();
}

} // namespace updates
