// Working copies made on a worker while a dialog builds its form: the same
// copy as one made in place, and an open that takes one still edits the
// store as it stood when the dialog was made.
#include <gtest/gtest.h>

#include <QTest>

#include "components/workingstores.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using tillstore::StoreKind;

namespace {

// Every slot's bytes (none for an empty slot) and the file places a
// dialog's OK compares.
struct Image {
    std::vector<std::optional<QByteArray>> records;
    std::vector<int32_t> places;
    bool memoryOnly;
    QString fileName;
    bool operator==(const Image&) const = default;
};
Image imageOf(const ListStruct& s) {
    Image out{{}, {}, s.IsMemoryOnly(), s.FileName()};
    for (uint32_t n = 0; n < s.Capacity(); ++n) {
        uint8_t* p = nullptr;
        s.GetRecordPointer(n, p);
        out.records.push_back(p ? std::optional<QByteArray>(QByteArray(reinterpret_cast<const char*>(p),
                                                                      qsizetype(s.RecordSize(n))))
                                : std::nullopt);
        out.places.push_back(s.FileOffsetOf(n));
    }
    return out;
}

} // namespace

TEST(CopyAhead, GivesTheCopyMadeInPlaceAndTakesAnyOtherInPlace) {
    ProductSite site;
    // Pending flags on every live till, which a till copy leaves behind.
    int32_t cursor;
    site.tills().First(cursor);
    while (uint8_t* p = site.tills().Next(cursor)) {
        if (tillView(p).tillId() == 0) break;
        for (int k : {0, int(tillstore::ukKeypadChange), int(tillstore::ukForceUpdate), int(tillstore::ukPLUReset)})
            tillView(p).setUpdate(k, 1);
    }
    for (const auto& [kind, tills] : {std::pair{StoreKind::PLU, false}, {StoreKind::Till, true}}) {
        SCOPED_TRACE(int(kind));
        ListStruct& live = site.stores().store(kind);
        const Image liveBefore = imageOf(live);
        const auto inPlace = [&](const ListStruct& s) {
            return imageOf(*(tills ? components::WorkingTillCopy(s) : components::WorkingCopy(s)));
        };
        const Image expected = inPlace(live);
        components::CopyAhead ahead(tills);
        ahead.start(live);
        std::unique_ptr<ListStruct> copy = ahead.take(live);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(imageOf(*copy) == expected);
        EXPECT_TRUE(imageOf(live) == liveBefore);
        // (The till copy differs from the live tills: its flags are cleared.)
        if (tills) { EXPECT_FALSE(expected.records == liveBefore.records); }
        // The copy is the dialog's own.
        uint8_t* first = nullptr;
        for (uint32_t n = 0; n < copy->Capacity() && !first; ++n) copy->GetRecordPointer(n, first);
        ASSERT_TRUE(first);
        first[4] ^= 0xFF;
        EXPECT_TRUE(imageOf(live) == liveBefore);

        // Taken again, or for another store than the one started, it is
        // copied there and then, the same way.
        std::unique_ptr<ListStruct> again = ahead.take(live);
        ASSERT_TRUE(again);
        EXPECT_TRUE(imageOf(*again) == expected);
        ListStruct other(live);
        uint8_t* changed = nullptr;
        for (uint32_t n = 0; n < other.Capacity() && !changed; ++n) other.GetRecordPointer(n, changed);
        changed[5] ^= 0x5A;
        ahead.start(live);
        std::unique_ptr<ListStruct> ofOther = ahead.take(other);
        ASSERT_TRUE(ofOther);
        EXPECT_TRUE(imageOf(*ofOther) == inPlace(other));
        // One started and never taken is waited for as it goes.
        components::CopyAhead dropped(tills);
        dropped.start(live);
    }
}

// A step given at the start sees each record of the worker's copy as it is
// copied, slot by slot in rising order, at its place in the copy; a copy
// made at the take (of another store) is made without it.
TEST(CopyAhead, HandsEachRecordOfTheWorkersCopyToItsStep) {
    ProductSite site;
    ListStruct& live = site.stores().store(StoreKind::PLU);
    std::vector<std::pair<uint32_t, uint8_t*>> seen;
    components::CopyAhead ahead;
    ahead.start(live, [&seen](uint32_t slot, uint8_t* record) { seen.push_back({slot, record}); });
    std::unique_ptr<ListStruct> copy = ahead.take(live);
    ASSERT_TRUE(copy);
    std::vector<std::pair<uint32_t, uint8_t*>> held;
    for (uint32_t n = 0; n < copy->Capacity(); ++n) {
        uint8_t* p = nullptr;
        if (copy->GetRecordPointer(n, p) && p) held.push_back({n, p});
    }
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(seen, held);

    seen.clear();
    ListStruct other(live);
    ahead.start(live, [&seen](uint32_t slot, uint8_t* record) { seen.push_back({slot, record}); });
    std::unique_ptr<ListStruct> ofOther = ahead.take(other);
    ASSERT_TRUE(ofOther);
    // The worker's copy only (dropped at the take), not the one made there.
    EXPECT_EQ(seen.size(), held.size());
}

// The product dialog takes its PLU copy as it is made: a change to the live
// store afterwards (as a cache refresh makes on the main thread while the
// dialog is open) shows nowhere in the dialog, and its OK makes the copy of
// the open live with the dialog's edit, as the copy made in place did.
TEST(CopyAhead, TheProductDialogEditsThePLUsAsTheyStoodAtItsOpen) {
    ProductSite site;
    setup::tills::TfrmPLU dlg(nullptr, site.data.get());
    setup::tills::PLUFormControls& ui = testsupport::PLUControls(dlg);
    dlg.ShowWarning = [](const QString&, const QString&) {};
    dlg.show();
    tillstore::Record<tillstore::ProdStruct> added;
    added.Construct();
    added.Clear();
    added.setNumber(9);
    added.setDescription(QStringLiteral("Live 9"));
    ASSERT_TRUE(site.plus().PutRecord(9, added.data(), 0, tillstore::ProdStruct::Size));
    prodView(site.plus().FindRecord(7)).setDescription(QStringLiteral("Live 7"));

    EXPECT_EQ(rowOfKey(ui.ggPLUList, 9), 0);
    const int seven = rowOfKey(ui.ggPLUList, 7);
    ASSERT_GT(seven, 0);
    EXPECT_EQ(ui.ggPLUList->model()->data(ui.ggPLUList->model()->index(seven - 1, 1), Qt::DisplayRole).toString(),
              QStringLiteral("PLU 7"));
    selectRow(ui.ggPLUList, 12);
    ASSERT_TRUE(editCell(ui.ggPLVs, 1, 1, QStringLiteral("4.56")));
    QTest::mouseClick(dlg.cmbOK, Qt::LeftButton);
    ASSERT_FALSE(dlg.isVisible());

    EXPECT_EQ(site.pluFileKeys(), (std::vector<uint16_t>{5, 7, 10, 12}));
    EXPECT_EQ(prodView(site.plus().FindRecord(7)).description(), QStringLiteral("PLU 7"));
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).PLV(1), 456);
    EXPECT_EQ(site.plus().FindRecord(9), nullptr);
}
