#include <gtest/gtest.h>
#include <QFile>

#include "services/kmbridge.h"
#include "services/kmrecords.h"
#include "services/programhooks.h"
#include "tests/shell/standinfolder.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

using namespace services;
using tillstore::StoreKind;

namespace {

std::unique_ptr<tillstore::ListStruct> memoryStore(StoreKind kind) {
    const auto& s = tillstore::SpecOf(kind);
    return std::make_unique<tillstore::ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset, s.keyLength,
                                                   s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

std::unique_ptr<tillstore::ListStruct> fileStore(StoreKind kind, const QString& fileName) {
    const auto& s = tillstore::SpecOf(kind);
    return std::make_unique<tillstore::ListStruct>(QString::fromLatin1(s.backupName), s.capacity, s.recordSize, s.code,
                                                   fileName, s.keyed, s.keyOffset, s.keyLength, nullptr, s.flagOffset,
                                                   s.flagLength, s.countOffset, s.elementSize);
}

struct Services : ModuleBridgeServices {
    tillstore::ListStruct* store(StoreKind kind) override {
        switch (kind) {
        case StoreKind::Till: return tills.get();
        case StoreKind::PLU: return plus.get();
        case StoreKind::Category: return categories.get();
        case StoreKind::Group: return groups.get();
        case StoreKind::Area: return areas.get();
        default: return nullptr;
        }
    }
    tillstore::TActiveTills* onlineTills() override { return online.get(); }
    bool sqlMode() const override { return sql; }
    void tillInformationSet(uint16_t id, const QStringList& fields) override {
        info << QStringLiteral("%1 %2").arg(id).arg(fields.join(','));
    }
    std::optional<QString> systemOption(int id) override {
        if (id == 145 && option145) return *option145;
        return std::nullopt;
    }

    std::unique_ptr<tillstore::ListStruct> tills, plus = memoryStore(StoreKind::PLU),
                                                  categories = memoryStore(StoreKind::Category),
                                                  groups = memoryStore(StoreKind::Group),
                                                  areas = memoryStore(StoreKind::Area);
    std::unique_ptr<tillstore::TActiveTills> online;
    bool sql = false;
    std::optional<QString> option145;
    QStringList info;
};

struct Sender : tillstore::LocalPortTextSender, tillstore::TillMessageQueue {
    bool SendLocalPortText(void*, uint16_t tillId, const tillstore::SRMStruct& endpoint, int, int, int subCode,
                           const QString& text) override {
        sent << QStringLiteral("print %1 %2 %3").arg(endpoint.TillID).arg(subCode).arg(text);
        return true;
    }
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* endpoint, int priority, int deviceType) override {
        sent << QStringLiteral("queue %1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(kind)
                    .arg(tag1)
                    .arg(tag2)
                    .arg(tillId)
                    .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), length).toHex()))
                    .arg(endpoint ? endpoint->Socket.Address : QString())
                    .arg(priority)
                    .arg(deviceType);
        return true;
    }
    QStringList sent;
};

int32_t sendCallback(int32_t, const uint8_t*, int32_t, int32_t, int32_t) { return 0; }

class KMBridge : public ::testing::Test {
protected:
    void SetUp() override {
        services.tills = fileStore(StoreKind::Till, "Corvix.trm");
        services::SetModuleBridgeServices(&services);
    }
    void TearDown() override {
        services::SetModuleBridgeServices(nullptr);
        tillstore::InstallLocalPortTextSender(nullptr);
        tillstore::InstallTillMessageQueue(nullptr);
    }
    void addPlu(uint16_t number, const QString& description, uint16_t category) {
        tillstore::Record<tillstore::ProdStruct> p;
        p.setNumber(number);
        p.setDescription(description);
        p.setCategoryID(category);
        services.plus->AddRecord(p.data(), p.data(), true);
    }
    void addCategory(uint16_t number, uint16_t group, uint8_t instruction) {
        tillstore::Record<tillstore::CategoryStruct> c;
        c.setNumber(number);
        c.setGroupNumber(group);
        c.setInstruction(instruction);
        services.categories->AddRecord(c.data(), c.data(), true);
    }
    tillstore::TillStruct addTill(uint16_t id, const QString& name, uint8_t type, int32_t area = 0) {
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(id);
        t.setName(name);
        t.setDeviceTypeByte(type);
        t.setAreaNumber(area);
        services.tills->AddRecord(t.data(), t.data(), true);
        return tillstore::TillStruct(platform::ByteView(services.tills->FindRecord(id), tillstore::TillStruct::Size));
    }
    // The last call the stand-in logged, with its name removed.
    QString lastCall(const QString& name) const {
        const QStringList calls = folder.calls();
        for (qsizetype i = calls.size() - 1; i >= 0; --i)
            if (calls[i].startsWith(name + " ")) return calls[i].mid(name.size() + 1);
        return QString();
    }

