// Families (tblStockFamily) and PLU family membership (tblPLUFamily) in the
// product dialog: the "&Family" page and the PLU page's "Famil&y" tab.
//
// A PLU's links are kept per PLU record (its holder) and per family (the
// member list), both made when first needed. A PLU that has met no link
// for a family is simply not a member: the "Unselected" list is read from
// the PLU copy, so showing a family makes no link for each of 20,000 PLUs.
#include "setup/tills/fPLU.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::FamilyStruct;
using tillstore::PLUFamilyStruct;
using tillstore::ProdStruct;

namespace {
FamilyStruct fam(uint8_t* p) { return FamilyStruct(platform::ByteView(p, FamilyStruct::Size)); }
ProdStruct prodPLUFamily(uint8_t* p) { return ProdStruct(platform::ByteView(p, ProdStruct::Size)); }
constexpr uint32_t kHeldFamilies = 256;   // IDs 1 to 255 take part in holders and member lists

QPushButton* smallButtonPLUFamily(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

void TfrmPLU::buildFamilyPage() {
    auto* lay = new QHBoxLayout(tabFamily);
    ggFamily = new TOvcCustomTable1(tabFamily);
    ggFamily->setObjectName(QStringLiteral("ggFamily"));
    lay->addWidget(ggFamily, 2);
    Panel5 = new QWidget(tabFamily);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    lay->addWidget(Panel5, 3);
    auto* pl = new QVBoxLayout(Panel5);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Category"), Panel5));
    cbxFamilyCat = new QComboBox(Panel5);
    cbxFamilyCat->setObjectName(QStringLiteral("cbxFamilyCat"));
    filter->addWidget(cbxFamilyCat, 1);
    pl->addLayout(filter);
    auto* lists = new QHBoxLayout;
    pl->addLayout(lists, 1);
    auto name = [](void* e) { return prodPLUFamily(static_cast<uint8_t*>(e)).description(); };
    ggUnSelFamily = new PickList(Panel5, QStringLiteral("ggUnSelFamily"), name);
    ggUnSelFamily->list()->setHeadings(TranslateText("Unselected"), {});
    ggSelFamily = new PickList(Panel5, QStringLiteral("ggSelFamily"), name);
    ggSelFamily->list()->setHeadings(TranslateText("Selected"), {});
    auto* buttons = new QVBoxLayout;
    BitBtn1 = smallButtonPLUFamily(Panel5, "BitBtn1", ">");
    BitBtn3 = smallButtonPLUFamily(Panel5, "BitBtn3", ">>");
    BitBtn2 = smallButtonPLUFamily(Panel5, "BitBtn2", "<");
    BitBtn4 = smallButtonPLUFamily(Panel5, "BitBtn4", "<<");
    for (QPushButton* b : {BitBtn1.get(), BitBtn3.get(), BitBtn2.get(), BitBtn4.get()}) buttons->addWidget(b);
    buttons->addStretch(1);
    lists->addWidget(ggUnSelFamily, 1);
    lists->addLayout(buttons);
    lists->addWidget(ggSelFamily, 1);
    BitBtn1->setVisible(false);
    BitBtn2->setVisible(false);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { MoveFamilySelection(true, false); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { MoveFamilySelection(true, true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { MoveFamilySelection(false, false); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { MoveFamilySelection(false, true); });
    connect(ggUnSelFamily, &PickList::entryDoubleClicked, this, [this] { MoveFamilySelection(true, false); });
    connect(ggSelFamily, &PickList::entryDoubleClicked, this, [this] { MoveFamilySelection(false, false); });
    connect(ggUnSelFamily, &PickList::selectedCountChanged, this, [this](int n) { BitBtn1->setVisible(n > 0); });
    connect(ggSelFamily, &PickList::selectedCountChanged, this, [this](int n) { BitBtn2->setVisible(n > 0); });
    connect(cbxFamilyCat, &QComboBox::currentIndexChanged, this, [this] { showCurrentFamily(); });
}

// ---------------------------------------------------------------- loading

void TfrmPLU::LoadFamilies() {
    if (families_) return;
    families_ = tillstore::MakeMemoryOnlyList(FamilyStruct::Code);
    if (!data_) return;
    platform::LocalQuery& q = data_->qryGeneral;
    std::vector<std::pair<int, QString>> rows;
    bool zeroRows = false;
    try {
        components::ForEachBoundRow(q, {QStringLiteral("select ID, Name from tblStockFamily")}, {},
                                    [&](platform::LocalQuery& r) {
                                        const int id = r.field(0).toInt();
                                        if (id == 0) zeroRows = true;
                                        else rows.emplace_back(id, r.field(1).toString());
                                    });
        if (zeroRows) components::ExecBound(q, {QStringLiteral("delete from tblStockFamily where ID = 0")});
    } catch (const platform::LocalTableError&) {
        // What was read so far stands.
    }
    for (const auto& [id, name] : rows) {
        if (id <= 0 || id >= families_->Capacity()) continue;
        tillstore::Record<FamilyStruct> f;
        f.Construct();
        f.setID(uint16_t(id));
        f.setName(name.left(32));
        f.setChanged(0);
        families_->PutRecord(uint32_t(id), f.data(), 0, FamilyStruct::Size);
    }
}

void TfrmPLU::loadLinks() {
    if (linksLoaded_) return;
    linksLoaded_ = true;
    links_.clear();
    holders_.clear();
    members_.clear();
    LoadFamilies();
    if (!data_) return;
    platform::LocalQuery& q = data_->qryGeneral;
    std::vector<std::array<int64_t, 3>> rows;
    bool zeroRows = false;
    try {
        components::ForEachBoundRow(q, {QStringLiteral("select ID, FamilyID, PLUID from tblPLUFamily order by ID")},
                                    {}, [&](platform::LocalQuery& r) {
                                        const int64_t id = r.field(0).toLongLong();
                                        if (id == 0) zeroRows = true;
                                        else rows.push_back({id, r.field(1).toLongLong(), r.field(2).toLongLong()});
                                    });
        if (zeroRows) components::ExecBound(q, {QStringLiteral("delete from tblPLUFamily where ID = 0")});
    } catch (const platform::LocalTableError&) {
    }
    for (const auto& row : rows) {
        auto link = std::make_unique<PLUFamilyStruct>();
        link->ID = uint16_t(row[0]);
        link->FamilyID = uint32_t(row[1]);
        link->PLUID = uint32_t(row[2]);
        link->SetState(1);
        link->changed = 0;
        PLUFamilyStruct* l = link.get();
        links_.push_back(std::move(link));
        if (l->FamilyID == 0) {
            l->SetState(0);
            continue;
        }
        uint8_t* f = l->FamilyID < families_->Capacity() ? families_->FindRecord(l->FamilyID) : nullptr;
        if (!f || fam(f).ID() == 0) continue;
        if (l->FamilyID < kHeldFamilies) members_[l->FamilyID].push_back(l);
        uint8_t* p = pluRecord(l->PLUID);
        if (!p) {
            l->SetState(0);
            continue;
        }
        FamilyHolder& h = holders_[p];
        if (l->FamilyID < kHeldFamilies) {
            if (PLUFamilyStruct* older = linkOf(h, l->FamilyID)) {
                older->SetState(0);
                std::replace(h.begin(), h.end(), older, l);
            } else {
                h.push_back(l);
            }
        }
    }
}

// ---------------------------------------------------------------- links

PLUFamilyStruct* TfrmPLU::linkOf(const FamilyHolder& holder, uint32_t family) {
    for (PLUFamilyStruct* l : holder)
        if (l->FamilyID == family) return l;
    return nullptr;
}

TfrmPLU::FamilyHolder* TfrmPLU::holderOf(const uint8_t* record, bool make) {
    auto it = holders_.find(record);
    if (it != holders_.end()) return &it->second;
    if (!make || !record) return nullptr;
    FamilyHolder& h = holders_[record];
    const uint32_t plu = prodPLUFamily(const_cast<uint8_t*>(record)).number();
    for (auto& l : links_)
        if (l->ID != 0 && l->PLUID == plu && l->FamilyID > 0 && l->FamilyID < kHeldFamilies && !linkOf(h, l->FamilyID))
            h.push_back(l.get());
    for (PLUFamilyStruct* l : std::vector<PLUFamilyStruct*>(h)) GetPLUFamilyLink(uint16_t(plu), l->FamilyID, 0, false);
    return &holders_[record];
}

std::vector<PLUFamilyStruct*>* TfrmPLU::memberList(uint32_t family, bool make) {
    auto it = members_.find(family);
    if (it != members_.end()) return &it->second;
    if (!make) return nullptr;
    std::vector<PLUFamilyStruct*>& m = members_[family];
    for (auto& l : links_) {
        if (l->ID == 0 || l->FamilyID != family || l->PLUID == 0) continue;
        if (std::any_of(m.begin(), m.end(), [&](PLUFamilyStruct* x) { return x->PLUID == l->PLUID; })) continue;
        m.push_back(l.get());
    }
    // Each member's PLU gets its holder.
    for (PLUFamilyStruct* l : std::vector<PLUFamilyStruct*>(m))
        if (uint8_t* p = pluRecord(l->PLUID)) holderOf(p, true);
    return &members_[family];
}

PLUFamilyStruct* TfrmPLU::GetPLUFamilyLink(uint16_t plu, uint32_t family, uint8_t state, bool setState) {
    uint8_t* record = pluRecord(plu);
    FamilyHolder* holder = record ? holderOf(record, true) : nullptr;
    PLUFamilyStruct* link = holder ? linkOf(*holder, family) : nullptr;
    if (!link && family != 0 && family < kHeldFamilies && record) {
        auto made = std::make_unique<PLUFamilyStruct>();
        made->PLUID = plu;
        made->FamilyID = family;
        link = made.get();
        links_.push_back(std::move(made));
        holders_[record].push_back(link);
        if (setState) link->SetState(state);
    }
    uint8_t* f = families_ && family < families_->Capacity() ? families_->FindRecord(family) : nullptr;
    if (!f || fam(f).ID() == 0) return link;
    std::vector<PLUFamilyStruct*>* members = memberList(family, true);
    if (plu == 0 || !link) return link;
    if (std::none_of(members->begin(), members->end(), [&](PLUFamilyStruct* x) { return x->PLUID == link->PLUID; }))
        members->push_back(link);
    if (setState) link->SetState(state);
    return link;
}

PLUFamilyStruct* TfrmPLU::MakePLUFamilyLink(uint16_t plu, uint32_t family) { return GetPLUFamilyLink(plu, family, 0, false); }

// ---------------------------------------------------------------- the PLU's tab

void TfrmPLU::wirePLUFamily() {
    TOvcCustomTable1* g = ggPLUFamily;
    g->SupressSort = true;
    g->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(
            QString(), components::wpCheckbox, 0, 25, {},
            [this](components::TGridData&, uint32_t family, uint8_t** field, void*, int) {
                familyCheck_ = 0;
                if (uint8_t* p = currentPLU())
                    if (PLUFamilyStruct* l = GetPLUFamilyLink(prodPLUFamily(p).number(), family, 0, false))
                        familyCheck_ = l->state();
                *field = &familyCheck_;
            },
            [this](TOvcCustomTable1*, uint32_t family, const components::GridCell& cell, void*) {
                if (uint8_t* p = currentPLU())
                    GetPLUFamilyLink(prodPLUFamily(p).number(), family, (cell.i & 0xFF) ? 1 : 0, true);
            });
        grid->AddCellComponent(
            TranslateText("Family"), components::wpString, 4, 120, {}, {}, {}, {}, {}, false,
            [](uint32_t, void*) { return true; }, 33);
    };
    g->OnFlagUpdate = [](uint32_t, void*, int) { return true; };
}

void TfrmPLU::fillPLUFamilyRows() {
    ggPLUFamily->ClearList();
    if (families_) {
        int32_t cursor;
        families_->First(cursor);
        while (uint8_t* f = families_->Next(cursor))
            if (fam(f).ID() != 0) ggPLUFamily->AddTList(fam(f).ID(), f);
    }
    ggPLUFamily->SetRows();
}

// ---------------------------------------------------------------- the family page

void TfrmPLU::wireFamilies() {
    TOvcCustomTable1* g = ggFamily;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        LoadFamilies();
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 4, 170, {}, {}, {}, {}, {}, true, {},
                               33);
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        tillstore::Record<FamilyStruct> f;
        f.Construct();
        f.InitNew(*families_);
        f.setChanged(1);
        if (f.ID() == 0 || !families_->PutRecord(f.ID(), f.data(), 0, FamilyStruct::Size)) return;
        id = f.ID();
        item = families_->FindRecord(id);
    };
    g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        const FamilyStruct f = fam(static_cast<uint8_t*>(item));
        GetPLUFamilyLink(0, f.ID(), 0, false);
        if (auto* m = memberList(f.ID(), false))
            for (PLUFamilyStruct* l : *m) l->SetState(0);
        for (auto& l : links_)
            if (l->FamilyID == f.ID()) l->SetState(0);
        f.setID(0);
        f.setChanged(1);
        shownFamily_ = nullptr;
    };
    g->OnFlagUpdate = [](uint32_t, void* item, int) {
        if (item) fam(static_cast<uint8_t*>(item)).setChanged(1);
        return true;
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { ShowFamily(static_cast<uint8_t*>(item)); };
    g->OnDisable = [this](TOvcCustomTable1*) { Panel5->setEnabled(false); };
    g->OnEnable = [this](TOvcCustomTable1*) { Panel5->setEnabled(true); };
}

void TfrmPLU::refillFamilyFilter() {
    const tillstore::TAttachedData* was = tillstore::AttachedDataOf(cbxFamilyCat, cbxFamilyCat->currentIndex());
    const int32_t keep = was ? was->ID : 0;
    const QSignalBlocker block(cbxFamilyCat);
    for (int i = 0; i < cbxFamilyCat->count(); ++i) delete tillstore::AttachedDataOf(cbxFamilyCat, i);
    cbxFamilyCat->clear();
    int32_t cursor;
    ws_.Categories()->First(cursor);
    while (uint8_t* p = ws_.Categories()->Next(cursor)) {
        const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
        if (c.number() != 0)
            tillstore::AddComboBoxItem(cbxFamilyCat, c.name() + QStringLiteral(" {") + QString::number(c.number()) +
                                                         QLatin1Char('}'),
                                       c.number());
    }
    tillstore::AddComboBoxItem(cbxFamilyCat, QStringLiteral(" ") + TranslateText(" <None>"), 0);
    cbxFamilyCat->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxFamilyCat, keep));
}

