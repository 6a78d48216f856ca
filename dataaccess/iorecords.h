#pragma once
// The interchange records (TIOXxx): flat, fixed-size byte images that carry
// one business object across the data-access API, into memory the caller
// allocated. This header is the one place of their layouts: every record is
// a namespace with its size, one constant per field (kind, offset, width)
// and the list of its fields, which the compiler checks against natural
// alignment (each field starts where the previous one ends, rounded up to
// its own alignment, unless the layout names the gap) and the record's size
// (the end rounded up to 4, or to 8 when it holds a double). Readers and
// writers use the same constants through TIOView.
//
// Texts are text[N]: N bytes of Windows-1252, zero-filled after the text; a
// text of N characters or more is cut to N and has no terminating zero, so
// a reader never reads past N bytes. char1 is one character and a zero.
//
// The one record with a reference, TIOSaleReceipt, carries a 64-bit handle
// at offset 16 (24 bytes): a pointer on this platform does not fit the
// 32-bit reference of the original layout.

#include <cstdint>
#include <cstring>
#include <span>
#include <QString>

namespace dataaccess::io {

enum class TIOKind : uint8_t {
    Int32,
    Byte,
    Double,
    Char1,
    Text,          // text[width] or list[width]
    Opaque,        // bytes copied as they are; Clear zeroes them
    Reserved,      // written by no conversion, left by Clear
    ReservedClear, // written by no conversion, zeroed by Clear
    Handle64       // the receipt's string-list handle
};

struct TIOField {
    TIOKind kind;
    int offset;
    int width = 0;         // Text, Opaque and the reserved kinds
    uint8_t clearValue = 0; // what Clear writes into a Byte field
    int alignTo = 1;        // reserved int32 groups align as int32
    constexpr int size() const {
        switch (kind) {
        case TIOKind::Int32: return 4;
        case TIOKind::Byte: return 1;
        case TIOKind::Double: return 8;
        case TIOKind::Char1: return 2;
        case TIOKind::Handle64: return 8;
        default: return width;
        }
    }
    constexpr int align() const {
        switch (kind) {
        case TIOKind::Int32: return 4;
        case TIOKind::Double:
        case TIOKind::Handle64: return 8;
        default: return alignTo;
        }
    }
    constexpr int end() const { return offset + size(); }
};

constexpr int RoundUp(int n, int to) { return (n + to - 1) / to * to; }

// True when the fields follow one another by natural alignment and end
// where the record's size says.
constexpr bool LayoutValid(std::span<const TIOField> fields, int size) {
    int at = 0, maxAlign = 4;
    for (const TIOField& f : fields) {
        if (f.size() <= 0 || f.offset != RoundUp(at, f.align()))
            return false;
        if (f.align() > maxAlign)
            maxAlign = f.align();
        at = f.end();
    }
    return RoundUp(at, maxAlign) == size;
}

#define CORVIX_IO_CHECK(size, ...)                                                                  \
    inline constexpr int Size = size;                                                              \
    inline constexpr TIOField Fields[] = {__VA_ARGS__};                                            \
    static_assert(LayoutValid(Fields, Size), "interchange record layout does not match its size")

namespace f {
constexpr TIOField I(int o) { return {TIOKind::Int32, o}; }
constexpr TIOField B(int o, uint8_t clear = 0) { return {TIOKind::Byte, o, 0, clear}; }
constexpr TIOField D(int o) { return {TIOKind::Double, o}; }
constexpr TIOField C1(int o) { return {TIOKind::Char1, o}; }
constexpr TIOField T(int o, int n) { return {TIOKind::Text, o, n}; }
constexpr TIOField X(int o, int n) { return {TIOKind::Opaque, o, n}; }
constexpr TIOField R(int o, int n) { return {TIOKind::Reserved, o, n}; }
constexpr TIOField RC(int o, int n) { return {TIOKind::ReservedClear, o, n}; }
// n reserved int32 values, zeroed by Clear.
constexpr TIOField RI(int o, int n) { return {TIOKind::ReservedClear, o, 4 * n, 0, 4}; }
} // namespace f

// Identifier at 0, text[256] at 4 (the stubs with two fields).
namespace TIOStub2 {
inline constexpr TIOField ID = f::I(0), Description = f::T(4, 256);
CORVIX_IO_CHECK(260, ID, Description);
}
namespace TIOAccessLevelStub = TIOStub2;
namespace TIOCashMedia = TIOStub2;
namespace TIOCategoryStub = TIOStub2;
namespace TIOClerkTypeStub = TIOStub2;
namespace TIOCustomerStub = TIOStub2;
namespace TIODepartmentStub = TIOStub2;
namespace TIODiscountTypeStub = TIOStub2;
namespace TIOEventTypeStub = TIOStub2;
namespace TIOExchangeRate = TIOStub2;
namespace TIOGLCodeStub = TIOStub2;
namespace TIOGroupStub = TIOStub2;
namespace TIOLocationStub = TIOStub2;
namespace TIOLocationType = TIOStub2;
namespace TIOMediaStub = TIOStub2;
namespace TIOMemberTypeStub = TIOStub2;
namespace TIOPriceLevelStub = TIOStub2;
namespace TIOStockFamilyStub = TIOStub2;
namespace TIOSuiteStub = TIOStub2;
namespace TIOSuitePantryStub = TIOStub2;
namespace TIOSupplierStub = TIOStub2;
namespace TIOVolunteerGroupStub = TIOStub2;
namespace TIOTillStub = TIOStub2;
namespace TIOUpsize = TIOStub2;
namespace TIOUserDefinedMessageStub = TIOStub2;
namespace TIOWorkstationStub = TIOStub2;
namespace TIOReportList = TIOStub2;

namespace TIOKeypadStub {
inline constexpr TIOField ID = f::I(0), Description = f::T(4, 256), TerminalTypeID = f::I(260);
CORVIX_IO_CHECK(264, ID, Description, TerminalTypeID);
}
namespace TIOStockStub {
inline constexpr TIOField PLU = f::I(0), Description = f::T(4, 256), Base = f::B(260);
CORVIX_IO_CHECK(264, PLU, Description, Base);
}
namespace TIOTagType {
inline constexpr TIOField ID = f::I(0), Description = f::T(4, 256), HasCredit = f::B(260);
CORVIX_IO_CHECK(264, ID, Description, HasCredit);
}
namespace TIOSeatAssignment {
inline constexpr TIOField ID = f::I(0), Description = f::T(4, 256), SeatEnabled = f::B(260), RowEnabled = f::B(261),
                          SectionEnabled = f::B(262);
CORVIX_IO_CHECK(264, ID, Description, SeatEnabled, RowEnabled, SectionEnabled);
}
namespace TIOTagStatus {
inline constexpr TIOField ID = f::I(0), Reserved = f::RC(4, 1), Description = f::T(5, 256), IsActive = f::B(261);
CORVIX_IO_CHECK(264, ID, Reserved, Description, IsActive);
}
namespace TIOClerk {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), FullName = f::T(5, 256), ClerkTypeID = f::I(264),
                          Password = f::I(268), Address = f::T(272, 256), PhoneHome = f::T(528, 256),
                          PhoneOther = f::T(784, 256);
CORVIX_IO_CHECK(1040, LogicalID, Reserved, FullName, ClerkTypeID, Password, Address, PhoneHome, PhoneOther);
}
namespace TIOClerkType {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256), AccessMask = f::I(264);
CORVIX_IO_CHECK(268, LogicalID, Reserved, Description, AccessMask);
}
namespace TIOCategoryExtStub {
inline constexpr TIOField LogicalID = f::I(0), Description = f::T(4, 256), GroupID = f::I(260), Link1Target = f::I(264),
                          Link1IsProduct = f::B(268), Link2CategoryID = f::I(272), Fractional = f::B(276),
                          AutoAdd = f::B(277), Zero = f::I(280), Instruction = f::B(284), NonSale = f::B(285),
                          Modifiers = f::T(286, 1024);
CORVIX_IO_CHECK(1312, LogicalID, Description, GroupID, Link1Target, Link1IsProduct, Link2CategoryID, Fractional, AutoAdd,
                Zero, Instruction, NonSale, Modifiers);
}
namespace TIOEventStub {
inline constexpr TIOField LogicalID = f::I(0), Description = f::T(4, 256), EventTypeID = f::I(260),
                          TimeStart = f::D(264), TimeEnd = f::D(272), Progress = f::I(280);
CORVIX_IO_CHECK(288, LogicalID, Description, EventTypeID, TimeStart, TimeEnd, Progress);
}
namespace TIOEmailReport {
inline constexpr TIOField ID = f::I(0), ReportName = f::T(4, 256), EventTypeLogicalID = f::I(260),
                          EmailTo = f::T(264, 512), EmailCC = f::T(776, 512), EmailSubject = f::T(1288, 512),
                          EmailTrigger = f::B(1800, ' '), ReportParameters = f::T(1801, 1024),
                          FileName = f::T(2825, 1024), ScheduleType = f::B(3849, ' '), ScheduleTime = f::D(3856),
                          ScheduleWeekDay = f::I(3864), ScheduleMonthDay = f::I(3868);
CORVIX_IO_CHECK(3872, ID, ReportName, EventTypeLogicalID, EmailTo, EmailCC, EmailSubject, EmailTrigger, ReportParameters,
                FileName, ScheduleType, ScheduleTime, ScheduleWeekDay, ScheduleMonthDay);
}
namespace TIOKeypad {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256),
                          TermTypeID = f::I(264), Sticky = f::B(268), FastClerkKeyLogicalID = f::I(272),
                          KeypadEntry = f::B(276), Voids = f::B(277), CS = f::B(278), Fifth = f::B(279),
                          DefaultFinaliser = f::I(280);
