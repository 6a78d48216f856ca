// The member dialog driven through its grid and edits, saved by OK into the
// real customer file, tblCustomer and the member index.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "setup/tills/fMember.h"
#include "tests/setup/tills/membersite.h"
#include "tests/support/accessibility.h"

using namespace tillstest;
using setup::tills::TfrmMember;
using tillstore::CustomerStruct;

namespace {

// Drives TfrmMember with clicks and edits against a MemberSite, then reads the live customer
// store, its file, tblCustomer and the member index to see what OK or Cancel left behind. The
// dialog edits working records, while a test may write to the live record through cust() as a till
// would, so the checks show whose value wins for a field. A view from cust() points into store
// memory: setting a field through it changes the record in place. Records are looked up again
// after OK instead of being kept across it.
CustomerStruct cust(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }

// Holds the dialog with its two message hooks replaced by lists, so that a message can be compared
// as data. The hooks capture this, so a Dialog must stay where it was built.
struct Dialog {
    explicit Dialog(MemberSite& site) : dlg(nullptr, site.data.get()) {
        dlg.ShowSaveError = [this](const QString& t) { errors << t; };
        dlg.ShowWarning = [this](const QString& t) { warnings << t; };
        dlg.show();
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    // setText() emits neither textEdited nor editingFinished, so the signal that ends an edit is
    // emitted by hand once the text is in place.
    void typeInto(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->setText(text);
        emit e->editingFinished();
    }
    TfrmMember dlg;
    QStringList errors, warnings;
};

} // namespace

// Two writers meet on one record: the dialog changes the limit, and a till changes the points
// after the dialog has opened. 12.345 becomes 1234 hundredths, with the third decimal dropped, and
// is stored as -1234. The points must stay 777 and not fall back to the 120 the dialog started
// from.
TEST(MemberDialog, LimitIsStoredNegatedWhileTheTillsPointsSurviveOK) {
    MemberSite site;
    {
        Dialog d(site);
        selectRow(d.dlg.tblMember, 12);
        d.typeInto(d.dlg.txtAccLimit, QStringLiteral("12.345"));
        // A till posts points to the same member meanwhile.
        cust(site.customers().FindRecord(12)).setPointsBalance(777.0);
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    const CustomerStruct c = cust(site.customers().FindRecord(12));
    EXPECT_EQ(c.bytes().i32(196), -1234);
    EXPECT_EQ(c.pointsBalance(), 777.0);
    EXPECT_EQ(site.rows("select \"Limit\" from tblCustomer where ID = 12"), QStringList{"-1234"});
    // The file holds the same: the record as a fresh load reads it.
    const tillstore::StoreSpec& s = tillstore::SpecOf(tillstore::StoreKind::Customer);
    // Loads the saved file into a separate store, so the checks below see what was written and not
    // what the live store has in memory. The test set the 777 in memory alone, so finding it here
    // shows that OK saved the merged record.
    ListStruct fresh(QStringLiteral("TP_check.tmp"), s.capacity, s.recordSize, s.code, site.customers().FileName(),
                     s.keyed, s.keyOffset, s.keyLength, nullptr, s.flagOffset, s.flagLength, s.countOffset,
                     s.elementSize);
    uint8_t* stored = fresh.FindRecord(12);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(cust(stored).bytes().i32(196), -1234);
    EXPECT_EQ(cust(stored).pointsBalance(), 777.0) << "offset 288 holds the till's points";
}

TEST(MemberDialog, RenumberingTwelveToThirtyMovesDataRowAndIndex) {
    MemberSite site;
    {
        Dialog d(site);
        selectRow(d.dlg.tblMember, 12);
        const int row = rowOfKey(d.dlg.tblMember, 12);
        // 0 is no valid number and 20 belongs to the other member, so the cell must refuse both.
        // The row index stays good for the accepted edit to 30.
        for (const char* refused : {"0", "20"})
            EXPECT_FALSE(editCell(d.dlg.tblMember, row, 0, QString::fromLatin1(refused))) << refused;
        ASSERT_TRUE(editCell(d.dlg.tblMember, row, 0, QStringLiteral("30")));
        // The grid already shows 30, but the live store still knows the member as 12, so the
        // points land there and OK has to carry them across to 30.
        cust(site.customers().FindRecord(12)).setPointsBalance(55.5);
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    EXPECT_EQ(site.customers().FindRecord(12), nullptr);
    const CustomerStruct c = cust(site.customers().FindRecord(30));
    EXPECT_EQ(c.name(), QStringLiteral("Member 12"));
    EXPECT_EQ(c.pointsBalance(), 55.5);
    EXPECT_EQ(c.accountBalance(), 6000);
    EXPECT_EQ(site.rows("select ID from tblCustomer order by ID"), (QStringList{"20", "30"}));
    // The index leads from the member number, which did not change, to the record number, which
    // did: 1012 led to 12 before and must now lead to 30.
    EXPECT_EQ(site.stores().memberIndex().Lookup(1012), 30);
}

// The cases share one dialog, so their order matters: the three refused ones come first and must
// leave 1012 in the record, then 4321 replaces it and 0 clears it. Though the message gives the
// range as 1 - 999999999, 0 is accepted.
TEST(MemberDialog, MemberNumberChecksRefuseWithTheirMessages) {
    struct Case {
        const char* typed;
        const char* message;   // null: accepted
        uint32_t stored;
    };
    MemberSite site;
    Dialog d(site);
    selectRow(d.dlg.tblMember, 12);
    for (Case c : {Case{"1000000000", "Invalid ID (Range:1 - 999999999)", 1012},
                   Case{"1020", "ID already exists", 1012}, Case{"abc", "Invalid ID (Range:1 - 999999999)", 1012},
                   Case{"4321", nullptr, 4321}, Case{"0", nullptr, 0}}) {
        SCOPED_TRACE(c.typed);
        // Without this the messages of earlier cases would pile up and the exact comparison of the
        // list would fail.
        d.warnings.clear();
        d.typeInto(d.dlg.txtLoyNo, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.warnings, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_EQ(cust(static_cast<uint8_t*>(d.dlg.tblMember->GetCurrentItem())).MemberID(), c.stored);
    }
}

// A phone number does not concern the tills, so OK saves the member but must not replace the till
// store. Both the address of the store object and the bytes of its file are compared, since a
// store swapped for an equal copy would leave the bytes the same.
TEST(MemberDialog, AnOKWithNoEditThatFlagsATillLeavesTheTillStoreAndItsFile) {
    MemberSite site;
    const ListStruct* tillsBefore = &site.tills();
    const QByteArray tillBytes = site.files().value(site.tills().FileName());
    // value() gives an empty array for an unknown name, and two empty arrays would compare equal
    // at the end.
    ASSERT_FALSE(tillBytes.isEmpty());
    {
        Dialog d(site);
        selectRow(d.dlg.tblMember, 20);
        d.dlg.txtPhoneH->setFocus();
        d.dlg.txtPhoneH->clear();
        // Key presses emit textEdited, which setText() does not, so this edit takes the path of a
        // user typing.
        QTest::keyClicks(d.dlg.txtPhoneH, QStringLiteral("555"));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    EXPECT_EQ(cust(site.customers().FindRecord(20)).homePhone(), QStringLiteral("555"));
    EXPECT_EQ(&site.tills(), tillsBefore);
    EXPECT_EQ(site.files().value(site.tills().FileName()), tillBytes);
}

TEST(MemberDialog, CancelLeavesFilesAndTablesAsTheyWere) {
    MemberSite site;
    const QMap<QString, QByteArray> files = site.files();
    const QStringList rows = site.rows("select ID, Name, \"Limit\" from tblCustomer order by ID", 3);
    {
        Dialog d(site);
        selectRow(d.dlg.tblMember, 20);
        d.typeInto(d.dlg.txtAccLimit, QStringLiteral("50"));
        QTest::mouseClick(d.dlg.tblMember->btnAdd, Qt::LeftButton);
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(site.files(), files);
    EXPECT_EQ(site.rows("select ID, Name, \"Limit\" from tblCustomer order by ID", 3), rows);
}

// Runs once with members 12 and 20 and once with an empty list. Both runs reach the add click with
// no rows left, so the same checks hold after it: one row, pages on, no warning.
TEST(MemberDialog, ThePagesAreOnWhileTheListHasRowsAndOffWithout) {
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows);
        MemberSite site;
        // A record with number 0 does not count as a member, so the list starts empty when both
        // are set to 0 before the dialog opens.
        if (!rows)
            for (uint32_t n : {12u, 20u}) cust(site.customers().FindRecord(n)).setNumber(0);
        Dialog d(site);
        EXPECT_EQ(d.dlg.pgeMemType->isEnabled(), rows) << "as the open leaves them";
        if (rows) {
            // Every row deleted turns them off, a row added on again.
            d.dlg.tblMember->ConfirmDelete = [](const QString&) { return true; };
            // The front row's key is read anew on each pass, because the list shrinks under the
            // loop.
            while (!d.dlg.tblMember->RowList.empty()) {
                selectRow(d.dlg.tblMember, d.dlg.tblMember->RowList.front()->Key);
                QTest::mouseClick(d.dlg.tblMember->btnDelete, Qt::LeftButton);
            }
            EXPECT_FALSE(d.dlg.pgeMemType->isEnabled());
        }
        QTest::mouseClick(d.dlg.tblMember->btnAdd, Qt::LeftButton);
        EXPECT_EQ(d.dlg.tblMember->RowList.size(), 1u);
        EXPECT_TRUE(d.dlg.pgeMemType->isEnabled());
        EXPECT_TRUE(d.warnings.isEmpty()) << d.warnings.join(';').toStdString();
    }
}

TEST(MemberDialog, AFullMemberStoreRefusesAddWithAMessage) {
    MemberSite site;
    ListStruct& c = site.customers();
    // Record numbers run from 1 to Capacity() - 1, so filling the gaps around 12 and 20 leaves no
    // free number.
    for (uint16_t n = 1; n < c.Capacity(); ++n) {
        if (c.FindRecord(n)) continue;
        tillstore::Record<CustomerStruct> r;
        r.Clear();
        r.setNumber(n);
        r.setChanged(0);
        ASSERT_TRUE(c.PutRecord(n, r.data(), 0, CustomerStruct::Size));
    }
    Dialog d(site);
    const size_t rows = d.dlg.tblMember->RowList.size();
    // With fewer rows than this the store would not be full, and the refusal below would prove
    // nothing.
    ASSERT_EQ(rows, size_t(c.Capacity() - 1));
    QTest::mouseClick(d.dlg.tblMember->btnAdd, Qt::LeftButton);
    EXPECT_EQ(d.warnings, QStringList{"No more members can be added"});
    EXPECT_EQ(d.dlg.tblMember->RowList.size(), rows);
}

// The details page makes its controls when first shown, so until then memAddress is null and must
// not be dereferenced. Row changes before that must not build the page. Once built, it has to show
// member 20, the row current at that moment, and follow later row changes. The opening total is
// 120 + 200 = 320.00 points.
TEST(MemberDialog, TheDetailsPageIsBuiltWhenFirstShownWithTheCurrentMemberAndItsEditsReachOK) {
    MemberSite site;
    {
        tillstore::Record<CustomerStruct> r;
        ASSERT_TRUE(site.customers().GetRecord(20, r.data()));
        r.setAddress(QStringLiteral("1 High Street"));
        r.setHomePhone(QStringLiteral("0123"));
        ASSERT_TRUE(site.customers().PutRecord(20, r.data(), 0, CustomerStruct::Size));
    }
    {
        Dialog d(site);
        EXPECT_FALSE(d.dlg.detailsPage.built());
        EXPECT_EQ(d.dlg.memAddress.get(), nullptr);
        // The totals of the open: both members are loyalty members.
        EXPECT_EQ(d.dlg.numLoyaltyPoints->text(), QStringLiteral("320.00"));
        selectRow(d.dlg.tblMember, 12);
        selectRow(d.dlg.tblMember, 20);
        EXPECT_FALSE(d.dlg.detailsPage.built());

        d.dlg.pgeMemType->setCurrentWidget(d.dlg.TabSheet1);
        ASSERT_TRUE(d.dlg.detailsPage.built());
        ASSERT_NE(d.dlg.memAddress.get(), nullptr);
        EXPECT_TRUE(d.dlg.memAddress.get()->isVisible());
        EXPECT_EQ(d.dlg.memAddress->toPlainText(), QStringLiteral("1 High Street"));
        EXPECT_EQ(d.dlg.txtPhoneH->text(), QStringLiteral("0123"));
        selectRow(d.dlg.tblMember, 12);
        const CustomerStruct twelve = cust(site.customers().FindRecord(12));
        EXPECT_EQ(d.dlg.memAddress->toPlainText(), twelve.address());
        EXPECT_EQ(d.dlg.txtPhoneH->text(), twelve.homePhone());
        // The edit belongs to 12, the current row. After OK 12 has the new phone and 20 still has
        // its own address, though both were shown in the same controls.
        d.dlg.txtPhoneO->setFocus();
        d.dlg.txtPhoneO->clear();
        QTest::keyClicks(d.dlg.txtPhoneO, QStringLiteral("999"));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    EXPECT_EQ(cust(site.customers().FindRecord(12)).otherPhone(), QStringLiteral("999"));
    EXPECT_EQ(cust(site.customers().FindRecord(20)).address(), QStringLiteral("1 High Street"));
}

// The active boxes store what they show however they were changed: toggled
// through the accessibility interface (no click, no focus) as by a click.
TEST(MemberDialog, AnActiveBoxToggledThroughAccessibilityIsStored) {
    MemberSite site;
    // Read before the dialog opens, so that the test can ask for the opposite of what was stored:
    // loyalty starts on and account off, and both must flip.
    const bool loyalty = cust(site.customers().FindRecord(12)).loyaltyMember() != 0;
    const bool account = cust(site.customers().FindRecord(12)).accountHolder() != 0;
    {
        Dialog d(site);
        selectRow(d.dlg.tblMember, 12);
        ASSERT_EQ(d.dlg.chkMemLoy->isChecked(), loyalty);
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.dlg.chkMemLoy));
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.dlg.chkMemAcc));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    const CustomerStruct c = cust(site.customers().FindRecord(12));
    EXPECT_EQ(c.loyaltyMember() != 0, !loyalty);
    EXPECT_EQ(c.accountHolder() != 0, !account);
}
