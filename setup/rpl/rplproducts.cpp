// The Product section's line P and its export:
//   eP, ID (1-19999), "Name", Price1 ... Price10, "Barcodes", "Category", Base modifier
//   dP, ID | -1
// A price is "open", "string" or an amount. The category is named by its
// description and made when missing.
#include <cstring>
#include <mutex>
#include <vector>

#include "localdb/writers.h"
#include "platform/translate.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/updateflags.h"
#include "updates/plusources.h"

namespace setup::rpl {

namespace {

using tillstore::CategoryStruct;
using tillstore::ProdStruct;
using tillstore::Record;
using tillstore::StoreKind;

// Prices are kept in hundredths, so this is 1000001.00 and its counterpart below -1000001.00. Both
// lie just outside the range of amounts named in the export's comment block, which lets one field
// hold an amount or a word.
constexpr int32_t OpenPrice = 100000100;
constexpr int32_t StringPrice = -100000100;
constexpr int Prices = 10;
constexpr size_t BarcodeWidth = 300;

tillstore::ListStruct& storeOf(StoreKind k) { return tillstore::RecordStores::instance()->store(k); }

// Takes the pointer by value, so looking ahead does not move the caller's cursor.
bool lineEnded(const char* c) { return !SkipToRPLField(c); }

// Tries the two words before the amount. Each try works on a copy of the cursor, and c moves only
// on a match, so the next try starts at the same field. At the end of the line the price stays as
// the caller set it, which is how a short line keeps the remaining prices.
bool readPrice(const char*& c, int32_t& price) {
    if (lineEnded(c)) return true;
    const char* p = c;
    int16_t word = -1;
    ReadRPLKeyword(word, p, "open", nullptr, "OPEN");
    if (word >= 0) {
        price = OpenPrice;
        c = p;
        return true;
    }
    p = c;
    ReadRPLKeyword(word, p, "string", nullptr, "STRING");
    if (word >= 0) {
        price = StringPrice;
        c = p;
        return true;
    }
    return ReadRPLSignedAmount(price, c);
}

// The update engine's list of every PLU is rebuilt from the store on its
// next use.
void dropCachedPLUList() {
    // The mutex is recursive, so a caller that already holds it on this thread can come through
    // here without blocking itself.
    std::lock_guard<std::recursive_mutex> lock(updates::PLUListLock());
    updates::DropAllPLUList();
}

// Reads the line into a copy of the record and stores it at the end, so a Malformed line leaves
// the stored PLU as it was. Till flags are handed to the run, while the local table is written at
// once.
RplResult importPLU(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 20000)) return RplResult::Malformed;
    tillstore::ListStruct& plus = storeOf(StoreKind::PLU);
    if (id == 0 || id >= 20000 || (id < 0 && line.mode != ModeDelete)) {
        ReportRPLLine("Invalid PLU ID: #", line.number);
        return RplResult::Accepted;
    }
    if (line.mode == ModeDelete) {
        platform::LocalQuery* q = AnalysisEditionQuery();
        if (id < 0) {
            plus.FreeRecords();
            if (q) localdb::ClearPLUsInDB(*q);
        } else {
            Record<ProdStruct> key;
            key.setNumber(uint16_t(id));
            plus.DeleteRecord(key.data());
            Record<ProdStruct> empty;
            // The ID is passed separately because no number has been set in the blank record.
            if (q) localdb::SavePLUToDB(*q, empty.bytes(), id);
        }
        dropCachedPLUList();
        return RplResult::Accepted;
    }
    const uint16_t number = uint16_t(id);
    const uint8_t* stored = plus.FindRecord(number);
    // A stored record may be longer than the fixed part, so its own size is used; a new one has
    // the fixed part alone.
    const uint32_t size = stored ? plus.RecordSize(number) : uint32_t(ProdStruct::Size);
    // The whole record, its variable part included: a P line keeps it.
    Record<ProdStruct> rec(size);
    if (stored) {
        rec.bytes().copyIn(0, stored, size);
    } else {
        // Translated once per run and kept there. The test is for a null string, so even an empty
        // translation would not be looked up again.
        if (line.run->newPLUDescription.isNull()) line.run->newPLUDescription = platform::TranslateText(QStringLiteral("PLU"));
        rec.Clear(line.run->newPLUDescription);
        rec.setNumber(number);
    }
    // Taken after the defaults are filled in and limited to the fixed part, the same span that is
    // compared at the end.
    const QByteArray before = rec.toByteArray().left(ProdStruct::Size);

    QByteArray name = rec.bytes().rawText(6, 20);
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
    rec.bytes().setRawText(6, 20, name);
    for (int p = 1; p <= Prices; ++p) {
        int32_t price = rec.PLV(p);
        if (!readPrice(c, price)) return RplResult::Malformed;
        rec.setPLV(p, price);
    }
    QByteArray barcodes = rec.bytes().rawText(268, BarcodeWidth);
    if (!ReadRPLEscapedText(barcodes, c, BarcodeWidth - 1)) return RplResult::Malformed;
    rec.bytes().setRawText(268, BarcodeWidth, barcodes);

