// The dialler of the modem ports against AT modems on pseudo-terminals:
// the dial-out schedule, the hang-up timer, the redial rule of BUSY, NO
// CARRIER and a dropped carrier, the order the modem ports are tried in,
// and auto-answer.

#include <gtest/gtest.h>
#include <memory>
#include <QTimer>

#include "links/atmodem.h"
#include "links/dialup.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/activity.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "tests/support/modemsim.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/systemsettings.h"

using namespace links;
using testsupport::ModemSimulator;
using testsupport::waitFor;

namespace {

// Seconds since midnight, 30600, the unit of the record's time field; minute() compares it in
// whole minutes, 30600 / 60 = 510.
constexpr int32_t EightThirty = 8 * 3600 + 30 * 60;

// A modem port: its line, the modem on it and its slot.
struct ModemPort {
    // Members are destroyed in reverse order: the slot goes first, then the modem, and last the
    // line the modem was constructed on.
    int com = 0;
    testsupport::PtyPair line;
    std::unique_ptr<ModemSimulator> modem;
    std::unique_ptr<TBKelvoNet2> slot;
};

// The dialler works on process-wide state: settings, record stores, the slot table, the device
// factory and the activity lines. SetUp and TearDown both put settings, stores and activity back,
// so a test neither finds nor leaves another's state.
class Dialler : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<testsupport::TempProgramFolder>();
        platform::SettingsStore::reset();
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        portServices() = {};
        // Drops lines left from before, so that a test's lines hold only what it caused.
        platform::takeUnsunkActivity();
    }
    void TearDown() override {
        ports.clear();
        for (int i = 0; i < PortSlotTable::Count; ++i) PortSlots().set(i, nullptr);
        // A test may have installed a factory that throws; without this the next test would get it
        // too.
        SetTapiDeviceFactory(nullptr);
        tillstore::RecordStores::install(nullptr);
        tillstore::SystemSettings().SetDefaults();
        platform::SettingsStore::reset();
        platform::takeUnsunkActivity();
        home.reset();
    }

    // A modem port on com port n in the next slot, its modem named and
    // mapped to n unless told otherwise.
    ModemPort& addModemPort(int com, int mappedTo = -1) {
        auto p = std::make_unique<ModemPort>();
        p->com = com;
        p->modem = std::make_unique<ModemSimulator>(p->line);
        p->modem->setResultDelay(100);
        p->modem->remote().setDevices({7});
        const QString name = QStringLiteral("Modem %1").arg(com);
        // COMn is pointed at the slave end of the pseudo-terminal, so a port opened by com number
        // reaches the simulator.
        platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey),
                                                       QStringLiteral("COM%1").arg(com), p->line.slaveName());
        // The name is mapped to a com number of its own, which has to match the slot's com port
        // for a dial-out. Passing another number as mappedTo, as in addModemPort(3, 5), makes a
        // port whose modem is refused.
        platform::SettingsStore::machine().writeInteger(QLatin1String(AtModemDevice::ModemsKey), name,
                                                        mappedTo < 0 ? com : mappedTo);
        // Slots are filled from 0 in the order of the calls, whatever the com number: com 3 added
        // first is slot 0. The port record, the Tag and the slot table must all carry this same
        // index.
        const int slot = int(ports.size());
        tillstore::CommPortStruct record = tillstore::SystemSettings().portSlot(com);
        record.setPortType(2);
        record.setPortObjectIndex(slot);
        p->slot = std::make_unique<TBKelvoNet2>();
        p->slot->Tag = slot;
        p->slot->SetComPort(uint8_t(com));
        p->slot->ModemName = name;
        // The table gets a plain pointer; the ModemPort kept in ports stays the owner.
        PortSlots().set(slot, p->slot.get());
        // The vector holds pointers, so a reference returned for an earlier port stays valid when
        // a later call makes the vector grow.
        ports.push_back(std::move(p));
        return *ports.back();
    }

    // A dial-up record of the store, due daily at 08:30.
    uint8_t* addRecord(uint16_t number, const QString& phone, int32_t timeoutSec = 60) {
        tillstore::Record<tillstore::DialupStruct> r;
        r.SetDefaults();
        r.setNumber(number);
        r.setPhone(phone);
        r.setDay(7);
        r.setTime(EightThirty);
        r.setTimeoutSec(timeoutSec);
        tillstore::ListStruct& store = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Dialup);
        store.AddRecord(r.data(), r.data(), true);
        // Looked up after adding, since r is a local that ends here. The pointer leads to the
        // store's own bytes, where the dialler's later changes can be read.
        return store.FindRecord(number);
    }
    // Makes no copy: getters read the store's bytes at the time of the call and setters write into
    // them. A view taken once therefore shows every later change of its record.
    static tillstore::DialupStruct view(uint8_t* bytes) {
        return tillstore::DialupStruct(platform::ByteView(bytes, tillstore::DialupStruct::Size));
    }

    // The minute's dial-out at 08:30 (due) or any other minute.
    void minute(bool due) {
        // Five seconds past the minute, so a comparison by the second would find nothing due.
        const QDateTime now(QDate(2026, 12, 15), due ? QTime(8, 30, 5) : QTime(8, 31, 5));
        RunDialOutSchedule(now, [](int32_t day, int32_t time, const QDateTime& at) {
            // Stands in for the day rule: only day 7 matches, and times are compared by the
            // minute. At 08:30:05 both sides are 510; at 08:31:05 the clock's side is 511 and the
            // record is not due.
            return day == 7 && time / 60 == (at.time().hour() * 3600 + at.time().minute() * 60) / 60;
        });
    }

    QStringList lines;
    // Waits for a whole line equal to text, not a part of one. Taking the activity empties it, so
    // it is gathered in lines and the search covers everything since the last lines.clear(). A
    // text seen before matches at once, which is why the tests clear lines before they await the
    // same text a second time.
    bool saw(const QString& text, int ms = testsupport::WaitLimitMs) {
        return waitFor(
            [&] {
                lines += platform::takeUnsunkActivity();
                return lines.contains(text);
            },
            ms);
    }
    // Looks once, without waiting, and compares beginnings only. It proves something only after a
    // line that ends the sequence in question has been seen.
    bool sawNone(const QString& prefix) {
        lines += platform::takeUnsunkActivity();
        for (const QString& l : lines)
            if (l.startsWith(prefix)) return false;
        return true;
    }

    std::unique_ptr<testsupport::TempProgramFolder> home;
    std::vector<std::unique_ptr<ModemPort>> ports;
};

} // namespace

