#pragma once
// The pick lists of the report form: fixed arrays of ReportListItem, one per
// list, allocated once for the library, and their two loaders over the local
// tables. The counts belong to the form.
//
// A loader clears its array before it reads and never stores past the
// array's capacity: a row beyond it is left out.

#include <cstdint>
#include <vector>
#include <QString>

class QSqlDatabase;

namespace reportmodule {

struct ReportListItem {
    int32_t ID = 0;
    QString Name;      // at most 50 characters
    int32_t Extra = 0;
};

enum class PickList { Locations, Categories, Clerks, StockFamilies, PriceLevels, Groups, Members, MemberTypes, Tills };
constexpr int PickListCount = 9;

struct PickListSource {
    const char* table;
    const char* idField;
    const char* nameField;
    const char* extraField;  // "" for none
    int capacity;
    bool indirect;           // loaded in table order rather than by ID
};
const PickListSource& SourceOf(PickList list);

// The library-wide array of a list (capacity entries).
std::vector<ReportListItem>& ListArray(PickList list);

constexpr int MaxListName = 50;

// A list indexed by ID: rows with an ID below 0 are skipped; a row goes to
// index ID - 1 until a row with ID 0 has been read, to index ID from then
// on. The count becomes the index of the last stored row + 1.
// Throws the database's error text as std::runtime_error; the count is then
// left as it was.
void LoadDBTableItems(QSqlDatabase& db, const QString& table, const QString& idField, const QString& extraField,
                      int& count, std::vector<ReportListItem>& list, const QString& nameField);
// A list in table order: every row with an ID of 0 or more goes to the next
// index; the count becomes the number of rows stored.
void LoadDBTableItemsIndirect(QSqlDatabase& db, const QString& table, const QString& idField,
                              const QString& extraField, int& count, std::vector<ReportListItem>& list,
                              const QString& nameField);

} // namespace reportmodule