CORVIX_IO_CHECK(284, LogicalID, Reserved, Description, TermTypeID, Sticky, FastClerkKeyLogicalID, KeypadEntry, Voids, CS,
                Fifth, DefaultFinaliser);
}
namespace TIOKey {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256),
                          TillDescription = f::T(261, 256), KeyTypeID = f::I(520), DiscountAmount = f::D(528),
                          Spare = f::I(536), Data = f::I(540), HasPassword = f::B(544), PasswordText = f::T(545, 256),
                          FontSize = f::I(804), FontBold = f::B(808), FontColour = f::I(812), Security = f::I(816),
                          ID = f::I(820), KeypadGraphicID = f::I(824), KeySize = f::I(828);
CORVIX_IO_CHECK(832, LogicalID, Reserved, Description, TillDescription, KeyTypeID, DiscountAmount, Spare, Data,
                HasPassword, PasswordText, FontSize, FontBold, FontColour, Security, ID, KeypadGraphicID, KeySize);
}
namespace TIOKeypadGraphic {
inline constexpr TIOField ID = f::I(0), Description = f::T(4, 256), GraphicPath = f::T(260, 256);
CORVIX_IO_CHECK(516, ID, Description, GraphicPath);
}
namespace TIOKeypadMenu {
inline constexpr TIOField KeypadID = f::I(0), NodeIndex = f::I(4), RootNodeIndex = f::I(8), NodeType = f::C1(12),
                          ItemLogicalID = f::I(16), Description = f::T(20, 256), SortType = f::C1(276),
                          Sticky = f::B(278), LinkType = f::C1(279), LinkNodeIndex = f::I(284),
                          TillDescription = f::T(288, 256), KeyTypeID = f::I(544), DiscountAmount = f::D(552),
                          Spare = f::I(560), Data = f::I(564), HasPassword = f::B(568), PasswordText = f::T(569, 256),
                          FontSize = f::I(828), FontBold = f::B(832), FontColourID = f::I(836), Security = f::I(840),
                          MultiValues = f::T(844, 256), KeypadGraphicID = f::I(1100), KeySize = f::I(1104);
CORVIX_IO_CHECK(1112, KeypadID, NodeIndex, RootNodeIndex, NodeType, ItemLogicalID, Description, SortType, Sticky,
                LinkType, LinkNodeIndex, TillDescription, KeyTypeID, DiscountAmount, Spare, Data, HasPassword,
                PasswordText, FontSize, FontBold, FontColourID, Security, MultiValues, KeypadGraphicID, KeySize);
}
namespace TIOLocationPriceLevelPeriod {
inline constexpr TIOField ID = f::I(0), Reserved = f::R(4, 4), PriceLevelID = f::I(8), StartDayOfWeek = f::I(12),
                          EndDayOfWeek = f::I(16), StartTime = f::I(20), EndTime = f::I(24), IsPermanent = f::B(28),
                          Reserved2 = f::R(29, 1), IsActive = f::B(30);
CORVIX_IO_CHECK(32, ID, Reserved, PriceLevelID, StartDayOfWeek, EndDayOfWeek, StartTime, EndTime, IsPermanent, Reserved2,
                IsActive);
}
namespace TIOMember {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), FullName = f::T(5, 256),
                          MemberTypeID = f::I(264), Zero = f::I(268), HomeAddress = f::T(272, 256),
                          HomePhone = f::T(528, 256), WorkPhone = f::T(784, 256), TillName = f::T(1040, 256);
