// The approval software's terminal definitions built from the templates.
#include <gtest/gtest.h>
#include <QDir>

#include "cards/terminalconfig.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

using namespace cards;

// Every test starts with default settings, an empty set of record stores and a temporary program
// folder that holds the master text and the terminal template.
class TerminalConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        QDir().mkpath(folder.file("pb"));
        // The master text has no line end of its own, so the line breaks expected before "Define
        // Terminals" come from the builder.
        folder.write("pbconfig.mas", "[Master]\r\nPort=1");
        folder.write("terminal.tpl", "Lane=A\r\n");
    }
    void TearDown() override { tillstore::RecordStores::install(nullptr); }
    void addTill(uint16_t id) {
        std::vector<uint8_t> t(tillstore::TillStruct::Size, 0);
        // The struct is a view over the zeroed buffer: setting the ID writes into the bytes that
        // are then added.
        tillstore::TillStruct(platform::ByteView(t.data(), t.size())).setTillId(id);
        tillstore::RecordStores::instance()->tills().AddRecord(t.data(), t.data(), true);
    }
    testsupport::TempProgramFolder folder;
};

// The gap in the IDs 1, 2 and 5 shows that the Terminal number is the till's ID, not a running
// count.
TEST_F(TerminalConfigTest, MasterHeaderAndOneEntryPerTill) {
    for (uint16_t id : {1, 2, 5}) addTill(id);
    ASSERT_TRUE(BuildTerminalConfig(folder.file("pb/"), folder.path()));
    EXPECT_EQ(folder.read("pb/pbconfig.cfg"), QByteArray("[Master]\r\nPort=1"
                                                         "\r\n\r\nDefine Terminals\r\n\r\n"
                                                         "\r\nTerminal=1\r\nLane=A\r\n"
                                                         "\r\nTerminal=2\r\nLane=A\r\n"
                                                         "\r\nTerminal=5\r\nLane=A\r\n"));
}

// A missing target folder is not created. Without the template the build fails and the
// configuration reads back empty, so the header from the first build does not survive.
TEST_F(TerminalConfigTest, EmptyStoreMissingFolderAndMissingTemplate) {
    ASSERT_TRUE(BuildTerminalConfig(folder.file("pb/"), folder.path()));
    EXPECT_EQ(folder.read("pb/pbconfig.cfg"), QByteArray("[Master]\r\nPort=1\r\n\r\nDefine Terminals\r\n\r\n"));
    EXPECT_FALSE(BuildTerminalConfig(folder.file("gone/"), folder.path()));
    EXPECT_FALSE(folder.exists("gone/pbconfig.cfg"));
    QFile::remove(folder.file("terminal.tpl"));
    EXPECT_FALSE(BuildTerminalConfig(folder.file("pb/"), folder.path()));
    EXPECT_EQ(folder.read("pb/pbconfig.cfg"), QByteArray());
}
