/*
 * Sorts media numbers into stock, system and normal ranges, fills a media store with its default
 * records and turns a media number into a name. Name resolution first folds alias numbers
 * together, then asks either the registered lookup (SQL mode) or the media store, with tax media
 * preferring the name held in the tax store. The registered lookup is the one piece of changeable
 * shared state here and sits behind a mutex.
 */
#include "tillstore/medianumbers.h"

#include <mutex>

#include "platform/bytes.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordview.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"

namespace tillstore {

// The stock range is tested first and the rest of the special numbers are system: 65025 gives
// Stock, 65024 just below it gives System, 101 gives Normal. className may be null.
int MediaNumberClass(uint32_t number, QString* className) {
    int code = mcNormal;
    if (number >= 65025 && number <= 65279)
        code = mcStock;
    else if (number == 0 || number == 99 || number == 100 || (number >= 9995 && number <= 9999) || number == 65024 ||
             (number >= 65280 && number <= 65535))
        code = mcSystem;
    if (className)
        *className = code == mcStock ? QStringLiteral("Stock") : code == mcSystem ? QStringLiteral("System")
                                                                                  : QStringLiteral("Normal");
    return code;
}

const std::vector<DefaultMedia>& DefaultMediaList() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The third value is the print marker mode; Member Credit alone has 1, which MediaName
    // prints as "%".
    static const std::vector<DefaultMedia> list = {
        {9995, "Discount", 0},      {1, "Cash", 0},           {2, "Cheque", 0},         {9996, "Change", 0},
        {3, "VISA", 0},             {4, "Mastercard", 0},     {99, "No Sale", 0},       {65535, "Account", 0},
        {65533, "Rounding", 0},     {65488, "USA Tax 1", 0},  {65489, "USA Tax 2", 0},  {65490, "USA Tax 3", 0},
        {65491, "USA Tax 4", 0},    {65496, "VAT Tax 1", 0},  {65497, "VAT Tax 2", 0},  {65498, "VAT Tax 3", 0},
        {65499, "VAT Tax 4", 0},    {9999, "Paid Out", 0},    {100, "Cancel Sale", 0},  {9998, "Cash Out", 0},
        {65025, "Stocktake", 0},    {65027, "Transfer In", 0}, {65026, "Transfer Out", 0},
        {65028, "Beginning Count", 0}, {65029, "Ending Count", 0}, {65030, "Spoilage", 0}, {65031, "Wastage", 0},
        {65529, "Member Redeem", 0}, {65032, "Stock Request", 0}, {65033, "Cash Room", 0},
        {65526, "Member Debit", 0}, {65525, "Member Credit", 1},
    };
    return list;
}

bool AddDefaultMedia(ListStruct& mediaStore) {
    bool result = false;
    for (const DefaultMedia& d : DefaultMediaList()) {
        Record<MediaStruct> r;
        r.ResetName();
        r.setNumber(d.number);
        r.setName(QString::fromLatin1(d.name));
        r.setPrintMarkerMode(d.printMarkerMode);
        // The record doubles as its own key bytes, so the number has to sit at its start. With
        // overwrite false, a sequential store keeps a record that already has this number. Each
        // call writes through to the file unless the caller holds a GroupedWrites open.
        result = mediaStore.AddRecord(r.data(), r.data(), false);
    }
    return result;
}

// Answers 1 only when the tax record's own name is in use. A matching record without one sets out
// to "Tax" and answers 0; a number out of range or without a record leaves out untouched.
int TaxMediaName(QString& out, int32_t number, const ListStruct& taxStore) {
    if (number < mnFirstTaxMedia || number > mnLastTaxAlias) return 0;
    // Numbers eight apart share a tax: offsets 1 and 9 from the first tax medium both give tax 2.
    const uint16_t taxNumber = uint16_t((number - mnFirstTaxMedia) % 8 + 1);
    int32_t cursor;
    taxStore.First(cursor);
    while (uint8_t* rec = taxStore.Next(cursor)) {
        TaxStruct tax(platform::ByteView(rec, TaxStruct::Size));
        if (tax.number() != taxNumber) continue;
        // The name-in-use flag is the low byte of the in-use word.
        if (rec[66] != 0) {
            out = tax.name();
            return 1;
        }
        out = QStringLiteral("Tax");
        return 0;
    }
    return 0;
}

namespace {
std::mutex lookupMutex;
MediaObjectLookup mediaObjectLookup;

// Hands out a copy, so the lookup runs after the mutex is released and may itself call
// setMediaObjectLookup without deadlock.
MediaObjectLookup currentLookup() {
    std::lock_guard lk(lookupMutex);
    return mediaObjectLookup;
}
} // namespace

void setMediaObjectLookup(MediaObjectLookup lookup) {
    std::lock_guard lk(lookupMutex);
    mediaObjectLookup = std::move(lookup);
}

int MediaName(QString& out, int32_t number, ListStruct& mediaStore, bool receiptFormat, const ListStruct& taxStore) {
    if (number == 0) number = mnDiscount;
    // Folds the second block of eight tax numbers onto the first, so 65497 is looked up as 65489.
    if (number >= 65496 && number <= mnLastTaxAlias) number -= 8;
    if (number == mnTip) {
        out = QStringLiteral("Tip");
        return 1;
    }
    if (number == mnAccountCharge) {
        out = QStringLiteral("Account Charge");
        return 1;
    }
    if (SqlModeActive()) {
        const MediaObjectLookup lookup = currentLookup();
        // In SQL mode a missing lookup or description goes straight to the fallback names; the
        // media store is not consulted.
        if (const auto description = lookup ? lookup(number) : std::nullopt) {
            QString s = *description;
            // Padding to 16 puts "%" in column 17, the last one the cut below keeps.
            if (number == mnMemberCredit)
                s = s.left(16).leftJustified(16, QLatin1Char(' ')) + QLatin1Char('%');
            else if (number >= 65024 && number <= 65279)
                s.prepend(QLatin1Char('_'));
            out = s.left(17);
            return 1;
        }
    } else if (number > 0 && number <= 65535) {
        if (uint8_t* rec = mediaStore.FindRecord(uint32_t(number))) {
            MediaStruct media(platform::ByteView(rec, MediaStruct::Size));
            if (number < mnFirstTaxMedia || number > mnLastTaxMedia) {
                // Stock media always print with "_".
                if (number >= 65024 && number <= 65279) media.setPrintPrefixMode(1);
            } else {
                QString taxName;
                // On 0 the text in taxName is dropped and the media record's own name is used.
                if (TaxMediaName(taxName, number, taxStore) == 1) {
                    out = taxName;
                    return 1;
                }
            }
            QString s = media.name();
            if (receiptFormat) {
                if (media.printPrefixMode() == 1) s.prepend(QLatin1Char('_'));
                else if (media.printPrefixMode() == 2) s.prepend(QLatin1Char('*'));
                // Padding guarantees that index 15 exists for the marker: "VISA" with marker mode
                // 1 becomes "VISA", eleven spaces and "%".
                s = s.leftJustified(16, QLatin1Char(' '));
                if (media.printMarkerMode() == 1) s[15] = QLatin1Char('%');
                else if (media.printMarkerMode() == 2) s[15] = QLatin1Char('#');
            }
            out = s;
            return 1;
        }
    }
    out = number >= mnFirstForeignCurrency && number <= mnLastForeignCurrency ? QStringLiteral("Foreign Currency")
                                                                              : QStringLiteral("Unknown");
    return 0;
}

} // namespace tillstore
