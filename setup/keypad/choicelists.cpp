/*
 * Turns the record stores, settings and exception types into the item lists of the keypad editor,
 * keyed by control name. BuildChoiceLists walks each store with forEachRecord, wraps the raw bytes
 * of a record in its struct and adds a text with an ID; fixed lists are written out in place.
 * Lists flagged as sorted are put in text order at the end, after their filler items are in.
 * ContextFromLists then picks first items out of the finished map, so the order inside a list
 * matters to its readers. ReadExceptionTypes supplies one of the inputs from the local database.
 */
#include "setup/keypad/choicelists.h"

#include <algorithm>

#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/localtables.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

namespace setup::keypad {

namespace {

template <class Fn>
void forEachRecord(const tillstore::ListStruct* store, Fn fn) {
    // A missing store counts as an empty one, so callers pass their pointers unchecked.
    if (!store) return;
    int32_t cursor;
    store->First(cursor);
    while (uint8_t* p = store->Next(cursor)) {
        // A key of 0 marks an unused record. In a keyed store used records can follow it, so it is
        // skipped; in a store without keys it ends the walk.
        if (store->KeyValue(p + store->KeyOffset()) == 0) {
            if (!store->IsKeyed()) break;
            continue;
        }
        fn(p, store->RecordSize(uint32_t(cursor)));
    }
}

// Name "Bar" and number 3 give "Bar {3}".
QString numbered(const QString& name, uint32_t n) { return name + QStringLiteral(" {") + QString::number(n) + QLatin1Char('}'); }

// Three separate ranges: 99 and 100 fall between the first two, and the stock range of the next
// function lies outside all of them.
bool normalMedium(uint32_t n) { return (n >= 1 && n <= 98) || (n >= 101 && n <= 49999) || (n >= 65520 && n <= 65529); }
bool stockMedium(uint32_t n) { return n >= 65025 && n <= 65279; }

} // namespace

void SortChoiceItems(std::vector<ChoiceItem>& items) {
    // Stable, so items whose texts differ in case alone keep the order they were read in.
    std::stable_sort(items.begin(), items.end(), [](const ChoiceItem& a, const ChoiceItem& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
}

std::map<QString, ChoiceList> BuildChoiceLists(const ChoiceSources& s) {
    auto tr = [&](const char* t) { return s.translate ? s.translate(QString::fromLatin1(t)) : QString::fromLatin1(t); };
    const QString none = tr(" <None>");
    std::map<QString, ChoiceList> out;
    // Makes the list on first use. The references handed out stay good while more lists are added,
    // because a std::map does not move its elements.
    auto list = [&](const char* name, bool sorted = false) -> ChoiceList& {
        ChoiceList& l = out[QString::fromLatin1(name)];
        l.sorted = sorted;
        return l;
    };
    // Gives an empty list one item with ID 0, so that a reader of the first item finds something.
    // It has to run after the records are in.
    auto orNone = [&](ChoiceList& l, const QString& text) {
        if (l.items.empty()) l.items.push_back({text, 0});
    };

    ChoiceList& areas = list("cbxAreaAssign");
    areas.items.push_back({tr("Enter location #"), 0});
    forEachRecord(s.areas, [&](uint8_t* p, uint32_t) {
        const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
        // Area 3 gets ID 0xFE00 + 3 = 65027, which keeps areas apart from the 0 of the prompt
        // above.
        areas.items.push_back({numbered(a.name(), a.number()), int32_t(0xFE00 + a.number())});
    });

    ChoiceList& rates = list("cbxCurrExRate");
    forEachRecord(s.exchangeRates, [&](uint8_t* p, uint32_t) {
        const tillstore::ExchangeRateStruct r(platform::ByteView(p, tillstore::ExchangeRateStruct::Size));
        // A rate of 1.25 named "USD" reads "USD {$1.25}". ContextFromLists cuts the text at the
        // last " {$", so the two must change together.
        rates.items.push_back({r.name() + QStringLiteral(" {$") + QString::number(r.rate(), 'g', 15) + QLatin1Char('}'),
                               int32_t(r.number())});
    });
    orNone(rates, none);

    ChoiceList& upsizes = list("cbxUpsizeOffset");
    forEachRecord(s.upsizes, [&](uint8_t* p, uint32_t) {
        const tillstore::UpsizeStruct u(platform::ByteView(p, tillstore::UpsizeStruct::Size));
        upsizes.items.push_back({u.name(), int32_t(u.number())});
    });
    orNone(upsizes, none);

    ChoiceList& plus = list("ltbFProdPLU", true);
    ChoiceList& bases = list("ltbBasePLU", true);
    forEachRecord(s.plus, [&](uint8_t* p, uint32_t) {
        const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
        const ChoiceItem item{numbered(r.description(), r.number()), int32_t(r.number())};
        plus.items.push_back(item);
        if (r.baseModifier()) bases.items.push_back(item);
    });
    orNone(plus, none);
    orNone(bases, none);

    ChoiceList& cats = list("clbCategory", true);
    ChoiceList& modifiers = list("ltbModifier");
    forEachRecord(s.categories, [&](uint8_t* p, uint32_t size) {
        const tillstore::CategoryStruct c(platform::ByteView(p, std::max<uint32_t>(size, tillstore::CategoryStruct::Size)));
        cats.items.push_back({c.name(), int32_t(c.number())});
        const int count = c.modifierCount();
        for (int i = 0; i < count; ++i) {
            // The record's real size decides how many modifiers are read: a count that reaches
            // past its end stops the loop at the last whole element.
            if (tillstore::CategoryStruct::Size + tillstore::CategoryStruct::ElementSize * size_t(i + 1) > size) break;
            // Category and position share one ID: category 3, modifier index 2 gives 3 * 256 + 2 =
            // 770. Both parts are taken modulo 256 to fit a byte each.
            modifiers.items.push_back({QStringLiteral("%1 (%2)").arg(c.modifier(i), c.name()),
                                       int32_t((c.number() % 256) * 256 + (i % 256))});
        }
    });
    orNone(modifiers, none);
    for (const char* name : {"cbxFProdCategoryFilter", "cbxMulitPLUCatFilter"}) {
        ChoiceList& f = list(name, true);
        f.items = cats.items;
        // The filters start as copies of the category list. The leading space of " <All>" sorts it
        // ahead of names that begin with a letter or digit.
        if (f.items.empty()) f.items.push_back({none, 0});
        else f.items.push_back({tr(" <All>"), 0});
    }
    for (const char* name : {"clbCategory", "cbxFProdCategoryFilter", "cbxMulitPLUCatFilter"})
        SortChoiceItems(out[QString::fromLatin1(name)].items);

    ChoiceList& fNormal = list("ltbFMediaNormal", true);
    ChoiceList& fStock = list("ltbFMediaStock", true);
    ChoiceList& finaliser = list("cbxMenuDefaultFinaliser");
    ChoiceList& available = list("ltbMMediaAvailable", true);
    bool firstMedium = true;
    forEachRecord(s.media, [&](uint8_t* p, uint32_t) {
        const tillstore::MediaStruct m(platform::ByteView(p, tillstore::MediaStruct::Size));
        const uint32_t n = m.number();
        const ChoiceItem item{m.name(), int32_t(n)};
        if (normalMedium(n)) {
            fNormal.items.push_back(item);
            finaliser.items.push_back(item);
        }
        if (stockMedium(n)) fStock.items.push_back(item);
        // Media 9995 and 9996 are left out here when one of them is the very first record; further
        // down the store they are added like the rest.
        if ((n != 9995 && n != 9996) || !firstMedium) available.items.push_back(item);
        firstMedium = false;
    });
    orNone(fNormal, none);
    orNone(fStock, none);
    orNone(finaliser, none);
    // Added at the end of an unsorted list, so the first item is a medium whenever there is a
    // normal one.
    finaliser.items.push_back({QStringLiteral(" <None>"), 0});
    // Copied after orNone has run, so the two media pages show the same items, the filler
    // included.
    list("ltbMediaNumNormal", true).items = fNormal.items;
    list("ltbMediaNumStock", true).items = fStock.items;

    ChoiceList& priority = list("ltbPriority");
    priority.items = s.exceptionTypes;
    priority.items.push_back({tr("Print customer summary"), 64567});
    priority.items.push_back({tr("Suite exception report"), 64568});

    list("cbxDrawer").items = {{tr("Drawer1(Till)"), 0}, {tr("Drawer2(Till)"), 1}, {tr("Printer drawer"), 3}};
    list("cbxPLMode").items = {{tr("Permanent"), 1}, {tr("Full sale"), 2}, {tr("Item only"), 3}};
    list("ltbPMMode").items = {
        {tr("Show"), 0}, {tr("Modify"), 2}, {tr("Get notes"), 3}, {tr("Disable price"), 4}, {tr("Enable price"), 5}};
    ChoiceList& levels = list("ltbNewLevel");
    // Level IDs are 1 to 10; without settings the names are empty but the IDs still stand.
    // Discount types follow below with 20 added, so type 3 has ID 23. The list is unsorted because
    // ContextFromLists takes its first item as price level 1.
    for (int l = 1; l <= 10; ++l) levels.items.push_back({s.settings ? s.settings->priceLevelName(l) : QString(), l});
    levels.items.push_back({tr("Open"), 49});
    levels.items.push_back({tr("Zero"), 50});
    forEachRecord(s.discountTypes, [&](uint8_t* p, uint32_t) {
        const tillstore::DiscountTypeStruct d(platform::ByteView(p, tillstore::DiscountTypeStruct::Size));
        levels.items.push_back({d.name(), int32_t(20 + d.number())});
    });
    ChoiceList& groups = list("cbxKeyGroup");
    groups.items.push_back({QStringLiteral("No Group"), 0});
    // Each group has ID 0: the position in the list tells the groups apart, and the form passes
    // that index on.
    for (int g = 1; g <= 7; ++g) groups.items.push_back({s.settings ? s.settings->accessLevelName(g) : QString(), 0});
    list("cbxTableOptions").items = {
        {tr(" <None>"), 0}, {QStringLiteral("Bistro table"), 1}, {QStringLiteral("Table assign"), 2},
        {QStringLiteral("Clerk name on table list"), 3}};
    list("cbxCOptions").items = {{QStringLiteral(" <None>"), 0}, {QStringLiteral("Credit select item"), 1}};
    list("cbxCatOptions").items = {{QStringLiteral("Display all"), 0}, {QStringLiteral("Display active"), 1}};
    list("cbxMMediaOptions").items = {{QStringLiteral("Media"), 0}, {QStringLiteral("Fast Media"), 1}};
    list("cbxPLOptions").items = {{QStringLiteral(" <None>"), 0}, {QStringLiteral("Add active item"), 1}};
    list("cbxLoyaltyOptions").items = {{tr(" <None>"), 0}, {QStringLiteral("Index list"), 1}};
    // Here " <None>" has ID 1, not the 0 it has in the other lists.
    list("ltbRMode").items = {{tr(" <None>"), 1}, {tr("Down"), 2}, {tr("Up/Down"), 3}};

    for (auto& [name, l] : out)
        if (l.sorted) SortChoiceItems(l.items);
    return out;
}

KeyTypeContext ContextFromLists(const std::map<QString, ChoiceList>& lists, uint8_t layoutType) {
    auto first = [&](const char* name) {
        auto it = lists.find(QString::fromLatin1(name));
        // A list that is missing or empty gives a default item, so a partly filled map is allowed.
        return it == lists.end() || it->second.items.empty() ? ChoiceItem{} : it->second.items.front();
    };
    KeyTypeContext c;
    c.layoutType = layoutType;
    c.firstNormalMedium = first("ltbMediaNumNormal");
    c.firstModifier = first("ltbModifier");
    c.firstBasePLU = first("ltbBasePLU");
    c.firstExchangeRate = first("cbxCurrExRate");
    // The currency text is the rate's name, without its " {$rate}".
    const qsizetype brace = c.firstExchangeRate.text.lastIndexOf(QStringLiteral(" {$"));
    // "USD {$1.25}" becomes "USD". The last brace is used, so a name that holds " {$" itself is
    // kept; a text without one, such as the filler item, is left alone.
    if (brace >= 0) c.firstExchangeRate.text = c.firstExchangeRate.text.left(brace);
    c.firstUpsize = first("cbxUpsizeOffset");
    c.firstLocation = first("cbxAreaAssign");
    // BuildChoiceLists does not make this list; it has to be in the map by the time this runs, or
    // the item is a default one.
    c.firstKeypad = first("cbxKPChangeKeypad");
    c.priceLevel1Name = first("ltbNewLevel").text;
    return c;
}

std::vector<ChoiceItem> ReadExceptionTypes() {
    std::vector<ChoiceItem> out;
    localdb::LocalData* data = localdb::ProgramLocalData();
    // Without a local database the answer is an empty list, and the priority page still gets its
    // two fixed entries.
    if (!data) return out;
    try {
        components::ForEachBoundRow(data->qryGeneral, {QStringLiteral("select ID, Name from ExceptionTypes")}, {},
                                    [&](platform::LocalQuery& q) {
                                        // The query gives the ID first and the name second, while
                                        // an item holds the text first.
                                        out.push_back({q.field(1).toString(), q.field(0).toInt()});
                                    });
    } catch (const std::exception&) {
        // The dataset is closed again; the list keeps what was read.
    }
    return out;
}

} // namespace setup::keypad
