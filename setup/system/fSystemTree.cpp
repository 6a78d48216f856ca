// The setup tree of "System Setup": its nodes, the value nodes that switch
// settings of the settings copy, the sleep-mode subtree, and the three
// small pages the frame itself keeps (the communications notice, the
// trading times and the rounding amount).
#include <cmath>
#include <map>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/programfolder.h"
#include "platform/translate.h"
#include "platform/activity.h"
#include "setup/system/fSystem.h"
#include "tillstore/attacheddata.h"
#include "tillstore/datedfiles.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"
#include "components/workingstores.h"

using platform::TranslateText;

namespace setup::system {

using tillstore::AreaStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;
using tillstore::TillStruct;

namespace {

// What has to be flagged when a stored value really changes. With None the value goes into the
// settings copy and no flag is raised by this page.
enum class Effect { None, Settings, TillSettings, PriceLevelAreas };

// A value node: the setting it stands for and how it is shown and stored.
struct ValueNode {
    // The tree item's Kind, by which valueNodeOf finds the row; each kind appears once in the
    // table.
    uint16_t kind;
    // Byte position in the settings block. Radio nodes of one group name the same offset and
    // differ in the value they stand for.
    size_t offset;
    bool wide;                 // a 16-bit word, else a byte
    int checkedWhen;           // value shown checked: -1 non-zero, -2 greater than 1, else that value
    int whenChecked;           // stored when checked
    int whenUnchecked;         // stored when unchecked (-1: a radio node, which acts only when checked)
    Effect effect;
    bool alwaysWritten = false;
};

// Some rows are inverted: the account interface is ticked when its byte is 0, and unticking it
// stores 1. The group at 628 shows 0 as Off, 1 as On and anything above 1 as "Exclude master
// till", which is stored as 3.
constexpr ValueNode ValueNodes[] = {
    {60, 5, false, 0, 0, 1, Effect::Settings},            // Account interface
    {74, 27, false, 0, 0, 1, Effect::Settings},           // Allow unknown clock on/offs
    {52, 74, false, -1, 1, 0, Effect::PriceLevelAreas},   // Price level recording
    {21, 98, false, 1, 1, -1, Effect::TillSettings},      // Up/Down
    {22, 98, false, 2, 2, -1, Effect::TillSettings},      // Down
    {23, 98, false, 0, 0, -1, Effect::TillSettings},      // None
    {12, 497, false, -1, 1, -1, Effect::Settings},        // DD-MM-YY
    {13, 497, false, 0, 0, -1, Effect::Settings},         // MM-DD-YY
    {15, 500, false, 0, 0, -1, Effect::None, true},       // DDMMYYYY
    {16, 500, false, -1, 1, -1, Effect::None, true},      // YYYYMMDD
    {77, 628, false, 0, 0, -1, Effect::Settings},         // Auto sort Off
    {78, 628, false, 1, 1, -1, Effect::Settings},         // On
    {79, 628, false, -2, 3, -1, Effect::Settings},        // Exclude master till
    {50, 629, false, -1, 1, 0, Effect::Settings},         // Auto insert
    {26, 682, false, -1, 1, 0, Effect::Settings},         // Table indexing
    {9, 683, false, -1, 1, 0, Effect::Settings},          // Location Hold/Recall
    {25, 1863, false, -1, 1, 0, Effect::Settings},        // Open drawer on split payment
    {48, 3578, true, -1, 1, 0, Effect::None},             // Force keypad updates
    {56, 4130, true, -1, 1, 0, Effect::Settings},         // Euro font
    {57, 4132, false, -1, 1, 0, Effect::Settings},        // Sale time seconds
    {65, 4136, false, -1, 1, -1, Effect::Settings},       // 24 hour
    {66, 4136, false, 0, 0, -1, Effect::Settings},        // 12 hour
};

// Null means that the node stands for no setting. add() then leaves it unchecked, and storeNode
// goes on to test for the sleep kinds.
const ValueNode* valueNodeOf(uint16_t kind) {
    for (const ValueNode& v : ValueNodes)
        if (v.kind == kind) return &v;
    return nullptr;
}

// view() is reached through a const_cast, but the block is only read here. Both widths come back
// as a non-negative int.
int readValue(const tillstore::SystemSettingsStruct& s, const ValueNode& v) {
    auto& block = const_cast<tillstore::SystemSettingsStruct&>(s);
    return v.wide ? block.view().u16(v.offset) : block.view().u8(v.offset);
}

// The markers -1 and -2 cannot clash with a stored value, because bytes and words read by
// readValue are never negative.
bool shownChecked(const ValueNode& v, int value) {
    if (v.checkedWhen == -1) return value != 0;
    if (v.checkedWhen == -2) return value > 1;
    return value == v.checkedWhen;
}

// A location's node gets the base plus its area number as kind: area 12 becomes 10012, and 10012 %
// 10000 gives 12 again. Kinds above the base are therefore locations and must not be used for
// other nodes.
constexpr uint16_t SleepMode = 29, SleepAll = 30, SleepOn = 31, SleepOff = 32, LocationNodeBase = 10000;

// Both helpers give views on the stored bytes, so setSleepMode through areaOf changes the record
// in the store.
AreaStruct areaOf(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }
TillStruct tillOf(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }

// Calls f with the record's address for each area that has a number; records numbered 0 are passed
// over and the walk goes on.
template <class F>
void forEachArea(const ListStruct& areas, F&& f) {
    int32_t cursor;
    areas.First(cursor);
    while (uint8_t* p = areas.Next(cursor))
        if (areaOf(p).number() != 0) f(p);
}

template <class F>
void forEachTill(const ListStruct& tills, F&& f) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        // Unlike the areas, a till id of 0 ends the walk, so records behind it are not visited.
        if (tillOf(p).tillId() == 0) break;
        f(p);
    }
}

