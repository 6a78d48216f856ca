#include <gtest/gtest.h>

#include "links/ethernetframe.h"
#include "links/ethernetrecord.h"
#include "tests/support/hex.h"

using namespace links;
using links::EthernetFrameBuffer;
using testsupport::hex;

namespace {

// Feeds the bytes in pieces of `piece` bytes and collects the whole records.
QList<QByteArray> frames(EthernetFrameBuffer& f, const QByteArray& bytes, int piece, int* errors = nullptr) {
    QList<QByteArray> out;
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (int at = 0; at < bytes.size(); at += piece) {
        const size_t end = size_t(std::min<qsizetype>(bytes.size(), at + piece));
        size_t pos = size_t(at);
        while (pos < end) {
            const auto step = f.feed(d, end, pos);
            if (step == EthernetFrameBuffer::Step::Record) out << f.record();
            if (step == EthernetFrameBuffer::Step::FramingError && errors) ++*errors;
        }
    }
    return out;
}

} // namespace

TEST(EthernetRecord, QueuedRecordsByteForByte) {
    // The answer to a till without a record: 'R' with every tag 0.
    EXPECT_EQ(MakeNewTillMessage(0, 0, 0, 7, false, "R"), hex("09 000000000000000000000000 07000000 00 0100 52"));
    EXPECT_EQ(MakeNewDequeueNotice(0, 0, 7), hex("0D 00000000 00000000 FFFF0000 07000000"));
    EXPECT_EQ(MakeNewDequeueNotice(0, 0, 7, 5), hex("0D 00000000 00000000 05000000 07000000"));
}

TEST(EthernetRecord, OldRecordIsReLaidForTheLinkVersion) {
    // Count 3, Type 5: combined tag 3 x 64 + 5 = 0xC5.
    const QByteArray queued = MakeOldTillMessage(3, 0x11223344, 5, 7, true, "R");
    const struct {
        int version;
        const char* wire;
    } cases[] = {
        {121, "09 03000000 44332211 05000000 0700 01 0100 52"},
        {211, "09 03000000 44332211 05000000 0700 01 0100 52"},
        {120, "09 C5000000 44332211 0700 01 0100 52"},
        {119, "09 C5000000 0700 01 0100 52"},
        {118, "09 C500 0700 01 0100 52"},
        {100, "09 C500 0700 01 0100 52"},
    };
    for (const auto& c : cases) EXPECT_EQ(RelayOldRecord(queued, c.version), hex(c.wire)) << c.version;
    // The default link version's answer to an unknown till.
    EXPECT_EQ(RelayOldRecord(MakeOldTillMessage(0, 0, 0, 7, false, "R"), linkversion::Default),
              hex("09 0000 0700 00 0100 52"));
    EXPECT_TRUE(RelayOldRecord(hex("09 00"), 121).isEmpty());
}

