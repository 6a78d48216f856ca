#pragma once
// The MOVEMENT document a till's stock movement arrives as, read strictly:
// the tags exactly as the sales intake writes them, in their order, with no
// white space, attributes or declaration; numbers in the C locale. A text
// that is not such a document is refused whole with the reason, so nothing
// of it is posted. Plain values, any thread.

#include <cstdint>
#include <optional>
#include <vector>
#include <QString>

namespace dataaccess {

struct TMovementDocument {
    int32_t type = 0;
    QString dataInputType;  // "B" from a handheld, empty for a sale header
    int32_t orderID = 0;
    int32_t saleNumber = 0, tillID = 0, locationID = 0, fromLocationID = 0;
    double dateTime = 0;
    bool overwrite = true;
    int32_t clerkID = 0, memberID = 0;
    struct Stock {
        bool stockLine = false;  // STOCKID, QTY, CLERKID
        int32_t id = 0;          // stock ID or PLU
        int32_t priceLevel = 0;
        double totalPrice = 0;   // cents
        double quantity = 0;
        int32_t clerkID = 0;
    };
    std::vector<Stock> stock;
    struct Media {
        int32_t media = 0;
        int64_t amount = 0;      // cents
    };
    std::vector<Media> media;
};

// The document, or nothing with `why` set.
std::optional<TMovementDocument> ReadMovementDocument(const QString& text, QString& why);

} // namespace dataaccess
