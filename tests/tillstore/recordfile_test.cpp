/*
 * Checks the 150-byte header of record files both ways: lists and BuildHeader write it, and
 * ReadLayout reads its layout block back. Bytes 0 to 99 hold readable text, 100 to 139 the layout
 * block and 140 to 149 the start of the title. Title and date order come from settings shared by
 * the whole program, so tests that change them put the old value back. A fixed clock makes the
 * date in the text predictable.
 */
#include <gtest/gtest.h>
#include "corvixversion.h"
#include "platform/clock.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordfile.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;
using namespace storefixtures;

namespace {
struct DayFirst {
    // The old value is read before the body changes the setting. The destructor puts it back even
    // when an ASSERT leaves the test early.
    explicit DayFirst(bool on) : was(SystemSettings().DayFirstDates()) { SystemSettings().SetDayFirstDates(on); }
    ~DayFirst() { SystemSettings().SetDayFirstDates(was); }
    bool was;
};
} // namespace

TEST(RecordFile, NewListWritesTheCurrentHeader) {
    testsupport::TempProgramFolder tmp;
    FixedClock clock(QDateTime(QDate(2021, 3, 5), QTime(9, 30)));
    platform::ScopedClock useClock(&clock);
    DayFirst order(true);

    // No file exists yet, so the constructor writes one that is a header and nothing else. The
    // distinct 24, 20 and 3 reappear at 124, 128 and 132, where a mix-up would show.
    ListStruct list("TP_t.tmp", 51, 24, 7, "new.cat", true, 0, 2, nullptr, 2, 2, 20, 3);
    const QByteArray f = tmp.read("new.cat");
    ASSERT_EQ(f.size(), 150);

    // The readable text: title, CR LF, date, version, end-of-text mark.
    const QByteArray text = "Corvix system file \r\n05-03-2021, Version " CORVIX_VERSION_TEXT "\x1A";
    EXPECT_EQ(f.left(text.size()), text);
    EXPECT_EQ(f.mid(text.size(), 100 - text.size()), QByteArray(100 - text.size(), '\0'));

    EXPECT_EQ(f.mid(100, 7), QByteArray("721205\0", 7));
    EXPECT_EQ(f.mid(107, 12), QByteArray(12, '\0'));
    EXPECT_EQ(uint8_t(f[119]), 0);        // legacy build byte
    EXPECT_EQ(word(f, 120), 0);           // reserved word
    EXPECT_EQ(word(f, 122), 104);         // layout version
    EXPECT_EQ(dword(f, 124), 24u);        // base size
    EXPECT_EQ(dword(f, 128), 20u);        // count offset
    EXPECT_EQ(dword(f, 132), 3u);         // element size
    EXPECT_EQ(dword(f, 136), 48u);        // build
    EXPECT_EQ(f.mid(140, 10), QByteArray("Corvix sys"));
}

TEST(RecordFile, HeaderDateFollowsTheDateOrderSetting) {
    const QDateTime fifthOfMarch(QDate(2021, 3, 5), QTime(12, 0));
    struct Case { bool dayFirst; const char* date; };
    for (const Case c : {Case{true, "05-03-2021"}, Case{false, "03-05-2021"}}) {
        const QByteArray h = recordfile::BuildHeader(8, 0, 1, "Corvix system file ", fifthOfMarch, c.dayFirst);
        // The title takes 19 bytes and CR LF two more, so the date starts at 21.
        EXPECT_EQ(h.mid(21, 10), QByteArray(c.date)) << c.dayFirst;
    }
    // Through a list, with the settings byte itself.
    testsupport::TempProgramFolder tmp;
    FixedClock clock(fifthOfMarch);
    platform::ScopedClock useClock(&clock);
    for (const Case c : {Case{true, "05-03-2021"}, Case{false, "03-05-2021"}}) {
        DayFirst order(c.dayFirst);
        // The byte gets 7 rather than 1, so a value other than 1 has to count as day first too.
        SystemSettings().view().setU8(497, c.dayFirst ? 7 : 0);
        ListStruct list("b.tmp", 10, 8, 1, "order.dat", true, 0, 2, nullptr, 2, 2, 0, 0);
        ASSERT_TRUE(list.SaveFile());
        EXPECT_EQ(tmp.read("order.dat").mid(21, 10), QByteArray(c.date));
    }
}

TEST(RecordFile, TitleComesFromTheEdition) {
    const QString was = RecordFileTitle();
    SetRecordFileTitle("Tapwell system file ");
    const QByteArray h = recordfile::BuildHeader(8, 0, 1, RecordFileTitle(), QDateTime(QDate(2024, 12, 31), QTime()), true);
    // Restored before the checks, so a failure can't leave the other title in force for later
    // tests.
    SetRecordFileTitle(was);
    EXPECT_EQ(h.left(32), QByteArray("Tapwell system file \r\n31-12-2024"));
    EXPECT_EQ(h.mid(140, 10), QByteArray("Tapwell sy"));
}

TEST(RecordFile, OverlongTitleIsCutBeforeTheLayoutBlock) {
    // 120 characters are more than the 100-byte text area holds. The title pushes out the date and
    // version, but must not run into the layout block.
    const QString title(120, 'T');
    const QByteArray h = recordfile::BuildHeader(8, 0, 1, title, QDateTime(QDate(2024, 1, 1), QTime()), true);
    ASSERT_EQ(h.size(), 150);
    EXPECT_EQ(h.left(100), QByteArray(100, 'T'));
    EXPECT_TRUE(recordfile::ReadLayout(h.mid(100, 40)).isCurrent());
}

TEST(RecordFile, LayoutBlockRules) {
    QByteArray block(40, '\0');
    platform::ByteView b(block);
    recordfile::InitListFileLayout(b);
    EXPECT_TRUE(recordfile::ReadLayout(block).isCurrent());
    EXPECT_EQ(dword(block, 24), 0u);

    // A non-zero legacy byte wins over the build at 36.
    QByteArray legacy = block;
    legacy[19] = 47;
    auto info = recordfile::ReadLayout(legacy);
    EXPECT_EQ(info.build, 47u);
    EXPECT_FALSE(info.isCurrent());

    QByteArray older = block;
    platform::ByteView(older).setU16(22, 103);
    EXPECT_FALSE(recordfile::ReadLayout(older).isCurrent());

    // Without the magic text the version counts as 0.
    QByteArray noMagic = block;
    noMagic[0] = 'x';
    info = recordfile::ReadLayout(noMagic);
    EXPECT_FALSE(info.magicOk);
    EXPECT_EQ(info.version, 0);

    // One byte short of a full block counts as having no magic.
    EXPECT_FALSE(recordfile::ReadLayout(QByteArray(39, '\0')).magicOk);
}

TEST(RecordFile, VersionText) { EXPECT_EQ(ProgramVersionText(), CORVIX_VERSION_TEXT); }