    shelltest::StandInFolder folder;
    Services services;
};

QByteArray pluEntry(uint8_t kind, uint16_t number, const char* text, uint16_t group, uint8_t instruction) {
    QByteArray e(services::kmrecord::plu::kSize, '\0');
    platform::ByteView v(e);
    v.setU8(services::kmrecord::plu::kKind, kind);
    v.setU16(services::kmrecord::plu::kNumber, number);
    v.setText(services::kmrecord::plu::kDescription, services::kmrecord::plu::kDescriptionLength, QString::fromLatin1(text));
    v.setU16(services::kmrecord::plu::kGroup, group);
    v.setU8(services::kmrecord::plu::kInstruction, instruction);
    return e;
}

} // namespace

TEST_F(KMBridge, InitAddsThePseudoTillToTheTillFile) {
    folder.install("Fenlow");
    const QByteArray before = folder.home.read("Corvix.trm");
    ASSERT_EQ(before.size(), 150);

    EXPECT_TRUE(services::KMInit(&sendCallback));
    EXPECT_EQ(lastCall("Fenlow:InitKM"), "callback " + tillstore::ProgramVersionText() + " English");

    const QByteArray file = folder.home.read("Corvix.trm");
    ASSERT_EQ(file.size(), 150 + int(tillstore::TillStruct::Size));
    QByteArray record = file.mid(150);
    const tillstore::TillStruct till(platform::ByteView{record});
    EXPECT_EQ(till.tillId(), 65535);
    EXPECT_EQ(till.name(), "KM Module");
    EXPECT_EQ(uint8_t(record[2123]), 253);
    EXPECT_EQ(till.codeVersion(), 123);
    EXPECT_EQ(till.build(), 0);
    EXPECT_EQ(till.totalMemory(), 0);
    EXPECT_EQ(till.availableMemory(), 0);
    EXPECT_TRUE(services.info.isEmpty());
    EXPECT_EQ(folder.activity(), QStringList{">Till #65535 \"KM Module\" added"});
}

TEST_F(KMBridge, ExistingPseudoTillIsLeftAsItIs) {
    folder.install("Fenlow");
    addTill(65535, "Kitchen", 253).setCodeVersion(7);
    services.tills->SaveFile();
    const QByteArray before = folder.home.read("Corvix.trm");
    EXPECT_TRUE(services::KMInit(&sendCallback));
    EXPECT_EQ(folder.home.read("Corvix.trm"), before);
    EXPECT_TRUE(folder.activity().isEmpty());
}

TEST_F(KMBridge, SqlModeReportsThePseudoTillToTheBackOffice) {
    folder.install("Fenlow");
    services.sql = true;
    services.option145 = QStringLiteral("  Deutsch ");
    EXPECT_TRUE(services::KMInit(&sendCallback));
    EXPECT_EQ(lastCall("Fenlow:InitKM"), "callback " + tillstore::ProgramVersionText() + " Deutsch");
    EXPECT_EQ(services.info, QStringList{"65535 123,253,0,0,,,"});
    EXPECT_NE(services.tills->FindRecord(65535), nullptr);
}

TEST_F(KMBridge, WithoutACallbackOnlyTheLibraryIsLookedFor) {
    folder.install("Fenlow");
    EXPECT_TRUE(services::KMInit(nullptr));
    EXPECT_TRUE(folder.calls().isEmpty());
    EXPECT_EQ(services.tills->FindRecord(65535), nullptr);
}

