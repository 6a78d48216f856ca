// The Tax section's lines and the levy line:
//   eT, ID (1-50), "Name", "VAT"|"USA"|"VAT_A", "NET"|"GROSS", Rate, Threshold, Display VAT {, "Category" | "all"}
//   dT, ID | -1
//   <e,d>TT, ID {, "Category" | "all"}    adds or takes out categories
//   <e,d>TP, ID {, Price level}           adds or takes out price levels
//   <e,d>L, Levy (0-4), "Name" {, "Category" | "all"}   (-1 with 'd': all five)
// Categories are named by description and made when missing. A tax or levy
// is written, and its till update asked for, only when it changed. Levies
// go straight into the levy file through the run's handle; the export
// writes none.
#include <cstring>

#include "platform/files.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"

namespace setup::rpl {

namespace {

using tillstore::CategoryStruct;
using tillstore::LevyStruct;
using tillstore::Record;
using tillstore::TaxStruct;

// This is the reading limit, far above MaxTax: a number such as 60 is still read as a number and
// then refused by taxNumber.
constexpr int32_t MaxTaxField = 20000;
constexpr uint16_t MaxTax = 50;
constexpr int MaxCategoryFields = 255;
constexpr int PriceLevels = 10;

tillstore::ListStruct& categories() { return tillstore::RecordStores::instance()->store(tillstore::StoreKind::Category); }

// Found or made by name; 0 when the store cannot hold it.
uint16_t categoryByName(const QByteArray& name) {
    Record<CategoryStruct> r;
    r.bytes().setRawText(3, 17, name);
    // EnterCategoryList fills in the number, whether the category was found or made. The store is
    // then read back and the name compared, since a number alone does not prove that the category
    // was stored. Callers read at most 16 characters, which fit the 17-byte field; a name cut to
    // fit would not compare equal.
    EnterCategoryList(r, categories());
    const uint8_t* stored = categories().FindRecord(r.number());
    if (r.number() == 0 || !stored ||
        platform::ByteView(const_cast<uint8_t*>(stored), CategoryStruct::Size).rawText(3, 17) != name)
        return 0;
    return r.number();
}

enum class CategoryList { Read, StoreFull };

// The category fields of a line into a 256-bit set: "all" is bit 0 and ends
// the list, an empty or unreadable field ends it. `on` sets or clears.
CategoryList readCategories(const char*& c, const platform::ByteView& v, size_t setOffset, bool on) {
    for (int n = 0; n < MaxCategoryFields; ++n) {
        QByteArray name;
        if (!ReadRPLEscapedText(name, c, 16) || name.isEmpty()) break;
        // The comparison is case-sensitive, so "All" would be taken as a category name. Bits set
        // by earlier fields stay: "Food", "all" gives Food's bit and bit 0.
        if (name == "all") {
            v.setSetBit(setOffset, 0, on);
            break;
        }
        const uint16_t number = categoryByName(name);
        // The fields before this one have already changed the caller's record, so on StoreFull the
        // caller must drop its copy. Categories made for those fields remain in their store.
        if (number == 0) return CategoryList::StoreFull;
        v.setSetBit(setOffset, number % 256, on);
    }
    return CategoryList::Read;
}

// The stored tax, or a new one with that number.
Record<TaxStruct> taxOf(const tillstore::ListStruct& taxes, uint16_t number, bool emptyCategories) {
    // Returns a copy, so edits reach the store just through storeIfChanged. `emptyCategories`
    // matters for a new tax alone: it clears bit 0, so that the tax does not start out with "all"
    // categories. The price level line passes false and keeps what Clear sets.
    Record<TaxStruct> tax;
    const uint8_t* stored = taxes.FindRecord(number);
    if (stored && platform::ByteView(const_cast<uint8_t*>(stored), 2).u16(0) != 0) {
        std::memcpy(tax.data(), stored, TaxStruct::Size);
    } else {
        tax.Clear();
        if (emptyCategories) tax.setTaxesCategory(0, false);
        tax.setNumber(number);
    }
    return tax;
}

// A tax that is not in the store yet is written without comparison. The in-use mark is compared
// separately, so a line that merely puts a known tax into use is still stored.
void storeIfChanged(RplLine& line, tillstore::ListStruct& taxes, const Record<TaxStruct>& tax) {
    const uint8_t* stored = taxes.FindRecord(tax.number());
    if (stored) {
        const TaxStruct old(platform::ByteView(const_cast<uint8_t*>(stored), TaxStruct::Size));
        if (TaxRecordsEqual(&old, &tax) && old.inUse() == tax.inUse()) return;
    }
    taxes.PutRecord(tax.number(), tax.data(), 0, uint32_t(TaxStruct::Size), true);
    // Raised after the put and not on the early return, so an identical line asks for no till
    // update.
    line.run->taxRequest = true;
}

// The tax number of a T, TT or TP line; false when the store cannot hold it.
bool taxNumber(int32_t id, uint16_t& number) {
    if (id < 1 || id > MaxTax) return false;
    number = uint16_t(id);
    return true;
}

RplResult importTax(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxTaxField)) return RplResult::Malformed;
    tillstore::ListStruct& taxes = *line.run->taxStore;
    if (line.mode == ModeDelete) {
        if (id < 0) {
            taxes.FreeRecords();
        } else {
            Record<TaxStruct> key;
            key.setNumber(uint16_t(id));
            taxes.DeleteRecord(key.data());
        }
        // A delete asks for the update unconditionally; it is not checked whether a record was
        // there.
        line.run->taxRequest = true;
        return RplResult::Accepted;
    }
    uint16_t number = 0;
    if (!taxNumber(id, number)) return RplResult::Malformed;
    Record<TaxStruct> tax = taxOf(taxes, number, true);
    // From here on a copy is edited, and each unreadable field returns before storeIfChanged. A
    // line is thus taken as a whole or not at all.
    QByteArray name = tax.bytes().rawText(16, 17);
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
    tax.bytes().setRawText(16, 17, name);
    int16_t type = int16_t(tax.type()), style = int16_t(tax.style());
    if (!ReadRPLKeyword(type, c, "VAT", "USA", "VAT_A")) return RplResult::Malformed;
    if (!ReadRPLKeyword(style, c, "NET", "GROSS", nullptr)) return RplResult::Malformed;
    // Rates are held in hundredths of a percent: 2100 is 21.00%, and the limit of 10000 is
    // 100.00%. The export divides by 100 to match.
    uint16_t rate = tax.rate();
    if (!ReadRPLShortAmount(rate, c, 10000)) return RplResult::Malformed;
    int32_t threshold = tax.threshold();
    if (!ReadRPLAmount(threshold, c)) return RplResult::Malformed;
    uint16_t display = tax.displayOnReceipt();
    if (!ReadRPLShort(display, c, 20000)) return RplResult::Malformed;
    tax.setType(uint16_t(type));
    tax.setStyle(uint16_t(style));
    tax.setRate(rate);
    tax.setThreshold(threshold);
    tax.setDisplayOnReceipt(display);
    // The categories are replaced, not merged. A line without category fields leaves the tax with
    // none, and the TT lines that follow it in an export add them one by one.
    tax.bytes().fill(TaxStruct::CategorySet, 32, 0);
    if (readCategories(c, tax.bytes(), TaxStruct::CategorySet, true) == CategoryList::StoreFull) {
        ReportRPLLine("Category store full, tax not stored: #", line.number);
        return RplResult::Accepted;
    }
    // Just the T line sets this mark; the TT and TP lines leave it as it is. The export skips
    // taxes without it.
    tax.setInUse(1);
    storeIfChanged(line, taxes, tax);
    return RplResult::Accepted;
}

