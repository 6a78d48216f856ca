// Flags, the text transforms, the check-list director and the client socket.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include "framework/app/smalltools.h"
#include "tests/support/waitfor.h"

using namespace framework;
using testsupport::waitFor;

// Flags are numbered from 1: flag n is bit n - 1, so flag 3 alone reads as 4 and flag 32 is the
// top bit of a 32-bit value. The numbers just outside that range, 0 and 33, read as false, and
// setting flag 0 or -2 leaves the value as it was.
TEST(BooleanFlags, NumberedBitsOfOneInteger) {
    TBooleanFlags f;
    EXPECT_FALSE(f.GetFlag(0));
    f.SetFlag(3, true);
    EXPECT_EQ(f.Value, 4u);
    // 5 is flag 1 plus flag 3 (1 + 4), so clearing flag 1 must leave the 4 of its neighbour.
    f.Value = 5;
    f.SetFlag(1, false);
    EXPECT_EQ(f.Value, 4u);
    f.SetFlag(0, true);
    f.SetFlag(-2, true);
    EXPECT_EQ(f.Value, 4u);
    EXPECT_TRUE(f.GetFlag(3));
    EXPECT_FALSE(f.GetFlag(33));
    f.SetFlag(32, true);
    EXPECT_TRUE(f.GetFlag(32));
    // Only a byte of exactly 1 counts as set.
    f.SetFlags({1, 0, 2, 1});
    // The first byte belongs to flag 1: the bytes in places 1 and 4 give 1 + 8 = 9.
    EXPECT_EQ(f.Value, 9u);
    EXPECT_EQ(f.AsBinaryText(), "1001");
    // The leftmost character is the highest bit, so "110" is 4 + 2 = 6. The 9 held before is
    // replaced, not merged.
    f.SetFromBinaryText(QStringLiteral("110"));
    EXPECT_EQ(f.Value, 6u);
}

TEST(BaseEncryption, Transforms) {
    // An op answers true even when it leaves the text alone or empties it, so the answer does not
    // tell whether anything changed.
    struct Case {
        const char* text;
        std::function<bool(TBaseEncryption&)> op;
        const char* expected;
    } cases[] = {
        {"abcdefg", [](TBaseEncryption& e) { return e.Interleave(3); }, "adgbecf"},
        {"abcdefg", [](TBaseEncryption& e) { return e.Interleave(0); }, ""},
        {"abcdefg", [](TBaseEncryption& e) { return e.CutToEnd(2, 3); }, "aefgbcd"},
        {"abcdefg", [](TBaseEncryption& e) { return e.CutToEnd(6, 5); }, "abcdefg"},
        {"abcdefg", [](TBaseEncryption& e) { return e.CutToEnd(9, 2); }, "abcdefg"},
        {"abc", [](TBaseEncryption& e) { return e.PadToLength(7, QStringLiteral("xy")); }, "abcxyxy"},
        {"abc", [](TBaseEncryption& e) { return e.PadToLength(7, QString()); }, "abc"},
        {"abc", [](TBaseEncryption& e) { return e.Reverse(); }, "cba"},
        {"aBc", [](TBaseEncryption& e) { return e.Upper(); }, "ABC"},
        {"aBc", [](TBaseEncryption& e) { return e.Lower(); }, "abc"},
        {"abc", [](TBaseEncryption& e) { return e.SlideASCII(1); }, "bcd"},
        {"abc", [](TBaseEncryption& e) { return e.SlideASCII(-1); }, "`ab"},
        {"abcd", [](TBaseEncryption& e) { return e.SubSlideASCII(2, 2, 2); }, "aded"},
        {"aXbXc", [](TBaseEncryption& e) { return e.ReplaceSubString(QStringLiteral("X"), QStringLiteral("--")); },
         "a--b--c"},
        {"axbXc", [](TBaseEncryption& e) { return e.ReplaceSubString(QStringLiteral("X"), QString()); }, "axbc"},
    };
    // Interleave(3) on "abcdefg" takes every third character from each start in turn: "adg", "be",
    // "cf". CutToEnd counts positions from 1: (2, 3) lifts "bcd" out and appends it, while (6, 5)
    // finds just "fg" there and puts it back where it was. PadToLength repeats its filler and cuts
    // the last copy at the length asked for.
    for (const Case& c : cases) {
        TBaseEncryption e;
        e.Text = QString::fromLatin1(c.text);
        EXPECT_TRUE(c.op(e));
        EXPECT_EQ(e.Text, QString::fromLatin1(c.expected)) << c.text << " -> " << c.expected;
    }
    TBaseEncryption e;
    e.Text = QStringLiteral("ab");
    // The sum reads the text without changing it, unlike the transforms above.
    EXPECT_EQ(e.ASCIISum(), 97 + 98);
    EXPECT_EQ(e.Text, "ab");
}

