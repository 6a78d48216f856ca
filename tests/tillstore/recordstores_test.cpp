// The catalogue of record stores as start-up makes them, the default media,
// and the numbering rules of new records.

#include <memory>
#include <set>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/tempfolder.h"
#include "tillstore/devicerecords.h"
#include "tillstore/diskstruct.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordnumbering.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"

using namespace tillstore;

namespace {

struct CatalogueRow {
    StoreKind kind;
    int16_t code;
    const char* extension;
    const char* backup;
    uint16_t capacity, size;
    bool keyed;
    uint16_t keyOffset, keyLength, flagOffset, flagLength, countOffset, elementSize;
    bool offsetIndex;
};

// The stores, in start-up order, as the catalogue lists them.
const CatalogueRow catalogue[] = {
    {StoreKind::Till, 4, ".trm", "TP_till.tmp", 1000, 5726, false, 0, 2, 0, 1, 0, 0, false},
    {StoreKind::ECM, 59, ".ecm", "TP_ecm.tmp", 100, 340, false, 0, 4, 2, 2, 0, 0, false},
    {StoreKind::Tax, 17, ".tax", "tax.tmp", 51, 76, true, 0, 2, 0, 1, 0, 0, false},
    {StoreKind::Media, 2, ".fin", "TP_media.tmp", 1000, 32, false, 0, 2, 0, 1, 0, 0, false},
    {StoreKind::ExchangeRate, 52, ".exr", "TP_exrate.tmp", 16, 32, true, 0, 2, 0, 1, 0, 0, false},
    {StoreKind::Group, 19, ".grp", "TP_group.tmp", 15, 24, false, 0, 2, 0, 1, 0, 0, true},
    {StoreKind::Area, 3, ".are", "TP_area.tmp", 1000, 2776, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::LoyaltyCondition, 33, ".lyt", "Lylt.tmp", 100, 555, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::Font, 38, ".tff", "TF.tmp", 100, 36, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::Graphic, 55, ".vtg", "VG.tmp", 100, 282, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::DataName, 42, ".atm", "ATM.tmp", 100, 24, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::AuditJournal, 40, ".ajc", "AJL.tmp", 10, 274, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::Rule, 37, ".crl", "CRules.tmp", 50, 88, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::Upsize, 58, ".ups", "USize.tmp", 255, 42, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::MemberType, 28, ".mty", "TP_mt.tmp", 100, 26, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::PLUPromo, 51, ".ppr", "TP_pp.tmp", 100, 68, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::ClerkType, 35, ".cty", "TP_ct.tmp", 100, 188, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::DiscountType, 36, ".dty", "TP_dt.tmp", 21, 35, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::Dialup, 12, ".mdm", "TP_mdm.tmp", 100, 84, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::FTPSite, 57, ".ftp", "TP_ftp.tmp", 100, 428, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::PriceLevelChange, 11, ".plc", "TP_plc.tmp", 100, 33, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::KeypadChange, 54, ".kpc", "TP_kpc.tmp", 100, 41, true, 0, 2, 2, 2, 0, 0, false},
    {StoreKind::PLU, 6, ".prd", "TP_plu.tmp", 20000, 572, true, 0, 2, 2, 2, 60, 4, true},
    {StoreKind::Keypad, 5, ".tep", "TP_kpad.tmp", 100, 50510, true, 0, 2, 2, 2, 0, 0, true},
    {StoreKind::Customer, 8, ".cus", "TP_cust.tmp", 20000, 304, true, 0, 2, 2, 2, 0, 0, true},
    {StoreKind::Category, 7, ".cat", "TP_cat.tmp", 254, 44, true, 0, 2, 2, 2, 24, 17, true},
};

class RecordStoresTest : public ::testing::Test {
protected:
    RecordStoresTest() { SetBaseName(QStringLiteral("Corvix")); }
    testsupport::TempProgramFolder folder;
};

TEST_F(RecordStoresTest, StartUpCreatesEveryStoreWithTheCataloguedLayout) {
    ASSERT_EQ(std::size(catalogue), size_t(FileBackedStoreCount));
    auto stores = RecordStores::Create();
    for (size_t i = 0; i < std::size(catalogue); ++i) {
        const CatalogueRow& row = catalogue[i];
        SCOPED_TRACE(row.extension);
        EXPECT_EQ(FileBackedStores()[i].kind, row.kind) << "start-up order";
        const ListStruct& s = stores->store(row.kind);
        EXPECT_EQ(s.RecordCode(), row.code);
        EXPECT_EQ(s.Capacity(), row.capacity);
        EXPECT_EQ(s.BaseSize(), row.size);
        EXPECT_EQ(s.IsKeyed(), row.keyed);
        EXPECT_EQ(s.FileName(), QStringLiteral("Corvix") + QLatin1String(row.extension));
        EXPECT_EQ(s.BackupName(), QLatin1String(row.backup));
        EXPECT_EQ(s.KeyOffset(), row.keyOffset);
        EXPECT_EQ(s.KeyLength(), row.keyLength);
        EXPECT_EQ(s.FlagOffset(), row.flagOffset);
        EXPECT_EQ(s.FlagLength(), row.flagLength);
        EXPECT_EQ(s.CountOffset(), row.countOffset);
        EXPECT_EQ(s.ElementSize(), row.elementSize ? row.elementSize : 1);
        EXPECT_EQ(s.OffsetIndex() != nullptr, row.offsetIndex);
        EXPECT_FALSE(s.IsMemoryOnly());
        EXPECT_EQ(stores->byCode(row.code), &s);
        // A fresh folder: every store writes its header, the media store its defaults too.
        const QByteArray file = folder.read(s.FileName());
        EXPECT_EQ(file.size(), row.kind == StoreKind::Media ? 1174 : 150);
    }
}

TEST_F(RecordStoresTest, SqlModeMakesThirteenStoresMemoryOnly) {
    auto stores = RecordStores::Create();
    stores->SetSqlModeMemoryOnly();
    const std::set<StoreKind> memoryOnly = {
        StoreKind::Tax, StoreKind::Media, StoreKind::Group, StoreKind::Area, StoreKind::LoyaltyCondition,
        StoreKind::MemberType, StoreKind::ClerkType, StoreKind::DiscountType, StoreKind::PriceLevelChange,
        StoreKind::PLU, StoreKind::Keypad, StoreKind::Customer, StoreKind::Category};
    for (const CatalogueRow& row : catalogue)
        EXPECT_EQ(stores->store(row.kind).IsMemoryOnly(), memoryOnly.count(row.kind) == 1) << row.extension;

    // An edit of a PLU then changes memory only.
    const QByteArray before = folder.read(QStringLiteral("Corvix.prd"));
    Record<ProdStruct> plu;
    plu.InitNew(stores->store(StoreKind::PLU));
    ASSERT_TRUE(stores->store(StoreKind::PLU).WriteRecord(plu.number(), plu.data()));
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.prd")), before);
}

TEST(MemoryOnlyLists, HaveTheCataloguedLayouts) {
    struct Row { int16_t code; uint16_t capacity, size; const char* table; };
    const Row rows[] = {{9, 60000, 248, "Clerks"},          {29, 20000, 1044, "ExceptionTypes"},
                        {43, 255, 40, "JobCode"},           {44, 255, 40, "JobGroup"},
                        {45, 20000, 52, "JobCodeData"},     {46, 20000, 12, "JobGroupData"},
                        {47, 20000, 56, "JobScheduleData"}, {48, 20000, 236, "tblClerkClockData"},
                        {50, 255, 40, "tblStockFamily"},    {53, 20000, 176, "tblIngredients"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_TRUE(MemoryListOfCode(r.code));
        EXPECT_STREQ(MemoryListOfCode(r.code)->table, r.table);
        auto list = MakeMemoryOnlyList(r.code);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->IsMemoryOnly());
        EXPECT_TRUE(list->IsKeyed());
        EXPECT_EQ(list->Capacity(), r.capacity);
        EXPECT_EQ(list->BaseSize(), r.size);
        EXPECT_EQ(list->KeyOffset(), 0);
        EXPECT_EQ(list->KeyLength(), 2);
        EXPECT_EQ(list->FlagOffset(), 2);
        EXPECT_EQ(list->FlagLength(), 2);
        EXPECT_EQ(list->CountOffset(), 0);
    }
    EXPECT_FALSE(MakeMemoryOnlyList(4));
}

MediaStruct mediaAt(const QByteArray& file, int i) {
    return MediaStruct(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(file.constData())) + 150 + 32 * i, 32));
}