TEST_F(KMBridge, WithoutTheLibrariesEveryBridgeDoesNothing) {
    const QByteArray before = folder.home.read("Corvix.trm");
    addPlu(5, "Soup", 0);
    const uint8_t message[] = {5, 1, 2};
    EXPECT_FALSE(services::KMInit(&sendCallback));
    services::KMInitPrintFunc(&services::KMPrintCallback);
    services::KMPassMessage(3, message, 3);
    services::KMNotifyTill(3, true, 1, "Till 3");
    EXPECT_FALSE(services::KMSendPLUs());
    EXPECT_FALSE(services::KMSendTills());
    EXPECT_FALSE(services::KMSendGroups());
    const uint8_t block[13] = {1, 0, 1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 0};
    services::KMSendSaleItems(3, block, sizeof block, 31, true, 1);
    services::BanquetInit(&sendCallback, 2);
    services::BanquetPassMessage(3, message, 3);
    services::BanquetNotifyTill(3, true);
    EXPECT_EQ(services.tills->FindRecord(65535), nullptr);
    EXPECT_EQ(folder.home.read("Corvix.trm"), before);
    EXPECT_TRUE(folder.activity().isEmpty());
    EXPECT_TRUE(folder.calls().isEmpty());
}

TEST_F(KMBridge, MessagesAndNoticesReachTheLibraries) {
    folder.install("Fenlow");
    folder.install("Harrick");
    const uint8_t message[] = {0x85, 1, 2};
    services::KMInitPrintFunc(&services::KMPrintCallback);
    services::KMPassMessage(12, message, 3);
    services::KMNotifyTill(12, false, 14, "Bar");
    services::BanquetInit(&sendCallback, 4);
    services::BanquetPassMessage(9, message, 2);
    services::BanquetNotifyTill(9, true);
    EXPECT_EQ(folder.calls(), (QStringList{"Fenlow:InitKMPrintFunc callback", "Fenlow:KMMsgRcv 12 850102 0 0",
                                           "Fenlow:KMTillNotify2 12 0 14 Bar",
                                           "Harrick:InitBanquet callback 4 " + tillstore::ProgramVersionText(),
                                           "Harrick:BanquetMsgRcv 9 8501 0 0", "Harrick:BanquetTillNotify 9 1"}));
}

TEST_F(KMBridge, AllPlusGoWithAHeaderEntry) {
    folder.install("Fenlow");
    addCategory(3, 12, 1);
    addCategory(4, 13, 0);
    addPlu(5, "Soup of the day, large", 3);
    addPlu(7, "Bread", 4);
    addPlu(9, "Water", 99);  // its category is missing
    EXPECT_TRUE(services::KMSendPLUs());
    const QByteArray expected = pluEntry(1, 65535, "", 0, 0) + pluEntry(0, 5, "Soup of the day,", 12, 1) +
                                pluEntry(0, 7, "Bread", 13, 0) + pluEntry(0, 9, "Water", 0, 0);
    EXPECT_EQ(lastCall("Fenlow:KMPLURcv"), "4 " + QString::fromLatin1(expected.toHex()));

    QByteArray list(400, '\0');
    platform::ByteView(list).setI32(0, -1);
    EXPECT_TRUE(services::KMSendPLUs(platform::ByteView(list)));
    EXPECT_EQ(lastCall("Fenlow:KMPLURcv"), "4 " + QString::fromLatin1(expected.toHex()));
}

TEST_F(KMBridge, APendingListSendsItsPlusAndIsCleared) {
    folder.install("Fenlow");
    addPlu(5, "Soup", 0);
    addPlu(7, "Bread", 0);
    QByteArray list(400, '\0');
    platform::ByteView v(list);
    v.setI32(0, 5);
    v.setI32(8, 7);
    v.setI32(12, 8);  // no such PLU
    EXPECT_TRUE(services::KMSendPLUs(v));
    EXPECT_EQ(lastCall("Fenlow:KMPLURcv"),
              "2 " + QString::fromLatin1((pluEntry(0, 5, "Soup", 0, 0) + pluEntry(0, 7, "Bread", 0, 0)).toHex()));
    EXPECT_EQ(list, QByteArray(400, '\0'));

    v.setI32(0, 30);
    v.setI32(4, 31);
    const int before = folder.calls().size();
    EXPECT_FALSE(services::KMSendPLUs(v));
    EXPECT_EQ(folder.calls().size(), before);
}