// FillAtCreation builds the tree from the settings copy and the stores, and from then on the ticks
// in the tree are the only record of what the operator chose. The settings and sleep bytes are
// written when Save walks the tree, apart from the rounding amount and trading times, which come
// from their own fields.
class SetupTreePage : public SystemPage {
public:
    explicit SetupTreePage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    // These two nodes, "Force keypad updates" and "Additional till data", are listed for the
    // warnings that Show gives.
    std::vector<uint16_t> Kinds() const override { return {48, 59}; }

    // The widgets go on three different tabs, so the pages are fetched from the frame and the tab
    // passed in is not used.
    void Build(QWidget*) override {
        // The communications notice.
        auto* ports = new QVBoxLayout(d_.page(tabPorts));
        auto* notice = new QLabel(QStringLiteral("Communications for Serial, TCP/IP, FTP && Modem can now be found "
                                                 "under the EDIT menu for easier access."),
                                  d_.page(tabPorts));
        notice->setObjectName(QStringLiteral("lblPorts"));
        notice->setWordWrap(true);
        ports->addWidget(notice);
        ports->addStretch();

        QWidget* times = d_.page(tabTradingTimes);
        auto* form = new QFormLayout(times);
        cboTradingWeek = new QComboBox(times);
        cboTradingWeek->setObjectName(QStringLiteral("cboTradingWeek"));
        cboTradingWeek->setEditable(true);
        txtTradingDay = new QTimeEdit(times);
        txtTradingDay->setObjectName(QStringLiteral("txtTradingDay"));
        txtTradingDay->setDisplayFormat(QStringLiteral("hh:mm"));
        txtTradingYear = new QDateEdit(times);
        txtTradingYear->setObjectName(QStringLiteral("txtTradingYear"));
        txtTradingYear->setDisplayFormat(QStringLiteral("dd/MM"));
        auto* yearLabel = new QLabel(QStringLiteral("&Year start"), times);
        yearLabel->setBuddy(txtTradingYear);
        auto* weekLabel = new QLabel(QStringLiteral("&Week start"), times);
        weekLabel->setBuddy(cboTradingWeek);
        auto* dayLabel = new QLabel(QStringLiteral("&Day start"), times);
        dayLabel->setBuddy(txtTradingDay);
        form->addRow(weekLabel, cboTradingWeek);
        form->addRow(dayLabel, txtTradingDay);
        form->addRow(yearLabel, txtTradingYear);
        // The field stays hidden but is still loaded. Its date is written back only once
        // yearEdited_ is set, and the loading_ test below keeps the first fill from counting as an
        // edit.
        yearLabel->hide();
        txtTradingYear->hide();
        QObject::connect(txtTradingYear, &QDateEdit::dateChanged, txtTradingYear, [this] {
            if (!loading_) yearEdited_ = true;
        });

        QWidget* rounding = d_.page(tabRounding);
        auto* rform = new QFormLayout(rounding);
        nedRounding = new QDoubleSpinBox(rounding);
        nedRounding->setObjectName(QStringLiteral("nedRounding"));
        nedRounding->setDecimals(2);
        // The amount is a signed 16-bit count of hundredths, which gives -32768 / 100 to 32767 /
        // 100.
        nedRounding->setRange(-327.68, 327.67);
        auto* rlabel = new QLabel(QStringLiteral("Rounding"), rounding);
        rlabel->setBuddy(nedRounding);
        rform->addRow(rlabel, nedRounding);
    }

