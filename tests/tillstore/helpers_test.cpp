#include <gtest/gtest.h>
#include <cstring>
#include <QComboBox>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeWidget>
#include "platform/activity.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/accessrights.h"
#include "tillstore/attacheddata.h"
#include "tillstore/bitsets.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;

TEST(BitSets, SetTestClearAndMerge) {
    uint8_t set[32] = {};
    SetBit(9, set);
    EXPECT_EQ(set[1], 0x40);
    EXPECT_EQ(TestBit(9, set), 1);
    EXPECT_EQ(TestBit(8, set), 0);
    SetBit(0, set);
    EXPECT_EQ(set[0], 0x80);
    SetBit(255, set);
    EXPECT_EQ(set[31], 0x01);
    ClearBit(9, set);
    EXPECT_EQ(set[1], 0);

    uint8_t target[32], source[32] = {};
    std::memset(target, 0x11, 32);
    source[3] = 0x22;
    MergeBitSet256(target, source);
    EXPECT_EQ(target[3], 0x22);
    EXPECT_EQ(target[4], 0x11) << "a zero source byte leaves the target byte";
    CopyBitSet256(target, source);
    EXPECT_EQ(target[4], 0);

    InitBitSet256(set, true);
    EXPECT_EQ(set[0], 0x80);
    EXPECT_EQ(set[31], 0);
    InitBitSet256(set, false);
    EXPECT_EQ(set[0], 0);
    SetAllBits(set, 2, 4);
    EXPECT_EQ(set[0], 0) << "bit 0 of `on` clear: unchanged";
    SetAllBits(set, 1, 4);
    EXPECT_EQ(set[3], 0xFF);
    EXPECT_EQ(set[4], 0);
}

TEST(BitSets, FlagWords) {
    uint8_t b = 0;
    SetFlag8(1, b);
    EXPECT_EQ(b, 0x40);
    EXPECT_TRUE(TestFlag8(9, b));
    uint16_t w = 0;
    SetFlag16(17, w);
    EXPECT_EQ(w, 0x0002);
    EXPECT_TRUE(TestFlag16(1, w));
    ClearFlag16(1, w);
    EXPECT_EQ(w, 0);
    uint32_t d = 0;
    SetFlag32(33, d);
    EXPECT_EQ(d, 2u);
    EXPECT_TRUE(TestFlag32(1, d));
    EXPECT_FALSE(TestFlag32(0, d));
}

TEST(AccessRights, AllowedIsZero) {
    uint8_t rights[50];
    std::memset(rights, 7, 50);
    EXPECT_EQ(InitAccessRights(rights), rights);
    EXPECT_EQ(std::count(rights, rights + 50, 0), 50);
    DenyAllAccessRights(rights);
    EXPECT_EQ(rights[0], 0);
    EXPECT_EQ(std::count(rights + 1, rights + 50, 1), 49);
    ClearAccessRights(rights);
    EXPECT_EQ(std::count(rights, rights + 50, 0), 50);
}

TEST(SharedHelpers, CopyTextNFillsFixedFields) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    EXPECT_TRUE(CopyTextN("ABCDEF", field, 4));
    EXPECT_EQ(QByteArray(field, 6), QByteArray("ABCDxx"));
    std::memset(field, 'x', sizeof field);
    CopyTextN("AB", field, 4);
    EXPECT_EQ(QByteArray(field, 6), QByteArray("AB\0\0xx", 6));
}

TEST(SharedHelpers, PostActivityLinePassesTheFlagsInOrder) {
    QString got;
    platform::ActivityFlags flags;
    platform::setActivitySink([&](const QString& text, const platform::ActivityFlags& f) {
        got = text;
        flags = f;
    });
    PostActivityLine("x", platform::Status);
    platform::setActivitySink(nullptr);
    EXPECT_EQ(got, "x");
    EXPECT_TRUE(flags.transient);
    EXPECT_TRUE(flags.replacePrevious);
    EXPECT_TRUE(flags.show);
    EXPECT_FALSE(flags.mainList);
}

TEST(SharedHelpers, FindRecordByNumber) {
    ListStruct l(20, 8, 3, true, 0, 2, 2, 2, 0, 0);
    ASSERT_TRUE(l.PutRecord(6, storefixtures::record(6, 60).constData()));
    EXPECT_EQ(FindRecordByNumber(6, l), l.FindRecord(6));
    EXPECT_EQ(FindRecordByNumber(7, l), nullptr);
}

