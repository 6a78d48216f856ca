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
    cards::RequestBlock b;
    b.setU16(0, f.id);
    b.setU16(cards::table::CardRef, f.cardRef);
    b.setU16(cards::table::Clerk, f.clerk);
    b.setU16(cards::table::Table, f.table);
    b.setI32(cards::table::Total, f.total);
    b.setI32(cards::table::Tendered, f.tendered);
    b.setI32(cards::table::Tax, f.tax);
    const bool number = f.id == cards::msg::TableNumber || f.id == cards::msg::PreAuthNumber || f.id == cards::msg::TipCompletion ||
                        f.id == cards::msg::TableAuthorised;
    if (f.id == cards::msg::MemberCard || f.id == cards::msg::MemberPreAuth) {
        b.setI32(cards::table::MemberId, f.member);
    } else if (number) {
        b.setText(cards::table::CardNumber, cards::CardNumberWidth, f.card);
        b.setText(cards::table::Expiry, cards::ExpiryWidth, f.expiry);
        if (!f.authorisation.isEmpty()) b.setText(cards::table::Authorisation, cards::AuthorisationWidth, f.authorisation);
        if (f.id == cards::msg::TipCompletion) b.setI32(cards::table::PriorAmount, f.prior);
    } else {
        b.setText(cards::table::CardData, cards::CardDataWidth, f.card);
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
    cards::RequestBlock b;
    b.setU16(0, f.id);
    b.setU16(cards::sale::Clerk, f.clerk);
    b.setU16(cards::sale::SaleId, f.saleId);
    b.setI32(cards::sale::Total, f.total);
    b.setI32(cards::sale::Tax, f.tax);
    if (f.id == cards::msg::SaleData || f.id == cards::msg::SaleRefundData) {
        b.setText(cards::sale::CardData, cards::CardDataWidth, f.card);
    } else {
        b.setText(cards::sale::Expiry, cards::ExpiryWidth, f.expiry);
        b.setText(cards::sale::CardNumber, cards::CardNumberWidth, f.card);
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
