#include <gtest/gtest.h>

#include "comms/roomcharge.h"

using namespace comms;

namespace {

QByteArray framed(const QByteArray& body) {
    QByteArray f = char(room::STX) + body + char(room::ETX);
    f += '\0';
    f[f.size() - 1] = char(room::CheckByte(f));
    return f;
}

TEST(RoomFrames, InquiryForRoom12) {
    const QByteArray f = room::InquiryFrame(1, 12, 500);
    EXPECT_EQ(f, framed("001" "0" "0" "12    " "000012"));
    ASSERT_EQ(f.size(), room::InquiryLength);
    uint8_t x = 0;
    for (int i = 1; i <= 18; ++i) x ^= uint8_t(f[i]);
    EXPECT_EQ(uint8_t(f[19]), x);
    // An account number at or above MaxRoom is an account.
    EXPECT_EQ(room::InquiryFrame(2, 1234, 500).mid(4, 14), QByteArray("01" "1234  " "001234"));
    EXPECT_EQ(room::InquiryFrame(3, 1234, 5000).mid(4, 14), QByteArray("00" "1234  " "001234"));
    // Too long for its field: the first characters are kept.
    EXPECT_EQ(room::InquiryFrame(3, 12345678, 5).mid(6, 12), QByteArray("123456" "123456"));
}

TEST(RoomFrames, PostingOfAnAccountSaleIsTheWholeFrame) {
    // Member 1012 (room 101, guest 3), 2.50 charged from till 7.
    const QByteArray f = room::PostingFrame(1, 1012, 500, 7, -250);
    const QByteArray body = QByteArray("001") + "1" + "0" + "101   " + "001012" + "3" + "0007" + "001" + "001" +
                            "000001" + "0000000250" + QByteArray(90, '0') + "0000000250";
    ASSERT_EQ(f.size(), room::PostingLength);
    const QByteArray want = framed(body);
    for (int i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], want[i]) << "byte " << i;
    // At or above ten times MaxRoom the number is an account.
    EXPECT_EQ(room::PostingFrame(1, 5000, 500, 7, 1)[5], '1');
}

TEST(RoomFrames, ReceivedFramesAreAssembledToTheirLengthAndCheck) {
    zInMessage in;
    EXPECT_EQ(in.Append(QByteArray()), zInMessage::Empty);
    // A 5-byte frame: STX, sequence, check (byte 4 is the check).
    QByteArray five = QByteArray(1, char(room::STX)) + "007";
    five += char('0' ^ '0' ^ '7');
    in.Clear();
    EXPECT_EQ(in.Append(five.left(2)), zInMessage::Incomplete);
    EXPECT_EQ(in.Append(five.mid(2)), zInMessage::Complete);
    // An error report: 8 bytes, no ETX.
    QByteArray report = QByteArray(1, char(room::STX)) + "004" + "4" + "P" + "2";
    report += '\0';
    report[7] = char(room::CheckByte(report));
    in.Clear();
    EXPECT_EQ(in.Append(report), zInMessage::Complete);
    QByteArray wrong = report;
    wrong[7] = char(wrong[7] ^ 1);
    in.Clear();
    EXPECT_EQ(in.Append(wrong), zInMessage::Bad);
    // Longer than its expected length is bad, and so is more than the buffer holds.
    in.Clear();
    EXPECT_EQ(in.Append(report + "x"), zInMessage::Bad);
    in.Clear();
    QByteArray guest = QByteArray(1, char(room::STX)) + "0052012    9";
    EXPECT_EQ(in.Append(guest), zInMessage::Incomplete);
    EXPECT_EQ(in.ExpectedLength(), 47 * 9 + 15);
    EXPECT_EQ(in.Append(QByteArray(600, 'x')), zInMessage::Bad);
    EXPECT_LE(in.Count, room::InCapacity);
}

TEST(RoomFrames, BaudIndexes) {
    const int expected[] = {1200, 2400, 4800, 9600, 19200, 9600, 9600, 115200, 9600};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(room::BaudOfIndex(i), expected[i]) << i;
}

} // namespace