TEST(FileHelpers, OpenReadWriteAndTheirClosingRule) {
    testsupport::TempProgramFolder tmp;
    EXPECT_EQ(OpenProgramFile("absent.dat", O_RDONLY, ShareMode::Exclusive), -1);
    EXPECT_EQ(OpenProgramFile("", O_RDONLY, ShareMode::Exclusive), -1);
    int h = OpenProgramFile("a.dat", O_RDWR | O_CREAT, ShareMode::Exclusive);
    ASSERT_GE(h, 0);
    EXPECT_EQ(OpenProgramFile("a.dat", O_RDWR, ShareMode::Exclusive), -1) << "exclusive";
    ASSERT_TRUE(WriteExact(h, "hello", 5));
    platform::files().seek(h, 0);
    char buf[8];
    ASSERT_TRUE(ReadExact(h, buf, 5));
    EXPECT_EQ(QByteArray(buf, 5), "hello");
    EXPECT_FALSE(ReadExact(h, buf, 1)) << "past the end";
    EXPECT_EQ(h, -1) << "a short read closes the file";
    EXPECT_FALSE(WriteExact(h, "x", 1));

    EXPECT_TRUE(ProgramFileExists("a.dat"));
    EXPECT_EQ(RenameProgramFile("a.dat", "b.dat"), 0);
    EXPECT_FALSE(ProgramFileExists("a.dat"));
    EXPECT_EQ(RenameProgramFile("a.dat", "c.dat"), -1);
    EXPECT_EQ(DeleteProgramFile("b.dat"), 0);
    EXPECT_EQ(DeleteProgramFile("b.dat"), -1);
    EXPECT_EQ(RemoveFilePath(tmp.file("none")), -1);
}

TEST(FileHelpers, ShortWriteClosesTheFile) {
    testsupport::TempProgramFolder tmp;
    int h = OpenProgramFile("w.dat", O_RDWR | O_CREAT, ShareMode::Exclusive);
    ASSERT_GE(h, 0);
    storefixtures::FailingWrites failing(3);
    platform::ScopedFileLayer use(&failing);
    EXPECT_FALSE(WriteExact(h, "hello", 5));
    EXPECT_EQ(h, -1);
}

