#pragma once
// The small objects one sale's posting makes: a stock (quantity on hand)
// update per sold item, and one line of a sale as the back-office export
// collects them. They live only while one sale is posted; the list that
// holds them owns them. Plain values, any thread.

#include <cstdint>
#include <QString>

namespace sales {

struct TQOHUpdateStruct {
    float Quantity = 0;   // signed; 1.0 for a text item
    int32_t PLUID = 0;
    int32_t LocationID = 0;
    QString StringPLU;    // a text item's 16 text bytes, else empty
};

struct TPQSaleObjectStruct {
    float Quantity = 0;
    int32_t Number = 0;
    int32_t Media = 0;
    int32_t Amount = 0;   // cents
    int32_t PriceLevel = 0;
    QString Text;
};

// A byte in decimal without leading zeros.
QString ByteToStr(uint8_t value);

} // namespace sales