TEST(EthernetRecord, IncomingPayloadSizes) {
    const struct {
        Dialect dialect;
        uint8_t kind;
        int version;
        int size;
    } cases[] = {
        {Dialect::Current, 1, 0, 0},   {Dialect::Current, 4, 0, 5},    {Dialect::Current, 5, 0, 5},
        {Dialect::Current, 7, 0, 17},  {Dialect::Current, 8, 0, 25},   {Dialect::Current, 10, 0, 0},
        {Dialect::Current, 11, 0, 2},  {Dialect::Current, 14, 0, 0},   {Dialect::Current, 99, 0, 0},
        {Dialect::Threaded, 4, 0, 3},  {Dialect::Threaded, 5, 0, 3},   {Dialect::Threaded, 11, 0, 2},
        {Dialect::Threaded, 7, 121, 15}, {Dialect::Threaded, 7, 120, 11}, {Dialect::Threaded, 7, 119, 7},
        {Dialect::Threaded, 7, 118, 5},  {Dialect::Threaded, 7, 100, 5},  {Dialect::Threaded, 8, 121, 23},
        {Dialect::Threaded, 8, 120, 19}, {Dialect::Threaded, 8, 119, 15}, {Dialect::Threaded, 8, 118, 13},
        {Dialect::Threaded, 8, 108, 13}, {Dialect::Threaded, 8, 107, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InPayloadSize(c.dialect, c.kind, c.version), c.size)
            << int(c.dialect) << " kind " << int(c.kind) << " v" << c.version;
}

TEST(EthernetRecord, ResultRecordsDecodeByLayout) {
    struct Case {
        Dialect dialect;
        int version;
        const char* wire;
        uint32_t count, dbTag, type;
        uint16_t till;
        uint8_t fail, slot;
        uint32_t link, reply;
    };
    const Case cases[] = {
        {Dialect::Current, 0, "07 03000000 44332211 05000000 0700 0000 09", 3, 0x11223344, 5, 7, 9, 0, 0, 0},
        {Dialect::Current, 0, "08 03000000 44332211 05000000 0700 0000 02 10000000 20000000", 3, 0x11223344, 5, 7, 0,
         2, 16, 32},
        {Dialect::Threaded, 121, "07 03000000 44332211 05000000 0700 09", 3, 0x11223344, 5, 7, 9, 0, 0, 0},
        {Dialect::Threaded, 120, "07 C5000000 44332211 0700 09", 3, 0x11223344, 5, 7, 9, 0, 0, 0},
        // Below 120 the combined tag stands in for DBTag.
        {Dialect::Threaded, 119, "07 C5000000 0700 09", 3, 0xC5, 5, 7, 9, 0, 0, 0},
        {Dialect::Threaded, 118, "07 C500 0700 09", 3, 0xC5, 5, 7, 9, 0, 0, 0},
        {Dialect::Threaded, 121, "08 03000000 44332211 05000000 0700 02 10000000 20000000", 3, 0x11223344, 5, 7, 0, 2,
         16, 32},
        {Dialect::Threaded, 120, "08 C5000000 44332211 0700 02 10000000 20000000", 3, 0x11223344, 5, 7, 0, 2, 16, 32},
        {Dialect::Threaded, 119, "08 C5000000 0700 02 10000000 20000000", 3, 0xC5, 5, 7, 0, 2, 16, 32},
        {Dialect::Threaded, 108, "08 C500 0700 02 10000000 20000000", 3, 0xC5, 5, 7, 0, 2, 16, 32},
        {Dialect::Threaded, 107, "08 C500 0700 02", 3, 0xC5, 5, 7, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const QByteArray wire = hex(c.wire);
        ASSERT_EQ(wire.size(), 1 + InPayloadSize(c.dialect, uint8_t(wire[0]), c.version)) << c.wire;
        const EthernetInRecord r = DecodeInRecord(c.dialect, c.version, wire);
        EXPECT_EQ(r.count, c.count) << c.wire;
        EXPECT_EQ(r.dbTag, c.dbTag) << c.wire;
        EXPECT_EQ(r.type, c.type) << c.wire;
        EXPECT_EQ(r.tillId, c.till) << c.wire;
        EXPECT_EQ(r.failCode, c.fail) << c.wire;
        EXPECT_EQ(r.slotByte, c.slot) << c.wire;
        EXPECT_EQ(r.linkTime, c.link) << c.wire;
        EXPECT_EQ(r.replyTime, c.reply) << c.wire;
        // The encoders the simulators use write the same bytes.
        const QByteArray made =
            wire[0] == 7 ? MakeInSendFailed(c.dialect, c.version, c.count, c.dbTag, c.type, c.till, c.fail)
                         : MakeInSent(c.dialect, c.version, c.count, c.dbTag, c.type, c.till, c.slot, c.link, c.reply);
        EXPECT_EQ(made.toHex(' '), wire.toHex(' '));
    }
}

TEST(EthernetRecord, DeviceMessageAndVersionRecords) {
    EXPECT_EQ(MakeInDeviceUp(Dialect::Current, 7, 3), hex("04 07000000 03"));
    EXPECT_EQ(MakeInDeviceDown(Dialect::Current, 7), hex("05 07000000 00"));
    EXPECT_EQ(MakeInDeviceUp(Dialect::Threaded, 5, 2), hex("04 0500 02"));
    EXPECT_EQ(MakeInVersion(210), hex("0B D200"));
    EXPECT_EQ(MakeInMessage(Dialect::Current, 7, 4, "ab"), hex("06 0200 07000000 6162 00 04"));
    EXPECT_EQ(MakeInMessage(Dialect::Threaded, 7, 4, "ab"), hex("06 02 0700 6162 00 04"));
    const EthernetInRecord up = DecodeInRecord(Dialect::Current, 0, hex("04 07000000 03"));
    EXPECT_EQ(up.tillId, 7);
    EXPECT_EQ(up.slot, 3);
    for (Dialect d : {Dialect::Current, Dialect::Threaded}) {
        const QByteArray full(256, 'x');
        const QByteArray wire = MakeInMessage(d, 9, 8, full);
        // 256 travels as length 0.
        EXPECT_EQ(uint8_t(wire[1]), 0);
        const EthernetInRecord m = DecodeInRecord(d, 0, wire);
        EXPECT_EQ(m.message, full);
        EXPECT_EQ(m.tillId, 9);
        EXPECT_EQ(m.slot, 8);
    }
}

TEST(EthernetFrame, ARecordSplitAnywhereComesOutOnceWhole) {
    const QByteArray stream = MakeInMessage(Dialect::Current, 7, 1, QByteArray(256, 'm')) +
                              MakeInDeviceUp(Dialect::Current, 7, 1) + MakeInVersion(210) +
                              MakeInSent(Dialect::Current, 0, 1, 2, 3, 7, 0, 4, 5);
    for (int piece : {1, 2, 3, 7, 64, 1000}) {
        EthernetFrameBuffer f(Dialect::Current);
        const QList<QByteArray> out = frames(f, stream, piece);
        ASSERT_EQ(out.size(), 4) << piece;
        EXPECT_EQ(out.join(), stream) << piece;
        EXPECT_TRUE(f.idle());
    }
}

TEST(EthernetFrame, LengthFieldCutBetweenReadsWaitsForItsSecondByte) {
    EthernetFrameBuffer f(Dialect::Current);
    const QByteArray wire = MakeInMessage(Dialect::Current, 7, 1, QByteArray(3, 'm'));
    const auto* d = reinterpret_cast<const uint8_t*>(wire.constData());
    size_t pos = 0;
    EXPECT_EQ(f.feed(d, 2, pos), EthernetFrameBuffer::Step::NeedMore);   // kind and the first length byte
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(f.idle());
    EXPECT_EQ(f.feed(d, size_t(wire.size()), pos), EthernetFrameBuffer::Step::Record);
    EXPECT_EQ(f.record(), wire);
}

TEST(EthernetFrame, LengthAbove256IsLostFraming) {
    // 257, and 65535 that would wrap a 16-bit size under any limit.
    for (const char* header : {"06 0101", "06 FFFF", "06 FBFF"}) {
        EthernetFrameBuffer f(Dialect::Current);
        int errors = 0;
        const QList<QByteArray> out = frames(f, hex(header) + QByteArray(300, 'x'), 1, &errors);
        EXPECT_GE(errors, 1) << header;
        EthernetFrameBuffer g(Dialect::Current);
        const QByteArray h = hex(header);
        size_t pos = 0;
        ASSERT_EQ(g.feed(reinterpret_cast<const uint8_t*>(h.constData()), size_t(h.size()), pos),
                  EthernetFrameBuffer::Step::FramingError);
        EXPECT_EQ(g.framingHeader(), h);
        EXPECT_EQ(g.framingLength(), (uint8_t(h[1]) | (uint8_t(h[2]) << 8)) + 6);
        EXPECT_TRUE(g.idle());
    }
}

TEST(EthernetFrame, UnknownKindIsOneByteAndThreadedSizesFollowTheVersion) {
    EthernetFrameBuffer f(Dialect::Threaded, 107);
    const QByteArray stream = hex("63") + hex("08 C500 0700 02") + hex("0A");
    QList<QByteArray> out = frames(f, stream, 1);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0], hex("63"));
    EXPECT_EQ(out[1].size(), 6);
    f.setLinkVersion(108);
    out = frames(f, hex("08 C500 0700 02 10000000 20000000"), 5);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].size(), 14);
}

