/*
 * Drives the online and seen till lists through a fake services object and compares the packets,
 * service calls, activity lines and store changes that each step leaves behind. The online list is
 * given the seen list at construction, and a till that goes offline or changes its port turns up
 * there. SQL mode decides much of the outcome: with it on, the lists send XML packets, and with it
 * off they make service calls instead. The recordings pile up, so a test clears them just before
 * the step whose effect it compares exactly.
 */
#include <gtest/gtest.h>

#include "platform/activity.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/activetills.h"

using namespace tillstore;
using tillfakes::RecordingServices;
using tillfakes::ScopedSqlMode;

namespace {

// Member order matters here. The SQL mode is set before the lists are built, because their
// constructors already act on it. The lists hold raw pointers to the store, the services and the
// seen list, so they are declared after these and destroyed before them: online first, then seen,
// then the store.
struct Lists {
    explicit Lists(bool sql) : sqlMode(sql) {
        store = tillfakes::tillStore();
        seen = std::make_unique<TActiveTills>(TActiveTills::SeenList, TActiveTills::Setup{store.get(), nullptr, &services, {}});
        online = std::make_unique<TActiveTills>(
            TActiveTills::OnlineList, TActiveTills::Setup{store.get(), seen.get(), &services, QStringLiteral("SERVER1")});
        // Building the online list in SQL mode already sends a host-offline packet. Dropping it
        // here, together with any activity lines, lets a test count from zero.
        platform::takeUnsunkActivity();
        services.packets.clear();
    }
    ScopedSqlMode sqlMode;
    RecordingServices services;
    std::unique_ptr<ListStruct> store;
    std::unique_ptr<TActiveTills> seen;
    std::unique_ptr<TActiveTills> online;
};

} // namespace

TEST(SRMStruct, FreshRecordIsEmpty) {
    const SRMStruct r;
    EXPECT_EQ(r.TillID, 0);
    EXPECT_EQ(r.Port, 0);
    EXPECT_EQ(r.Online, 0);
    EXPECT_TRUE(r.Socket.Address.isEmpty());
    EXPECT_EQ(r.Socket.Slot, 0);
    SRMStruct a;
    a.Socket.Address = QStringLiteral("10.0.0.5");
    SRMStruct b = a;
    // The copy in b must keep its own address when a changes afterwards.
    a.Socket.Address = QStringLiteral("10.0.0.6");
    EXPECT_EQ(b.Socket.Address, QStringLiteral("10.0.0.5"));
}

TEST(TillOnlinePackets, TextsPieceByPiece) {
    EXPECT_EQ(TillOnlinePacket(12, QStringLiteral("SERVER1")),
              QStringLiteral("<DATAPACKET><TILLONLINEDATA><TILLONLINE TillID=\"12\" Host=\"SERVER1\" /></TILLONLINEDATA></DATAPACKET>"));
    EXPECT_EQ(HostOfflinePacket(QStringLiteral("SERVER1")),
              QStringLiteral("<DATAPACKET><TILLONLINEDATA><HOSTOFFLINE Host=\"SERVER1\" /></TILLONLINEDATA></DATAPACKET>"));
    EXPECT_EQ(TillOfflinePacket(7),
              QStringLiteral("<DATAPACKET><TILLONLINEDATA><TILLOFFLINE TillID=\"7\" /></TILLONLINEDATA></DATAPACKET>"));
    // An empty list still gives a complete packet with nothing inside it. RemovePort sends exactly
    // this when no till is on the port.
    EXPECT_EQ(TillsOfflinePacket({}), QStringLiteral("<DATAPACKET><TILLONLINEDATA></TILLONLINEDATA></DATAPACKET>"));
    // The tills appear in the order given, 9 before 5, and are not sorted.
    EXPECT_EQ(TillsOfflinePacket({9, 5}),
              QStringLiteral("<DATAPACKET><TILLONLINEDATA><TILLOFFLINE TillID=\"9\" /><TILLOFFLINE TillID=\"5\" />"
                             "</TILLONLINEDATA></DATAPACKET>"));
}

TEST(TillOnlinePackets, HostNamesAreEscaped) {
    // The name holds all five characters XML reserves. The apostrophe is expected in its numeric
    // form, so a switch to a named entity would fail here.
    EXPECT_EQ(HostOfflinePacket(QStringLiteral("a\"b<c>&'d")),
              QStringLiteral("<DATAPACKET><TILLONLINEDATA><HOSTOFFLINE Host=\"a&quot;b&lt;c&gt;&amp;&#39;d\" />"
                             "</TILLONLINEDATA></DATAPACKET>"));
}

