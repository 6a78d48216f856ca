// The suite folder's kinds behind the data-access calls: the suite and
// suite-pantry batches (the suite stores of objects/suites, in their
// retrying style) and their stub records. The receipt record of a back-
// office sale is salereceiptwire.cpp's.
#include "dataaccess/batches.h"
#include "dataaccess/ioconverter.h"
#include "objects/suites/suitestores.h"

namespace dataaccess {

using namespace io;

// Copies only the ID and description into the stub. The ID sent is the suite's LogicalID, whereas
// the pantry stub below sends the pantry's own ID, so the two are not interchangeable.
void TIOConverter::IOSuiteStubFromSuite(TIOView r, const objects::venue::TSuite& s) const {
    r.SetInt(TIOSuiteStub::ID, s.LogicalID);
    r.SetText(TIOSuiteStub::Description, s.Description);
}

void TIOConverter::IOSuitePantryStubFromSuitePantry(TIOView r, const objects::suites::TSuitePantry& p) const {
    r.SetInt(TIOSuitePantryStub::ID, p.ID);
    r.SetText(TIOSuitePantryStub::Description, p.Description);
}

namespace {

// One adapter serves both kinds: the store supplies the objects, and the fill member writes each
// into the caller's record. RecordSize bounds the view laid over that raw record, so it must be
// the Size of the same stub the fill writes.
template <class TStore, class TObject, int RecordSize>
class TStoreBatchKind : public TBatchKind {
public:
    using Fill = void (TIOConverter::*)(TIOView, const TObject&) const;
    explicit TStoreBatchKind(Fill fill) : fill_(fill) {}
    int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) override {
        // A refused list answers batch 0 before the store is touched. A null list that passes asks
        // for the whole store rather than an empty set.
        if (ListRefused(requestName, list))
            return 0;
        return list ? store_.CreateStakSet(*list, byDatabaseID) : store_.CreateStak();
    }
    bool Get(int32_t batch, void* record) override {
        TObject object;
        const bool ok = store_.PopStak(batch, &object);
        // The record is filled even when the pop fails, so callers must go by the returned flag,
        // not by the contents. A null record still pops.
        if (record)
            (TIOConverter().*fill_)(TIOView(record, RecordSize), object);
        return ok;
    }
    bool Close(int32_t batch) override { return store_.CloseStack(batch); }
    void Reload() override { store_.ReloadMark = true; }
    void ClearAll() override { store_.ClearList(); }

private:
    TStore store_;
    Fill fill_;
};

} // namespace

std::unique_ptr<TBatchKind> MakeSuiteBatchKind() {
    return std::make_unique<TStoreBatchKind<objects::suites::TSuiteStakkum, objects::venue::TSuite, TIOSuiteStub::Size>>(
        &TIOConverter::IOSuiteStubFromSuite);
}

std::unique_ptr<TBatchKind> MakeSuitePantryBatchKind() {
    return std::make_unique<
        TStoreBatchKind<objects::suites::TSuitePantryStakkum, objects::suites::TSuitePantry, TIOSuitePantryStub::Size>>(
        &TIOConverter::IOSuitePantryStubFromSuitePantry);
}

} // namespace dataaccess