TEST_F(Dialler, AScheduledDialOutConnectsAndTheHangupTimerHangsUp) {
    ModemPort& m = addModemPort(3);
    // The modem is given the number without its space, because the dial string drops it while the
    // activity line keeps it.
    m.modem->setOutcome("5551234", ModemSimulator::Outcome::Connect, 33600);
    uint8_t* record = addRecord(1, QStringLiteral("555 1234"), 1);

    minute(true);
    // This mark, not the clock, keeps a second run within the same minute from dialling again; a
    // run in another minute clears it.
    EXPECT_EQ(view(record).dialled(), 1);
    EXPECT_EQ(view(record).errorCount(), 0);
    ASSERT_TRUE(saw("Connected at 33600")) << lines.join('\n').toStdString();
    for (const char* text : {"Found available remote port3", "Defining new tapi object", "tapi object created",
                             "Assigned async port to tapi device", "tapi retry wait set",
                             "Selected tapi device - Modem 3 on port3", "assigned tapi events", "Dialling 555 1234"})
        EXPECT_TRUE(lines.contains(text)) << text;
    EXPECT_EQ(m.modem->dialled(), QList<QByteArray>{"5551234"});
    EXPECT_EQ(m.modem->commands().value(0), "AT &F &D0 &K0 S95=0 %C0 \\N0") << "the modem block's initialisation";
    ASSERT_TRUE(m.slot->GetOpen());
    EXPECT_EQ(m.slot->DialRecord, 1u);
    // The record's timeout of 1 s in milliseconds. It is only stored here; the timer itself still
    // has the dial's interval.
    EXPECT_EQ(m.slot->HangupInterval, 1000u);
    // Connected: the timer runs with the dial's 90 s until traffic comes.
    ASSERT_TRUE(m.slot->HangupTimer);
    EXPECT_TRUE(m.slot->HangupTimer->isActive());
    EXPECT_EQ(m.slot->HangupTimer->interval(), 90000);

    // The link polls the till behind the modem; a frame from it re-arms the
    // timer with the record's TimeoutSec, and one idle second later the
    // line is dropped.
    m.modem->remote().queueFrame(7, "F\x01");
    ASSERT_TRUE(waitFor([&] { return m.slot->HangupTimer && m.slot->HangupTimer->interval() == 1000; }));
    ASSERT_TRUE(waitFor([&] { return m.modem->hangups() == 1; }, testsupport::WaitLimitAfter(20000)));
    EXPECT_EQ(m.slot->HangupInterval, 5000u) << "after a hang-up";
    EXPECT_EQ(m.slot->DialRecord, 0u);
    ASSERT_TRUE(saw("Connection terminated", testsupport::WaitLimitAfter(20000)));
    EXPECT_FALSE(m.slot->GetOpen());
    EXPECT_EQ(m.slot->HangupTimer, nullptr);
    // A hang-up from this side must not be taken for a lost line, which would set a redial.
    EXPECT_TRUE(sawNone("Unexpected modem hangup"));
    EXPECT_TRUE(m.modem->violations().isEmpty()) << m.modem->violations().join('\n').toStdString();
    EXPECT_FALSE(m.modem->inCall());

    // Dialled once in its minute, and not again once the minute has passed.
    minute(true);
    minute(false);
    EXPECT_EQ(view(record).dialled(), 0);
    EXPECT_EQ(m.modem->dialled().size(), 1);
}

