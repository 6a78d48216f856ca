// The member wizard driven through its edits and OK, alone and from the
// member dialog's "Wizard" button.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "components/workingstores.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fMemberWizard.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/staffrecords.h"

using namespace tillstest;
using setup::tills::TfrmMember;
using setup::tills::TfrmMemberWizard;
using tillstore::CustomerStruct;

namespace {

// Drives TfrmMemberWizard through its ID bounds and OK, and checks which members it makes, how it
// fills them in and when it refuses. The first five tests give it a private copy of the customer
// store and read the results from that copy; a ProductSite has to exist before customerCopy()
// reads the shared store. The last two start the wizard from TfrmMember, whose own OK is what
// brings new members into the live store.
CustomerStruct cust(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }

// A store of customers 1..n, customer k carrying member ID 5000 + k with no
// loyalty or account flag (so only its record number says it exists).
std::unique_ptr<ListStruct> customerCopy(int n) {
    // The site starts without customers, so the copy holds exactly the n made here. The caller
    // owns it.
    auto copy = components::WorkingCopy(tillstore::RecordStores::instance()->customers());
    for (int k = 1; k <= n; ++k) {
        tillstore::Record<CustomerStruct> r;
        r.Clear();
        r.setNumber(uint16_t(k));
        r.setMemberID(uint32_t(5000 + k));
        copy->PutRecord(uint32_t(k), r.data(), 0, CustomerStruct::Size);
    }
    return copy;
}

// Gets the store as a raw pointer and does not own it, so the tests declare the store first and it
// is destroyed after the wizard.
struct Wizard {
    explicit Wizard(ListStruct* store) {
        w.SetMemberList(store);
        w.ShowWarning = [this](const QString& t) { warnings << t; };
        w.show();
    }
    // The result is 0 both for Rejected and for a dialog that has not closed, so the test of
    // refusals checks that the wizard is still visible.
    int ok(const QString& first, const QString& last) {
        w.txtLoyNo->setText(first);
        w.txtLoyNo2->setText(last);
        QTest::mouseClick(w.cmbOK, Qt::LeftButton);
        return w.result();
    }
    TfrmMemberWizard w;
    QStringList warnings;
};

// Walks the store by its cursor until Next() returns null, passing over records with number 0. The
// IDs come in store order and are not sorted, so new members follow those already there.
std::vector<uint32_t> memberIds(const ListStruct& s) {
    std::vector<uint32_t> ids;
    int32_t c;
    s.First(c);
    while (uint8_t* p = s.Next(c))
        if (cust(p).number() != 0) ids.push_back(cust(p).MemberID());
    return ids;
}

} // namespace

TEST(MemberWizard, FirstOnlyMakesExactlyThatMemberNamedByItsRecordNumber) {
    ProductSite site;
    auto store = customerCopy(56);
    Wizard d(store.get());
    d.w.txtAccLimit->setText(QStringLiteral("12.345"));
    EXPECT_EQ(d.ok(QStringLiteral("100"), QStringLiteral("0")), QDialog::Accepted);
    EXPECT_TRUE(d.warnings.isEmpty());
    EXPECT_EQ(d.w.Created(), 1);
    const CustomerStruct c = cust(store->FindRecord(57));
    EXPECT_EQ(c.number(), 57);
    EXPECT_EQ(c.MemberID(), 100u);
    EXPECT_EQ(c.name(), QStringLiteral("Customer 57"));
    EXPECT_EQ(c.changed(), 1);
    EXPECT_EQ(c.loyaltyMember(), 1);
    EXPECT_EQ(c.accountHolder(), 1);
    EXPECT_EQ(c.memberType(), 0);
    EXPECT_EQ(c.accountLimit(), -1234);
    EXPECT_EQ(memberIds(*store).size(), 57u);
}

// A bound of 0 counts as not given, so 0 and 100 make 100 alone. A last bound below the first adds
// nothing, so 200 and 100 make 200 alone. IDs already carried are passed over without a refusal:
// 4999 to 5002 makes just 4999 and 5000.
TEST(MemberWizard, BoundsAreOrderedAndARangeOfOneIsMadeFromEitherBound) {
    struct Case {
        const char *first, *last;
        std::vector<uint32_t> made;
    } cases[] = {
        {"0", "100", {100}},
        {"200", "100", {200}},
        {"5001", "5003", {5003}},      // 5001 and 5002 are carried by customers without flags
        {"4999", "5002", {4999, 5000}},
    };
    for (const Case& k : cases) {
        ProductSite site;
        auto store = customerCopy(2);
        Wizard d(store.get());
        EXPECT_EQ(d.ok(QString::fromLatin1(k.first), QString::fromLatin1(k.last)), QDialog::Accepted) << k.first;
        std::vector<uint32_t> ids = memberIds(*store);
        // The first two IDs are the 5001 and 5002 of customerCopy(2); what remains is what the
        // wizard made.
        ids.erase(ids.begin(), ids.begin() + 2);
        EXPECT_EQ(ids, k.made) << k.first << ".." << k.last;
    }
}