// The ECM records by the table: sizes after the kind byte, till IDs from
// their 16-bit field, every ECM till on slot 1, the fail code at 5.
TEST(EcmRecords, IncomingRecordsFrameAndDecodeByTheTable) {
    EthernetFrameBuffer f(Dialect::Ecm);
    const QByteArray stream = hex("01 02 03 0A 0D") + hex("04 0500 0000") + hex("05 0500 0000") +
                              hex("06 0200 05000000 5241") + hex("07 00000000 06") + hex("08 00000000") +
                              hex("11 0200 01020304 05060708");
    const QList<QByteArray> out = frames(f, stream, 1);
    ASSERT_EQ(out.size(), 11);
    EXPECT_EQ(out[5], hex("04 0500 0000"));
    EXPECT_EQ(out[10].size(), 11);
    const EthernetInRecord up = DecodeInRecord(Dialect::Ecm, 0, out[5]);
    EXPECT_EQ(up.tillId, 5);
    EXPECT_EQ(up.slot, 1);
    const EthernetInRecord m = DecodeInRecord(Dialect::Ecm, 0, out[7]);
    EXPECT_EQ(m.tillId, 5);
    EXPECT_EQ(m.message, QByteArray("RA"));
    EXPECT_EQ(DecodeInRecord(Dialect::Ecm, 0, out[8]).failCode, 6);
    EXPECT_EQ(MakeInMessage(Dialect::Ecm, 5, 1, "RA"), hex("06 0200 05000000 5241"));
    EXPECT_EQ(MakeInDeviceUp(Dialect::Ecm, 5, 1), hex("04 0500 0000"));
    // A message of length 0 carries 256 bytes; an entry list over 300 bytes is lost framing.
    EXPECT_EQ(frames(f, hex("06 0000 05000000") + QByteArray(256, 'q'), 7).size(), 1);
    int errors = 0;
    frames(f, hex("11 4C00"), 1, &errors);
    EXPECT_EQ(errors, 1);
}