CORVIX_IO_CHECK(1296, LogicalID, Reserved, FullName, MemberTypeID, Zero, HomeAddress, HomePhone, WorkPhone, TillName);
}
namespace TIOReportListReport {
inline constexpr TIOField ID = f::I(0), ReportListID = f::I(4), Description = f::T(8, 256), Data = f::I(264),
                          NodeIndex = f::I(268), ParentNodeIndex = f::I(272);
CORVIX_IO_CHECK(276, ID, ReportListID, Description, Data, NodeIndex, ParentNodeIndex);
}
namespace TIOSaleReceipt {
inline constexpr TIOField SaleID = f::I(0), SaleNumber = f::I(4), Loaded = f::B(8), Lines = {TIOKind::Handle64, 16};
CORVIX_IO_CHECK(24, SaleID, SaleNumber, Loaded, Lines);
}
namespace TIOStockExtStub {
inline constexpr TIOField PLU = f::I(0), ShortDescription = f::T(4, 256), Description = f::T(260, 256),
                          StringPLU = f::B(516), Base = f::B(517), Prices = f::T(518, 1024),
                          Barcodes = f::T(1542, 1024), CategoryID = f::I(2568), ID = f::I(2572);
CORVIX_IO_CHECK(2576, PLU, ShortDescription, Description, StringPLU, Base, Prices, Barcodes, CategoryID, ID);
}
namespace TIOStocktakeStub {
inline constexpr TIOField ID = f::I(0), Reserved = f::R(4, 4), DateDue = f::D(8);
CORVIX_IO_CHECK(16, ID, Reserved, DateDue);
}
namespace TIOTag {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::RC(4, 1), Name = f::T(5, 256), TagTypeID = f::I(264),
                          TagStatusID = f::I(268), EventID = f::I(272), ClerkID = f::I(276), MemberID = f::I(280),
                          Balance = f::D(288), CreditLimit = f::D(296), StartDate = f::D(304), EndDate = f::D(312),
                          History = f::B(320), MachineName = f::T(321, 256), HistoryClerkID = f::I(580);
CORVIX_IO_CHECK(584, LogicalID, Reserved, Name, TagTypeID, TagStatusID, EventID, ClerkID, MemberID, Balance, CreditLimit,
                StartDate, EndDate, History, MachineName, HistoryClerkID);
}
namespace TIOTaxLevel {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256),
                          TaxStyleID = f::I(264), Rate = f::D(272), MinThreshold = f::D(280),
                          Categories = f::T(288, 1024), PriceLevels = f::T(1312, 1024), DisplayTax = f::B(2336),
                          Active = f::B(2337);