void TfrmPLU::showCurrentFamily() { ShowFamily(static_cast<uint8_t*>(ggFamily->GetCurrentItem())); }

void TfrmPLU::ShowFamily(uint8_t* record) {
    shownFamily_ = record;
    std::vector<void*> selected, unselected;
    if (record && fam(record).ID() != 0 && ws_.PLUs()) {
        const uint32_t family = fam(record).ID();
        const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxFamilyCat, cbxFamilyCat->currentIndex());
        const int32_t filter = d ? d->ID : 0;
        // The family's members are known from its member list.
        memberList(family, true);
        int32_t cursor;
        ws_.PLUs()->First(cursor);
        while (uint8_t* p = ws_.PLUs()->Next(cursor)) {
            const ProdStruct r = prodPLUFamily(p);
            if (r.number() == 0) continue;
            const FamilyHolder* h = holderOf(p, false);
            const PLUFamilyStruct* l = h ? linkOf(*h, family) : nullptr;
            if (l && l->state() == 1) selected.push_back(p);
            else if (filter == 0 || filter == r.CategoryID()) unselected.push_back(p);
        }
    }
    ggSelFamily->list()->setEntries(std::move(selected));
    ggUnSelFamily->list()->setEntries(std::move(unselected));
}

void TfrmPLU::MoveFamilySelection(bool toSelected, bool all) {
    if (!shownFamily_ || fam(shownFamily_).ID() == 0) return;
    const uint32_t family = fam(shownFamily_).ID();
    PickList* from = toSelected ? ggUnSelFamily : ggSelFamily;
    PickList* to = toSelected ? ggSelFamily : ggUnSelFamily;
    const std::vector<void*> moving = all ? from->list()->entries() : from->selectedEntries();
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxFamilyCat, cbxFamilyCat->currentIndex());
    const int32_t filter = d ? d->ID : 0;
    for (void* e : moving) {
        const ProdStruct r = prodPLUFamily(static_cast<uint8_t*>(e));
        GetPLUFamilyLink(r.number(), family, toSelected ? 1 : 0, true);
        if (toSelected || filter == 0 || filter == r.CategoryID()) to->list()->append(e);
    }
    from->list()->removeEntries(moving);
}