TEST(TActiveTills, SqlModeConstructionAndDestructionReportHostOffline) {
    ScopedSqlMode sql(true);
    RecordingServices services;
    {
        // Neither list gets a store, so construction and destruction have to work without one.
        TActiveTills list(TActiveTills::OnlineList, TActiveTills::Setup{nullptr, nullptr, &services, QStringLiteral("SERVER1")});
        EXPECT_EQ(list.host(), QStringLiteral("SERVER1"));
        TActiveTills seen(TActiveTills::SeenList, TActiveTills::Setup{nullptr, nullptr, &services, {}});
        EXPECT_EQ(seen.host(), QStringLiteral("0"));
    }
    // Compared after the inner block has ended, because the second packet comes from the
    // destructor of the online list. The seen list was built and destroyed in the same block and
    // must not add a third.
    EXPECT_EQ(services.packets, QStringList(2, HostOfflinePacket(QStringLiteral("SERVER1"))));
}

TEST(TActiveTills, NewTillInSqlModeSendsExactlyOneTillOnlinePacket) {
    Lists l(true);
    tillfakes::addTill(*l.store, 12);
    SRMStruct out;
    // The till has a record in the store but is not yet in the online list, which makes this its
    // first appearance.
    ASSERT_TRUE(l.online->TillOnline(out, 12, 2, false, 0, QString()));
    EXPECT_EQ(l.services.packets,
              QStringList{"<DATAPACKET><TILLONLINEDATA><TILLONLINE TillID=\"12\" Host=\"SERVER1\" /></TILLONLINEDATA></DATAPACKET>"});
    EXPECT_EQ(out.TillID, 12);
    EXPECT_EQ(out.Port, 2);
    EXPECT_EQ(out.Online, 1);
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_EQ(lines.size(), 1);
    // Just the end of the line is compared, since other text comes before it.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" After Call to XMLTillOnline")));
    // With SQL mode off the same event makes a "km" call, as the retry counter test shows; here
    // the packet takes its place.
    EXPECT_FALSE(l.services.calls.join(' ').contains(QStringLiteral("km")));
}

TEST(TActiveTills, KnownTillSameRouteChangesNothingNewPortUpdatesSeenList) {
    Lists l(true);
    tillfakes::addTill(*l.store, 4);
    SRMStruct out;
    l.online->TillOnline(out, 4, 1, false, 3, QStringLiteral("10.0.0.2"));
    l.services.packets.clear();
    // The slot alone changes, from 3 to 5. That is not a new route: no packet goes out and the
    // seen list stays empty, yet the returned record must carry the new slot.
    ASSERT_TRUE(l.online->TillOnline(out, 4, 1, false, 5, QStringLiteral("10.0.0.2")));
    EXPECT_EQ(l.seen->Count(), 0);
    EXPECT_TRUE(l.services.packets.isEmpty());
    EXPECT_EQ(out.Socket.Slot, 5);
    // Now the port changes from 1 to 2. The seen list receives the till with the new port, no
    // packet is sent, and the till keeps its single entry in the online list.
    ASSERT_TRUE(l.online->TillOnline(out, 4, 2, false, 5, QStringLiteral("10.0.0.2")));
    EXPECT_TRUE(l.services.packets.isEmpty());
    SRMStruct seen;
    ASSERT_TRUE(l.seen->FindTill(4, seen));
    EXPECT_EQ(seen.Port, 2);
    EXPECT_EQ(l.online->Count(), 1);
}

TEST(TActiveTills, TillComingOnlineLowersRetryCountersAndSetsReminder) {
    Lists l(false);
    // The returned object gives access to the record inside the store, so the values read through
    // it further down are the ones TillOnline has changed.
    const TillStruct till = tillfakes::addTill(*l.store, 3);
    till.setUpdate(ukCodeUpgrade, 5);
    till.setUpdate(ukPLUs, 4);
    till.setUpdate(ukTax, 1);
    till.setUpdate(ukForceUpdate, 6);
    SRMStruct out;
    l.online->TillOnline(out, 3, 0, false, 0, QString());
    // Coming online sets the reminder and brings the PLU counter down from 4 to 1, while the tax
    // counter is already at 1 and stays there. The code upgrade (5) and the forced update (6) are
    // exempt and keep their values.
    EXPECT_EQ(till.update(ukDelayedSaleReminder), 1);
    EXPECT_EQ(till.update(ukPLUs), 1);
    EXPECT_EQ(till.update(ukTax), 1);
    EXPECT_EQ(till.update(ukCodeUpgrade), 5);
    EXPECT_EQ(till.update(ukForceUpdate), 6);
    EXPECT_EQ(l.services.calls, QStringList{"km 3 1 1 Till 3"});
}

TEST(TActiveTills, UnknownTillGetsDefaultRecordOrIsAskedForInformation) {
    Lists l(false);
    SRMStruct out;
    // With the fourth argument true, an unknown till gets a record in the store. With it false, as
    // for till 22 below, no record is made and the till is asked for its information.
    l.online->TillOnline(out, 21, 0, true, 0, QString());
    EXPECT_NE(l.store->FindRecord(21), nullptr);
    EXPECT_EQ(l.services.calls.first(), QStringLiteral("added 21"));
    l.services.calls.clear();
    l.online->TillOnline(out, 22, 0, false, 0, QString());
    EXPECT_EQ(l.store->FindRecord(22), nullptr);
    EXPECT_EQ(l.services.calls.first(), QStringLiteral("getinfo 22 1"));
}

