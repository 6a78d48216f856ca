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
