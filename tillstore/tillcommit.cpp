#include "tillstore/tillcommit.h"

#include <cstring>
#include <utility>
#include <vector>

#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace tillstore {

namespace {

struct Span {
    size_t at, width;
};

// Run-time fields a commit takes from the live record.
constexpr Span liveRuntimeFields[] = {
    {19, 1},   {5555, 2}, {5557, 2}, {5559, 2}, {5563, 4}, {5567, 2}, {5569, 4}, {5573, 2}, {5575, 4},
    {5579, 2}, {5581, 4}, {5585, 2}, {5587, 4}, {5591, 2}, {5593, 4}, {5597, 2}, {5599, 1}, {5622, 2},
};

// Fields the update engine owns (besides the pending words and lists).
constexpr Span updateEngineFields[] = {
    {180, 80}, {260, 2}, {517, 2}, {949, 1}, {5555, 2}, {5593, 4}, {5597, 2}, {5599, 1}, {5622, 2}, {5624, 2},
};
constexpr size_t CodeFileText = 262, CodeFileWidth = 255;

void copySpan(const TillStruct& to, const TillStruct& from, Span s) {
    std::memcpy(to.data() + s.at, from.data() + s.at, s.width);
}

TillStruct view(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }

} // namespace

void SwapRecordStores(std::unique_ptr<ListStruct>& a, std::unique_ptr<ListStruct>& b) {
    std::swap(a, b);
    if (!a || !b) return;
    const bool aFlag = a->IsMemoryOnly();
    a->SetMemoryOnly(b->IsMemoryOnly());
    b->SetMemoryOnly(aFlag);
}

void ClearTillStoreUpdateFlags(ListStruct& tills) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const TillStruct t = view(p);
        if (t.tillId() == 0) break;
        for (int k = 0; k <= ukKeypadChange; ++k) t.setUpdate(k, 0);
        t.setUpdate(ukForceUpdate, 0);
        t.setUpdate(ukPLUReset, 0);
    }
}

namespace {

// The till IDs of a store's records up to its first blank one, each with the
// first record that holds it: what a walk from the front would find.
template <typename Each>
void eachLeadingTill(const ListStruct& store, Each each) {
    int32_t cursor;
    store.First(cursor);
    while (const uint8_t* p = store.Next(cursor)) {
        const uint16_t id = uint16_t(p[0] | (p[1] << 8));
        if (id == 0) break;
        each(id, cursor, p);
    }
}

void mergeFrom(const TillStruct& edited, const uint8_t* found) {
    const TillStruct rec(platform::ByteView(const_cast<uint8_t*>(found), TillStruct::Size));
    for (int k = 0; k <= ukKeypadChange; ++k)
        if (edited.update(k) == 0) edited.setUpdate(k, rec.update(k));
    for (int k : {int(ukForceUpdate), int(ukDelayedSaleReminder), int(ukPLUReset), 23})
        edited.setUpdate(k, edited.update(k) | rec.update(k));
    for (Span s : liveRuntimeFields) copySpan(edited, rec, s);
}

} // namespace

void MergeTillRuntimeState(const TillStruct& edited, const ListStruct& live) {
    // The walk reads the live records where they lie: a commit merges every
    // till against the whole live store.
    const uint8_t* found = nullptr;
    eachLeadingTill(live, [&](uint16_t id, int32_t, const uint8_t* p) {
        if (!found && id == edited.tillId()) found = p;
    });
    if (found) mergeFrom(edited, found);
}

bool MergeTillStoreState(ListStruct& edited, const ListStruct& live) {
    // One pass over each store: the live record of each till, and where the
    // edited store keeps the first record of each (where a write by key
    // lands), so a store of many tills merges in linear time.
    std::vector<const uint8_t*> liveOf(65536, nullptr);
    eachLeadingTill(live, [&](uint16_t id, int32_t, const uint8_t* p) {
        if (!liveOf[id]) liveOf[id] = p;
    });
    std::vector<int32_t> slotOf(65536, -1);
    eachLeadingTill(edited, [&](uint16_t id, int32_t at, const uint8_t*) {
        if (slotOf[id] < 0) slotOf[id] = at;
    });
    Record<TillStruct> rec;
    int32_t cursor;
    edited.First(cursor);
    while (edited.ReadNext(cursor, rec.data())) {
        if (rec.tillId() == 0) break;
        if (const uint8_t* found = liveOf[rec.tillId()]) mergeFrom(rec, found);
        edited.PutRecord(uint32_t(slotOf[rec.tillId()]), rec.data(), 0, 0, true);
    }
    return true;
}