TEST_F(Dialler, TheHangupTimerOfAConnectedCallRunsAtTheRecordsTimeout) {
    ModemPort& m = addModemPort(3);
    m.modem->setOutcome("5551234", ModemSimulator::Outcome::Connect, 9600);
    uint8_t* record = addRecord(1, QStringLiteral("5551234"));
    ASSERT_TRUE(DialUp(record, true));
    ASSERT_TRUE(m.slot->HangupTimer);
    EXPECT_FALSE(m.slot->HangupTimer->isActive()) << "off while dialling";
    EXPECT_EQ(m.slot->HangupTimer->interval(), 90000);
    ASSERT_TRUE(saw("Connected at 9600"));
    m.modem->remote().queueFrame(7, "F\x01");
    // The first frame replaces the dial's 90000 ms by the record's 60 s.
    ASSERT_TRUE(waitFor([&] { return m.slot->HangupTimer->interval() == 60000; }));
    EXPECT_TRUE(m.slot->HangupTimer->isActive());
    // Its expiry, without waiting the minute.
    m.slot->HangupTimerTimer();
    ASSERT_TRUE(waitFor([&] { return m.modem->hangups() == 1; }));
    ASSERT_TRUE(saw("Connection terminated"));
}

TEST_F(Dialler, BusyAndNoCarrierFollowTheRedialTable) {
    ModemPort& m = addModemPort(3);
    uint8_t* record = addRecord(1, QStringLiteral("5551234"));
    const tillstore::DialupStruct r = view(record);

    // BUSY is a line failure: a redial from another port (this one, the only
    // one, comes last).
    m.modem->setOutcome("5551234", ModemSimulator::Outcome::Busy);
    minute(true);
    ASSERT_TRUE(saw("Unexpected modem hangup, redial set for another port")) << lines.join('\n').toStdString();
    EXPECT_EQ(r.errorCount(), 1);
    // The port to avoid is kept as a com number, 3, not as the slot index, which is 0 here.
    EXPECT_EQ(r.avoidPort(), 3);
    EXPECT_FALSE(m.slot->GetOpen());

    // Still its minute: not dialled again. The next minute clears the mark;
    // the one after redials, and the started redial counts as the second.
    minute(true);
    // This run only clears the mark and does not redial, so the modem still has one call.
    minute(false);
    EXPECT_EQ(m.modem->dialled().size(), 1);
    m.modem->setOutcome("5551234", ModemSimulator::Outcome::NoCarrier);
    // Both attempts end in lines that begin alike; from here only those of the redial count.
    lines.clear();
    minute(false);
    EXPECT_TRUE(waitFor([&] { return m.modem->dialled().size() == 2; }));
    EXPECT_EQ(r.errorCount(), 2);
    EXPECT_EQ(r.avoidPort(), 3);
    // NO CARRIER to the redial: no answer, and no further redial.
    ASSERT_TRUE(saw("Unexpected modem hangup, redial not set")) << lines.join('\n').toStdString();
    EXPECT_EQ(r.errorCount(), 2);
    // With two errors counted nothing is pending, so neither the run that clears the mark nor the
    // one after it dials.
    minute(false);
    minute(false);
    EXPECT_EQ(m.modem->dialled().size(), 2);

    // A call without a pending redial that gets NO CARRIER is redialled once.
    r.setDay(5);
    // Record 1 has just been moved to day 5, which the day rule never matches, so the next due
    // minute dials this record alone.
    uint8_t* second = addRecord(2, QStringLiteral("5559876"));
    lines.clear();
    minute(true);
    // Matches the whole line, so the longer text ending in "for another port" would not pass. No
    // port is avoided in this case, as avoidPort 0 below shows.
    ASSERT_TRUE(saw("Unexpected modem hangup, redial set")) << lines.join('|').toStdString();
    EXPECT_EQ(view(second).errorCount(), 1);
    EXPECT_EQ(view(second).avoidPort(), 0);
    EXPECT_TRUE(m.modem->violations().isEmpty()) << m.modem->violations().join('\n').toStdString();
}