RplResult importTaxCategories(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxTaxField)) return RplResult::Dropped;
    // Accepted without any change: the categories are not cleared for all taxes at once.
    if (line.mode == ModeDelete && id < 0) return RplResult::Accepted;
    uint16_t number = 0;
    if (!taxNumber(id, number)) return RplResult::Malformed;
    tillstore::ListStruct& taxes = *line.run->taxStore;
    Record<TaxStruct> tax = taxOf(taxes, number, true);
    // The last argument turns one reader into both operations: an enter line sets the named bits,
    // a delete line clears them and leaves the others. Deleting "all" clears bit 0 alone.
    if (readCategories(c, tax.bytes(), TaxStruct::CategorySet, line.mode != ModeDelete) == CategoryList::StoreFull) {
        ReportRPLLine("Category store full, tax not stored: #", line.number);
        return RplResult::Accepted;
    }
    storeIfChanged(line, taxes, tax);
    return RplResult::Accepted;
}

// Price level n is bit n of the 48-bit field, lowest bit first.
void setPriceLevel(const Record<TaxStruct>& tax, unsigned level, bool on) {
    // Level 10 lands in the second byte (10 / 8 = 1) with mask 1 << 2 = 4. The byte is read,
    // altered and written back so that the other levels in it survive.
    const size_t at = TaxStruct::PriceLevelBits + level / 8;
    const uint8_t mask = uint8_t(1u << (level % 8));
    tax.bytes().setU8(at, on ? uint8_t(tax.bytes().u8(at) | mask) : uint8_t(tax.bytes().u8(at) & ~mask));
}

