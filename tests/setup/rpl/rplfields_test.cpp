// The RPL field readers on real line texts: separators, empty and missing
// fields, maxima (with 64-bit digits), point rules, currency symbols,
// quotes and keywords, one table of cases; then the shared record
// operations.
#include <gtest/gtest.h>

#include <functional>
#include <QString>

#include "setup/rpl/rplfields.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/hashstruct.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"

using namespace setup::rpl;

namespace {

// Each case reads fields from the line, after its two letters, into targets
// that start at 7 and answers what each read gave: "1:5" is an accepted
// read leaving 5, "0:7" a refused one that left the target alone.
using Reads = std::function<QString(const char*&)>;

template <class T>
QString show(bool ok, T value) {
    const QString v = std::is_floating_point_v<T> ? QString::number(double(value)) : QString::number(qlonglong(value));
    return QStringLiteral("%1:%2").arg(ok ? 1 : 0).arg(v);
}

Reads shorts(int count, uint32_t maximum) {
    return [=](const char*& c) {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            uint16_t v = 7;
            const bool ok = ReadRPLShort(v, c, maximum);
            out << show(ok, v);
            if (!ok) break;
        }
        return out.join(' ');
    };
}
template <class T, class F>
Reads one(F read) {
    return [=](const char*& c) {
        T v = T(7);
        const bool ok = read(v, c);
        return show(ok, v);
    };
}
Reads text(int length) {
    return [=](const char*& c) {
        QByteArray t = "old";
        const bool ok = ReadRPLQuotedText(t, c, length);
        return QStringLiteral("%1:%2").arg(ok ? 1 : 0).arg(QString::fromLatin1(t));
    };
}
Reads keyword(const char* k1, const char* k0, const char* k2) {
    return [=](const char*& c) {
        int16_t v = 7;
        const bool ok = ReadRPLKeyword(v, c, k1, k0, k2);
        return show(ok, v);
    };
}

struct ReaderCase {
    const char* line;
    Reads reads;
    const char* expected;
};

} // namespace