TEST_F(RecordStoresTest, DefaultMediaFileHoldsTheThirtyTwoDefaultsInOrder) {
    auto stores = RecordStores::Create();
    const QByteArray file = folder.read(QStringLiteral("Corvix.fin"));
    ASSERT_EQ(file.size(), 150 + 32 * 32);
    const auto& defaults = DefaultMediaList();
    ASSERT_EQ(defaults.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(mediaAt(file, i).number(), defaults[size_t(i)].number);
        EXPECT_EQ(mediaAt(file, i).name(), QLatin1String(defaults[size_t(i)].name));
    }
    EXPECT_EQ(mediaAt(file, 0).number(), 9995);
    EXPECT_EQ(mediaAt(file, 0).name(), QStringLiteral("Discount"));
    EXPECT_EQ(mediaAt(file, 0).printMarkerMode(), 0);
    EXPECT_EQ(mediaAt(file, 31).number(), 65525);
    EXPECT_EQ(mediaAt(file, 31).name(), QStringLiteral("Member Credit"));
    EXPECT_EQ(mediaAt(file, 31).printMarkerMode(), 1);
    EXPECT_EQ(mediaAt(file, 31).printPrefixMode(), 0);
}

TEST_F(RecordStoresTest, DefaultMediaKeepTheOperatorsRecordsAndComeBackWhenDeleted) {
    {
        auto stores = RecordStores::Create();
        Record<MediaStruct> cash;
        cash.setNumber(1);
        cash.setName(QStringLiteral("Till Cash"));
        ASSERT_TRUE(stores->media().AddRecord(cash.data(), cash.data(), true));
        Record<MediaStruct> visa;
        visa.setNumber(3);
        stores->media().DeleteRecord(visa.data());
        ASSERT_TRUE(stores->media().SaveFile());
        EXPECT_EQ(stores->media().FindRecord(3), nullptr);
    }
    auto stores = RecordStores::Create();
    MediaStruct cash(platform::ByteView(stores->media().FindRecord(1), 32));
    EXPECT_EQ(cash.name(), QStringLiteral("Till Cash"));
    ASSERT_NE(stores->media().FindRecord(3), nullptr);
    EXPECT_EQ(MediaStruct(platform::ByteView(stores->media().FindRecord(3), 32)).name(), QStringLiteral("VISA"));
}