TEST_F(KMBridge, TillsAndGroupsGoWithTheirHeaderEntries) {
    folder.install("Fenlow");
    addTill(3, "Front bar till number one", 1);
    addTill(65535, "KM Module", 253);
    for (auto [number, name] : {std::pair{2, "Mains"}, std::pair{4, "Desserts"}}) {
        tillstore::Record<tillstore::GroupStruct> g;
        g.setNumber(uint16_t(number));
        g.setName(QString::fromLatin1(name));
        services.groups->AddRecord(g.data(), g.data(), true);
    }
    EXPECT_TRUE(services::KMSendTills());
    EXPECT_TRUE(services::KMSendGroups());

    auto till = [](uint8_t kind, int32_t id, const char* name, uint8_t type) {
        QByteArray e(services::kmrecord::till::kSize, '\0');
        platform::ByteView v(e);
        v.setU8(services::kmrecord::till::kKind, kind);
        v.setI32(services::kmrecord::till::kTillId, id);
        v.setText(services::kmrecord::till::kName, 16, QString::fromLatin1(name));
        v.setU8(services::kmrecord::till::kDeviceType, type);
        return e;
    };
    auto group = [](uint8_t kind, uint16_t number, const char* name) {
        QByteArray e(services::kmrecord::group::kSize, '\0');
        platform::ByteView v(e);
        v.setU8(services::kmrecord::group::kKind, kind);
        v.setU16(services::kmrecord::group::kNumber, number);
        v.setText(services::kmrecord::group::kName, 16, QString::fromLatin1(name));
        return e;
    };
    EXPECT_EQ(lastCall("Fenlow:KMTillRcv"),
              "3 " + QString::fromLatin1(
                         (till(1, -1, "", 0) + till(0, 3, "Front bar till n", 1) + till(0, 65535, "KM Module", 253))
                             .toHex()));
    EXPECT_EQ(lastCall("Fenlow:KMGroupRcv"),
              "3 " + QString::fromLatin1(
                         (group(1, 65535, "") + group(0, 2, "Mains") + group(0, 4, "Desserts")).toHex()));
}

namespace {
// A sale block: sale number, item count, then (PLU, quantity, amount) items.
QByteArray saleBlock(uint16_t sale, std::initializer_list<std::tuple<uint16_t, int16_t, int32_t>> items) {
    QByteArray b(int(services::kmrecord::saleblock::kItems + items.size() * 8), '\0');
    platform::ByteView v(b);
    v.setU16(0, sale);
    v.setU8(2, uint8_t(items.size()));
    size_t at = 5;
    for (auto [plu, qty, amount] : items) {
        v.setU16(at, plu);
        v.setI16(at + 2, qty);
        v.setI32(at + 4, amount);
        at += 8;
    }
    return b;
}
QString pairs(std::initializer_list<std::pair<int16_t, uint16_t>> ps) {
    QByteArray out;
    for (auto [qty, plu] : ps) {
        QByteArray p(4, '\0');
        platform::ByteView v(p);
        v.setI16(0, qty);
        v.setU16(2, plu);
        out += p;
    }
    return QString::fromLatin1(out.toHex());
}
} // namespace

TEST_F(KMBridge, SaleItemsFoldModifiersSkipHighPlusAndSignTheQuantity) {
    folder.install("Fenlow");
    const QByteArray first = saleBlock(41, {{20005, 1, 500}, {40000, 1, 100}, {20000, 1, 100}, {8, 2, -900}});
    const QByteArray second = saleBlock(41, {{39999, 3, 300}});
    services::KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(first.constData()), size_t(first.size()), 62, false, 1);
    EXPECT_TRUE(folder.calls().isEmpty());
    KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(second.constData()), size_t(second.size()), 62, true, 1);
    EXPECT_EQ(folder.calls(), QStringList{"Fenlow:KMSaleRcv 6 41 1 3 " + pairs({{1, 5}, {-2, 8}, {3, 19999}}) + " 0"});
    EXPECT_TRUE(folder.activity().isEmpty());
}