// 1 to 20002 is 20002 IDs, one more than a range may hold. 999999999 is the last valid ID, so a
// range that ends one above it is refused as a whole, and 0 with 0 gives no bound to work from.
TEST(MemberWizard, RefusedRangesWriteNothingAndKeepTheDialogOpen) {
    struct Case {
        const char *first, *last, *message;
    } cases[] = {
        {"1", "20002", "A range holds at most 20001 member IDs"},
        {"0", "0", "Invalid ID (Range:1 - 999999999)"},
        {"-5", "3", "Invalid ID (Range:1 - 999999999)"},
        {"999999999", "1000000000", "Invalid ID (Range:1 - 999999999)"},
    };
    for (const Case& k : cases) {
        ProductSite site;
        auto store = customerCopy(1);
        Wizard d(store.get());
        d.ok(QString::fromLatin1(k.first), QString::fromLatin1(k.last));
        EXPECT_TRUE(d.w.isVisible()) << k.first;
        EXPECT_EQ(d.warnings, QStringList{QString::fromLatin1(k.message)}) << k.first;
        EXPECT_EQ(memberIds(*store).size(), 1u) << k.first;
    }
}

// 1 to 20001 is the largest range accepted. A store too small for it is no error: the wizard still
// ends with Accepted, and Created() tells how many members were made.
TEST(MemberWizard, AWholeRangeOf20001FillsTheStoreAsFarAsItHasRoom) {
    ProductSite site;
    auto store = customerCopy(0);
    Wizard d(store.get());
    EXPECT_EQ(d.ok(QStringLiteral("1"), QStringLiteral("20001")), QDialog::Accepted);
    // Record numbers run 1 .. capacity - 1; the rest of the range is not stored.
    EXPECT_EQ(d.w.Created(), int(store->Capacity()) - 1);
    // In an empty store IDs and record numbers both start at 1 and stay in step, so the last
    // record carries an ID equal to its own number.
    EXPECT_EQ(cust(store->FindRecord(store->Capacity() - 1)).MemberID(), uint32_t(store->Capacity() - 1));
}

// 5002 belongs to customer 2 of the copy. The free 77 adds no warning, so exactly two messages
// remain, in the order of the calls.
TEST(MemberWizard, ExitChecksWarnOfTakenAndOutOfRangeIDs) {
    ProductSite site;
    auto store = customerCopy(3);
    Wizard d(store.get());
    EXPECT_FALSE(d.w.CheckMemberID(5002));
    EXPECT_FALSE(d.w.CheckMemberID(1000000000));
    EXPECT_TRUE(d.w.CheckMemberID(77));
    EXPECT_EQ(d.warnings, (QStringList{QStringLiteral("Member ID already exists"),
                                       QStringLiteral("Invalid ID (Range:1 - 999999999)")}));
}

TEST(MemberWizard, TheMemberDialogsWizardButtonAddsToItsGridAndOKSavesThem) {
    ProductSite site;
    {
        TfrmMember dlg(nullptr, site.data.get());
        dlg.ShowWarning = [](const QString&) {};
        dlg.ShowSaveError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        // Takes the place of a user at the wizard: it fills in the wizard it is handed, presses OK
        // and passes the result back to the dialog.
        dlg.RunWizard = [](TfrmMemberWizard& w) {
            w.txtLoyNo->setText(QStringLiteral("300"));
            w.txtLoyNo2->setText(QStringLiteral("302"));
            w.edtName->setText(QStringLiteral("Guest"));
            QTest::mouseClick(w.cmbOK, Qt::LeftButton);
            return w.result();
        };
        dlg.show();
        ASSERT_TRUE(dlg.btnWizard->isEnabled());
        QTest::mouseClick(dlg.btnWizard, Qt::LeftButton);
        EXPECT_EQ(dlg.tblMember->RowList.size(), 3u);
        // Nothing reaches the live store before OK.
        EXPECT_EQ(memberIds(site.stores().customers()).size(), 0u);
        QTest::mouseClick(dlg.cmbOK, Qt::LeftButton);
    }
    EXPECT_EQ(memberIds(site.stores().customers()), (std::vector<uint32_t>{300, 301, 302}));
    // A typed name gets the record number appended as the default does. IDs 300 to 302 go to
    // records 1 to 3, so record 2 is Guest 2.
    EXPECT_EQ(cust(site.stores().customers().FindRecord(2)).name(), QStringLiteral("Guest 2"));
}

// Return in a line edit can press a QDialog's default button, so the test makes sure it leads to
// the wizard once and does not accept the member dialog.
TEST(MemberWizard, EnterInAMemberFieldRunsTheWizardAndLeavesTheDialogOpen) {
    ProductSite site;
    TfrmMember dlg(nullptr, site.data.get());
    dlg.ShowWarning = [](const QString&) {};
    int wizards = 0;
    dlg.RunWizard = [&wizards](TfrmMemberWizard&) {
        ++wizards;
        return int(QDialog::Rejected);
    };
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* limit = dlg.findChild<QLineEdit*>(QStringLiteral("txtAccLimit"));
    ASSERT_TRUE(limit);
    limit->setFocus();
    QTest::keyClicks(limit, QStringLiteral("80"));
    QTest::keyClick(limit, Qt::Key_Return);
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(memberIds(site.stores().customers()).size(), 0u);
}