// ---------------------------------------------------------------- saving

bool TfrmPLU::saveLinks(std::vector<int>& changedFamilies) {
    platform::LocalQuery& q = data_->qryGeneral;
    for (auto& l : links_) {
        if (!l->changed || l->PLUID == 0 || l->FamilyID == 0) continue;
        changedFamilies.push_back(int(l->FamilyID));
        const QVariantMap key{{QStringLiteral("plu"), l->PLUID}, {QStringLiteral("family"), l->FamilyID}};
        bool found = false;
        components::ForEachBoundRow(q,
                                    {QStringLiteral("select ID from tblPLUFamily"),
                                     QStringLiteral("where PLUID = :plu and FamilyID = :family")},
                                    key, [&](platform::LocalQuery&) { found = true; });
        if (found && l->state() == 0) {
            components::ExecBound(q,
                                  {QStringLiteral("delete from tblPLUFamily"),
                                   QStringLiteral("where PLUID = :plu and FamilyID = :family")},
                                  key);
            tillstore::SetTerminalsAreaPLUFlags(true, uint16_t(l->FamilyID), uint16_t(l->PLUID), *ws_.Tills());
        } else if (l->state() == 1) {
            if (found)
                components::ExecBound(q,
                                      {QStringLiteral("update tblPLUFamily set FamilyID = :family, PLUID = :plu"),
                                       QStringLiteral("where PLUID = :plu and FamilyID = :family")},
                                      key);
            else
                components::ExecBound(q,
                                      {QStringLiteral("insert into tblPLUFamily (FamilyID, PLUID)"),
                                       QStringLiteral("values (:family, :plu)")},
                                      key);
            tillstore::SetTerminalsAreaPLUFlags(false, uint16_t(l->FamilyID), uint16_t(l->PLUID), *ws_.Tills());
        }
    }
    return true;
}

