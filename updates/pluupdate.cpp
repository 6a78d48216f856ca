/*
 * Turns stored PLUs into name, price and barcode messages for tills. HandlePLUUpdate hands a
 * kitchen system its pending list through the bridge and serves other devices through
 * SendPLUUpdate, which walks a copied PLU list and passes each wanted image to a PLURun. The
 * pending list steers that walk: TakePendingPLU marks entries as done in a private copy of the
 * till record, and HasPendingPLUs lets the walk end early. SendPLUPriceUpdate and SendPLUEnable
 * send prices alone, the first for a given set of PLUs to one till, the second for one PLU to the
 * online tills of an area.
 */
#include <cctype>
#include <optional>

#include "dispatch/localport.h"
#include "updates/devicetypes.h"
#include "services/kmbridge.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"
#include "updates/backoffice.h"
#include "updates/plusources.h"
#include "updates/processtillupdates.h"
#include "updates/senders.h"
#include "updates/storewalk.h"

namespace updates {

using tillstore::CategoryStruct;
using tillstore::ProdStruct;

namespace {
constexpr uint8_t NameMessage = 'N', PriceMessage = 'P', BarcodeMessage = '_';
// Each entry is a 2-byte PLU number and its payload: 2 + 16 name characters, 2 + 4 price bytes, 2
// + 14 barcode characters.
constexpr int NameEntrySize = 18, PriceEntrySize = 6, BarcodeEntrySize = 16;
constexpr int NameWidth = 16, BarcodeWidth = 14, LetteredBarcodeWidth = 10;
constexpr uint16_t MarkedNameVersion = 500;
using devicetype::Vedevaz, devicetype::KitchenSystem;
constexpr uint8_t RovaneHandheld = devicetype::Rovane;

std::optional<ProdStruct> storedPLU(uint32_t number) { return Stored<ProdStruct>(tillstore::StoreKind::PLU, number); }
std::optional<CategoryStruct> storedCategory(uint32_t number) {
    return Stored<CategoryStruct>(tillstore::StoreKind::Category, number);
}

// The price of a PLU at a level; levels 0 and 1 are PLV1.
int32_t priceAt(const ProdStruct& plu, int level) { return plu.PLV(level <= 1 ? 1 : level); }

// One barcode token from `at`: at most 14 characters up to a blank, ';', an
// apostrophe or a line end, cleaned; a token with a letter keeps 10.
QByteArray barcodeToken(const QByteArray& text, qsizetype at) {
    QByteArray token;
    for (qsizetype i = at; i < text.size() && token.size() < BarcodeWidth; ++i) {
        const char c = text[i];
        if (c == ' ' || c == ';' || c == '\'' || c == '\n') break;
        token += c;
    }
    // Cleaning comes after the 14-character cut, so removed characters count towards it: "12-34"
    // becomes "1234", and the letter test sees only what is left.
    token = CleanBarcodeText(token);
    for (char c : token)
        if (std::isalpha(uchar(c))) {
            token.truncate(LetteredBarcodeWidth);
            break;
        }
    return token;
}

// One PLU update run: the name batch, the price batches of the active
// levels and the series they go in.
class PLURun {
public:
    // Keeps references to the series, the till and the levels, so all three must outlive the run.
    // prices_[k] carries levels.levels[k] under sub-number k + 1, for at most four levels.
    PLURun(UpdateSeries& s, const TillStruct& till, const PriceLevelSet& levels)
        : series_(s), till_(till), levels_(levels), names_(s, QByteArray(1, char(NameMessage)), NameEntrySize) {
        for (int k = 1; k <= levels.count && k <= 4; ++k)
            prices_.push_back(std::make_unique<EntryBatch>(s, MessageHeader(PriceMessage, uint8_t(k)), PriceEntrySize));
    }
    bool Append(const ProdStruct& plu);
    // Has to run before the series is closed, or entries still waiting in the batches would be
    // left out. Stops at the first batch that fails.
    bool Flush() {
        if (!names_.Flush()) return false;
        for (auto& p : prices_)
            if (!p->Flush()) return false;
        return true;
    }

private:
    bool sendBarcode(uint8_t sub, uint16_t number, QByteArray token) {
        if (token.isEmpty()) token = "0";
        UpdateMessage m(BarcodeMessage, sub);
        m.v().setU16(2, number);
        m.v().setRawText(4, BarcodeWidth, token.leftJustified(BarcodeWidth, ' '));
        m.setLength(2 + BarcodeEntrySize);
        return series_.Send(m);
    }