TEST_F(RecordStoresTest, MemberIndexHoldsMembersAndAccountHolders) {
    {
        auto stores = RecordStores::Create();
        ListStruct& customers = stores->customers();
        struct C { uint16_t number; uint32_t member; bool loyalty, account; };
        for (const C& c : {C{1, 1001, true, false}, C{2, 1002, false, true}, C{3, 1003, false, false}}) {
            Record<CustomerStruct> r;
            r.Clear();
            r.setNumber(c.number);
            r.setMemberID(c.member);
            r.setLoyaltyMember(c.loyalty);
            r.setAccountHolder(c.account);
            ASSERT_TRUE(customers.PutRecord(c.number, r.data()));
        }
        ASSERT_TRUE(customers.SaveFile());
    }
    auto stores = RecordStores::Create();
    EXPECT_EQ(stores->memberIndex().Lookup(1001), 1);
    EXPECT_EQ(stores->memberIndex().Lookup(1002), 2);
    EXPECT_EQ(stores->memberIndex().Lookup(1003), 0);
}

TEST_F(RecordStoresTest, ExitWritesTheTillStoreAlone) {
    auto stores = RecordStores::Create();
    ListStruct& tills = stores->tills();
    QByteArray till(5726, '\0');
    till[0] = 12;
    ASSERT_TRUE(tills.PutRecord(0, till.constData()));
    Record<TaxStruct> tax;
    tax.Clear();
    tax.setNumber(3);
    ASSERT_TRUE(stores->taxes().PutRecord(3, tax.data()));
    ASSERT_TRUE(stores->SaveOnExit());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.trm")).size(), 150 + 5726);
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.tax")).size(), 150);
}

