#include <gtest/gtest.h>
#include "links/kncontrol.h"
#include "links/messagecentre.h"
#include "links/messagelibrary.h"
#include "tests/support/tempfolder.h"

using namespace links;

namespace {

std::vector<std::unique_ptr<TknMessage>> drain(TknMessageQueue& q) {
    std::vector<std::unique_ptr<TknMessage>> out;
    while (TknMessage* m = q.GetNext()) out.emplace_back(m);
    return out;
}

} // namespace

TEST(MessageLibrary, RamCodeBlocks) {
    testsupport::TempProgramFolder folder;
    struct { int size; std::vector<int> blocks; } cases[] = {{510, {255, 255}}, {256, {255, 1}}, {0, {}}};
    for (const auto& c : cases) {
        QByteArray code;
        for (int i = 0; i < c.size; ++i) code.append(char(i * 7));
        folder.write("code.bin", code);
        auto q = LoadRamCode(0x1234, folder.file("code.bin"));
        ASSERT_TRUE(q);
        auto msgs = drain(*q);
        ASSERT_EQ(msgs.size(), c.blocks.size() + 4) << c.size;
        EXPECT_EQ(msgs.front()->PeekOutput(), QByteArray::fromHex("70190164"));
        EXPECT_EQ(msgs[1]->PeekOutput(), QByteArray::fromHex("21A5A5A5A5"));
        QByteArray rebuilt;
        for (size_t b = 0; b < c.blocks.size(); ++b) {
            auto* block = dynamic_cast<TknmLoadCode*>(msgs[2 + b].get());
            ASSERT_TRUE(block);
            EXPECT_EQ(block->Block.size(), c.blocks[b]);
            EXPECT_TRUE(block->GetValid());
            EXPECT_EQ(block->Tag, 1000 + 2 + b);
            EXPECT_EQ(block->TypeTag, block->Tag);
            rebuilt += block->Block;
        }
        EXPECT_EQ(rebuilt, code);
        EXPECT_EQ(msgs[msgs.size() - 2]->PeekOutput(), QByteArray::fromHex("40A5A5A5A5"));
        EXPECT_EQ(msgs.back()->PeekOutput(), QByteArray::fromHex("70190100"));
        EXPECT_EQ(msgs.back()->Tag, 7007u);
        EXPECT_EQ(msgs.back()->DBTag, 7007u);
        for (auto& m : msgs) EXPECT_EQ(m->DeviceID, 0x1234);
    }
    EXPECT_FALSE(LoadRamCode(1, folder.file("missing.bin")));
}

TEST(MessageLibrary, LocalPortTest) {
    auto q = TestLocalPort(7);
    auto msgs = drain(*q);
    ASSERT_EQ(msgs.size(), 51u);
    EXPECT_EQ(msgs[0]->PeekOutput(), QByteArray::fromHex("70190132"));
    for (int i = 1; i <= 50; ++i) {
        auto* lp = dynamic_cast<TknmLocalPort*>(msgs[i].get());
        ASSERT_TRUE(lp);
        EXPECT_EQ(lp->Tag, uint32_t(1000 + i));
        const QByteArray data = lp->GetData();
        EXPECT_EQ(data.size(), 32);
        EXPECT_TRUE(data.startsWith(QByteArray::number(1000 + i) + ' '));
        for (char ch : data.mid(5)) {
            EXPECT_GE(int(ch), 31);
            EXPECT_LE(int(ch), 125);
        }
        EXPECT_TRUE(lp->GetValid());
    }
}

TEST(MessageLibrary, KeyboardAndIdleSetups) {
    auto kq = SetupKeyboard(3);
    auto keys = drain(*kq);
    ASSERT_EQ(keys.size(), 50u);
    for (int k = 0; k < 25; ++k) {
        const QByteArray type = keys[2 * k]->PeekOutput();
        const QByteArray desc = keys[2 * k + 1]->PeekOutput();
        EXPECT_EQ(type, QByteArray::fromHex("4B") + char(k + 1) + QByteArray::fromHex("060100"));
        EXPECT_EQ(desc.size(), 18);
        EXPECT_EQ(desc[0], 'M');
        EXPECT_EQ(int(desc[1]), k + 1);
        EXPECT_EQ(keys[2 * k]->Tag, 7u);
        EXPECT_EQ(keys[2 * k + 1]->Tag, 8u);
    }

    auto iq = SetupIdleMessage(3);
    auto idle = drain(*iq);
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_EQ(idle[0]->PeekOutput().left(2), QByteArray::fromHex("7006"));
    EXPECT_EQ(idle[1]->PeekOutput().size(), 98);
    EXPECT_EQ(idle[1]->PeekOutput().mid(2, 4), QByteArray("~4~6"));
    EXPECT_EQ(idle[2]->PeekOutput(), QByteArray::fromHex("7003020301"));
    EXPECT_EQ(idle[2]->Tag, 3u);
}

TEST(MessageCentre, PriorityFirstQueuesThenLoose) {
    TknMessageCentre centre;
    auto* loose = new TknmOpenDrawer(1, 1);
    auto* prio = new TknmOpenDrawer(1, 2);
    auto* q = new TknMessageQueue;
    q->Add(new TknmOpenDrawer(1, 3));
    q->Add(new TknmOpenDrawer(1, 4));
    centre.Add(static_cast<TknMessage*>(loose));
    centre.Add(q);
    centre.AddPriority(prio);
    EXPECT_EQ(centre.Total(), 4);
    EXPECT_EQ(centre.GetView(), QStringLiteral("Queue messages: 2\r\n\r\nLoose: Queue messages: 1\r\n\r\n"
                                               "Priority: Queue messages: 1\r\n\r\nTOTAL: 4"));
    std::vector<uint32_t> order;
    EXPECT_FALSE(centre.GetBusy());
    while (centre.GetMore()) {
        TknMessage* m = centre.GetNext();
        ASSERT_TRUE(m);
        EXPECT_TRUE(centre.GetBusy());
        order.push_back(m->Tag);
        centre.MyDelete();
        EXPECT_FALSE(centre.GetBusy());
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 4, 1}));
    EXPECT_EQ(centre.Total(), 0);
    EXPECT_EQ(centre.GetNext(), nullptr);
}

TEST(MessageCentre, QueueCountsAndView) {
    TknMessageQueue q;
    EXPECT_FALSE(q.GetMore());
    EXPECT_EQ(q.GetNext(), nullptr);
    TknmOpenDrawer a, b;
    q.Add(&a);
    q.Add(&b);
    EXPECT_EQ(q.GetView(), QStringLiteral("Queue messages: 2\r\n"));
    EXPECT_EQ(q.GetNext(), &a);
    EXPECT_EQ(q.GetNext(), &b);
    EXPECT_FALSE(q.GetMore());
}
