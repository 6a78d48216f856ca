// "Loyalty conditions": the rules that award loyalty points for sales of
// certain categories at certain locations in a weekly window up to an
// expiry date, on a working copy of the loyalty-condition store; and the two
// system-wide points values of the settings copy below them.
#include <cmath>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/bitsets.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

// Fields of a condition past those its record class names.
namespace lc {
// Byte offsets from the start of the record. Each time takes six bytes, as second, minute and hour
// of 16 bits. The date takes day, month and year from 532 on and so ends at 538, where the grid's
// description column begins.
constexpr size_t Categories = 4, Locations = 259, StartDay = 514, EndDay = 516, StartTime = 518, EndTime = 524,
                 PointsPerDollar = 530, ValidUntil = 532;
}
// Both are stored in place of a real value: 7 follows the weekdays 0 to 6 in the start day, and
// 0xFFFF in the day of the expiry date means that the condition does not expire.
constexpr uint16_t Daily = 7, Permanent = 0xFFFF;
// Tills up to firmware 6.01 take location numbers 1 to 255 only.
constexpr int32_t HighestLocation = 255;

// The panel edits the record of the grid's current row by two paths. The check lists write their
// bits at once; days, times, date and points stay in the widgets until SaveLCData puts them into
// the record, when the row is left or the grids are committed. The grid items point into the
// working copy, so records are changed in place.
class LoyaltyPage : public SystemPage {
public:
    explicit LoyaltyPage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {42}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        auto* top = new QHBoxLayout;
        ggLCList = new TOvcCustomTable1(tab);
        ggLCList->setObjectName(QStringLiteral("ggLCList"));
        top->addWidget(ggLCList, 1);
        auto* panel = new QVBoxLayout;
        auto* start = new QGroupBox(QStringLiteral("Start"), tab);
        start->setObjectName(QStringLiteral("grpStart"));
        auto* sf = new QFormLayout(start);
        cboStartDay = new QComboBox(start);
        cboStartDay->setObjectName(QStringLiteral("cboStartDay"));
        txtStartTime = timeEdit(start, "txtStartTime");
        sf->addRow(QStringLiteral("Day"), cboStartDay);
        sf->addRow(QStringLiteral("Time"), txtStartTime);
        auto* end = new QGroupBox(QStringLiteral("End"), tab);
        end->setObjectName(QStringLiteral("grpEnd"));
        auto* ef = new QFormLayout(end);
        cboEndDay = new QComboBox(end);
        cboEndDay->setObjectName(QStringLiteral("cboEndDay"));
        txtEndTime = timeEdit(end, "txtEndTime");
        ef->addRow(QStringLiteral("Day"), cboEndDay);
        ef->addRow(QStringLiteral("Time"), txtEndTime);
        groups_ = {start, end};
        cboValid = new QComboBox(tab);
        cboValid->setObjectName(QStringLiteral("cboValid"));
        // A date can be typed here in place of the single Permanent entry. NoInsert keeps typed
        // dates out of the list, so index 0 remains the only entry, on which LoadLyltData and
        // SaveLCData rely.
        cboValid->setEditable(true);
        cboValid->setInsertPolicy(QComboBox::NoInsert);
        nedPPD = new QDoubleSpinBox(tab);
        nedPPD->setObjectName(QStringLiteral("nedPPD"));
        nedPPD->setDecimals(2);
        // The record keeps hundredths in a signed 16-bit field, and these limits are just what
        // -32768 to 32767 hundredths can hold.
        nedPPD->setRange(-327.68, 327.67);
        clbCategory = new QListWidget(tab);
        clbCategory->setObjectName(QStringLiteral("clbCategory"));
        clbArea = new QListWidget(tab);
        clbArea->setObjectName(QStringLiteral("clbArea"));
        panel->addWidget(start);
        panel->addWidget(end);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Valid"), cboValid);
        form->addRow(QStringLiteral("Points per dollar awarded"), nedPPD);
        form->addRow(QStringLiteral("Category"), clbCategory);
        form->addRow(QStringLiteral("Area"), clbArea);
        panel->addLayout(form);
        top->addLayout(panel, 1);
        lay->addLayout(top);