TEST_F(Dialler, ACarrierLostDuringTheCallIsALineFailure) {
    ModemPort& m = addModemPort(3);
    m.modem->setOutcome("5551234", ModemSimulator::Outcome::Connect);
    uint8_t* record = addRecord(1, QStringLiteral("5551234"));
    minute(true);
    ASSERT_TRUE(saw("Connected at 33600"));
    // The carrier is dropped only once the port is open, so that a call in progress is lost and
    // not a dial attempt.
    ASSERT_TRUE(waitFor([&] { return m.slot->GetOpen(); }));
    m.modem->dropCarrier();
    ASSERT_TRUE(saw("Unexpected modem hangup, redial set for another port"));
    // Counted as BUSY is: one error, and the port just used becomes the one to avoid.
    EXPECT_EQ(view(record).errorCount(), 1);
    EXPECT_EQ(view(record).avoidPort(), 3);
    EXPECT_FALSE(m.slot->GetOpen());
    EXPECT_FALSE(lines.contains("Connection terminated")) << "not ended from here";
}

TEST_F(Dialler, TheSearchStartsAfterThePortToAvoid) {
    ModemPort& com3 = addModemPort(3);
    ModemPort& com4 = addModemPort(4);
    for (ModemPort* m : {&com3, &com4}) m->modem->setOutcome("1", ModemSimulator::Outcome::Connect);
    struct Case {
        int avoid;
        ModemPort* first;
    } cases[] = {{3, &com4}, {4, &com3}, {12, &com3}, {0, &com3}};
    // Avoiding 3 starts the search at com 4; avoiding 4, the last port, wraps round to com 3.
    // Neither 12, which no port has, nor 0 moves the start, so com 3 comes first.
    for (const Case& c : cases) {
        uint8_t* record = addRecord(1, QStringLiteral("1"));
        view(record).setAvoidPort(c.avoid);
        // The modem keeps its list of calls over the cases, and com 3 is expected first in three
        // of them, so each case looks for one call more than before.
        const int before = int(c.first->modem->dialled().size());
        ASSERT_TRUE(DialUp(record, true)) << c.avoid;
        EXPECT_TRUE(waitFor([&] { return int(c.first->modem->dialled().size()) == before + 1; })) << c.avoid;
        ASSERT_TRUE(waitFor([&] { return c.first->slot->GetOpen(); })) << c.avoid;
        EXPECT_TRUE(c.first->slot->TapiDevice->Connected());
        c.first->slot->HangUp();
        // The port must be closed before the next case, or the search would pass over it as busy
        // and choose the other one.
        ASSERT_TRUE(waitFor([&] { return !c.first->slot->GetOpen(); }, testsupport::WaitLimitAfter(20000)))
            << c.avoid << " online " << c.first->modem->online() << " state "
            << int(c.first->slot->TapiDevice ? int(c.first->slot->TapiDevice->State()) : -1) << " "
            << c.first->modem->commands().join('|').toStdString() << " / "
            << c.first->modem->violations().join('|').toStdString() << " / " << lines.join('|').toStdString();
    }
    EXPECT_TRUE(com3.modem->violations().isEmpty() && com4.modem->violations().isEmpty());
}