CORVIX_IO_CHECK(2344, LogicalID, Reserved, Description, TaxStyleID, Rate, MinThreshold, Categories, PriceLevels,
                DisplayTax, Active);
}
namespace TIOTaxStyle {
inline constexpr TIOField ID = f::I(0), Reserved = f::R(4, 1), ReservedText = f::RC(5, 256), Description = f::T(261, 256);
CORVIX_IO_CHECK(520, ID, Reserved, ReservedText, Description);
}
namespace TIOTillPrompt {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256),
                          Definition = f::T(261, 256);
CORVIX_IO_CHECK(520, LogicalID, Reserved, Description, Definition);
}
namespace TIOTill {
inline constexpr TIOField LogicalID = f::I(0), Reserved = f::R(4, 1), Description = f::T(5, 256),
                          LocationID = f::I(264), TerminalTypeID = f::I(268), KeypadID = f::I(272),
                          JournalMode = f::I(276), ReceiptMode = f::I(280), DrawerMode = f::I(284),
                          MagStripe = f::B(288), ExclusiveUpdate = f::B(289), Version = f::I(292),
                          MemoryTotal = f::I(296), MemoryAvailable = f::I(300), Snoopy = f::B(304),
                          RAMFile = f::T(305, 256), RAMVersion = f::I(564), State = f::X(568, 9), DoorDelay = f::I(580),
                          Reserved2 = f::RI(584, 4);
CORVIX_IO_CHECK(600, LogicalID, Reserved, Description, LocationID, TerminalTypeID, KeypadID, JournalMode, ReceiptMode,
                DrawerMode, MagStripe, ExclusiveUpdate, Version, MemoryTotal, MemoryAvailable, Snoopy, RAMFile,
                RAMVersion, State, DoorDelay, Reserved2);
}
namespace TIOTillPort {
inline constexpr TIOField ListPosition = f::I(0), Reserved = f::R(4, 4), TillID = f::I(8), PortNumber = f::I(12),
                          PortTypeID = f::I(16), BaudRate = f::I(20), PDS = f::I(24), Delay = f::I(28),
                          Timeout = f::I(32), CTS = f::B(36), RTS = f::B(37), Categories = f::T(38, 1024),
                          PortType2ID = f::I(1064), ErrorDetection = f::B(1068), Reserved2 = f::RI(1072, 4);
CORVIX_IO_CHECK(1088, ListPosition, Reserved, TillID, PortNumber, PortTypeID, BaudRate, PDS, Delay, Timeout, CTS, RTS,
                Categories, PortType2ID, ErrorDetection, Reserved2);
}
namespace TIOTillPortStub {
inline constexpr TIOField ListPosition = f::I(0), TillID = f::I(4), TillDescription = f::T(8, 256),
                          PortNumber = f::I(264), PortTypeID = f::I(268);
CORVIX_IO_CHECK(272, ListPosition, TillID, TillDescription, PortNumber, PortTypeID);
}
namespace TIOLocation {
inline constexpr TIOField LogicalID = f::I(0), CopiedLogicalID = f::I(4), CopiedDescription = f::T(8, 256),
                          Reserved = f::R(264, 1), Description = f::T(265, 256), LongDescription = f::T(521, 256),
                          MemberLookupMode = f::I(780), DataInputMode = f::I(784), DataInputMask = f::T(788, 256),
                          MasterTillID = f::I(1044), MasterWorkstationID = f::I(1048),
                          MasterWorkstationName = f::T(1052, 256), TransferFromLocationID = f::I(1308),
                          ClerkMode = f::I(1312), IdleMode = f::I(1316), IdleText = f::T(1320, 256),
                          IdleDelay = f::I(1576), Scrollable = f::B(1580), ScrollRate = f::I(1584),
                          CashHigh = f::I(1588), ShowRunningTotal = f::B(1592), ItemOverride = f::B(1593),
                          HeaderText = f::T(1594, 256), TrailerText = f::T(1850, 512),
                          InEscapeSequence = f::T(2362, 256), OutEscapeSequence = f::T(2618, 256),
                          PrintGroupHeader = f::B(2874), PriceLevels = f::T(2875, 1024),
                          DefaultPriceLevelID = f::I(3900), MemberTypes = f::T(3904, 1024),
                          MemberTypePriceLevels = f::T(4928, 1024), Categories = f::T(5952, 1024),
                          ClerkTypes = f::T(6976, 1024), DataAccount = f::B(8000), StockFamilyID = f::I(8004),
                          LocationTypes = f::T(8008, 1024), HasWorksheet = f::B(9032, 1), Retail = f::B(9033),
                          Warehouse = f::B(9034), EnableTip = f::I(9036), State = f::X(9040, 3),
                          TransferFromLocationID2 = f::I(9044), IsVending = f::B(9048), IsPortable = f::B(9049),
                          SeatAssignmentID = f::I(9052), Keypads = f::T(9056, 1024), PromotionItemID = f::I(10080),
                          CompulsoryPriceLevels = f::B(10084), PrintStandsheet = f::B(10085, 1),
                          Reserved2 = f::RI(10088, 4);
CORVIX_IO_CHECK(10104, LogicalID, CopiedLogicalID, CopiedDescription, Reserved, Description, LongDescription,
                MemberLookupMode, DataInputMode, DataInputMask, MasterTillID, MasterWorkstationID, MasterWorkstationName,
                TransferFromLocationID, ClerkMode, IdleMode, IdleText, IdleDelay, Scrollable, ScrollRate, CashHigh,
                ShowRunningTotal, ItemOverride, HeaderText, TrailerText, InEscapeSequence, OutEscapeSequence,
                PrintGroupHeader, PriceLevels, DefaultPriceLevelID, MemberTypes, MemberTypePriceLevels, Categories,
                ClerkTypes, DataAccount, StockFamilyID, LocationTypes, HasWorksheet, Retail, Warehouse, EnableTip, State,
                TransferFromLocationID2, IsVending, IsPortable, SeatAssignmentID, Keypads, PromotionItemID,
                CompulsoryPriceLevels, PrintStandsheet, Reserved2);
}
// The account record is named by the account batch calls only, which never
// write it: one identifier.
namespace TIOAccount {
inline constexpr TIOField ID = f::I(0);
CORVIX_IO_CHECK(4, ID);
}