TEST(EcmRecords, IdentityFrameAndDiscoveryReplyByteForByte) {
    ecm::Identity id;
    id.version = 211;
    id.id = 0x01020304;
    id.name = QByteArray("ECM-ONE         ");
    const uint8_t own[4] = {192, 168, 1, 20};
    std::copy(own, own + 4, id.ownAddress);
    id.broadcast = 1;
    const QByteArray wire = ecm::MakeIdentity(id);
    ASSERT_EQ(wire.size(), 44);
    EXPECT_EQ(wire.left(7), hex("0B D300 04030201"));
    EXPECT_EQ(wire.mid(7, 16), QByteArray("ECM-ONE         "));
    EXPECT_EQ(wire.mid(23, 4), hex("C0A80114"));
    EXPECT_EQ(wire.right(1), hex("01"));
    const ecm::Identity back = ecm::DecodeIdentity(wire);
    EXPECT_EQ(back.id, id.id);
    EXPECT_EQ(back.version, 211);
    EXPECT_EQ(DecodeInRecord(Dialect::Ecm, 0, wire).version, 211);

    EXPECT_EQ(ecm::MakeFrame(0, hex("0A01")), hex("09 00000000 0200 0A01"));
    EXPECT_TRUE(ecm::MakeFrame(0, QByteArray(257, 'x')).isEmpty());
    EXPECT_EQ(ecm::MakeDiscoveryRequest(1), hex("0E 01000000"));

    const QByteArray reply = ecm::MakeDiscoveryReply(8884, 0xC0A80105, "acovt");
    ASSERT_EQ(reply.size(), 23);
    EXPECT_EQ(reply.left(7), hex("0F B422 C0A80105"));
    // The password is scrambled: blanks filled up to 16, reversed by the ECM.
    QByteArray secret = reply.mid(7);
    EXPECT_NE(secret, QByteArray("acovt           "));
    ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(secret.data()), 16);
    EXPECT_EQ(secret, QByteArray("acovt           "));
    QByteArray longOne = ecm::MakeDiscoveryReply(8884, 0, "a-password-of-twenty").mid(7);
    ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(longOne.data()), 16);
    EXPECT_EQ(longOne, QByteArray("a-password-of-tw"));
}