    void FillAtCreation() override {
        buildTree();
        loading_ = true;
        // Dividing by 100.0 keeps the cents: a stored -5 shows as -0.05. saveRounding multiplies
        // by the same factor.
        nedRounding->setValue(s_.settings.view().i16(100) / 100.0);
        for (int day = 0; day < 7; ++day) {
            static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
            // The item's ID is the day number, 0 for Sunday to 6 for Saturday. It is the value
            // stored as first week day, so the order of the names matters.
            tillstore::AddComboBoxItem(cboTradingWeek, TranslateText(names[day]), day);
        }
        const tillstore::TradingDateStruct& t = s_.tradingDate;
        cboTradingWeek->setCurrentIndex(tillstore::ComboBoxIndexOfID(cboTradingWeek, t.firstWeekDay()));
        // QTime is invalid for hour 24 or minute 60; the remainders bring a stored value back into
        // range, so an hour of 24 shows as 00.
        txtTradingDay->setTime(QTime(t.startHour() % 24, t.startMinute() % 60));
        const QDate year = t.yearStart();
        if (year.isValid()) txtTradingYear->setDate(year);
        loading_ = false;
    }

    void Show(const ListItem& node) override {
        if (node.Kind == 48)
            d_.Warn(
                TranslateText(
                    "Note: enabling this option can cause the corruption of sales that are downloaded if media keys "
                    "on the keypads have changed position or type."),
                TranslateText("Warning"));
        else if (node.Kind == 59)
            d_.Warn(
                TranslateText(
                    "Note: this is an advanced option & should only be modified if you understand the implications"),
                TranslateText("Warning"));
    }

