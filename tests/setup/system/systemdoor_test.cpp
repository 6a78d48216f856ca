// The door test of the user-defined messages page: the drawer-open message
// goes to the chosen door opener when it is online.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "setup/system/opendrawer.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/activetills.h"
#include "tillstore/tilltexts.h"

using namespace systemtest;

namespace {

// Records queued drawer messages and printer texts instead of delivering them, then checks what
// was handed over and what the message page told the user. DoorSite installs an online list and
// the recording queue as global till store state for one case and removes both when the case ends.
// A case puts a till online, shows page 41, fills the boxes and clicks a test button. The warning
// box text is then compared with the recorder's content. The printer test installs its own port
// sender and has to uninstall it itself.
struct RecordingQueue : tillstore::TillMessageQueue {
    struct Sent {
        int kind, tag1, tag2;
        uint16_t till;
        QByteArray payload;
        int priority, deviceType;
    };
    std::vector<Sent> sent;
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct*, int priority, int deviceType) override {
        // Copies length bytes, so the payload can still be compared after the caller's buffer is
        // gone.
        sent.push_back({kind, tag1, tag2, tillId, QByteArray(reinterpret_cast<const char*>(data), length), priority,
                        deviceType});
        return true;
    }
};

struct DoorSite : SystemSite {
    DoorSite() {
        online = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
        tillstore::InstallActiveTills(online.get(), nullptr);
        tillstore::InstallTillMessageQueue(&queue);
    }
    // The installed globals are plain pointers to members of this object, so they are cleared
    // here, before online and queue are destroyed.
    ~DoorSite() {
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::InstallActiveTills(nullptr, nullptr);
    }
    void putOnline(uint16_t id) {
        tillstore::SRMStruct e;
        online->TillOnline(e, id, 0, false, 0, QString());
    }
    std::unique_ptr<tillstore::TActiveTills> online;
    RecordingQueue queue;
};

} // namespace

TEST(OpenDrawer, TheMessageIsKind18WithTheOneByteOAtPriorityOne) {
    DoorSite site;
    tillstore::SRMStruct endpoint;
    // Till 12 was never put online, yet the call is expected to succeed: the online check is part
    // of the page's path, tested below.
    EXPECT_TRUE(setup::system::SendOpenDrawerByID(12, endpoint));
    ASSERT_EQ(site.queue.sent.size(), 1u);
    const auto& m = site.queue.sent[0];
    EXPECT_EQ(m.kind, 18);
    EXPECT_EQ(m.tag1, 0);
    EXPECT_EQ(m.tag2, 0);
    EXPECT_EQ(m.till, 12);
    EXPECT_EQ(m.payload, QByteArray("O"));
    EXPECT_EQ(m.priority, 1);
    EXPECT_EQ(m.deviceType, 1);
}

TEST(DoorTest, TheTypedOrChosenTillIsTestedWhenOnlineAndEachFailureSaysWhy) {
    struct Case {
        const char* typed;   // null: the listed door opener (till 3) chosen
        bool online;
        const char* box;
        int sent;
    };
    for (Case c : {Case{"12", true, "Confirmation: Door open message sent", 1},
                   Case{"door", true, "Error: Invalid Till ID", 0},
                   Case{nullptr, false, "Error: Door opener is currently offline", 0},
                   Case{nullptr, true, "Confirmation: Door open message sent", 1}}) {
        DoorSite site;
        // For the text "door" till 12 is online as well, so the refusal can only come from the
        // text and not from an offline till.
        if (c.online) site.putOnline(c.typed ? 12 : 3);
        Dialog d(site);
        d.show(41);
        auto* door = d.find<QComboBox>("cbxUDMDoorTill");
        if (c.typed) {
            // The index is cleared before the text is set, because a change of index rewrites the
            // edit text of an editable box.
            door->setCurrentIndex(-1);
            door->setEditText(QString::fromLatin1(c.typed));
        } else {
            ASSERT_EQ(door->count(), 1);
            door->setCurrentIndex(0);
        }
        QTest::mouseClick(d.find<QPushButton>("Button4"), Qt::LeftButton);
        EXPECT_EQ(d.warnings, QStringList{QString::fromLatin1(c.box)}) << (c.typed ? c.typed : "chosen");
        ASSERT_EQ(int(site.queue.sent.size()), c.sent);
        if (c.sent) { EXPECT_EQ(site.queue.sent[0].till, c.typed ? 12 : 3); }
    }
}

namespace {

struct RecordingPortSender : tillstore::LocalPortTextSender {
    struct Sent {
        uint16_t till;
        int priority, deviceType, subCode;
        QString text;
    };
    std::vector<Sent> sent;
    bool SendLocalPortText(void*, uint16_t tillId, const tillstore::SRMStruct&, int priority, int deviceType,
                           int subCode, const QString& text) override {
        sent.push_back({tillId, priority, deviceType, subCode, text});
        return true;
    }
};

} // namespace

TEST(PrinterTest, TheTextGoesToTheTypedTillsPortPlusOneAndEachFailureSaysWhy) {
    struct Case {
        const char* till;
        const char* port;
        bool online;
        const char* box;
    };
    // Each failing case changes one input of the good case 12, 2, online, so every error text
    // belongs to one check.
    for (Case c : {Case{"12", "2", true, "Confirmation: Printer Message Sent"},
                   Case{"0", "2", true, "Error: Invalid Till ID"},
                   Case{"12", "x", true, "Error: Invalid Printer Port"},
                   Case{"12", "2", false, "Error: Till is currently offline"}}) {
        DoorSite site;
        RecordingPortSender sender;
        tillstore::InstallLocalPortTextSender(&sender);
        if (c.online) site.putOnline(12);
        {
            Dialog d(site);
            d.show(41);
            d.find<QPlainTextEdit>("memUDMMsg")->setPlainText(QStringLiteral("Kitchen call"));
            auto* till = d.find<QComboBox>("cbxUDMPrinterTill");
            till->setCurrentIndex(-1);
            till->setEditText(QString::fromLatin1(c.till));
            auto* port = d.find<QComboBox>("cbxUDMPrinterPort");
            port->setCurrentIndex(-1);
            port->setEditText(QString::fromLatin1(c.port));
            QTest::mouseClick(d.find<QPushButton>("Button3"), Qt::LeftButton);
            EXPECT_EQ(d.warnings, QStringList{QString::fromLatin1(c.box)}) << c.till << " " << c.port;
        }
        // Uninstalled before the ASSERT below, which leaves the test on failure and would keep the
        // global pointing at a destroyed sender. The dialog is already closed here.
        tillstore::InstallLocalPortTextSender(nullptr);
        const bool sent = QString::fromLatin1(c.box).startsWith(QLatin1String("Confirmation"));
        ASSERT_EQ(sender.sent.size(), sent ? 1u : 0u) << c.box;
        if (sent) {
            EXPECT_EQ(sender.sent[0].till, 12);
            // Port 2 was typed and goes out as sub code 3.
            EXPECT_EQ(sender.sent[0].subCode, 3);
            EXPECT_EQ(sender.sent[0].priority, 1);
            EXPECT_EQ(sender.sent[0].text, QStringLiteral("Kitchen call"));
        }
    }
}
