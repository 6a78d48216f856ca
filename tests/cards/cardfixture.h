#pragma once
// Request blocks and records for the card tests, built field by field the
// way a till fills its card messages.

#include <QByteArray>
#include <QString>

#include "cards/cardrequest.h"

namespace cardtest {

struct TableFields {
    uint16_t id = cards::msg::TableNumber;
    uint16_t cardRef = 17, clerk = 5, table = 12;
    int32_t total = 5000, tendered = 5000, tax = 500;
    QByteArray card = "4111111111111111";  // number, or card data for the data kinds
    QByteArray expiry = "1226";
    QByteArray authorisation;
    int32_t prior = 0;
    int32_t member = 0;
};

inline cards::RequestBlock tableBlock(const TableFields& f) {
    using namespace cards;
    RequestBlock b;
    b.setU16(0, f.id);
    b.setU16(table::CardRef, f.cardRef);
    b.setU16(table::Clerk, f.clerk);
    b.setU16(table::Table, f.table);
    b.setI32(table::Total, f.total);
    b.setI32(table::Tendered, f.tendered);
    b.setI32(table::Tax, f.tax);
    const bool number = f.id == msg::TableNumber || f.id == msg::PreAuthNumber || f.id == msg::TipCompletion ||
                        f.id == msg::TableAuthorised;
    if (f.id == msg::MemberCard || f.id == msg::MemberPreAuth) {
        b.setI32(table::MemberId, f.member);
    } else if (number) {
        b.setText(table::CardNumber, CardNumberWidth, f.card);
        b.setText(table::Expiry, ExpiryWidth, f.expiry);
        if (!f.authorisation.isEmpty()) b.setText(table::Authorisation, AuthorisationWidth, f.authorisation);
        if (f.id == msg::TipCompletion) b.setI32(table::PriorAmount, f.prior);
    } else {
        b.setText(table::CardData, CardDataWidth, f.card);
    }
    return b;
}

struct SaleFields {
    uint16_t id = cards::msg::SaleNumber;
    uint16_t clerk = 2, saleId = 77;
    int32_t total = 1234, tax = 100;
    QByteArray card = "4111111111111111";
    QByteArray expiry = "1226";
};

inline cards::RequestBlock saleBlock(const SaleFields& f) {
    using namespace cards;
    RequestBlock b;
    b.setU16(0, f.id);
    b.setU16(sale::Clerk, f.clerk);
    b.setU16(sale::SaleId, f.saleId);
    b.setI32(sale::Total, f.total);
    b.setI32(sale::Tax, f.tax);
    if (f.id == msg::SaleData || f.id == msg::SaleRefundData) {
        b.setText(sale::CardData, CardDataWidth, f.card);
    } else {
        b.setText(sale::Expiry, ExpiryWidth, f.expiry);
        b.setText(sale::CardNumber, CardNumberWidth, f.card);
    }
    return b;
}

// The lines of a request or answer file (CR LF ends each).
inline QList<QByteArray> crlfLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r')) << l.constData();
        l.chop(1);
    }
    return lines;
}

} // namespace cardtest
