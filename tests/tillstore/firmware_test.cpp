// The version scan of till code images and the code version check.

#include <gtest/gtest.h>

#include "tests/support/tempfolder.h"
#include "tillstore/firmware.h"
#include "tillstore/tillrecords.h"

using namespace tillstore;

namespace {

QByteArray image(const char* marks) {
    QByteArray b(64, char(0xEE));
    b += marks;
    b += QByteArray(64, char(0xEE));
    return b;
}

struct ScanCase {
    const char* what;
    QByteArray image;
    int kind;
    bool ok;
    uint16_t version, build, family;
};

TEST(FirmwareScan, FindsTheVersionTagAndTheFamilyMarker) {
    const ScanCase cases[] = {
        {"tag 5.12 revision A, kind 1", image("5.12AKELVO"), 1, true, 512, 'A', 0},
        {"the same image as kind 12", image("5.12AKELVO"), 12, false, 0, 0, 0},
        {"BQ marker, no tag, kind 12", image("BQ-1.02.03-KVZ"), 12, true, 0, 10203, 2},
        {"BQ marker asked as kind 1", image("BQ-1.02.03-KVZ"), 1, false, 0, 0, 2},
        {"tag 4.99 is not accepted", image("4.99AKELVO"), 1, false, 0, 0, 0},
        {"tag without the maker", image("5.12AKELVA"), 1, false, 0, 0, 0},
        {"tag value 501 counts", image("5.01xKELVO"), 1, true, 501, 'x', 0},
        {"marker then tag", image("KM-2.10.04-KVZ..6.20BKELVO"), 12, true, 620, 21004, 3},
        {"tag then marker: the revision is the build", image("5.12AKELVO..SR-1.02.03-KVZ"), 1, true, 512, 'A', 0},
        {"tag then marker is no kind 12 image", image("6.20BKELVO..BQ-1.00.07-KVZ"), 12, false, 0, 0, 0},
        {"SR ROM ends the walk", image("SR-3.01.02-ROM..6.20BKELVO"), 12, true, 0, 30102, 1},
        {"first accepted tag wins", image("4.10AKELVO 5.55CKELVO 6.66DKELVO"), 1, true, 555, 'C', 0},
        {"marker cut short at the end", QByteArray("xxBQ-1.02.03-KV"), 12, false, 0, 0, 0},
        {"tag cut short at the end", QByteArray("5.12AKELV"), 1, false, 0, 0, 0},
        {"no check asked", image("nothing"), 0, true, 0, 0, 0},
    };
    for (const ScanCase& c : cases) {
        uint16_t v = 9, b = 9, f = 9;
        EXPECT_EQ(ScanFirmwareBytes(c.image, v, b, c.kind, f), c.ok) << c.what;
        EXPECT_EQ(v, c.version) << c.what;
        EXPECT_EQ(b, c.build) << c.what;
        EXPECT_EQ(f, c.family) << c.what;
    }
}

TEST(FirmwareScan, ReadsTheCodeFile) {
    testsupport::TempProgramFolder folder;
    folder.write(QStringLiteral("till.ram"), image("5.12AKELVO"));
    uint16_t v, b, f;
    EXPECT_TRUE(ScanFirmwareImage(folder.file(QStringLiteral("till.ram")), v, b, 1, f));
    EXPECT_EQ(v, 512);
    EXPECT_EQ(b, 65);
    EXPECT_FALSE(ScanFirmwareImage(QString(), v, b, 1, f));
    EXPECT_TRUE(ScanFirmwareImage(folder.file(QStringLiteral("missing.ram")), v, b, 0, f)) << "kind 0 reads nothing";
    EXPECT_THROW(ScanFirmwareImage(folder.file(QStringLiteral("missing.ram")), v, b, 1, f), FirmwareFileError);
}

TEST(TillCodeVersionCheck, ComparesVersionAndBuild) {
    struct Case { uint8_t type; uint16_t required, requiredBuild, reported, reportedBuild; int differs; };
    const Case cases[] = {
        {1, 512, 'B', 512, 0x0141, 1}, {1, 512, 'B', 512, 0x0142, 0}, {1, 512, 0, 511, 0, 1},
        {1, 512, 32, 512, 0x0141, 0},  {1, 0, 'B', 100, 0, 0},        {7, 512, 'B', 1, 0, 0},
        {9, 512, 0, 1, 0, 0},          {1, 512, 10203, 512, 10203, 0}, {1, 512, 10203, 512, 10204, 1},
    };
    for (const Case& c : cases) {
        Record<TillStruct> t;
        t.setDeviceTypeByte(c.type);
        t.setRequiredCodeVersion(c.required);
        t.setRequiredSubVersion(c.requiredBuild);
        t.setCodeVersion(c.reported);
        t.setBuild(c.reportedBuild);
        EXPECT_EQ(TillCodeVersionDiffers(t), c.differs)
            << int(c.type) << " " << c.required << "/" << c.requiredBuild << " vs " << c.reported << "/" << c.reportedBuild;
    }
}

} // namespace