TEST(FileHelpers, CopyHandleContents) {
    testsupport::TempProgramFolder tmp;
    int none = -1, other = -1;
    EXPECT_FALSE(CopyHandleContents(none, other));
    tmp.write("empty.dat", {});
    int src = OpenProgramFile("empty.dat", O_RDONLY, ShareMode::DenyWrite);
    int dst = OpenProgramFile("out.dat", O_RDWR | O_CREAT | O_TRUNC, ShareMode::Exclusive);
    EXPECT_TRUE(CopyHandleContents(src, dst));
    platform::files().close(src);
    platform::files().close(dst);
    EXPECT_EQ(tmp.read("out.dat").size(), 0);

    QByteArray big(25000, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    tmp.write("big.dat", big);
    src = OpenProgramFile("big.dat", O_RDONLY, ShareMode::DenyWrite);
    platform::files().seek(src, 100);  // the copy starts from the source's start regardless
    dst = OpenProgramFile("out.dat", O_RDWR | O_CREAT | O_TRUNC, ShareMode::Exclusive);
    WriteExact(dst, "HEAD", 4);
    EXPECT_TRUE(CopyHandleContents(src, dst));
    platform::files().close(src);
    platform::files().close(dst);
    EXPECT_EQ(tmp.read("out.dat"), "HEAD" + big);
}

TEST(FileHelpers, SettingsFileFollowsTheBaseNameAndFolder) {
    testsupport::TempProgramFolder tmp;
    QTemporaryDir system;
    const QString wasBase = BaseName();
    SetBaseName("Palomir");
    SystemSettingsStruct block;
    block.view().setU8(497, 1);
    block.view().setU8(4151, 0xAB);

    int h = OpenSystemFile(O_RDWR | O_CREAT, ShareMode::Exclusive);
    ASSERT_GE(h, 0);
    WriteSystemSettings(block, h);
    platform::files().close(h);
    const QByteArray written = tmp.read("Palomir.sys");
    ASSERT_EQ(written.size(), 4152);
    EXPECT_EQ(uint8_t(written[497]), 1);
    EXPECT_EQ(uint8_t(written[4151]), 0xAB);

    SetSettingsInSystemFolder(true);
    SetSystemDirectory(system.path());
    h = OpenSystemFile(O_RDWR | O_CREAT, ShareMode::Exclusive);
    ASSERT_GE(h, 0);
    platform::files().close(h);
    EXPECT_TRUE(QFile::exists(system.path() + "/Palomir.sys"));
    SetSystemDirectory({});
    h = OpenSystemDirectoryFile("other.dat", O_RDWR | O_CREAT, ShareMode::Exclusive);
    platform::files().close(h);
    EXPECT_TRUE(tmp.exists("other.dat")) << "no system folder: the program folder";
    SetSettingsInSystemFolder(false);
    SetBaseName(wasBase);

    int closed = -1;
    WriteSystemSettings(block, closed);
    EXPECT_EQ(closed, -1);
}

TEST(SystemSettingsBlock, SizeAndDateOrderByte) {
    EXPECT_EQ(SystemSettingsStruct::Size, 4152u);
    SystemSettingsStruct s;
    EXPECT_FALSE(s.DayFirstDates());
    s.SetDayFirstDates(true);
    EXPECT_EQ(s.data()[497], 1);
    s.view().setU8(497, 0);
    EXPECT_FALSE(s.DayFirstDates());
    EXPECT_EQ(&SystemSettings(), &SystemSettings());
}

TEST(ListItems, IndexOfIDFallsBackToTheNoneItem) {
    QComboBox box;
    AddComboBoxItem(&box, "None", 0);
    AddComboBoxItem(&box, "One", 1, 10, 100);
    AddComboBoxItem(&box, "Two", 2);
    EXPECT_EQ(ComboBoxIndexOfID(&box, 2), 2);
    EXPECT_EQ(ComboBoxIndexOfID(&box, 7), 0);
    EXPECT_EQ(ComboBoxFindID(&box, 7), -1);
    EXPECT_EQ(ComboBoxFindID(&box, 1), 1);
    EXPECT_EQ(AttachedDataOf(&box, 1)->MLU, 10);
    EXPECT_EQ(AttachedDataOf(&box, 1)->PLV, 100);
    EXPECT_EQ(AttachedDataOf(&box, 1)->STR, QString());

    QComboBox noNone;
    AddOvcComboBoxItem(&noNone, "Five", 5);
    AddOvcComboBoxItem(&noNone, "Six", 6);
    EXPECT_EQ(OvcComboBoxIndexOfID(&noNone, 9), 0);
    noNone.addItem("bare");  // no data object: counts as ID 0
    EXPECT_EQ(OvcComboBoxIndexOfID(&noNone, 9), 2);

    for (QComboBox* b : {&box, &noNone})
        for (int i = 0; i < b->count(); ++i) delete AttachedDataOf(b, i);
}

TEST(ListItems, TextLookUpAndOtherControls) {
    QComboBox box;
    AddComboBoxItem(&box, "A", 3);
    AttachedDataOf(&box, 0)->SetSTR("Alpha");
    AddComboBoxItem(&box, "None", 0);
    EXPECT_EQ(ComboBoxIndexOfText(&box, "Alpha"), 0);
    EXPECT_EQ(ComboBoxIndexOfText(&box, "alpha"), 1) << "case counts; falls back to the none item";
    for (int i = 0; i < box.count(); ++i) delete AttachedDataOf(&box, i);

    QListWidget list;
    AddListBoxItem(&list, "First", 1, 0, 0, 42);
    AddListBoxItem(&list, "Second", 2);
    EXPECT_EQ(AttachedDataOf(&list, 0)->STR, "First");
    EXPECT_EQ(AttachedDataOf(&list, 0)->Extra, 42);
    EXPECT_EQ(ListBoxIndexOfID(&list, 2), 1);
    DeleteListBoxItem(&list, 0);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(ListBoxIndexOfID(&list, 2), 0);
    DeleteListBoxItem(&list, 0);

    QListWidget checks;
    InsertCheckListBoxItem(&checks, "Old", 1);
    InsertCheckListBoxItem(&checks, "New", 2);
    EXPECT_EQ(checks.item(0)->text(), "New");
    EXPECT_TRUE(checks.item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(CheckListBoxFindID(&checks, 1), 1);
    EXPECT_EQ(CheckListBoxFindID(&checks, 5), -1);
    while (checks.count()) DeleteListBoxItem(&checks, 0);

    QStandardItemModel strings;
    AddStringsItem(&strings, "x", 8);
    AddStringsItem(&strings, "y", 0);
    EXPECT_EQ(strings.data(strings.index(0, 0)).toString(), "x");
    EXPECT_EQ(StringsIndexOfID(&strings, 8), 0);
    EXPECT_EQ(StringsIndexOfID(&strings, 9), 1);
    for (int i = 0; i < strings.rowCount(); ++i) delete AttachedDataOf(&strings, i);

    QTreeWidget tree;
    AddTreeListNode(&tree, "root", 1);
    QTreeWidgetItem* last = AddTreeListNode(&tree, "end", 2, 3, 4);
    EXPECT_EQ(tree.topLevelItem(1), last);
    EXPECT_EQ(last->text(0), "end");
    EXPECT_EQ(AttachedDataOf(last)->PLV, 4);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) delete AttachedDataOf(tree.topLevelItem(i));
}