bool CommitTillStore(std::unique_ptr<ListStruct>& edited, std::unique_ptr<ListStruct>& live) {
    if (!edited || !live) return false;
    MergeTillStoreState(*edited, *live);
    SwapRecordStores(live, edited);
    // A whole write requested of the old list now belongs to the merged one.
    RetargetTillStoreSave(edited.get(), live.get());
    return true;
}

bool CommitTillStore(std::unique_ptr<ListStruct>& edited) {
    RecordStores* stores = RecordStores::instance();
    return stores && CommitTillStore(edited, stores->slot(StoreKind::Till));
}

void MergeTillUpdateState(const TillStruct& processed, const TillStruct& target) {
    for (Span s : updateEngineFields) copySpan(target, processed, s);
    for (int k = 0; k <= ukKeypadChange; ++k) target.setUpdate(k, processed.update(k));
    for (int k : {int(ukForceUpdate), int(ukPLUReset), int(uk22)}) target.setUpdate(k, processed.update(k));
    if (processed.update(ukDelayedSaleReminder) != 0 || target.update(ukDelayedSaleReminder) != 0)
        target.setUpdate(ukDelayedSaleReminder, 1);
    // The code file name is a text: its bytes up to the terminator.
    const uint8_t* src = processed.data() + CodeFileText;
    size_t n = 0;
    while (n < CodeFileWidth && src[n]) ++n;
    std::memcpy(target.data() + CodeFileText, src, std::min(n + 1, CodeFileWidth));
    for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
        for (int i = 0; i < TillStruct::PendingListLength; ++i) target.setPending(list, i, processed.pending(list, i));
    for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
        target.setGraphicNumber(i, processed.graphicNumber(i));
        target.setGraphicByte(i, processed.graphicByte(i));
        target.setGraphicChanged(i, processed.graphicChanged(i));
    }
}

TillUpdatePass::TillUpdatePass(TillUpdateEngine& engine, ListStruct* tills, TActiveTills* online)
    : engine_(engine), tills_(tills), online_(online) {}

uint16_t TillUpdatePass::cursor() const { return SystemSettings().updatePassCursor(); }
void TillUpdatePass::setCursor(uint16_t c) { SystemSettings().setUpdatePassCursor(c); }

void TillUpdatePass::ProcessTillUpdateRound(uint16_t updateOptions, int timerIntervalMs) {
    if (updateOptions == 0) return;
    const int steps = timerIntervalMs / 10;
    if (steps <= 0) return;
    ListStruct* tills = tills_ ? tills_ : ProcessTillStore();
    TActiveTills* online = online_ ? online_ : OnlineTills();
    if (!tills) return;

    // The records a pass stores reach the file as one change.
    GroupedWrites group(*tills);
    Record<TillStruct> rec;
    int stored = 0;
    for (int step = 0; step < steps; ++step) {
        int32_t c = cursor();
        tills->SetCursor(c, c);
        const uint16_t at = uint16_t(c);
        setCursor(at);
        if (!tills->ReadRecord(at, rec.data())) {
            setCursor(0);
            return;
        }
        SRMStruct endpoint;
        const uint16_t id = rec.tillId();
        if (online && online->FindTill(id, endpoint)) {
            if (endpoint.Port >= FirstTcpPortSlot) {
                setCursor(at + 1);
                continue;
            }
        } else if (id != 0 && rec.deviceType() == OfflineServedDeviceType) {
            endpoint.TillID = id;
            endpoint.Port = OfflinePortSlot;
        } else {
            setCursor(at + 1);
            continue;
        }

        bool changed = false, proceed = false;
        if (!engine_.ProcessTillUpdates(endpoint, at, rec, changed, proceed)) setCursor(at + 1);
        if (!changed) continue;

        // A dialog or another part of the program may have changed the
        // record while the engine worked on its copy: only the engine's own
        // fields come from the copy.
        Record<TillStruct> current;
        current.setTillId(id);
        GetTillRecord(current, *tills);
        if (current.tillId() == 0) continue;
        MergeTillUpdateState(rec, current);
        tills->AddRecord(current.data(), current.data(), true);
        if (++stored >= MaxStoredPerPass) return;
    }
}

} // namespace tillstore