RplResult importTaxPriceLevels(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxTaxField)) return RplResult::Dropped;
    if (line.mode == ModeDelete && id < 0) return RplResult::Dropped;
    uint16_t number = 0;
    if (!taxNumber(id, number)) return RplResult::Malformed;
    tillstore::ListStruct& taxes = *line.run->taxStore;
    Record<TaxStruct> tax = taxOf(taxes, number, false);
    for (int n = 0; n < PriceLevels; ++n) {
        // The probe moves its own pointer, so `c` still stands before the field when
        // ReadRPLUnsigned reads it. It ends the loop when the line has no more fields.
        const char* p = c;
        if (!SkipToRPLField(p)) break;
        constexpr uint32_t None = 0xFFFFFFFFu;
        // Tells an empty field from a number: an empty one leaves the marker and is passed over,
        // and the loop goes on to the next field.
        uint32_t level = None;
        if (!ReadRPLUnsigned(level, c, PriceLevels)) break;
        if (level != None) setPriceLevel(tax, level, line.mode != ModeDelete);
    }
    storeIfChanged(line, taxes, tax);
    // A delete answers as not handled, so an exported file's "dTP" before
    // its "eTP" asks for no full reset.
    return line.mode == ModeDelete ? RplResult::Dropped : RplResult::Accepted;
}

bool writeLevy(int& handle, int levy, const Record<LevyStruct>& record) {
    if (handle < 0) return false;
    // Records lie one after another without a header, so levy 3 starts at 3 * LevyStruct::Size.
    // The handle belongs to the import run and is not closed here.
    if (platform::files().seek(handle, qint64(levy) * qint64(LevyStruct::Size)) < 0) return false;
    return tillstore::WriteExact(handle, record.data(), LevyStruct::Size);
}

RplResult importLevy(RplLine& line) {
    const char* c = line.cursor;
    int& handle = line.run->levyFile;
    int32_t levy = 1000;  // an empty field is no levy number
    if (!ReadRPLInteger(levy, c, 1000)) return RplResult::Dropped;
    Record<LevyStruct> record;
    record.Clear();
    // Deleting means overwriting with a cleared record, as the file has fixed places and nothing
    // is removed. The loop stops at the first failed write, and then no till update is requested.
    if (line.mode == ModeDelete && levy < 0) {
        bool ok = true;
        for (int n = 0; n < LevyStruct::Count && ok; ++n) ok = writeLevy(handle, n, record);
        if (ok) line.run->levyRequest = true;
        return ok ? RplResult::Accepted : RplResult::Dropped;
    }
    if (levy < 0 || levy >= LevyStruct::Count) return RplResult::Malformed;
    if (line.mode == ModeDelete) {
        if (!writeLevy(handle, levy, record)) return RplResult::Dropped;
        line.run->levyRequest = true;
        return RplResult::Accepted;
    }
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Dropped;
    // The record began cleared, so name and categories replace the old levy entirely; nothing is
    // carried over from the file.
    record.bytes().setRawText(0, 17, name);
    if (readCategories(c, record.bytes(), LevyStruct::Set, true) == CategoryList::StoreFull) {
        ReportRPLLine("Category store full, levy not stored: #", line.number);
        return RplResult::Accepted;
    }
    record.bytes().setU8(49, 1);
    Record<LevyStruct> stored;
    // The stored levy is read just to find out whether the line changes anything. If it cannot be
    // read, the line is dropped and nothing is written.
    if (handle < 0 || platform::files().seek(handle, qint64(levy) * qint64(LevyStruct::Size)) < 0 ||
        !tillstore::ReadExact(handle, stored.data(), LevyStruct::Size))
        return RplResult::Dropped;
    // An unchanged levy answers Dropped, not Accepted as an unchanged tax does, and requests no
    // update.
    if (LevyRecordsEqual(stored, record)) return RplResult::Dropped;
    if (!writeLevy(handle, levy, record)) return RplResult::Dropped;
    line.run->levyRequest = true;
    return RplResult::Accepted;
}

void writeTaxSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Tax",
        {"Tax = <e,d>T, ID (1-4), \"Name\" (16 characters), \"Type\" (\"VAT\",\"USA\" or \"VAT_A\"), \"Style\" (\"NET\" "
         "or \"GROSS\"), Rate (0.00-100.00%), Threshold (0 - 42949672.95), Display VAT (0=No, 1=Yes), \"All "
         "Categories\" (\"all\")",
         "Delete all = dT, -1", "Tax Categories = <e,d>TT, Tax ID (1-4), \"Category Name\"",
         "Tax Pricelevels = <e,d>TP, Tax ID (1-4){, Price Level (1-10)}", "Note: {} = able to be repeated"});
    const tillstore::ListStruct& taxes = tillstore::RecordStores::instance()->taxes();
    int32_t cursor;
    taxes.First(cursor);
    while (uint8_t* r = taxes.Next(cursor)) {
        const TaxStruct t(platform::ByteView(r, TaxStruct::Size));
        if (t.number() == 0 || t.inUse() == 0) continue;
        QByteArray text = QString::asprintf("eT, %u, ", unsigned(t.number())).toLatin1() +
                          QuotedRPLText(t.bytes().rawText(16, 17));
        text += ", \"" + tillstore::TaxTypeName(t.type()).toLatin1() + "\", \"" +
                tillstore::TaxStyleName(t.style()).toLatin1() + "\"";
        text += QString::asprintf(", %.2f, %.2f, %hu", double(t.rate()) / 100.0, double(t.threshold()) / 100.0,
                                  t.displayOnReceipt())
                    .toLatin1();
        // With bit 0 set the single word "all" is written and the separate category bits are not
        // listed.
        if (t.taxesCategory(0)) {
            AppendRPLLine(out, text + ", \"all\"");
        } else {
            AppendRPLLine(out, text);
            for (unsigned n = 1; n <= 254; ++n) {
                if (!t.taxesCategory(n)) continue;
                const uint8_t* cat = categories().FindRecord(n);
                // A bit may outlive its category. Without a record there is no name to write, so
                // it is left out.
                if (!cat) continue;
                AppendRPLLine(out, QString::asprintf("eTT, %u, ", unsigned(t.number())).toLatin1() +
                                       QuotedRPLText(platform::ByteView(const_cast<uint8_t*>(cat), CategoryStruct::Size)
                                                         .rawText(3, 17)));
            }
        }
        // The TP enter line just adds levels, so the ten levels are taken out first. Otherwise a
        // till with levels 1, 2 and 3 that reads "eTP, 1, 2" would keep 3.
        AppendRPLLine(out, QString::asprintf("dTP, %u, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", unsigned(t.number())).toLatin1());
        QByteArray levels = QString::asprintf("eTP, %u", unsigned(t.number())).toLatin1();
        for (unsigned n = 1; n <= PriceLevels; ++n)
            if (t.taxesPriceLevel(n)) levels += QString::asprintf(", %i", int(n)).toLatin1();
        AppendRPLLine(out, levels);
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterTaxLineKinds() {
    const uint16_t section = SectionBit(SectionTax);
    RegisterRPLLineKind("T", section, FullResetOnDelete::WhenAccepted, importTax);
    RegisterRPLLineKind("TT", section, FullResetOnDelete::WhenAccepted, importTaxCategories);
    RegisterRPLLineKind("TP", section, FullResetOnDelete::WhenAccepted, importTaxPriceLevels);
    // The levy line is registered without any section bit, and its deletes never lead to a full
    // reset, unlike the accepted deletes of the tax lines.
    RegisterRPLLineKind("L", 0, FullResetOnDelete::Never, importLevy);
}

void RegisterTaxExportSection() { RegisterRPLExportSection(RplExportSection::Tax, writeTaxSection); }

} // namespace setup::rpl
