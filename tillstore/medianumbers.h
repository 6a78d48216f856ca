#pragma once
// Media numbers: their classes, the default media every media store holds,
// and the text by which a media number is named in logs, reports and
// server-printed dockets.

#include <functional>
#include <optional>
#include <vector>
#include <QString>

namespace tillstore {

class ListStruct;

enum MediaClass : int { mcNormal = 0, mcStock = 1, mcSystem = 2 };

// Numbers with a meaning of their own.
enum : int32_t {
    mnAccountCharge = -1, mnTip = -2,
    mnNoSale = 99, mnCancelSale = 100,
    mnDiscount = 9995, mnChange = 9996, mnCashOut = 9998, mnPaidOut = 9999,
    mnFirstTaxMedia = 65488, mnLastTaxMedia = 65495, mnLastTaxAlias = 65503,
    mnMemberCredit = 65525, mnMemberDebit = 65526, mnMemberRedeem = 65529,
    mnRounding = 65533, mnAccount = 65535,
    mnFirstForeignCurrency = 50000, mnLastForeignCurrency = 50256,
};

// The class code; when className is given the class name ("Stock",
// "System" or "Normal") is written to it.
int MediaNumberClass(uint32_t number, QString* className = nullptr);

struct DefaultMedia {
    uint16_t number;
    const char* name;
    uint16_t printMarkerMode;
};
// The default media in the order they are added.
const std::vector<DefaultMedia>& DefaultMediaList();

// Adds every default media record the store lacks (an existing number keeps
// its record); answers the result of the last add.
bool AddDefaultMedia(ListStruct& mediaStore);

// Tax media 65488 to 65503 named from tax record ((n - 65488) mod 8) + 1:
// 1 with the record's name when its name is in use; 0 with "Tax" when it is
// not; 0 with out untouched when there is no such record or n is no tax
// media number.
int TaxMediaName(QString& out, int32_t number, const ListStruct& taxStore);

// SQL mode names media from the back office's media objects: the look-up
// answers the description of the media object with that logical ID, or
// nothing. Installed by the business-object layer.
using MediaObjectLookup = std::function<std::optional<QString>(int32_t logicalId)>;
void setMediaObjectLookup(MediaObjectLookup lookup);

// Names a media number (32-bit so that -1 and -2 can be passed). 1 when the
// number was named from a record or is a fixed sale-item value, else 0 with
// "Foreign Currency" or "Unknown". receiptFormat pads to 16 characters with
// the record's print prefix and marker. SQL mode follows the settings block.
int MediaName(QString& out, int32_t number, ListStruct& mediaStore, bool receiptFormat,
              const ListStruct& taxStore);

} // namespace tillstore
