#pragma once
// A product site (productsite.h) with two members in the customer file,
// tblCustomer and the member index: 12 and 20, loyalty members with member
// numbers 1012 and 1020, 120 and 200 points, balances 6000 and 10000.

#include "localdb/writers.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/hashstruct.h"
#include "tillstore/staffrecords.h"

namespace tillstest {

inline tillstore::CustomerStruct memberView(uint8_t* p) {
    return tillstore::CustomerStruct(platform::ByteView(p, tillstore::CustomerStruct::Size));
}

struct MemberSite : ProductSite {
    MemberSite() {
        ListStruct& c = stores().customers();
        for (uint16_t n : {12, 20}) {
            tillstore::Record<tillstore::CustomerStruct> r;
            r.Clear();
            r.setNumber(n);
            r.setChanged(0);
            r.setName(QStringLiteral("Member %1").arg(n));
            r.setLoyaltyMember(1);
            r.setMemberID(1000u + n);
            r.setPointsBalance(10.0 * n);
            r.setAccountBalance(500 * n);
            c.PutRecord(n, r.data(), 0, tillstore::CustomerStruct::Size);
            platform::LocalQuery q(data->Database1);
            EXPECT_TRUE(localdb::SaveCustomerToDB(q, r.bytes(), n));
        }
        EXPECT_TRUE(c.SaveFile());
        stores().memberIndex().Clear();
        tillstore::FillMemberIndex(stores().memberIndex(), c);
    }
    ListStruct& customers() const { return stores().customers(); }
};

} // namespace tillstest