TEST(CheckListDirector, NamedCheckableItems) {
    QListWidget box;
    TCheckListDirector d(&box);
    ASSERT_EQ(d.CheckListBox, &box);
    EXPECT_TRUE(d.AddItem(QStringLiteral("Bar"), true));
    EXPECT_TRUE(d.AddItem(QStringLiteral("Kitchen"), false));
    // Names are compared without regard to case, so "bar" finds "Bar".
    EXPECT_TRUE(d.GetItemByName(QStringLiteral("bar")));
    EXPECT_FALSE(d.GetItemByName(QStringLiteral("Kitchen")));
    // An unknown name still answers true, but no item is added: the count stays at 2 and "Bar"
    // remains the one checked item.
    EXPECT_TRUE(d.SetItemByName(QStringLiteral("Cellar"), true));
    EXPECT_EQ(d.CountChecked(), 1);
    EXPECT_EQ(d.ItemCount(), 2);
    // A repeated name marks the earlier item.
    d.AddItem(QStringLiteral("BAR"), false);
    EXPECT_FALSE(d.GetItemByIndex(0));
    EXPECT_FALSE(d.GetItemByIndex(2));
    // An index outside the list is tolerated both ways: setting answers true and does nothing,
    // reading answers false.
    EXPECT_TRUE(d.SetItemByIndex(9, true));
    EXPECT_FALSE(d.GetItemByIndex(-1));
    d.SetAllItems(true);
    // Three and not two: the repeated name was also appended, as an item of its own at index 2.
    EXPECT_EQ(d.CountChecked(), 3);
    d.ClearItems();
    EXPECT_EQ(d.ItemCount(), 0);

    // A widget that is no list box leaves CheckListBox null. The director must then stay usable:
    // adding answers true, looking up answers false.
    QWidget other;
    TCheckListDirector none(&other);
    EXPECT_EQ(none.CheckListBox, nullptr);
    EXPECT_TRUE(none.AddItem(QStringLiteral("x"), true));
    EXPECT_FALSE(none.GetItemByName(QStringLiteral("x")));
}

// A server that answers half a reply and closes: the owner sees the read
// and the disconnect, nothing hangs or fails.
TEST(ClientSocketDirector, APeerClosingMidReplyEndsInADisconnect) {
    QTcpServer server;
    // No port is given, so the system picks a free one; serverPort() hands it to the client below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, &received] {
            received += peer->readAll();
            peer->write("HALF-REP");
            peer->flush();
            // disconnectFromHost sends what is still waiting before it closes, so the client gets
            // the eight bytes first and the end of the connection after them.
            peer->disconnectFromHost();
        });
    });
    TClientSocketDirector d;
    QStringList events;
    QByteArray reply;
    d.OnConnect = [&](TClientSocketDirector* self, QTcpSocket*) {
        // The request is sent from inside the connect handler, when the socket can already take
        // data. The peer answers on reading it, so no reply can come before "connect".
        events << "connect";
        self->SendText(QStringLiteral("REQUEST"));
    };
    // Pieces are appended because TCP may deliver the reply in more than one read.
    d.OnRead = [&](TClientSocketDirector*, QTcpSocket* s) { reply += s->readAll(); };
    d.OnDisconnect = [&](TClientSocketDirector*, QTcpSocket*) { events << "disconnect"; };
    d.OnError = [&](TClientSocketDirector*, QTcpSocket*, int, int) { events << "error"; };
    EXPECT_FALSE(d.Connect(QString()));
    // Connect answers true but opens nothing, as IsOpen shows. The port may still be set
    // afterwards; Open starts the connection.
    EXPECT_TRUE(d.Connect(QStringLiteral("127.0.0.1")));
    d.SetPort(server.serverPort());
    EXPECT_FALSE(d.IsOpen());
    d.Open();
    ASSERT_TRUE(waitFor([&] { return events.contains("disconnect"); }));
    // The whole list is compared so that a close by the peer reported as an error as well would
    // fail here.
    EXPECT_EQ(events, QStringList({"connect", "disconnect"}));
    EXPECT_EQ(received, "REQUEST");
    EXPECT_EQ(reply, "HALF-REP");
    EXPECT_FALSE(d.IsOpen());

    // Nothing listening: the error reaches the owner and the socket closes.
    server.close();
    events.clear();
    // The same director is opened again after a disconnect and still uses the host and port it was
    // given before.
    d.Open();
    ASSERT_TRUE(waitFor([&] { return events.contains("error"); }));
    EXPECT_FALSE(d.IsOpen());
    // Disconnecting a socket that is already closed still answers true.
    EXPECT_TRUE(d.Disconnect());
}
