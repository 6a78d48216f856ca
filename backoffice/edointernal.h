#pragma once
// Look-ups the event-day order worker's steps share (edothread.cpp,
// edoorders.cpp). Internal to the back office.

#include <cmath>
#include <cstdint>

#include "objects/events/event.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/tilltable.h"
#include "platform/datetime.h"

namespace backoffice::edo {

// Cents of an amount: rounded half away from zero, kept in 32 bits.
inline int32_t cents(double amount) {
    const double c = std::round(amount * 100.0);
    if (c >= 2147483647.0) return 2147483647;
    if (c <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(c);
}

inline void appendLine(objects::venue::TTillTable& table, int plu, int quantity, int32_t price) {
    objects::venue::TTillTableItem* i = table.Items->Add();
    i->Table = &table;
    i->PLU = plu;
    i->Quantity = quantity;
    i->Price = price;
    i->State = 0;
}

// A 3-entry text group: its header, then characters 1-8 and 9-16, each
// entry's eight bytes laid over its PLU, quantity and price fields.
inline void appendText(objects::venue::TTillTable& table, int plu, const QString& text, char filler) {
    appendLine(table, plu, 0xFFF4, 16);
    QByteArray b = text.toLatin1().left(16);
    b = b.leftJustified(16, filler, true);
    for (int part = 0; part < 2; ++part) {
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + part * 8);
        const int plu2 = p[0] | (p[1] << 8);
        const int quantity = p[2] | (p[3] << 8);
        const int32_t price = int32_t(uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24));
        appendLine(table, plu2, quantity, price);
    }
}

// The eight bytes of a text entry (PLU, quantity, price), one character
// each; the zero bytes that end a short text are no part of it.
inline QString entryText(int plu, int quantity, int32_t price) {
    const uint8_t b[8] = {uint8_t(plu & 0xFF), uint8_t((plu >> 8) & 0xFF), uint8_t(quantity & 0xFF),
                          uint8_t((quantity >> 8) & 0xFF), uint8_t(uint32_t(price) & 0xFF),
                          uint8_t((uint32_t(price) >> 8) & 0xFF), uint8_t((uint32_t(price) >> 16) & 0xFF),
                          uint8_t((uint32_t(price) >> 24) & 0xFF)};
    QString s;
    for (uint8_t c : b)
        if (c != 0) s.append(QChar(char16_t(c)));
    return s;
}

// The first day of month M of year 2000 + Y, M and Y the text's first two
// pairs of digits (1 and 4 when they are not numbers).
inline double expiryDateOf(const QString& text) {
    bool okM = false, okY = false;
    int month = text.mid(0, 2).toInt(&okM);
    int year = text.mid(2, 2).toInt(&okY);
    if (!okM) month = 1;
    if (!okY) year = 4;
    const QDate d(2000 + year, month, 1);
    return d.isValid() ? platform::toDateTimeValue(QDateTime(d, QTime(0, 0))) : 0;
}

// Loads a business object by its number; false when none is stored (or the
// number is 0).
template <class T>
bool loadByNumber(T& object, qint32 number) {
    object.LoadFromReferenceFlag = false;
    object.LogicalID = number;
    object.MatchByKey = true;
    if (number != 0) object.Load();
    return object.ID != 0;
}

// The EDOs of a table: order type EDO, request type till, by table number
// (and, when given, at that event and pending).
inline void loadTableEDOs(objects::suites::TmgrSuiteOrder& orders, qint32 table, const objects::TEvent* pendingAt) {
    orders.LoadFromReferenceFlag = false;
    orders.Filter.Clear();
    orders.Filter.TableNumber = table;
    orders.Filter.OrderTypes.AddEventDayOrder();
    orders.Filter.RequestTypes.AddTill();
    if (pendingAt) {
        orders.Filter.Event = pendingAt;
        orders.Filter.OrderStates.AddPending();
    }
    orders.Load();
}

} // namespace backoffice::edo