TEST(TActiveTills, TillIdZeroAndWalk) {
    Lists l(false);
    SRMStruct out;
    // Id 0 is no till, so adding, finding and taking offline all refuse it.
    EXPECT_FALSE(l.online->TillOnline(out, 0, 0, false, 0, QString()));
    EXPECT_FALSE(l.online->FindTill(0, out));
    EXPECT_FALSE(l.online->TillOffline(0));
    l.online->TillOnline(out, 5, 0, false, 0, QString());
    l.online->TillOnline(out, 6, 1, false, 0, QString());
    int index = 0;
    SRMStruct e;
    ASSERT_TRUE(l.online->GetNext(index, e));
    EXPECT_EQ(e.TillID, 5);
    ASSERT_TRUE(l.online->GetNext(index, e));
    EXPECT_EQ(e.TillID, 6);
    EXPECT_FALSE(l.online->GetNext(index, e));
    // The index moves on with the failing call too: two hits and one miss take it from 0 to 3.
    EXPECT_EQ(index, 3);
}

TEST(TActiveTills, TillOfflineInBothModes) {
    {
        Lists l(true);
        tillfakes::addTill(*l.store, 8);
        SRMStruct out;
        l.online->TillOnline(out, 8, 1, false, 0, QString());
        l.services.packets.clear();
        l.services.calls.clear();
        // With SQL mode on, going offline sends one packet, makes two service calls in this order
        // and moves the till to the seen list. A second call finds nothing in the online list and
        // returns false.
        ASSERT_TRUE(l.online->TillOffline(8));
        EXPECT_EQ(l.services.packets, QStringList{TillOfflinePacket(8)});
        EXPECT_EQ(l.services.calls, (QStringList{"info 8 ,,,,N,,", "lorvet 8"}));
        EXPECT_TRUE(l.seen->FindTill(8, out));
        EXPECT_FALSE(l.online->TillOffline(8));
    }
    {
        Lists l(false);
        // The device type matters: it is what the "banquet 8 0" call below depends on.
        const TillStruct till = tillfakes::addTill(*l.store, 8, BanquetDeviceType);
        SRMStruct out;
        l.online->TillOnline(out, 8, 1, false, 0, QString());
        till.setSnoop(1);
        l.services.calls.clear();
        // With SQL mode off there is no packet. The snoop flag in the store is cleared, and the
        // calls must come in the order listed.
        ASSERT_TRUE(l.online->TillOffline(8));
        EXPECT_EQ(till.snoop(), 0);
        EXPECT_EQ(l.services.calls, (QStringList{"banquet 8 0", "km 8 0 14 Till 8", "lorvet 8"}));
        EXPECT_TRUE(l.services.packets.isEmpty());
    }
}

TEST(TActiveTills, RemovePortReportsLastFirst) {
    Lists l(true);
    SRMStruct out;
    // Tills 5 and 9 share port 3 and till 7 sits on port 1, so removing port 3 has to skip an
    // entry in the middle of the list.
    l.online->TillOnline(out, 5, 3, true, 0, QString());
    l.online->TillOnline(out, 7, 1, true, 0, QString());
    l.online->TillOnline(out, 9, 3, true, 0, QString());
    l.services.packets.clear();
    platform::takeUnsunkActivity();
    l.online->RemovePort(3);
    // The list is walked from its end, so 9 comes before 5, and both tills share one packet.
    EXPECT_EQ(l.services.packets, QStringList{TillsOfflinePacket({9, 5})});
    // The activity line shows the port counted from one: port 3 is written as 4.
    EXPECT_EQ(platform::takeUnsunkActivity(), (QStringList{"Remove Port 4, Till 9", "Remove Port 4, Till 5"}));
    EXPECT_EQ(l.online->Count(), 1);
    EXPECT_TRUE(l.seen->FindTill(5, out));
    // The port is empty by now. A packet still goes out, without tills, but no activity line is
    // written.
    l.online->RemovePort(3);
    EXPECT_EQ(l.services.packets.last(), TillsOfflinePacket({}));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

TEST(TActiveTills, RemoveHostMatchesAddressExactly) {
    Lists l(false);
    SRMStruct out;
    l.online->TillOnline(out, 5, 11, false, 1, QStringLiteral("10.0.0.2"));
    l.online->TillOnline(out, 6, 11, false, 2, QStringLiteral("10.0.0.2"));
    l.online->TillOnline(out, 7, 11, false, 1, QStringLiteral("10.0.0.3"));
    EXPECT_FALSE(l.online->RemoveHost(QStringLiteral("10.0.0.20")));
    EXPECT_TRUE(l.online->RemoveHost(QStringLiteral("10.0.0.2")));
    EXPECT_EQ(l.online->Count(), 1);
    EXPECT_TRUE(l.online->FindTill(7, out));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}
