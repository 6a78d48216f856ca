/*
 * Writes records of the ListStruct lists to the mirror tables. The passes over a list go through
 * walk, which hands each record to a callback that filters it and calls a writer with the slot,
 * the number or 0 as ID. The rewrites clear their table first, and the media rewrite ends with
 * rows built from the taxes, which have a number range of their own.
 */
#include "localdb/mirrorsync.h"

#include "tillstore/liststruct.h"

namespace localdb {

namespace {
// f gets a view onto the list's own memory, not a copy, and the cursor as Next left it.
template <class F>
void walk(const tillstore::ListStruct& list, F&& f) {
    int32_t cursor = 0;
    list.First(cursor);
    while (uint8_t* rec = list.Next(cursor)) f(ByteView(rec, list.BaseSize()), cursor);
}

// A list without a flag field has no changed records; otherwise one non-zero byte anywhere in the
// field is enough.
bool changed(const tillstore::ListStruct& list, ByteView r) {
    if (list.FlagLength() == 0) return false;
    for (uint16_t i = 0; i < list.FlagLength(); ++i)
        if (r.u8(list.FlagOffset() + i) != 0) return true;
    return false;
}
} // namespace

uint16_t TaxMediaNumber(uint16_t taxNumber, uint16_t taxType) {
    // The difference is negative and wraps at 65536: tax 1 of type 0 gives 1 - 49 = -48, which is
    // 65488; of another type 1 - 41 = -40, which is 65496.
    return uint16_t(taxNumber - (taxType == 0 ? 49 : 41));
}

void WriteTaxMediaToDB(LocalQuery& q, const TaxLookup& findTax) {
    for (uint16_t n = 1; n <= 4; ++n) {
        QByteArray tax = findTax(n);
        // The name ends at byte 33 (16 + 17). A tax that was not found comes as an empty array and
        // is skipped here too.
        if (tax.size() < 33) continue;
        ByteView tv(tax);
        const uint16_t number = tv.u16(0);
        if (number == 0) continue;
        QByteArray media(32, '\0');
        ByteView mv(media);
        mv.setU16(mirror::MediaNumber, TaxMediaNumber(number, tv.u16(4)));
        mv.setRawText(mirror::MediaName, mirror::MediaNameWidth, tv.rawText(16, 17));
        SaveMediaToDB(q, mv, 0);
    }
}

void WriteTaxMediaToDB(LocalQuery& q, const tillstore::ListStruct& taxes) {
    WriteTaxMediaToDB(q, [&](uint16_t n) {
        const uint8_t* rec = taxes.FindRecord(n);
        return rec ? QByteArray(reinterpret_cast<const char*>(rec), taxes.BaseSize()) : QByteArray();
    });
}

void WritePriceLevelNamesToDB(LocalQuery& q, ByteView settings, int32_t alias) {
    // The arrays pair up by index: the last two entries are level 0 at offset 207 and level 11 at
    // 186.
    static const int levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11};
    static const size_t offsets[] = {102, 123, 144, 165, 502, 523, 544, 565, 586, 607, 207, 186};
    for (int i = 0; i < 12; ++i) {
        QString name;
        // A block too short for a name still has its level saved, with an empty name.
        if (settings.size() >= offsets[i] + 21) name = settings.text(offsets[i], 21);
        SavePLVToDB(q, name, alias, levels[i], 0, 0.0f, 0);
    }
}

void WriteDiscountTypesToDB(LocalQuery& q, const tillstore::ListStruct& types, bool onlyChanged) {
    walk(types, [&](ByteView r, int32_t) {
        if (r.size() < 35 || r.u16(0) == 0) return;
        if (onlyChanged && !changed(types, r)) return;
        SavePLVToDB(q, r.text(4, 21), 0, int(r.u16(0)) + 20, 0, float(r.f64(25)), int(r.u16(33)));
    });
}

void WriteChangedRecordsToDB(LocalQuery& q, const tillstore::ListStruct& list, RecordWriter writer) {
    walk(list, [&](ByteView r, int32_t slot) {
        if (changed(list, r)) writer(q, r, slot, SaveOrder::UpdateFirst);
    });
}

void WriteAllRecordsToDB(LocalQuery& q, const tillstore::ListStruct& list, RecordWriter writer) {
    walk(list, [&](ByteView r, int32_t) {
        if (r.u16(0) != 0) writer(q, r, 0, SaveOrder::UpdateFirst);
    });
}

void RewriteGroupsInDB(LocalQuery& q, const tillstore::ListStruct& groups) {
    ClearGroupsInDB(q);
    walk(groups, [&](ByteView r, int32_t) { SaveGroupToDB(q, r, r.u16(0)); });
}

void RewriteTillsInDB(LocalQuery& q, const tillstore::ListStruct& tills) {
    ClearTillsInDB(q);
    walk(tills, [&](ByteView r, int32_t) {
        if (r.u16(0) != 0) SaveTillToDB(q, r, r.u16(0));
    });
}

void RewriteMediaInDB(LocalQuery& q, const tillstore::ListStruct& media, const tillstore::ListStruct& taxes) {
    ClearMediaInDB(q);
    walk(media, [&](ByteView r, int32_t) {
        const uint16_t n = r.u16(0);
        // Numbers in the tax range are left to WriteTaxMediaToDB below.
        if (n != 0 && (n < TaxMediaFirst || n > TaxMediaLast)) SaveMediaToDB(q, r, 0);
    });
    WriteTaxMediaToDB(q, taxes);
}

} // namespace localdb