#undef CORVIX_IO_CHECK

// Typed access to one record image in memory the caller owns. Every access
// names its field constant; reads and writes stay inside the field.
class TIOView {
public:
    TIOView(void* data, int size) : p_(static_cast<uint8_t*>(data)), size_(size) {}
    uint8_t* data() const { return p_; }
    int size() const { return size_; }

    int32_t Int(const TIOField& f) const;
    void SetInt(const TIOField& f, int32_t v);
    uint8_t Byte(const TIOField& f) const;
    void SetByte(const TIOField& f, uint8_t v);
    bool Flag(const TIOField& f) const { return Byte(f) != 0; }
    void SetFlag(const TIOField& f, bool v) { SetByte(f, v ? 1 : 0); }
    double Double(const TIOField& f) const;
    void SetDouble(const TIOField& f, double v);
    QString Text(const TIOField& f) const;     // up to the first zero, or the whole field
    void SetText(const TIOField& f, const QString& s); // zero-fills, then copies at most width bytes
    uint64_t Handle(const TIOField& f) const;
    void SetHandle(const TIOField& f, uint64_t v);

private:
    uint8_t* at(const TIOField& f, TIOKind expected) const;
    uint8_t* p_;
    int size_;
};

// Fixed character fields (text[N] and char1) in and out of texts.
QByteArray StringAsChar(const QString& text, int width);
QString CharAsString(const uint8_t* field, int width);
inline QByteArray StringAsChar1(const QString& t) { return StringAsChar(t.left(1), 1) + QByteArray(1, '\0'); }
inline QByteArray StringAsChar256(const QString& t) { return StringAsChar(t, 256); }
inline QByteArray StringAsChar512(const QString& t) { return StringAsChar(t, 512); }
inline QByteArray StringAsChar1024(const QString& t) { return StringAsChar(t, 1024); }

// Create, Clear and Destroy of one record kind (by its field list): Clear
// zeroes every field (Byte fields take their clear value: the e-mail
// report's character fields a space, the location's worksheet and
// stand-sheet flags 1) and leaves reserved bytes and gaps alone.
void Clear(std::span<const TIOField> fields, void* record);
// A new record of the size; cleared when clear is set, else undefined.
uint8_t* Create(std::span<const TIOField> fields, int size, bool clear);
void Destroy(uint8_t* record);

// A time of day (or TDateTime) as whole seconds: times 86400, rounded to the
// nearest with halves to even; and back.
int32_t TimeAsSeconds(double dateTime);
double SecondsAsTime(int32_t seconds);

// A tax level's category list as its record carries it: always ending in 0.
QString TaxLevelCategoryField(const QString& categories);
// A password (or version) text as the record's number: 0 when it is not one.
int32_t PasswordAsNumber(const QString& password);

} // namespace dataaccess::io