        auto* bottom = new QFormLayout;
        nedRedemption = new QSpinBox(tab);
        nedRedemption->setObjectName(QStringLiteral("nedRedemption"));
        // A divisor of 0 would divide by nothing at the tills.
        nedRedemption->setRange(1, 65523);
        nedPPMin = new QDoubleSpinBox(tab);
        nedPPMin->setObjectName(QStringLiteral("nedPPMin"));
        nedPPMin->setDecimals(2);
        nedPPMin->setRange(-1e9, 1e9);
        bottom->addRow(QStringLiteral("Points Redemption = 1000/"), nedRedemption);
        bottom->addRow(new QLabel(QStringLiteral("points per dollar"), tab));
        bottom->addRow(QStringLiteral("Points awarded ="), nedPPMin);
        bottom->addRow(new QLabel(QStringLiteral("points per dollar/minute"), tab));
        auto* note = new QGroupBox(tab);
        auto* nl = new QVBoxLayout(note);
        nl->addWidget(new QLabel(QStringLiteral("versions upto 6.01 firmware only supports ranges of 1 -> 255"), note));
        bottom->addRow(note);
        lay->addLayout(bottom);
        wire();
    }

    void FillAtCreation() override {
        // A stored divisor of 0 shows as 1, and the LoyaltyValues step then finds 1 different from
        // 0 and stores it.
        nedRedemption->setValue(std::max<int>(1, s_.settings.pointsRedemptionDivisor()));
        nedPPMin->setValue(s_.settings.timeChargeRate());
    }

    void Show(const ListItem&) override {
        ListStruct& conditions = s_.copy(StoreKind::LoyaltyCondition);
        // The choices are read from the live stores on the first Show only; locations or
        // categories added later do not appear while this page exists.
        if (!listsFilled_) {
            listsFilled_ = true;
            loading_ = true;
            AddCheckItem(clbArea, Tr(" <All>"), 0);
            forEach(s_.live(StoreKind::Area), [&](uint8_t* p) {
                const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
                if (a.number() != 0 && a.number() <= HighestLocation) AddCheckItem(clbArea, a.name(), a.number());
            });
            AddCheckItem(clbCategory, Tr(" <All>"), 0);
            forEach(s_.live(StoreKind::Category), [&](uint8_t* p) {
                const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                if (c.number() != 0) AddCheckItem(clbCategory, c.name(), c.number());
            });
            static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
            // Daily is offered only as a start day; the end day list holds just Sunday to
            // Saturday, 0 to 6.
            tillstore::AddComboBoxItem(cboStartDay, Tr("Daily"), Daily);
            for (int day = 0; day < 7; ++day) {
                tillstore::AddComboBoxItem(cboStartDay, Tr(days[day]), day);
                tillstore::AddComboBoxItem(cboEndDay, Tr(days[day]), day);
            }
            tillstore::AddComboBoxItem(cboValid, Tr("Permanent"), 0);
            loading_ = false;
        }
        // Rows that are already there stay as they are. AfterImport and Close empty the grid,
        // which makes the next Show build it again from the working copy.
        if (!ggLCList->RowList.empty()) return;
        ggLCList->ClearList();
        forEach(conditions, [&](uint8_t* p) {
            const uint16_t n = platform::ByteView(p, 2).u16(0);
            if (n != 0) ggLCList->AddTList(n, p);
        });
        ggLCList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        switch (step) {
        case SaveStep::CommitGrids:
            // The current row has not been left yet, so its panel fields may still be only in the
            // widgets. They have to be in the record before the SwapLoyalty step makes the copy
            // live.
            SaveLCData(ggLCList->GetCurrentItem());
            ggLCList->CommitChanges();
            break;
        case SaveStep::SwapLoyalty: save.makeLive(StoreKind::LoyaltyCondition); break;
        case SaveStep::LoyaltyValues: {
            const uint16_t divisor = uint16_t(nedRedemption->value());
            if (divisor != 0 && divisor != s_.settings.pointsRedemptionDivisor()) {
                s_.settings.setPointsRedemptionDivisor(divisor);
                s_.flags.settings = true;
            }
            // The field shows two decimals: an unchanged field keeps the
            // stored value to its last bit.
            const double perMinute = nedPPMin->value();
            // Both sides are compared in hundredths: a stored 0.1234 shows as 0.12, both round to
            // 12, and the setting stays. If 0.15 is entered, 15 differs from 12 and the new value
            // is stored.
            if (std::lround(perMinute * 100) != std::lround(s_.settings.timeChargeRate() * 100)) {
                s_.settings.setTimeChargeRate(perMinute);
                s_.flags.settings = true;
            }
            break;
        }
        default: break;
        }
    }

    void AfterImport() override {
        ggLCList->ClearList();
        ggLCList->SetRows();
    }
    void Close() override { ggLCList->ClearList(); }

    TOvcCustomTable1* ggLCList = nullptr;
    QComboBox *cboStartDay = nullptr, *cboEndDay = nullptr, *cboValid = nullptr;
    QTimeEdit *txtStartTime = nullptr, *txtEndTime = nullptr;
    QDoubleSpinBox *nedPPD = nullptr, *nedPPMin = nullptr;
    QSpinBox* nedRedemption = nullptr;
    QListWidget *clbCategory = nullptr, *clbArea = nullptr;