TEST_F(Dialler, BusyPortsAndMissingModemsAreReported) {
    // No modem port at all: nothing without a record.
    EXPECT_FALSE(DialUp(nullptr, false));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
    uint8_t* record = addRecord(1, QStringLiteral("5551234"));
    EXPECT_FALSE(DialUp(record, true));
    EXPECT_TRUE(saw("No tapi devices found"));
    // Without any modem port no call was tried, so the record keeps its count. Below, a port that
    // exists but cannot be used does count as an error.
    EXPECT_EQ(view(record).errorCount(), 0);

    // A modem name that selects a modem on another com port.
    ModemPort& m = addModemPort(3, 5);
    EXPECT_FALSE(DialUp(record, true));
    EXPECT_TRUE(saw("Tapi device does not match the com port"));
    EXPECT_TRUE(saw("Tapi devices busy"));
    EXPECT_EQ(view(record).errorCount(), 1);
    EXPECT_TRUE(m.modem->dialled().isEmpty());

    // The device cannot be made.
    addModemPort(4);
    // The exception has to end inside DialUp: the caller sees false, an activity line and one more
    // error on the record.
    SetTapiDeviceFactory([](TBKelvoNet2&) -> TTapiDevice* { throw std::runtime_error("no modem"); });
    // Back to zero, so that the count of 1 below comes from this attempt and not from the mismatch
    // before.
    view(record).setErrorCount(0);
    view(record).setAvoidPort(9);
    EXPECT_FALSE(DialUp(record, true));
    EXPECT_TRUE(saw("Exception creating a tapi device"));
    EXPECT_EQ(view(record).errorCount(), 1);
    // The 9 set above is gone: this failure clears the port to avoid instead of naming one.
    EXPECT_EQ(view(record).avoidPort(), 0);
}

TEST_F(Dialler, ANumberThatIsNoDialStringIsNeverSentToTheModem) {
    ModemPort& m = addModemPort(3);
    uint8_t* record = addRecord(1, QStringLiteral("555;H0"));
    // DialUp still returns true, because the number is refused only after the dial has started;
    // the refusal then arrives as a line failure. The modem receives nothing at all, not even its
    // initialisation.
    ASSERT_TRUE(DialUp(record, true));
    ASSERT_TRUE(saw("Unexpected modem hangup, redial set for another port"));
    EXPECT_TRUE(m.modem->dialled().isEmpty());
    EXPECT_TRUE(m.modem->commands().isEmpty());

    struct Case {
        const char* number;
        const char* dial;
    } cases[] = {{"(03) 9555-1234", "0395551234"}, {"9,w555*1#", "9,W555*1#"}, {"+61 3 555", "+613555"},
                 {"555\rATH", nullptr}, {"555;", nullptr}, {"", nullptr}, {" - ", nullptr}};
    // Spaces, brackets and hyphens are dropped, w becomes W, and the comma, *, # and a leading +
    // stay. A carriage return would end the dial command and let the rest run as one of its own,
    // so it voids the number, as a semicolon does. A number with nothing left to dial gives no
    // string either.
    for (const Case& c : cases) {
        const auto got = AtModemDevice::DialString(QString::fromLatin1(c.number));
        if (c.dial) EXPECT_EQ(got, QByteArray(c.dial)) << c.number;
        else EXPECT_FALSE(got) << c.number;
    }
}

TEST_F(Dialler, AnAnsweringPortTakesCallsAgainAfterItHangsUp) {
    ModemPort& m = addModemPort(3);
    m.slot->AutoAnswer = 1;
    // False only says that nothing was dialled. With AutoAnswer set the same call creates the
    // device that waits for rings.
    EXPECT_FALSE(DialUp(nullptr, false));
    ASSERT_TRUE(m.slot->TapiDevice);
    ASSERT_TRUE(waitFor([&] { return m.modem->commands().size() == 1; }));   // its initialisation
    const auto waitingForRings = [&] { return static_cast<AtModemDevice*>(m.slot->TapiDevice)->WaitingForRings(); };
    // A ring is sent only once the device waits for one; the initialisation having arrived at the
    // modem does not yet mean that.
    ASSERT_TRUE(waitFor(waitingForRings));
    m.modem->ring();
    ASSERT_TRUE(saw("Connected at 33600"));
    EXPECT_EQ(m.modem->answered(), 1);
    ASSERT_TRUE(waitFor([&] { return m.slot->GetOpen(); }));

    // Dropped from here: the reset message starts answering again.
    m.slot->HangUp();
    ASSERT_TRUE(saw("Connection terminated"));
    ASSERT_TRUE(waitFor([&] { return m.modem->commands().size() >= 4; }));   // +++ is no line: init, ATA, ATH0, init
    // Four commands show that the second initialisation went out, not that it was answered, so the
    // state is awaited again before the next ring.
    ASSERT_TRUE(waitFor(waitingForRings));
    m.modem->ring();
    ASSERT_TRUE(waitFor([&] { return m.modem->answered() == 2; }))
        << m.modem->commands().join('|').toStdString() << " / " << m.modem->violations().join('|').toStdString();
    EXPECT_TRUE(m.modem->violations().isEmpty()) << m.modem->violations().join('\n').toStdString();
}
