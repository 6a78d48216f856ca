#include "objects/venue/backofficesource.h"

#include "objects/venue/seatassignment.h"

#include "objects/venue/discounttype.h"
#include "objects/venue/keypad.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tillmessages.h"
#include "tillstore/keypadrecord.h"

namespace objects::venue {

namespace {
TStockAnswers& stockAnswers() {
    static TStockAnswers answers;
    return answers;
}
} // namespace

void SetStockAnswers(TStockAnswers answers) { stockAnswers() = std::move(answers); }

std::optional<uint16_t> TVenueBackOfficeSource::StockNumber(updates::UpdateThread*, int stockId) {
    const auto& f = stockAnswers().stockNumber;
    return f ? f(stockId) : std::nullopt;
}

std::vector<uint16_t> TVenueBackOfficeSource::FamilyDefaultPLUs(updates::UpdateThread*, int32_t familyId) {
    const auto& f = stockAnswers().familyDefaultPLUs;
    return f ? f(familyId) : std::vector<uint16_t>{};
}

std::optional<QString> TVenueBackOfficeSource::SystemOption(updates::UpdateThread*, int optionId) {
    const QString value = SystemOptionValueByID(optionId);
    if (!SystemOptionRef)
        return std::nullopt;
    auto g = SystemOptionRef->LockList();
    if (!SystemOptionRef->ObjectByID(optionId))
        return std::nullopt;
    return value;
}

std::vector<updates::BackOfficeDiscount> TVenueBackOfficeSource::DiscountTypes(updates::UpdateThread*) {
    std::vector<updates::BackOfficeDiscount> out;
    TmgrDiscountType types;
    types.Load();
    auto g = types.LockList();
    for (const auto& o : types.GetList()) {
        auto* d = static_cast<TDiscountType*>(o.get());
        out.push_back({d->LogicalID, d->PriceLevel.ID, d->Percentage});
    }
    return out;
}

std::vector<updates::SeatConfiguration> TVenueBackOfficeSource::SeatAssignment(updates::UpdateThread*,
                                                                             int32_t seatAssignmentId) {
    std::vector<updates::SeatConfiguration> out;
    if (seatAssignmentId <= 0)
        return out;
    TSeatAssignment s;
    s.LoadFromReferenceFlag = false; // this thread's own copy, read from the table
    s.ID = seatAssignmentId;
    s.Load();
    if (!s.DB->IsLoaded())
        return out;
    s.ActivateSubjects(true, true);
    const struct {
        uint8_t code;
        bool on;
        const QString& description;
        qint32 width;
        TmgrSeatAssignmentRange* ranges;
    } levels[] = {{1, s.SectionEnabled, s.SectionDescription, s.SectionLength, s.SectionRanges.get()},
                  {2, s.RowEnabled, s.RowDescription, s.RowLength, s.RowRanges.get()},
                  {3, s.SeatEnabled, s.SeatDescription, s.SeatLength, s.SeatRanges.get()}};
    for (const auto& level : levels) {
        if (!level.on || !level.ranges || level.ranges->GetCount() == 0)
            continue;
        updates::SeatConfiguration c;
        c.code = level.code;
        c.description = level.description.toLatin1();
        c.width = level.width;
        auto g = level.ranges->LockList();
        for (const auto& o : level.ranges->GetList()) {
            auto* r = static_cast<TSeatAssignmentRange*>(o.get());
            c.ranges.emplace_back(r->RangeStartQty.toLatin1(), r->RangeEndQty.toLatin1());
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<updates::BackOfficeKeypad> TVenueBackOfficeSource::KeypadByLogicalID(updates::UpdateThread*,
                                                                                   int32_t logicalId) {
    if (logicalId <= 0)
        return std::nullopt;
    TKeypad k;
    k.LogicalID = logicalId;
    k.MatchByKey = true;
    k.Load();
    if (k.ID == 0)
        return std::nullopt;
    return updates::BackOfficeKeypad{k.ID, k.LogicalID, k.TerminalType.ID};
}

namespace {
// Up to eight numbers of a multi key's till text, comma-separated decimal
// digits each: a field without digits or over the maximum keeps the fill,
// as do the places after the last field.
void multiKeyWords(const QString& text, uint16_t maximum, uint16_t fill, const platform::ByteView& out) {
    const QStringList fields = text.split(QLatin1Char(','));
    for (int i = 0; i < 8; ++i) {
        uint16_t value = fill;
        if (i < fields.size()) {
            bool ok = false;
            const uint v = fields[i].trimmed().toUInt(&ok);
            if (ok && !fields[i].trimmed().isEmpty() && fields[i].trimmed()[0].isDigit() && v <= maximum)
                value = uint16_t(v);
        }
        out.setU16(size_t(2 * i), value);
    }
}

// The key's place in the keypad image, filled from the key.
void copyKeyToImage(TKeypadKey& k, const tillstore::KeypadStruct& out) {
    k.LogicalID %= 300;
    const tillstore::KeypadKey key = out.key(k.LogicalID);
    const qint32 type = k.KeyType.ID();
    key.setKeyType(uint16_t(type));
    key.setPrintLabel(k.Description.left(40));
    key.setConversionRate(uint16_t(qRound(k.DiscountAmount)));
    key.setGraphic(uint16_t(k.KeypadGraphic.ID()));
    struct Multi {
        qint32 type;
        uint16_t maximum, fill;
    };
    static constexpr Multi multis[] = {{60, 270, 255}, {82, 60000, 60000}, {84, 300, 300}, {264, 65535, 65535}};
    const Multi* multi = nullptr;
    for (const Multi& m : multis)
        if (m.type == type) multi = &m;
    if (multi) multiKeyWords(k.TillDescription, multi->maximum, multi->fill, key.bytes().sub(48, 16));
    else key.setDisplayPrompt(k.TillDescription.left(40));
    key.setSpare(uint16_t(k.Spare));
    key.setKeyData(uint16_t(k.Data));
    key.setPasswordSet(k.HasPassword ? 1 : 0);
    key.setPassword(k.PasswordText.left(40));
    key.setFontSize(uint16_t(k.FontSize));
    key.bytes().setU8(137, uint8_t((k.FontBold ? 1 : 0) | (k.KeySize << 1)));
    key.setColour(uint8_t(k.GetFontColourAsInteger()));
    key.setSecurity(uint8_t(k.Security));
}
} // namespace

void TVenueBackOfficeSource::CopyKeypadFields(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                              const tillstore::KeypadStruct& out) {
    TKeypad k;
    k.LogicalID = keypad.logicalId;
    k.MatchByKey = true;
    k.Load();
    if (k.ID == 0)
        return;
    out.setNumber(uint16_t(k.LogicalID));
    out.setName(k.Description.left(19));
    out.setLayoutType(uint8_t(k.TerminalType.ID));
    out.setSticky(k.Sticky ? 1 : 0);
    out.setFastClerkKey(uint16_t(k.FastClerkKey.LogicalID));
    out.setRecordVoids(k.Voids ? 1 : 0);
    out.setRecordCancelledSales(k.CS ? 1 : 0);
    out.bytes().setI32(30, k.DefaultFinaliser);
}

void TVenueBackOfficeSource::CopyKeypadKeys(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                            const tillstore::KeypadStruct& out) {
    if (keypad.id <= 0)
        return;
    TKeypad owner;
    owner.ID = keypad.id;
    owner.LogicalID = keypad.logicalId;
    TmgrKeypadKey keys;
    keys.Keypad = &owner;
    keys.Load();
    auto g = keys.LockList();
    for (const auto& o : keys.GetList())
        copyKeyToImage(*static_cast<TKeypadKey*>(o.get()), out);
}

namespace {
// The keypad's key of that number, loaded; null when it has none.
std::unique_ptr<TmgrKeypadKey> keysOf(TKeypad& owner, const updates::BackOfficeKeypad& keypad, uint16_t logicalId) {
    owner.ID = keypad.id;
    owner.LogicalID = keypad.logicalId;
    auto keys = std::make_unique<TmgrKeypadKey>();
    keys->Keypad = &owner;
    keys->Filter.LogicalIDList = QString::number(logicalId);
    keys->Load();
    return keys;
}

void clearFunction(TKeypadKey& k) {
    k.DiscountAmount = 0;
    k.Spare = 0;
    k.HasPassword = false;
    k.PasswordText.clear();
}

void markKeypadsDirty() {
    TKeypad probe;
    probe.DB->SetDirty();
}
} // namespace

bool TVenueBackOfficeSource::SaveKeypadKey(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                           uint16_t logicalId, const tillstore::KeypadKey& key) {
    if (keypad.id <= 0)
        return false;
    TKeypad owner;
    auto keys = keysOf(owner, keypad, logicalId);
    TKeypadKey* k = keys->GetCount() > 0 ? keys->GetItem(0) : nullptr;
    if (!k) {
        k = keys->Add();
        k->Keypad = &owner;
        k->LogicalID = logicalId;
    } else {
        k->SetChanged();
    }
    k->KeyType.SetID(key.keyType());
    k->Data = key.keyData();
    k->Description = key.printLabel();
    k->TillDescription = key.displayPrompt();
    clearFunction(*k);
    k->Save();
    const bool ok = k->DB->IsLoaded();
    markKeypadsDirty();
    return ok;
}

void TVenueBackOfficeSource::ResetKeypadKey(updates::UpdateThread*, const updates::BackOfficeKeypad& keypad,
                                            uint16_t logicalId) {
    if (keypad.id <= 0)
        return;
    TKeypad owner;
    auto keys = keysOf(owner, keypad, logicalId);
    if (keys->GetCount() == 0)
        return;
    TKeypadKey* k = keys->GetItem(0);
    k->SetChanged();
    k->KeyType.SetID(0);
    k->Data = 0;
    clearFunction(*k);
    k->Save();
    markKeypadsDirty();
}

std::vector<std::pair<int, QByteArray>> TVenueBackOfficeSource::TillPrompts(updates::UpdateThread*) {
    TmgrTillPrompt prompts;
    prompts.LoadFromReferenceFlag = false;
    prompts.Load();
    std::vector<std::pair<int, QByteArray>> out;
    {
        auto g = prompts.LockList();
        for (const auto& o : prompts.GetList()) {
            auto* p = static_cast<TTillPrompt*>(o.get());
            out.emplace_back(p->LogicalID, p->Definition.toLatin1());
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

namespace {
std::unique_ptr<TTill> tillWithPorts(std::unique_ptr<TTill> t) {
    t->LoadFromReferenceFlag = false;
    t->Load();
    if (t->ID == 0 || !t->DB->IsLoaded())
        return nullptr;
    t->ActivateSubjects(true, true);
    return t;
}
} // namespace

std::unique_ptr<TTill> TVenueBackOfficeSource::TillByLogicalID(int32_t logicalId) {
    if (logicalId <= 0)
        return nullptr;
    auto t = std::make_unique<TTill>();
    t->LogicalID = logicalId;
    t->MatchByKey = true;
    return tillWithPorts(std::move(t));
}

std::unique_ptr<TTill> TVenueBackOfficeSource::TillByID(int32_t id) {
    if (id <= 0)
        return nullptr;
    auto t = std::make_unique<TTill>();
    t->ID = id;
    return tillWithPorts(std::move(t));
}

std::unique_ptr<TLocation> TVenueBackOfficeSource::LocationByID(int32_t id) {
    if (id <= 0)
        return nullptr;
    auto l = std::make_unique<TLocation>();
    l->LoadFromReferenceFlag = false;
    l->ID = id;
    l->Load();
    if (l->ID == 0 || !l->DB->IsLoaded())
        return nullptr;
    return l;
}

std::unique_ptr<TLocation> TVenueBackOfficeSource::LocationOfTill(int32_t tillLogicalId) {
    auto t = TillByLogicalID(tillLogicalId);
    return t ? LocationByID(t->Location.ID) : nullptr;
}

TVenueBackOfficeSource& VenueBackOfficeSource() {
    static TVenueBackOfficeSource source;
    return source;
}

} // namespace objects::venue