private:
    // f gets a pointer to the record in the list and not to a copy; Show hands that pointer on to
    // the grid as the row's item. A null from Next ends the walk.
    template <class F>
    static void forEach(const ListStruct& list, F&& f) {
        int32_t cursor;
        list.First(cursor);
        while (uint8_t* p = list.Next(cursor)) f(p);
    }

    static QTimeEdit* timeEdit(QWidget* parent, const char* name) {
        auto* t = new QTimeEdit(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("hh:mm"));
        return t;
    }

    void wire() {
        TOvcCustomTable1* g = ggLCList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50);
            grid->AddCellComponent(Tr("Description"), components::wpString, 538, 140, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& conditions = s_.copy(StoreKind::LoyaltyCondition);
            tillstore::Record<tillstore::LoyaltyConditionStruct> r;
            r.InitNew(conditions);
            // Without a number there is no record to store; the id of 0 and the null item set
            // above then tell the grid that nothing was added.
            if (r.number() == 0) return;
            conditions.PutRecord(r.number(), r.data(), 0, tillstore::LoyaltyConditionStruct::Size);
            id = r.number();
            // The item has to be the address of the record in the store, since r is a local and is
            // gone on return.
            item = conditions.FindRecord(id);
        };
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            platform::ByteView v(static_cast<uint8_t*>(item), 4);
            // The record stays in the copy with number 0, and Show skips such records when it next
            // builds the rows.
            v.setU16(0, 0);
            v.setU16(2, 1);
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { LoadLyltData(item); };
        // All rows share the one panel, so its contents have to be stored in the row being left
        // before LoadLyltData overwrites them with the next one.
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) { SaveLCData(item); };
        g->OnDisable = [this](TOvcCustomTable1*) { enable(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { enable(true); };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
        QObject::connect(cboStartDay, &QComboBox::currentIndexChanged, cboStartDay, [this](int) { startDayChanged(); });
        auto checks = [this](QListWidget* list, size_t set) {
            QObject::connect(list, &QListWidget::itemChanged, list, [this, list, set](QListWidgetItem* item) {
                if (loading_) return;
                uint8_t* p = static_cast<uint8_t*>(ggLCList->GetCurrentItem());
                if (!p) return;
                // The remainder keeps the bit number within 0 to 255. The <All> entry has number 0
                // and a bit of its own, so ticking it changes no other box here.
                const unsigned n = unsigned(ItemNumber(list, list->row(item))) % 256;
                if (item->checkState() == Qt::Checked) tillstore::SetBit(n, p + set);
                else tillstore::ClearBit(n, p + set);
            });
        };
        checks(clbCategory, lc::Categories);
        checks(clbArea, lc::Locations);
    }

    bool dayFirst() const { return s_.settings.DayFirstDates(); }

    void LoadLyltData(void* item) {
        if (!item) return;
        uint8_t* p = static_cast<uint8_t*>(item);
        const platform::ByteView v(p, tillstore::LoyaltyConditionStruct::Size);
        loading_ = true;
        SetChecks(clbCategory, [&](int32_t n) { return tillstore::TestBit(unsigned(n) % 256, p + lc::Categories) != 0; });
        SetChecks(clbArea, [&](int32_t n) { return tillstore::TestBit(unsigned(n) % 256, p + lc::Locations) != 0; });
        nedPPD->setValue(v.i16(lc::PointsPerDollar) * 0.01);
        cboStartDay->setCurrentIndex(tillstore::ComboBoxIndexOfID(cboStartDay, v.u16(lc::StartDay)));
        cboEndDay->setCurrentIndex(tillstore::ComboBoxIndexOfID(cboEndDay, v.u16(lc::EndDay)));
        const uint16_t day = v.u16(lc::ValidUntil), month = v.u16(lc::ValidUntil + 2), year = v.u16(lc::ValidUntil + 4);
        if (day == Permanent) cboValid->setCurrentIndex(0);
        else {
            // Index -1 takes the field off the Permanent entry before the date is put in, so that
            // SaveLCData reads the text as a date.
            cboValid->setCurrentIndex(-1);
            // Day 5, month 3 and year 2031 give 05/03/2031 with day-first dates and 03/05/2031
            // otherwise.
            cboValid->setEditText(dayFirst() ? QString::asprintf("%.2hu/%.2hu/%4u", day, month, unsigned(year))
                                             : QString::asprintf("%.2hu/%.2hu/%4hu", month, day, year));
        }
        // The remainders keep the time valid, since QTime accepts no hour of 24 and no minute of
        // 60; a stored 24 shows as 00. The seconds are not loaded, so SaveLCData writes them back
        // as 0.
        txtStartTime->setTime(QTime(v.u16(lc::StartTime + 4) % 24, v.u16(lc::StartTime + 2) % 60));
        txtEndTime->setTime(QTime(v.u16(lc::EndTime + 4) % 24, v.u16(lc::EndTime + 2) % 60));
        loading_ = false;
        // This is called outright because no signal comes when the start day's index stays the
        // same: moving from one daily condition to another would otherwise leave the end day set
        // above on show.
        startDayChanged();
    }

    void startDayChanged() {
        if (SelectedNumber(cboStartDay, -1) == Daily) {
            cboEndDay->setEnabled(false);
            // With no end day selected, SaveLCData skips that field, so a daily condition keeps
            // the end day its record already holds.
            cboEndDay->setCurrentIndex(-1);
        } else {
            cboEndDay->setEnabled(true);
            // After a change from Daily no end day is selected, so the first one, Sunday, is taken
            // and goes into the record with the next SaveLCData.
            if (cboEndDay->currentIndex() < 0 && cboEndDay->count() > 0) cboEndDay->setCurrentIndex(0);
        }
    }

    void SaveLCData(void* item) {
        if (!item) return;
        const platform::ByteView v(static_cast<uint8_t*>(item), tillstore::LoyaltyConditionStruct::Size);
        if (cboStartDay->currentIndex() >= 0) v.setU16(lc::StartDay, uint16_t(SelectedNumber(cboStartDay)));
        if (cboEndDay->currentIndex() >= 0) v.setU16(lc::EndDay, uint16_t(SelectedNumber(cboEndDay)));
        const QTime start = txtStartTime->time(), end = txtEndTime->time();
        v.setU16(lc::StartTime, uint16_t(start.second()));
        v.setU16(lc::StartTime + 2, uint16_t(start.minute()));
        v.setU16(lc::StartTime + 4, uint16_t(start.hour()));
        v.setU16(lc::EndTime, uint16_t(end.second()));
        v.setU16(lc::EndTime + 2, uint16_t(end.minute()));
        v.setU16(lc::EndTime + 4, uint16_t(end.hour()));
        // The index alone is not enough: it can still be 0 while a date has been typed over the
        // Permanent text, so the text is compared as well.
        if (cboValid->currentIndex() >= 0 && cboValid->currentText() == cboValid->itemText(cboValid->currentIndex())) {
            v.setU16(lc::ValidUntil, Permanent);
        } else {
            // Any one character between the numbers; a number that cannot be
            // read leaves its field.
            const QStringList parts = cboValid->currentText().split(QRegularExpression(QStringLiteral("[^0-9]")));
            std::array<std::optional<uint16_t>, 3> n;
            // "5/3/2031" splits into three numbers; "5. 3. 2031" has empty parts between them,
            // which are skipped. An empty text, or one that begins with a separator, stops at the
            // first part and leaves all three fields. A number above 65535 also stops the loop, so
            // that a later number does not slip into its place.
            for (int i = 0, at = 0; i < parts.size() && at < 3; ++i) {
                bool ok = false;
                const uint v16 = parts[i].toUInt(&ok);
                if (ok && v16 <= 0xFFFF) n[size_t(at++)] = uint16_t(v16);
                else if (!parts[i].isEmpty() || i == 0) break;
            }
            // n holds the numbers in the order they were typed, so the setting that LoadLyltData
            // used for display has to pick the day. With month-first dates, 3/5/2031 gives day 5
            // from n[1] and month 3 from n[0]; the year is third either way.
            const size_t dayAt = dayFirst() ? 0 : 1, monthAt = dayFirst() ? 1 : 0;
            if (n[dayAt]) v.setU16(lc::ValidUntil, *n[dayAt]);
            if (n[monthAt]) v.setU16(lc::ValidUntil + 2, *n[monthAt]);
            if (n[2]) v.setU16(lc::ValidUntil + 4, *n[2]);
        }
        // Rounding is needed because a plain cast cuts: 0.29 * 100 comes out slightly below 29 in
        // binary floating point and would be stored as 28.
        v.setI16(lc::PointsPerDollar, int16_t(std::lround(nedPPD->value() * 100.0)));
    }

    // Disabling a group box disables the widgets in it as well. An end day switched off by
    // startDayChanged stays off when its group is enabled again, because Qt keeps a child's own
    // disabled state.
    void enable(bool on) {
        for (QWidget* w : groups_) w->setEnabled(on);
        for (QWidget* w : std::initializer_list<QWidget*>{clbCategory, clbArea, cboValid, nedPPD}) w->setEnabled(on);
    }

    SystemSetupState& s_;
    std::vector<QWidget*> groups_;
    bool loading_ = false;
    bool listsFilled_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeLoyaltyPage(TfrmSystem& d) { return std::make_unique<LoyaltyPage>(d); }

} // namespace setup::system