    // A missing category field keeps the category; "" takes the PLU out of it.
    uint16_t category = rec.CategoryID();
    if (!lineEnded(c)) {
        const char* p = c;
        SkipToRPLField(p);
        // The opening quote tells "" from a blank field: both give an empty description, but only
        // the quoted one sets the category to 0.
        const bool given = *p == '"';
        QByteArray description;
        if (!ReadRPLEscapedText(description, c, 16)) return RplResult::Malformed;
        if (given && description.isEmpty()) {
            category = 0;
        } else if (!description.isEmpty()) {
            Record<CategoryStruct> cat;
            cat.bytes().setRawText(3, 17, description);
            tillstore::ListStruct& cats = storeOf(StoreKind::Category);
            EnterCategoryList(cat, cats);
            // Store writes do not report failure, so the category is read back. No record under
            // the number, as for 253 and above, or one with another name means it could not be
            // stored, and the PLU is left out as well.
            const uint8_t* made = cats.FindRecord(cat.number());
            if (cat.number() == 0 || !made ||
                platform::ByteView(const_cast<uint8_t*>(made), CategoryStruct::Size).rawText(3, 17) != description) {
                ReportRPLLine("Category store full, PLU not stored: #", line.number);
                return RplResult::Accepted;
            }
            category = cat.number();
        }
    }
    int32_t base = rec.baseModifier();
    if (!ReadRPLInteger(base, c, 20000)) return RplResult::Malformed;
    // Any positive number counts as true, so 5 is stored as 1.
    const uint8_t flag = base > 0 ? 1 : 0;
    // Compared before the setters run. A line that changes only the name or a price raises neither
    // of these two flags.
    if (category != rec.CategoryID() || flag != rec.baseModifier()) {
        rec.setCategoryID(category);
        rec.setBaseModifier(flag);
        FlagTillsForKeypad(line.run, 0);
        FlagTillsForCategories(line.run);
    }
    // Takes the category off the run's list of deleted ones, as this PLU uses it. Bits count from
    // the top of each byte: category 10 is in byte 1 with mask 0x80 >> 2 = 0x20.
    line.run->deletedCategories[category / 8] &= uint8_t(~(0x80u >> (category % 8)));
    const bool changed = before != rec.toByteArray().left(ProdStruct::Size);
    if (changed) {
        FlagTillsForPLU(line.run, number);
        if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::SavePLUToDB(*q, rec.bytes(), number);
    }
    // Written even when nothing changed, and with the record's full size so that the variable part
    // goes back too. Flags, local table and cached list depend on changed.
    plus.PutRecord(number, rec.data(), 0, uint32_t(rec.size()), true);
    // After the store holds the new record: a list rebuilt at once sees it.
    if (changed) dropCachedPLUList();
    return RplResult::Accepted;
}

// Walks the PLU store and looks up each category by number, since the line carries its description
// and not the number.
void writeProductSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Product",
        {"PLUs = <e,d>P, ID (1-20000), \"Name\" (16 characters), Price1, Price2, Price3, Price4, Price5, Price6, "
         "Price 7, Price 8, Price9, Price10, \"Barcode{;Barcode2}\", \"Category Description\", 1 or 0 (Base modifier "
         "true or false)",
         "Note: {} = able to be repeated, Category must exist otherwise the category will be created automatically "
         "with the first available id",
         "      where Price can \"open\", \"string\" or between 1000000.00 & -1000000.00", "Delete all = dP, -1"});
    const tillstore::ListStruct& plus = storeOf(StoreKind::PLU);
    const tillstore::ListStruct& cats = storeOf(StoreKind::Category);
    // Twenty thousand lines: each is put together in the file's own buffer.
    int32_t cursor;
    plus.First(cursor);
    while (uint8_t* r = plus.Next(cursor)) {
        const ProdStruct p(platform::ByteView(r, ProdStruct::Size));
        if (p.number() == 0) continue;
        // Each line opens with its own line break, and the ID is padded to five places.
        AppendRPLFormat(out, "\r\neP,%5hu, ", p.number());
        AppendQuotedRPLField(out, r + 6, 20);
        for (int n = 1; n <= Prices; ++n) {
            const int32_t price = p.PLV(n);
            // The words are tested first, and by range, so a value beyond either marker is also
            // written as the word. An unset price goes out as 1000000.00, any other as an amount:
            // 250 becomes 2.50.
            if (price >= OpenPrice)
                out += ", \"open\"";
            else if (price <= StringPrice)
                out += ", \"string\"";
            else if (price == ProdStruct::PriceNotSet)
                out += ", 1000000.00";
            else
                AppendRPLFormat(out, ", %.2f", double(price) / 100.0);
        }
        out += ", ";
        AppendQuotedRPLField(out, r + 268, BarcodeWidth);
        out += ", ";
        // A PLU without a category, or with one that is no longer stored, gets a field of width 0.
        const uint8_t* cat = p.CategoryID() ? cats.FindRecord(p.CategoryID()) : nullptr;
        AppendQuotedRPLField(out, cat ? cat + 3 : reinterpret_cast<const uint8_t*>(""), cat ? 17 : 0);
        AppendRPLFormat(out, ", %i", int(p.baseModifier()));
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterProductLineKind() {
    RegisterRPLLineKind("P", SectionBit(SectionPLU), FullResetOnDelete::WhenAccepted, importPLU);
}

void RegisterProductExportSection() { RegisterRPLExportSection(RplExportSection::Product, writeProductSection); }

} // namespace setup::rpl
