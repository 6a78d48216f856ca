#pragma once
// First/next walks that hand out copies of the records of one kind, the
// keypad editor's load, save and delete, the member hash build and look-up,
// a till's keypad keys, and the key code and key position texts of the RPL
// export.
//
// A null store means the process-wide store of that kind. The cursor
// belongs to the caller and is set by the First function. Buffers must hold
// at least the kind's base size. Main thread only.

#include <cstdint>
#include <QString>

namespace tillstore {

class CategoryStruct;
class CustomerStruct;
class HashStruct;
class KeypadKey;
class KeypadStruct;
class ListStruct;
class MediaStruct;
class ProdStruct;
class TillStruct;

// Keyed walks skip records with number 0; false at the end.
bool FirstPLU(int32_t& cursor, const ProdStruct& buffer, const ListStruct* store = nullptr);
bool NextPLU(int32_t& cursor, const ProdStruct& buffer, const ListStruct* store = nullptr);
bool FirstCategory(int32_t& cursor, const CategoryStruct& buffer, const ListStruct* store = nullptr);
bool NextCategory(int32_t& cursor, const CategoryStruct& buffer, const ListStruct* store = nullptr);
bool FirstMedia(int32_t& cursor, const MediaStruct& buffer, const ListStruct* store = nullptr);
bool NextMedia(int32_t& cursor, const MediaStruct& buffer, const ListStruct* store = nullptr);
bool FirstKeypad(int32_t& cursor, const KeypadStruct& buffer, const ListStruct* store = nullptr);
bool NextKeypad(int32_t& cursor, const KeypadStruct& buffer, const ListStruct* store = nullptr);
// The till walk ends at the first free slot or till ID 0: true only when
// the copied record has a non-zero ID.
bool FirstTill(int32_t& cursor, const TillStruct& buffer, const ListStruct* store = nullptr);
bool NextTill(int32_t& cursor, const TillStruct& buffer, const ListStruct* store = nullptr);
// The store's own keypad records (not copies); null at the end.
uint8_t* FirstKeypadPointer(int32_t& cursor, const ListStruct* store = nullptr);
uint8_t* NextKeypadPointer(int32_t& cursor, const ListStruct* store = nullptr);

// Reads the stored keypad of that number into the buffer. A number that is
// not stored leaves the buffer with number 0 and every key cleared: false.
bool LoadKeypadRecord(uint16_t number, const KeypadStruct& buffer, const ListStruct* keypads = nullptr);
// Number 0 is not stored (true). A changed keypad first marks the tills
// that use it for a keypad update (in place) and loses its changed flag.
// Then stored at its number with write-through; that write's result.
bool SaveKeypadRecord(const KeypadStruct& keypad, ListStruct* keypads = nullptr, ListStruct* tills = nullptr);
// Memory only; the file follows at the next whole write.
void DeleteKeypadRecord(const KeypadStruct& keypad, ListStruct* keypads = nullptr);

// Fills the hash (when given) with MemberID -> record number for every
// customer that is a member or an account holder, and reports a free
// customer number: one above the last used record before the first empty
// slot. Answers the last read result.
bool BuildMemberHash(HashStruct* hash, uint16_t& firstFree, const ListStruct* customers = nullptr);
// The stored customer record of that member; null when unknown.
uint8_t* FindMemberByID(uint32_t memberId, const HashStruct* hash = nullptr, const ListStruct* customers = nullptr);

// Keys of a till's keypad. A key index of 300 or more, an unknown till or a
// till whose keypad is not stored count as "no key".
constexpr int KeyTypeLink = 67;
constexpr int KeyTypeText = 30;
// The index moves to the linked key (value + 1) when the key is a link, else 0.
void NextLinkedKeyIndex(int32_t& keyIndex, uint16_t tillId, const ListStruct* tills = nullptr,
                        const ListStruct* keypads = nullptr);
// Value 1 and an empty text unless the key is a text key: then its text and value.
void KeypadKeyText(int32_t keyIndex, uint16_t tillId, uint16_t& value, QString& text, const ListStruct* tills = nullptr,
                   const ListStruct* keypads = nullptr);

// "%hu;" of the main code (when at most 59999), then of each further code
// up to the first above 59999.
QString FormatKeyCodeList(const KeypadKey& key);

// Where a key code sits on the keypad's pages. The explicit table is
// indexed [page - 1][row][column]; the layout-3 table is [row][column][page]
// with 18 columns of 3 pages, any other layout's [row][column][page] with 12
// columns of 4 pages; layout 7 without an explicit table is computed.
struct KeyPositionTables {
    const int32_t* const* const* explicitTable = nullptr;
    const int32_t* layout3 = nullptr;
    const int32_t* other = nullptr;
};
bool FindKeyPosition(uint16_t code, int& page, int& row, int& column, int rows, int columns,
                     const KeyPositionTables& tables, int layoutType);
// The cell of a touch-screen key code on the drawn touch grid: codes 0-215
// on their level's rows 1-6, columns 5-10; the common keys 216-255 on level
// 1, rows 7-10, columns 1-10; the level keys 256-261 on level 1, row 0,
// columns 5-10. False (and 0, 0, 0) for any other code.
bool TouchKeyPosition(uint16_t code, int& level, int& row, int& column);
// "%i,%i,%i;" for the main code and then each further code while one is found.
QString FormatKeyPositionList(const KeypadKey& key, int rows, int columns, const KeyPositionTables& tables,
                              int layoutType);

} // namespace tillstore