TEST_F(KMBridge, SaleItemsBeyondTheBufferAreDroppedWithALine) {
    folder.install("Fenlow");
    const QByteArray block = saleBlock(7, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}});
    services::KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 2, false, 0);
    KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 2, true, 0);
    EXPECT_EQ(folder.calls(), QStringList{"Fenlow:KMSaleRcv 6 7 0 2 " + pairs({{1, 1}, {1, 2}}) + " 0"});
    EXPECT_EQ(folder.activity(), QStringList{"Kitchen monitor: 4 items of sale 7 from till 6 dropped, more than 2"});

    // The next sale starts with a buffer of its own.
    KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 3, true, 0);
    EXPECT_EQ(folder.calls().last(), "Fenlow:KMSaleRcv 6 7 0 3 " + pairs({{1, 1}, {1, 2}, {1, 3}}) + " 0");
}

TEST_F(KMBridge, SaleBlockCountIsNeverReadPastTheBlock) {
    folder.install("Fenlow");
    QFile f(QStringLiteral(SHELL_FIXTURES "kmsale-count-past-block.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray block = f.readAll();  // claims 200 items, holds two
    services::KMSendSaleItems(6, reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 31, true, 0);
    EXPECT_EQ(folder.calls(), QStringList{"Fenlow:KMSaleRcv 6 7 0 2 " + pairs({{1, 1}, {1, 2}}) + " 0"});
}

TEST_F(KMBridge, SendCallbackQueuesOnlyForOnlineTills) {
    Sender sender;
    tillstore::InstallTillMessageQueue(&sender);
    services.online = std::make_unique<tillstore::TActiveTills>(
        tillstore::TActiveTills::OnlineList, tillstore::TActiveTills::Setup{services.tills.get(), nullptr, nullptr, "h"});
    addTill(4, "Bar", 1);
    tillstore::SRMStruct out;
    services.online->TillOnline(out, 4, 11, false, 2, "127.0.0.2");
    const uint8_t data[] = {0xAB, 0xCD};
    EXPECT_EQ(services::ModuleSendToTill(5, data, 2, 7, 8), 0);
    EXPECT_EQ(services::ModuleSendToTill(4, data, 2, 7, 8), 1);
    EXPECT_EQ(sender.sent, QStringList{"queue 22 7 8 4 abcd 127.0.0.2 1 12"});
}

TEST_F(KMBridge, PrintCallbackPrintsOnLocalAndRemoteJournalPrinters) {
    Sender sender;
    tillstore::InstallLocalPortTextSender(&sender);
    services.online = std::make_unique<tillstore::TActiveTills>(
        tillstore::TActiveTills::OnlineList, tillstore::TActiveTills::Setup{services.tills.get(), nullptr, nullptr, "h"});
    tillstore::Record<tillstore::AreaStruct> area;
    area.setNumber(2);
    area.setReceiptTrailer(" - thank you");
    services.areas->AddRecord(area.data(), area.data(), true);

    tillstore::TillStruct till = addTill(4, "Kitchen", 1, 2);
    till.port(0).setPort(2);
    till.port(0).setDeviceKind(9);
    till.port(1).setPort(1);
    till.port(1).setDeviceKind(3);  // not a journal printer
    till.port(2).setPort(5);
    till.port(2).setDeviceKind(int32_t((3u << 24) | (9u << 16) | 8u));  // till 8's journal printer on port 3
    till.port(3).setPort(5);
    till.port(3).setDeviceKind(int32_t((1u << 24) | (9u << 16) | 9u));  // not reached
    addTill(8, "Bar", 1);
    addTill(9, "Lounge", 1);

    EXPECT_EQ(services::KMPrintCallback(4, "Order 12"), 0);  // not online
    tillstore::SRMStruct out;
    services.online->TillOnline(out, 4, 11, false, 0, "127.0.0.2");
    EXPECT_EQ(services::KMPrintCallback(4, "Order 12"), 1);
    EXPECT_EQ(sender.sent.size(), 1);  // till 8 is not online: no remote print
    services.online->TillOnline(out, 8, 11, false, 0, "127.0.0.3");
    services.online->TillOnline(out, 9, 11, false, 0, "127.0.0.4");
    sender.sent.clear();
    EXPECT_EQ(services::KMPrintCallback(4, "Order 12"), 1);
    EXPECT_EQ(sender.sent, (QStringList{"print 4 3 Order 12 - thank you", "print 8 4 Order 12 - thank you"}));
    EXPECT_EQ(services::KMPrintCallback(5, "x"), 0);
}

TEST(ProgramLanguageTest, EnglishUnlessTheBackOfficeNamesAnother) {
    Services s;
    services::SetModuleBridgeServices(&s);
    EXPECT_EQ(services::ProgramLanguage(), "English");
    s.option145 = QStringLiteral("French");
    EXPECT_EQ(services::ProgramLanguage(), "English");  // file mode
    s.sql = true;
    EXPECT_EQ(services::ProgramLanguage(), "French");
    s.option145 = QStringLiteral("   ");
    EXPECT_EQ(services::ProgramLanguage(), "English");
    SetModuleBridgeServices(nullptr);
}

TEST(DataAccessModuleModeTest, MissingExportIsReportedOnce) {
    shelltest::StandInFolder folder;
    services::CallDataAccessModuleMode(1);
    CallDataAccessModuleMode(1);
    EXPECT_EQ(folder.activity(),
              QStringList{"Unable to load function DataAccessModuleMode: no library libQuenby.so is installed"});
}

TEST(MessagingBridges, CommunicationsStartInitialisesBothLibrariesInOrder) {
    shelltest::StandInFolder folder;
    folder.install("Fenlow");
    folder.install("Harrick");
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const tillstore::SystemSettingsStruct saved = settings;
    settings.setEditionFlags(1u << 10);
    settings.setBanquetConnections(3);
    settings.setCorporateLink(1);
    services::StartMessagingBridges();
    settings = saved;
    const QString version = tillstore::ProgramVersionText();
    EXPECT_EQ(folder.calls(), (QStringList{"Harrick:InitBanquet callback 3 " + version,
                                           "Fenlow:InitKM callback " + version + " English",
                                           "Fenlow:InitKMPrintFunc callback"}));
    // The corporate link's module mode belongs to the SQL-mode steps of the
    // start of communications: file mode binds nothing of the data-access
    // module, so nothing is missing either.
    EXPECT_TRUE(folder.activity().isEmpty()) << folder.activity().join('\n').toStdString();
}

TEST(MessagingBridges, BanquetCountNeedsItsEditionBit) {
    shelltest::StandInFolder folder;
    folder.install("Harrick");
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const tillstore::SystemSettingsStruct saved = settings;
    settings.setEditionFlags(0);
    settings.setBanquetConnections(3);
    settings.setCorporateLink(0);
    services::StartMessagingBridges();
    settings = saved;
    EXPECT_EQ(folder.calls(), QStringList{"Harrick:InitBanquet callback 0 " + tillstore::ProgramVersionText()});
    EXPECT_TRUE(folder.activity().isEmpty());
}

TEST(ProgramLanguageTest, ProgramsOwnOptionLookUpByDefault) {
    services::SetModuleBridgeServices(nullptr);
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const uint8_t sql = settings.sqlMode();
    settings.setSqlMode(1);
    services::Hooks().systemOption = [](int id) -> std::optional<QString> {
        if (id == 145) return QStringLiteral("Italiano ");
        return std::nullopt;
    };
    EXPECT_EQ(services::ProgramLanguage(), "Italiano");
    Hooks().systemOption = nullptr;
    EXPECT_EQ(services::ProgramLanguage(), "English");
    settings.setSqlMode(sql);
}