TEST(RplFieldReaders, ReadEveryFieldKindAsItsTableSays) {
    const QByteArray dollar = "$";
    const ReaderCase cases[] = {
        // separators: the comma after the letters is optional; ",," is one
        // empty field; semicolons and colons are blanks
        {"eP 12\n", shorts(1, 100), "1:12"},
        {"eP,12\n", shorts(1, 100), "1:12"},
        {"eX 1,,5\n", shorts(3, 100), "1:1 1:7 1:5"},
        {"eX 1, 5 ;; 6\n", shorts(3, 100), "1:1 1:5 1:6"},
        {"eX 1,, ,5\n", shorts(4, 100), "1:1 1:7 1:7 1:5"},
        {"eX 1, ,5\n", shorts(3, 100), "1:1 1:7 1:5"},
        {"eX 1\xff" "5\n", shorts(2, 100), "1:1 1:7"},
        {"eX 1", shorts(2, 100), "1:1 1:7"},
        // over the maximum: skipped before a comma or the line end, malformed
        // before letters
        {"eX 300,\n", shorts(1, 255), "1:7"},
        {"eX 300x\n", shorts(1, 255), "0:7"},
        {"eX 12a\n", shorts(2, 255), "1:12 0:7"},
        // 64-bit digits: 70000 is over every 16-bit field, never 4464
        {"eX 70000\n", shorts(1, 0xFFFFFFFF), "1:7"},
        {"eX 70000,\n", one<uint16_t>([](uint16_t& v, const char*& c) { return ReadRPLWord(v, c); }), "1:7"},
        {"eX 70000\n", one<uint16_t>([](uint16_t& v, const char*& c) { return ReadRPLWord(v, c); }), "0:7"},
        {"eX 70000\n", one<uint32_t>([](uint32_t& v, const char*& c) { return ReadRPLLong(v, c); }), "1:70000"},
        {"eX 99999999999999999999\n",
         one<uint32_t>([](uint32_t& v, const char*& c) { return ReadRPLUnsigned(v, c, 0xFFFFFFFF); }), "1:7"},
        {"eX 256\n", one<uint8_t>([](uint8_t& v, const char*& c) { return ReadRPLByte(v, c, 255); }), "1:7"},
        {"eX ,\n", one<uint16_t>([](uint16_t& v, const char*& c) { return ReadRPLWord(v, c); }), "1:7"},
        // integers: sign, magnitude against the maximum, rule A
        {"eX -12\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLInteger(v, c, 10); }), "1:7"},
        {"eX -9\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLInteger(v, c, 10); }), "1:-9"},
        {"eX +1.5\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLAnyInteger(v, c); }), "1:15"},
        {"eX 1.255\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLAnyInteger(v, c); }), "1:125"},
        // amounts: rule B, the currency symbol
        {"eX 12.345\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "1:1234"},
        {"eX $12.3\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "1:1230"},
        {"eX 1.23.4\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "1:123"},
        {"eX 1.2.3\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "0:7"},
        {"eX $-5\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "1:500"},
        {"eX -$5\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLAmount(v, c, dollar); }), "0:7"},
        {"eX $-5\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLSignedMoney(v, c, dollar); }), "1:-500"},
        {"eX -$5\n", one<int32_t>([&](int32_t& v, const char*& c) { return ReadRPLSignedMoney(v, c, dollar); }), "1:-500"},
        {"eX 700\n",
         one<uint16_t>([&](uint16_t& v, const char*& c) { return ReadRPLShortAmount(v, c, 65535, dollar); }), "0:7"},
        {"eX -1.5\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLSignedAmount(v, c); }), "1:-150"},
        {"eX 12.5 -,\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLSignedAmount(v, c); }), "1:-1250"},
        {"eX 1.2.3\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLSignedAmount(v, c); }), "0:7"},
        {"eX 1.234\n", one<int32_t>([](int32_t& v, const char*& c) { return ReadRPLSignedAmount(v, c); }), "1:123"},
        // doubles: three decimals
        {"eX 3.14159\n", one<double>([](double& v, const char*& c) { return ReadRPLDouble(v, c); }), "1:3.141"},
        {"eX -\n", one<double>([](double& v, const char*& c) { return ReadRPLDouble(v, c); }), "1:7"},
        // quoted texts
        {"eX \"abcdefghijklmnopqrst\"\n", text(16), "1:abcdefghijklmnop"},
        {"eX \"a,b\"\n", text(16), "0:old"},
        {"eX \"\"\n", text(16), "1:"},
        {"eX word\n", text(16), "0:old"},
        {"eX ,\n", text(16), "1:old"},
        {"eX\n", text(16), "1:old"},
        {"eX \"open\n", text(16), "0:old"},
        // keywords: K2 first, substrings, the line end accepted
        {"eX\n", keyword("ON", "OFF", nullptr), "1:7"},
        {"eX \"VAT_A\"\n", keyword("VAT", "USA", "VAT_A"), "1:2"},
        {"eX ONLY\n", keyword("ON", "OFF", nullptr), "1:1"},
        {"eX maybe\n", keyword("ON", "OFF", nullptr), "0:7"},
    };
    for (const ReaderCase& k : cases) {
        const char* c = k.line + 2;
        EXPECT_EQ(k.reads(c), QString::fromLatin1(k.expected)) << k.line;
    }
}

TEST(RplFieldReaders, RawTextKeepsTrailingBlanksAndTakesTheNextFieldAfterAnEmptyOne) {
    const std::pair<const char*, const char*> cases[] = {
        {" abc ,x", "abc "},
        {" ,,second,third", "second"},
        {" last\n", "last\n"},
    };
    for (const auto& [line, expected] : cases) {
        const char* c = line;
        QByteArray t;
        ASSERT_TRUE(ReadRPLRawText(t, c, 20)) << line;
        EXPECT_EQ(t, QByteArray(expected)) << line;
    }
}

TEST(RplFieldReaders, EscapedTextsReadBackWhole) {
    const QByteArray original("Tea, \"hot\" \\ 1\x01", 15);
    const QByteArray escaped = EscapeRPLText(original);
    EXPECT_FALSE(escaped.contains(',') || escaped.contains('"'));
    QByteArray back = escaped;
    UnescapeRPLText(back);
    EXPECT_EQ(back, original);
    QByteArray nul = "a\\00b";
    UnescapeRPLText(nul);
    EXPECT_EQ(nul, QByteArray("a\\00b"));
}

TEST(RplRecordOperations, KeypadSearchByNameFindsOrNamesTheFirstEmptySlot) {
    auto keypads = tillfakes::memoryStore(tillstore::StoreKind::Keypad);
    for (int n : {1, 2, 4}) {
        auto k = tillfakes::keypadRecord(n, QStringLiteral("Pad %1").arg(n), 1);
        keypads->AddRecord(k.data(), k.data(), true);
    }
    tillstore::Record<tillstore::KeypadStruct> wanted;
    wanted.setName(QStringLiteral("Pad 4"));
    wanted.setLayoutType(1);
    EXPECT_TRUE(FindKeypadByName(wanted, *keypads));
    EXPECT_EQ(wanted.number(), 4);

    tillstore::Record<tillstore::KeypadStruct> missing;
    missing.setName(QStringLiteral("pad 4"));
    EXPECT_FALSE(FindKeypadByName(missing, *keypads));
    EXPECT_EQ(missing.number(), 3) << "case counts; the first empty slot is offered";

    // A full store offers no number.
    auto full = tillfakes::memoryStore(tillstore::StoreKind::Keypad);
    for (uint32_t n = 1; n < full->Capacity(); ++n) {
        auto k = tillfakes::keypadRecord(int(n), QStringLiteral("K%1").arg(n), 1);
        full->AddRecord(k.data(), k.data(), true);
    }
    tillstore::Record<tillstore::KeypadStruct> none;
    none.setName(QStringLiteral("Other"));
    EXPECT_FALSE(FindKeypadByName(none, *full));
    EXPECT_EQ(none.number(), 0);
}

TEST(RplRecordOperations, NewMembersTakeFreeCustomerSlotsInTurn) {
    auto customers = tillfakes::memoryStore(tillstore::StoreKind::Customer);
    const auto put = [&](uint16_t n) {
        tillstore::Record<tillstore::CustomerStruct> r;
        r.Clear();
        r.bytes().setU16(0, n);
        customers->PutRecord(n, r.data());
    };
    for (uint16_t n = 1; n <= 5; ++n) put(n);
    uint16_t next = 6;
    AdvanceFreeCustomerNumber(next, *customers);
    EXPECT_EQ(next, 7) << "slot 6 was just handed out";
    put(7);
    next = 6;
    put(8);
    AdvanceFreeCustomerNumber(next, *customers);
    EXPECT_EQ(next, 9);

    tillstore::HashStruct members;
    members.Insert(4711, 3);
    uint16_t record = 0, free = 6;
    FindMemberRecord(record, 4711, *customers, members, &free);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(free, 6);
    FindMemberRecord(record, 4712, *customers, members, &free);
    EXPECT_EQ(record, 6);
    EXPECT_EQ(free, 9);
}

TEST(RplRecordOperations, TaxAndLevyComparisonsLookAtTheirFieldsOnly) {
    auto a = tillfakes::taxRecord(1, 1, 1000);
    auto b = a;
    EXPECT_TRUE(TaxRecordsEqual(&a, &b));
    b.bytes().setU16(66, 0);  // the active flag is not compared
    EXPECT_TRUE(TaxRecordsEqual(&a, &b));
    b.setTaxesCategory(9, true);
    EXPECT_FALSE(TaxRecordsEqual(&a, &b));
    EXPECT_FALSE(TaxRecordsEqual(&a, nullptr));

    tillstore::Record<tillstore::LevyStruct> l1, l2;
    l1.setName(QStringLiteral("Levy"));
    l2.setName(QStringLiteral("Levy"));
    EXPECT_TRUE(LevyRecordsEqual(l1, l2));
    l2.bytes().setU8(49, 1);
    EXPECT_FALSE(LevyRecordsEqual(l1, l2));
}