bool TfrmPLU::saveFamilies(std::vector<int>& changedFamilies) {
    platform::LocalQuery& q = data_->qryGeneral;
    int32_t cursor;
    families_->First(cursor);
    while (uint8_t* p = families_->Next(cursor)) {
        const FamilyStruct f = fam(p);
        if (!f.changed()) continue;
        const int n = cursor;
        bool found = false;
        components::ForEachBoundRow(q, {QStringLiteral("select ID from tblStockFamily where ID = :id")},
                                    {{QStringLiteral("id"), n}}, [&](platform::LocalQuery&) { found = true; });
        if (found && f.ID() == 0) {
            components::ExecBound(q, {QStringLiteral("delete from tblStockFamily where ID = :id")},
                                  {{QStringLiteral("id"), n}});
            tillstore::SetTerminalsAreaPLUFlags(true, uint16_t(n), 0, *ws_.Tills());
            changedFamilies.push_back(n);
        } else if (found) {
            components::ExecBound(q, {QStringLiteral("update tblStockFamily set ID = :id, Name = :name where ID = :id")},
                                  {{QStringLiteral("id"), n}, {QStringLiteral("name"), f.Name()}});
        } else if (f.ID() != 0) {
            components::ExecBound(q, {QStringLiteral("insert into tblStockFamily (ID, Name) values (:id, :name)")},
                                  {{QStringLiteral("id"), n}, {QStringLiteral("name"), f.Name()}});
        }
    }
    return true;
}

} // namespace setup::tills