// ---- numbering

enum Arrangement { Keyed, Sequential };

std::unique_ptr<ListStruct> storeWith(Arrangement a, std::initializer_list<uint16_t> keys, uint16_t capacity = 10) {
    auto s = std::make_unique<ListStruct>(capacity, 8, 99, a == Keyed, 0, 2, 2, 2, 0, 0);
    uint32_t slot = 0;
    for (uint16_t k : keys) {
        uint8_t rec[8] = {uint8_t(k), uint8_t(k >> 8), 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(s->PutRecord(a == Keyed ? k : slot++, rec));
    }
    return s;
}

struct NumberingCase {
    const char* what;
    NumberingRule rule;
    Arrangement arrangement;
    std::initializer_list<uint16_t> keys;
    uint32_t expected;
};

TEST(RecordNumbering, EachRuleAnswersTheNumberItsStepsGive) {
    const std::initializer_list<uint16_t> full = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const NumberingCase cases[] = {
        {"first empty slot, empty", NumberingRule::FirstEmptySlot, Keyed, {}, 1},
        {"first empty slot, 1 2 3", NumberingRule::FirstEmptySlot, Keyed, {1, 2, 3}, 4},
        {"first empty slot, 1 3", NumberingRule::FirstEmptySlot, Keyed, {1, 3}, 2},
        {"first empty slot, full", NumberingRule::FirstEmptySlot, Keyed, full, 0},
        {"counting walk, 1 2 4", NumberingRule::CountingWalk, Keyed, {1, 2, 4}, 3},
        {"counting walk, 2 3", NumberingRule::CountingWalk, Keyed, {2, 3}, 1},
        {"counting walk, sequential 3 1 2", NumberingRule::CountingWalk, Sequential, {3, 1, 2}, 3},
        {"counting walk, full", NumberingRule::CountingWalk, Keyed, full, 0},
        {"restarting walk, sequential 3 1 2", NumberingRule::RestartingWalk, Sequential, {3, 1, 2}, 4},
        {"restarting walk, 2", NumberingRule::RestartingWalk, Keyed, {2}, 1},
        {"restarting walk, full", NumberingRule::RestartingWalk, Keyed, full, 0},
        {"probe by key, 1 2", NumberingRule::ProbeByKey, Keyed, {1, 2}, 3},
        {"probe by key, full stops at capacity - 1", NumberingRule::ProbeByKey, Keyed, full, 0},
        {"probe by slot, 1 2", NumberingRule::ProbeBySlot, Keyed, {1, 2}, 3},
        {"probe by slot, full", NumberingRule::ProbeBySlot, Keyed, full, 0},
        {"gap walk, empty", NumberingRule::GapWalk, Keyed, {}, 1},
        {"gap walk, 1 2 4", NumberingRule::GapWalk, Keyed, {1, 2, 4}, 3},
        {"gap walk, 1 2 3", NumberingRule::GapWalk, Keyed, {1, 2, 3}, 4},
        {"gap walk, full", NumberingRule::GapWalk, Keyed, full, 0},
    };
    for (const NumberingCase& c : cases) {
        auto s = storeWith(c.arrangement, c.keys);
        EXPECT_EQ(NextNumber(c.rule, *s), c.expected) << c.what;
    }
}

TEST(RecordNumbering, MediaSearchEndsAtAStoredRecordWithKeyZero) {
    auto s = storeWith(Sequential, {1, 0, 2});
    EXPECT_EQ(NumberByRestartingWalk(*s, true), 2u);
    EXPECT_EQ(NumberByRestartingWalk(*s, false), 3u);
}

TEST(RecordNumbering, NewPLUTakesTheFirstNumberTheCountingWalkLeaves) {
    const StoreSpec& spec = SpecOf(StoreKind::PLU);
    for (auto [keys, expected] : {std::pair{std::vector<uint16_t>{1, 2, 4}, 3}, std::pair{std::vector<uint16_t>{2, 3}, 1}}) {
        ListStruct plus(spec.capacity, spec.recordSize, spec.code, true, 0, 2, 2, 2, 60, 4);
        for (uint16_t k : keys) {
            Record<ProdStruct> r;
            r.Clear();
            r.setNumber(k);
            ASSERT_TRUE(plus.PutRecord(k, r.data()));
        }
        Record<ProdStruct> fresh;
        fresh.InitNew(plus);
        EXPECT_EQ(fresh.number(), expected);
        EXPECT_EQ(fresh.description(), QStringLiteral("PLU %1").arg(expected));
    }
}

TEST(RecordNumbering, FullAuditJournalStoreGivesNoNumber) {
    // Definitions 1 to 9 fill a store of capacity 10: number 10 could not be stored.
    const StoreSpec& spec = SpecOf(StoreKind::AuditJournal);
    ListStruct ajl(spec.capacity, spec.recordSize, spec.code, true, 0, 2, 2, 2, 0, 0);
    for (uint16_t n = 1; n <= 9; ++n) {
        Record<AJLStruct> r;
        r.InitNew(ajl);
        ASSERT_EQ(r.number(), n);
        ASSERT_TRUE(ajl.PutRecord(n, r.data()));
    }
    Record<AJLStruct> tenth;
    tenth.InitNew(ajl);
    EXPECT_EQ(tenth.number(), 0);
}

TEST(RecordNumbering, ClerkTakesThePositionOfTheFirstEmptySlot) {
    auto clerks = MakeMemoryOnlyList(9);
    for (uint16_t id = 1; id <= 5; ++id) {
        Record<ClerkStruct> c;
        c.Clear();
        c.setID(id);
        ASSERT_TRUE(clerks->PutRecord(id, c.data()));
    }
    Record<ClerkStruct> fresh;
    fresh.InitNew(*clerks);
    EXPECT_EQ(fresh.ID(), 6);
    EXPECT_EQ(fresh.Name(), QStringLiteral("Clerk 6"));
}

TEST(CategoryRecords, ThreeModifiersStoreNinetyFiveBytes) {
    const StoreSpec& spec = SpecOf(StoreKind::Category);
    ListStruct cats(spec.capacity, spec.recordSize, spec.code, true, 0, 2, 2, 2, 24, 17);
    Record<CategoryStruct> c(44 + 3 * 17);
    c.InitNew(cats);
    c.setModifierCount(3);
    for (int i = 0; i < 3; ++i) c.setModifier(i, QStringLiteral("Mod %1").arg(i));
    ASSERT_TRUE(cats.PutRecord(c.number(), c.data(), 0, 44));
    ASSERT_TRUE(cats.PutRecord(c.number(), c.data() + 44, 44, 3 * 17));
    EXPECT_EQ(cats.RecordSize(c.number()), 95u);
    uint8_t* stored = cats.FindRecord(c.number());
    EXPECT_EQ(CategoryStruct(platform::ByteView(stored, 95)).modifier(2), QStringLiteral("Mod 2"));
}

} // namespace