    // Keeps "All locations" and the single locations exclusive. Ticking All clears the locations,
    // clicking a location clears All, and unticking All sets the locations again from their stored
    // sleep bytes, so unsaved ticks made earlier do not come back. Nodes that are not direct
    // children of "Sleep mode", such as On and Off, are left alone.
    void NodeClicked(QTreeWidgetItem* node) override {
        QTreeWidgetItem* parent = node->parent();
        if (!parent || TfrmSystem::ItemOf(parent).Kind != SleepMode || inClick_) return;
        // SetChecked changes nodes of the same tree, so a click report caused by it must not start
        // the loop again.
        inClick_ = true;
        d_.otlSystem->setUpdatesEnabled(false);
        const bool clickedAll = TfrmSystem::ItemOf(node).Kind == SleepAll;
        const bool all = clickedAll && TfrmSystem::IsChecked(node);
        const bool restore = clickedAll && !all;
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            const uint16_t kind = TfrmSystem::ItemOf(child).Kind;
            if (kind == SleepAll) {
                // all is false when a location was clicked, so this one line both confirms a
                // ticked All and clears it in favour of a location.
                d_.SetChecked(child, all);
            } else if (kind > LocationNodeBase) {
                if (all) d_.SetChecked(child, false);
                if (restore)
                    if (uint8_t* a = sleepAreas().FindRecord(kind % LocationNodeBase); a && areaOf(a).number() != 0)
                        d_.SetChecked(child, areaOf(a).sleepMode() == 0);
            }
        }
        d_.otlSystem->setUpdatesEnabled(true);
        inClick_ = false;
    }

    // The frame decides when each step runs; steps that do not concern this page fall through to
    // the default and do nothing.
    void Save(SaveStep step, SystemSave& save) override {
        switch (step) {
        case SaveStep::Rounding: saveRounding(); break;
        case SaveStep::NodeValues: saveNodeValues(save); break;
        case SaveStep::TradingTimes: saveTradingTimes(save); break;
        default: break;
        }
    }

    QComboBox* cboTradingWeek = nullptr;
    QTimeEdit* txtTradingDay = nullptr;
    QDateEdit* txtTradingYear = nullptr;
    QDoubleSpinBox* nedRounding = nullptr;