    UpdateSeries& series_;
    const TillStruct& till_;
    const PriceLevelSet& levels_;
    EntryBatch names_;
    std::vector<std::unique_ptr<EntryBatch>> prices_;
};

bool PLURun::Append(const ProdStruct& plu) {
    const uint16_t number = plu.number();
    const std::optional<CategoryStruct> category = storedCategory(plu.CategoryID());
    const QByteArray description = plu.bytes().rawText(6, 20);

    QByteArray name;
    // The mark takes the first of the 16 places, so 15 characters of the description remain:
    // "Extra cheese slice" in a non-sale category becomes "]Extra cheese sl". An instruction
    // category that is not non-sale gets a blank there instead.
    if (category && till_.codeVersion() >= MarkedNameVersion && (category->nonSale() || category->instruction()))
        name = (category->nonSale() ? QByteArray("]") : QByteArray(" ")) + description.left(NameWidth - 1);
    else
        name = description.left(NameWidth);
    name = name.leftJustified(NameWidth, ' ');

    // A PLU counts from its base PLU: the category's default modifier back.
    int32_t back = 0;
    // A default modifier outside 0 to count - 1 is ignored, and the PLU is then its own base. With
    // 3 modifiers and default 2, PLU 1042 has base 1040.
    if (category && category->modifierCount() > 0 && category->defaultModifier() >= 0 &&
        category->defaultModifier() < category->modifierCount())
        back = category->defaultModifier();
    const std::optional<ProdStruct> base = storedPLU(uint16_t(number - back));
    QByteArray barcode = plu.bytes().rawText(268, 300);
    if (base && base->CategoryID() == plu.CategoryID() && base->baseModifier()) {
        // Flips the top bit of the last name byte as a mark: a blank, 32, becomes 160. The padding
        // above guarantees that this byte exists.
        name[NameWidth - 1] = char(uint8_t(name[NameWidth - 1]) - 128);
        if (barcode.isEmpty()) barcode = base->bytes().rawText(268, 300).left(16);
    }

    platform::ByteView n = names_.Next();
    n.setU16(0, number);
    n.setRawText(2, NameWidth, name);
    if (!names_.Commit()) return false;
    for (size_t k = 0; k < prices_.size(); ++k) {
        platform::ByteView p = prices_[k]->Next();
        p.setU16(0, number);
        p.setI32(2, priceAt(plu, levels_.levels[k]));
        if (!prices_[k]->Commit()) return false;
    }

    // Runs after the borrowing above, so it clears a borrowed text as well: a PLU with
    // baseModifier set whose stored base is missing or has another number sends "0".
    if (plu.baseModifier() && !(base && base->number() == number)) barcode.clear();
    if (!sendBarcode(0, number, barcodeToken(barcode, 0))) return false;
    // The first token went out with sub 0, further ones go with sub 1: "123;456" sends 123 and
    // then 456. An empty token ends the list, so of "123;;456" only 123 is sent.
    for (qsizetype at = barcode.indexOf(';'); at >= 0; at = barcode.indexOf(';', at + 1)) {
        const QByteArray token = barcodeToken(barcode, at + 1);
        if (token.isEmpty()) break;
        if (!sendBarcode(1, number, token)) return false;
    }
    return true;
}
} // namespace

bool TakePendingPLU(uint32_t plu, const TillStruct& copy) {
    if (plu == 0) return false;
    // -1 in the first slot means that every PLU is pending; it is not used up here, so the walk
    // then covers the whole list.
    if (copy.pending(TillStruct::PendingPLUs, 0) == -1) return true;
    for (int i = 0; i < TillStruct::PendingListLength; ++i) {
        const int32_t e = copy.pending(TillStruct::PendingPLUs, i);
        if (e == 0) break;
        if (uint32_t(e) == plu) {
            // Marked -2 and not 0, because 0 ends the list: taking 5 from 5, 9, 0 leaves -2, 9, 0,
            // and 9 can still be found. A number listed twice loses only its first entry.
            copy.setPending(TillStruct::PendingPLUs, i, -2);
            return true;
        }
    }
    return false;
}

bool HasPendingPLUs(const TillStruct& copy) {
    if (copy.pending(TillStruct::PendingPLUs, 0) == -1) return true;
    for (int i = 0; i < TillStruct::PendingListLength; ++i)
        if (copy.pending(TillStruct::PendingPLUs, i) > 0) return true;
    return false;
}

QByteArray CleanBarcodeText(const QByteArray& token) {
    QByteArray out;
    for (char c : token)
        if (std::isalnum(uchar(c))) out += c;
    return out;
}

bool SendPLUUpdate(UpdateThread* thread, int tag2, const TillStruct& till, const AreaStruct& area,
                   const PriceLevelSet& levels, const SRMStruct* endpoint) {
    // TakePendingPLU writes its marks into this copy, so the till's own pending list stays as it
    // was, also when sending fails.
    tillstore::Record<TillStruct> copy;
    copy.bytes().copyIn(0, till.data(), TillStruct::Size);
    const bool resendAll = till.update(tillstore::ukPLUReset) != 0;
    // The list is copied under its lock and walked after it is released:
    // the PLU set-up can replace it meanwhile without waiting for the sends.
    bool allList = false;
    const PLUSourceList list = SnapshotPLUSourceList(area.familyNumber(), allList);

    UpdateSeries s(thread, tillstore::ukPLUs, tag2, till.tillId(), endpoint, till.deviceType());
    PLURun run(s, copy, levels);
    const uint8_t dt = till.deviceType();
    const bool dropBarcodes = (dt == RovaneHandheld || dt == Vedevaz) && till.deviceOption() == 0;
    tillstore::Record<ProdStruct> image;
    for (const TSendPLUData& entry : list) {
        // One buffer serves all entries; without the clearing, fields of the previous PLU could
        // remain in an entry built from its own data.
        image.bytes().fill(0, ProdStruct::Size, 0);
        if (!entry.GetRecord(image) || image.number() == 0) continue;
        if (allList) {
            const uint16_t category = image.CategoryID();
            // The full list spans all categories, so the area's category set filters it here:
            // category 0 passes, numbers above 255 do not.
            if (category != 0 && (category > 255 || !area.inSet(AreaStruct::CategorySet, category))) continue;
        }
        if (resendAll || TakePendingPLU(image.number(), copy)) {
            if (dropBarcodes) image.setBarcode(QString());
            if (!run.Append(image)) return false;
        }
        // Ends the walk once the last pending PLU is taken. A pending number that the list lacks
        // keeps the walk going to the end.
        if (!resendAll && !HasPendingPLUs(copy)) break;
    }
    return run.Flush() && s.Close();
}

bool HandlePLUUpdate(const TillStruct& till, const AreaStruct& area, const PriceLevelSet& levels,
                     const SRMStruct* endpoint, bool& sent) {
    if (till.deviceType() == KitchenSystem) {
        if (services::KMSendPLUs(till.bytes().sub(TillStruct::PendingPLUs, 4 * TillStruct::PendingListLength))) {
            for (int i = 0; i < TillStruct::PendingListLength; ++i) till.setPending(TillStruct::PendingPLUs, i, 0);
            tillstore::PostActivityLine(
                QStringLiteral("%1 %2").arg(
                    ServingBackOffice() ? QStringLiteral("Stock update to") : QStringLiteral("PLU update to"),
                    FormatTillName(till)),
                platform::MainListed);
        }
        sent = true;
        till.setUpdate(tillstore::ukPLUs, 0);
        return true;
    }
    // On failure neither the update count nor sent changes. The till's pending entries are not
    // cleared on this path.
    if (!SendPLUUpdate(nullptr, 0, till, area, levels, endpoint)) return false;
    sent = true;
    till.setUpdate(tillstore::ukPLUs, till.update(tillstore::ukPLUs) + 1);
    return true;
}

bool SendPLUPriceUpdate(UpdateThread* thread, bool enable, int tag2, const TillStruct& till, const AreaStruct&,
                        const PriceLevelSet& levels, const SRMStruct* endpoint, int& counter,
                        const std::vector<uint32_t>& plus) {
    UpdateSeries s(thread, tillstore::ukPLUs, tag2, till.tillId(), endpoint, till.deviceType());
    s.setCounter(counter);
    std::vector<std::unique_ptr<EntryBatch>> prices;
    for (int k = 1; k <= levels.count && k <= 4; ++k)
        prices.push_back(std::make_unique<EntryBatch>(s, MessageHeader(PriceMessage, uint8_t(k)), PriceEntrySize));
    for (uint32_t number : plus) {
        const std::optional<ProdStruct> plu = number ? storedPLU(number) : std::nullopt;
        if (!plu || plu->number() == 0) continue;
        for (size_t k = 0; k < prices.size(); ++k) {
            platform::ByteView p = prices[k]->Next();
            p.setU16(0, plu->number());
            p.setI32(2, enable ? priceAt(*plu, levels.levels[k]) : ProdStruct::PriceNotSet);
            if (!prices[k]->Commit()) return false;
        }
    }
    for (auto& p : prices)
        if (!p->Flush()) return false;
    counter = s.counter();
    // At 0 nothing has been sent, so there is no series to close and the call succeeds.
    return counter == 0 || s.Close();
}

bool SendPLUEnable(bool enable, const TillStruct& requester, uint32_t number) {
    tillstore::Record<AreaStruct> area;
    PriceLevelSet levels;
    GetTillAreaAndPriceLevels(requester, area, levels);
    const std::optional<ProdStruct> plu = storedPLU(number);
    tillstore::ListStruct* tills = StoreOf(tillstore::StoreKind::Till);
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    // The answer is true on each path, also for an unknown PLU or when queueing fails, so it tells
    // nothing about delivery.
    if (!plu || !tills || !online) return true;

    std::vector<UpdateMessage> messages;
    for (int k = 1; k <= levels.count && k <= 4; ++k) {
        UpdateMessage m(PriceMessage, uint8_t(k));
        m.v().setU16(2, plu->number());
        m.v().setI32(4, enable ? priceAt(*plu, levels.levels[size_t(k - 1)]) : ProdStruct::PriceNotSet);
        m.setLength(2 + PriceEntrySize);
        messages.push_back(m);
    }
    const QString line = plu->description() + (enable ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
    int32_t cursor;
    tills->First(cursor);
    while (uint8_t* p = tills->Next(cursor)) {
        const TillStruct t(platform::ByteView(p, TillStruct::Size));
        if (t.tillId() == 0) break;
        SRMStruct ep;
        if (t.areaNumber() != requester.areaNumber() || !online->FindTill(t.tillId(), ep)) continue;
        // Fresh for each till, so the count of one does not run on into the next.
        int counter = 0;
        for (const UpdateMessage& m : messages) {
            if (!tillstore::QueueCountedTillMessage(OneOffKind, &counter, 0, t.tillId(), &ep, m.length(), m.data(),
                                                    t.deviceType(), LowPriority))
                return true;
        }
        if (t.tillId() == requester.tillId())
            dispatch::SendLocalPortLineDirect(t.tillId(), ep, line, 0, NormalPriority);
    }
    return true;
}

} // namespace updates