private:
    // The tick comes from the settings copy through the ValueNodes table, so a new value node
    // needs a row there as well as a call in buildTree. Note that ListItem takes the page before
    // the kind, the reverse of the parameters here.
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const char* label, uint16_t kind, uint16_t page,
                         NodeStyle style = NodeStyle::Plain, bool translate = true) {
        const QString text = translate ? TranslateText(label) : QString::fromLatin1(label);
        bool checked = false;
        if (const ValueNode* v = valueNodeOf(kind)) checked = shownChecked(*v, readValue(s_.settings, *v));
        return d_.AddNode(parent, text, ListItem{page, kind, 0, 0}, style, checked);
    }

    void buildTree() {
        using S = NodeStyle;
        QTreeWidgetItem* root = add(nullptr, "System", 0, tabDefault);
        add(root, "Communications", 73, tabPorts);
        QTreeWidgetItem* interfaces = add(root, "Interface files", 10, tabDefault);
        QTreeWidgetItem* ajl = add(interfaces, "AJL", 55, tabDefault, S::Plain, false);
        add(ajl, "Day start", 36, tabTradingTimes);
        add(ajl, "Additional AJL's", 63, tabAJL);
        add(ajl, "Sale time seconds", 57, tabDefault, S::Check);
        add(ajl, "Allow unknown clock on/offs", 74, tabDefault, S::Check);
        add(ajl, "Account interface", 60, tabDefault, S::Check);
        QTreeWidgetItem* format = add(ajl, "File format (SLS, ATW & AJL)", 14, tabDefault);
        add(format, "DDMMYYYY", 15, tabDefault, S::Radio);
        add(format, "YYYYMMDD", 16, tabDefault, S::Radio);
        QTreeWidgetItem* rpl = add(interfaces, "RPL", 4, tabDefault);
        add(rpl, "Export", 5, tabRPLExport);
        add(rpl, "Import", 6, tabRPLImport);
        add(rpl, "Export site", 7, tabRPLSiteExport);
        add(root, "Maintenance", 71, tabMaintanence, S::Plain, false);
        QTreeWidgetItem* group = add(root, "Group properties", 49, tabDefault);
        add(group, "Auto insert", 50, tabDefault, S::Check);
        QTreeWidgetItem* sort = add(group, "Auto sort", 51, tabDefault);
        add(sort, "Off", 77, tabDefault, S::Radio);
        add(sort, "On", 78, tabDefault, S::Radio);
        add(sort, "Exclude master till", 79, tabDefault, S::Radio);
        // The same kind and page as the node under "AJL": the two entries lead to one page.
        add(group, "Additional AJL's", 63, tabAJL);
        QTreeWidgetItem* till = add(root, "Till settings", 54, tabDefault);
        add(till, "Force keypad updates", 48, tabDefault, S::Check);
        add(till, "Additional till data", 59, tabExtraMessages);
        if (s_.editionLevel == 3) add(till, "Drivers license setup", 76, tabDrinkAgeLimit, S::Plain, false);
        add(till, "Euro font", 56, tabDefault, S::Check);
        add(till, "Price level recording", 52, tabDefault, S::Check);
        // The nodes below carry the parent's kind and page, so the page opened tells them apart by
        // the other two numbers of ListItem.
        locationSubtree(add(till, "Drawer detection", 46, tabDefault), 46, tabDrawer);
        locationSubtree(add(till, "Kitchen Monitor Mode", 72, tabDefault), 72, tabKMCMode);
        add(till, "Table indexing", 26, tabDefault, S::Check);
        add(till, "Open drawer on split payment", 25, tabDefault, S::Check);
        QTreeWidgetItem* rounding = add(till, "Rounding", 20, tabDefault);
        add(rounding, "Up/Down", 21, tabRounding, S::Radio);
        add(rounding, "Down", 22, tabRounding, S::Radio);
        // "None" opens the default page, as there is no amount to enter; the other two radios open
        // the rounding page.
        add(rounding, "None", 23, tabDefault, S::Radio);
        add(till, "Table covers", 35, tabCovers);
        add(till, "Seat PLU", 75, tabCovers);
        add(till, "Maximum table#", 67, tabMaxTable);
        add(till, "Dollar entry", 17, tabMaxTender);
        QTreeWidgetItem* date = add(till, "Date format", 11, tabDefault);
        add(date, "DD-MM-YY", 12, tabDefault, S::Radio);
        add(date, "MM-DD-YY", 13, tabDefault, S::Radio);
        QTreeWidgetItem* time = add(till, "Time format", 64, tabDefault);
        add(time, "24 hour", 65, tabDefault, S::Radio);
        add(time, "12 hour", 66, tabDefault, S::Radio);
        add(till, "Location Hold/Recall", 9, tabDefault, S::Check);
        sleepSubtree(add(till, "Sleep mode", SleepMode, tabDefault));
        add(root, "Activity window viewer", 8, tabATW);
        add(root, "Rules", 47, tabDiscount);
        add(root, "Upsizes", 70, tabUpSize);
        add(root, "Price level setup", 33, tabPLV);
        add(root, "Tax setup", 34, tabTax);
        add(root, "Media types", 37, tabMedia);
        add(root, "Exchange rates", 62, tabExRate);
        add(root, "Member types", 38, tabMT);
        add(root, "Clerk types", 44, tabCT);
        add(root, "Language setup", 39, tabLanguage);
        add(root, "Fonts", 53, tabTF);
        add(root, "Graphics", 68, tabGraphics);
        add(root, "Till priority messages", 41, tabUDM);
        // The seat node appears only if at least one till in the live store has device type 9 or
        // 15. The list is built once, so a change of device type does not add the node to a tree
        // already on screen.
        bool handhelds = false;
        forEachTill(s_.live(StoreKind::Till), [&](uint8_t* p) {
            const uint8_t type = tillOf(p).deviceType();
            handhelds = handhelds || type == 9 || type == 15;
        });
        if (handhelds) add(root, "Seat assignment", 58, tabSeat);
        add(root, "PLU promo", 61, tabPP);
        add(root, "Loyalty conditions", 42, tabLC);

        // Sorting is switched on after all nodes are added, so the finished tree is ordered once.
        // The display order is alphabetical on each level, not the order of the calls above.
        d_.otlSystem->setSortingEnabled(true);
        d_.otlSystem->sortItems(0, Qt::AscendingOrder);
        root->setExpanded(true);
        for (QTreeWidgetItem* all : allLocationNodes_) all->setExpanded(true);
        for (QTreeWidgetItem* leaf : leafLocations_) leaf->setExpanded(true);
    }

    // "All locations", each location under it and each till under its
    // location; a till whose location has no node is left out.
    void locationSubtree(QTreeWidgetItem* parent, uint16_t kind, uint16_t page) {
        // The last number of ListItem gives the level: 1 for all locations, 2 for one location, 3
        // for a till. The number before it is then 0, the area number or the till id.
        QTreeWidgetItem* all =
            d_.AddNode(parent, TranslateText("All locations"), ListItem{page, kind, 0, 1}, NodeStyle::Plain);
        allLocationNodes_.push_back(all);
        // Maps an area number to its node so that the tills can be hung below it in a second pass.
        // If two areas had the same number, both would get a node, but the later one would receive
        // the tills.
        std::map<uint32_t, QTreeWidgetItem*> byLocation;
        forEachArea(s_.live(StoreKind::Area), [&](uint8_t* p) {
            const AreaStruct a = areaOf(p);
            byLocation[a.number()] = d_.AddNode(all, a.name(), ListItem{page, kind, a.number(), 2}, NodeStyle::Plain);
        });
        forEachTill(s_.tills(), [&](uint8_t* p) {
            const TillStruct t = tillOf(p);
            if (t.areaNumber() == 0) return;
            auto it = byLocation.find(uint32_t(t.areaNumber()));
            if (it == byLocation.end()) return;
            d_.AddNode(it->second, t.name(), ListItem{page, kind, t.tillId(), 3}, NodeStyle::Plain);
        });
        for (auto& [number, node] : byLocation)
            if (node->childCount() == 0) leafLocations_.push_back(node);
    }

    void sleepSubtree(QTreeWidgetItem* sleep) {
        QTreeWidgetItem* all =
            d_.AddNode(sleep, TranslateText("All locations"), ListItem{0, SleepAll, 0, 0}, NodeStyle::Check);
        d_.AddNode(all, TranslateText("On"), ListItem{0, SleepOn, 0, 0}, NodeStyle::Radio, true);
        d_.AddNode(all, TranslateText("Off"), ListItem{0, SleepOff, 0, 0}, NodeStyle::Radio, false);
        forEachArea(s_.live(StoreKind::Area), [&](uint8_t* p) {
            const AreaStruct a = areaOf(p);
            // A sleep byte of 0 means sleep mode is on, so the tick is the reverse of the byte;
            // storeNode turns it round in the same way.
            d_.AddNode(sleep, a.name(), ListItem{0, uint16_t(LocationNodeBase + a.number()), 0, 0}, NodeStyle::Check,
                       a.sleepMode() == 0);
        });
        // Runs the rule for a click on "All locations" once, so that its tick and those of the
        // locations agree from the start.
        NodeClicked(all);
    }

    // Where sleep bytes are read: the copy once the save has made one.
    const ListStruct& sleepAreas() const {
        // hasCopy is asked first because copy() would make one. A copy made merely for reading
        // would then be put live by saveNodeValues although no location had changed.
        return s_.hasCopy(StoreKind::Area) ? s_.copy(StoreKind::Area) : s_.live(StoreKind::Area);
    }

    void saveRounding() {
        // Rounding to the nearest matters because a product such as 0.29 * 100.0 comes out just
        // under 29, and a plain cast would store 28.
        const int amount = int(std::lround(nedRounding->value() * 100.0));
        const platform::ByteView v = s_.settings.view();
        if (amount == v.i16(100)) return;
        v.setI16(100, int16_t(amount));
        // Byte 98 is the rounding mode that the Up/Down, Down and None nodes set. With mode 0 a
        // new amount is stored without flagging the till settings. If rounding is switched on in
        // the same save, storeNode raises the flag for the change of mode.
        if (v.u8(98) != 0) s_.flags.tillSettings = true;
    }

    void saveNodeValues(SystemSave& save) {
        // Both flags travel by reference through the whole walk: allDone tells later location
        // nodes that "All locations" has settled them, and journal asks for the activity entry
        // afterwards.
        bool allDone = false;
        bool journal = false;
        for (int i = 0; i < d_.otlSystem->topLevelItemCount(); ++i)
            storeNode(d_.otlSystem->topLevelItem(i), allDone, journal);
        // Without a changed location there may be no area copy, and then the live store stays in
        // place.
        if (s_.hasCopy(StoreKind::Area)) save.makeLive(StoreKind::Area);
        // Queued for after the commit, so the entry is not posted while the save is still being
        // put together.
        if (journal)
            save.afterCommit.push_back(
                [] {
                    // Journalled; shown only while detailed logging is on.
                    platform::postActivity(
                        QStringLiteral("In All Areas Sleep mode"),
                        platform::ActivityFlags{
                            .transient = false, .replacePrevious = true, .show = false, .mainList = false});
                });
    }

    // A location's sleep byte goes into the area copy (made when the first
    // one changes) and flags that location's tills.
    void setSleep(uint16_t location, uint8_t value, bool always) {
        // copy() comes before any test, so just calling setSleep brings the area copy into being.
        // storeNode therefore compares the value first for a single location.
        ListStruct& areas = s_.copy(StoreKind::Area);
        uint8_t* p = areas.FindRecord(location);
        if (!p || areaOf(p).number() == 0) return;
        // always skips this comparison: under "All locations" each location is written and its
        // tills are flagged, even where the byte is already right.
        if (!always && areaOf(p).sleepMode() == value) return;
        areaOf(p).setSleepMode(value);
        tillstore::SetTerminalsAreaFlag(location, s_.tills());
    }

    // Walks the tree depth first, a node before its children. A node is either a value node, the
    // sleep-mode "All locations", a location or a plain node, of which the last only passes the
    // walk on.
    void storeNode(QTreeWidgetItem* node, bool& allDone, bool& journal) {
        const ListItem item = TfrmSystem::ItemOf(node);
        const bool checked = TfrmSystem::IsChecked(node);
        if (const ValueNode* v = valueNodeOf(item.Kind)) {
            // The value written can differ from the one read although nobody touched the node. If
            // byte 628 holds 2, "Exclude master till" is shown checked and 3 is stored, which
            // counts as a change and sets the settings flag.
            const int value = checked ? v->whenChecked : v->whenUnchecked;
            // An unchecked radio node yields -1 and writes nothing. Only the checked one of the
            // group stores its value, so the order in which the group is visited does not matter.
            if (value >= 0) {
                const platform::ByteView b = s_.settings.view();
                const int before = v->wide ? b.u16(v->offset) : b.u8(v->offset);
                if (value != before || v->alwaysWritten) {
                    if (v->wide) b.setU16(v->offset, uint16_t(value));
                    else b.setU8(v->offset, uint8_t(value));
                }
                // Flags depend on a real change, so alwaysWritten alone does not raise one.
                if (value != before) {
                    switch (v->effect) {
                    case Effect::Settings: s_.flags.settings = true; break;
                    case Effect::TillSettings: s_.flags.tillSettings = true; break;
                    case Effect::PriceLevelAreas: tillstore::SetTerminalsAreaFlag(0, s_.tills()); break;
                    case Effect::None: break;
                    }
                }
            }
        } else if (item.Kind == SleepAll) {
            if (checked) {
                bool on = false;
                // The On and Off radios are found by kind, since sorting may have changed their
                // positions. On stores 0 and Off stores 1 for each location.
                for (int i = 0; i < node->childCount(); ++i)
                    if (TfrmSystem::ItemOf(node->child(i)).Kind == SleepOn) on = TfrmSystem::IsChecked(node->child(i));
                journal = true;
                // Locations that sort after this node are skipped from here on. One that sorts
                // before it has already been stored from its cleared tick, and the loop below
                // overwrites that value.
                allDone = true;
                // The numbers are gathered before anything is written, because the first setSleep
                // may create the area copy, and the walk should not be under way while the store
                // it reads from changes.
                std::vector<uint16_t> numbers;
                forEachArea(sleepAreas(), [&](uint8_t* p) { numbers.push_back(areaOf(p).number()); });
                for (uint16_t n : numbers) setSleep(n, on ? 0 : 1, true);
                // The children are only the On and Off radios, already read above, so the walk
                // need not go down.
                return;
            }
        } else if (item.Kind > LocationNodeBase) {
            if (!allDone) {
                const uint16_t location = item.Kind % LocationNodeBase;
                uint8_t* p = const_cast<ListStruct&>(sleepAreas()).FindRecord(location);
                const uint8_t wanted = checked ? 0 : 1;
                // Tested here as well as in setSleep, so that an unchanged location does not cause
                // an area copy to be made.
                if (p && areaOf(p).number() != 0 && areaOf(p).sleepMode() != wanted) setSleep(location, wanted, false);
            }
        }
        for (int i = 0; i < node->childCount(); ++i) storeNode(node->child(i), allDone, journal);
    }

    // Edits the dialog's trading date first, then takes its bytes as one block for both the file
    // and the live record, so the two get the same content.
    void saveTradingTimes(SystemSave& save) {
        tillstore::TradingDateStruct& t = s_.tradingDate;
        // The year start field is hidden: untouched, the record keeps its own
        // date (which may be none at all).
        if (yearEdited_) t.setYearStart(txtTradingYear->date());
        const QTime day = txtTradingDay->time();
        // The first word takes the seconds. The field is loaded with hour and minute and displays
        // only these, so 0 is written here.
        t.bytes().setU16(0, uint16_t(day.second()));
        t.setStartMinute(uint16_t(day.minute()));
        t.setStartHour(uint16_t(day.hour()));
        // A typed week day that names no item keeps the stored day when it
        // is one, else Sunday.
        const tillstore::TAttachedData* chosen =
            cboTradingWeek->currentText() == cboTradingWeek->itemText(cboTradingWeek->currentIndex())
                ? tillstore::AttachedDataOf(cboTradingWeek, cboTradingWeek->currentIndex())
                : nullptr;
        // chosen is set only if the text equals that of the current item. Typing "Xyz" over
        // "Monday" leaves it null, and the stored day stays if it lies within 0 to 6.
        if (chosen) t.setFirstWeekDay(chosen->ID);
        else if (t.firstWeekDay() < 0 || t.firstWeekDay() > 6) t.setFirstWeekDay(0);
        const QByteArray bytes(reinterpret_cast<const char*>(t.data()), tillstore::TradingDateStruct::Size);
        // The replacement is handed to the save's commit together with its other files instead of
        // being written here.
        save.commit.replaceFile(platform::programPath(tillstore::TradingDateFileName()), bytes);
        // The callback runs later, so it takes the bytes by value and a pointer to the shared
        // state, and does not depend on the page or on t. The state itself must still exist at
        // that time.
        SystemSetupState* state = &s_;
        save.afterCommit.push_back([state, bytes] {
            tillstore::TradingDateStruct live = state->liveTradingDate();
            live.bytes().copyIn(0, bytes.constData(), tillstore::TradingDateStruct::Size);
            // The running program takes over the new day start here, after the commit, using the
            // hour and minute just saved.
            tillstore::SetTradingDayStart(live.startHour(), live.startMinute());
        });
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    bool loading_ = false;
    // Set by a date change outside loading and not reset afterwards; it decides whether
    // saveTradingTimes writes the year start.
    bool yearEdited_ = false;
    bool inClick_ = false;
    // Collected by locationSubtree for both the drawer and the kitchen monitor subtree and used at
    // the end of buildTree to expand them. The tree owns the nodes; these are plain pointers to
    // them.
    std::vector<QTreeWidgetItem*> allLocationNodes_, leafLocations_;
};

} // namespace

// The returned page belongs to the caller and holds references to d and its state, which must live
// at least as long.
std::unique_ptr<SystemPage> MakeSetupTreePage(TfrmSystem& d) { return std::make_unique<SetupTreePage>(d); }

} // namespace setup::system
