#include "objects/venue/venuetables.h"

#include <algorithm>

namespace objects::venue {

using namespace framework::db;

void DeclareMergedTable(const TTableDecl& table) {
    TTableDecl merged = table;
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name)) {
        const TTableDecl& existing = *declared;
        merged.columns = existing.columns;
        for (const TColumnDecl& c : table.columns) {
            bool found = false;
            for (TColumnDecl& e : merged.columns)
                if (e.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    found = true;
                    e.width = std::max(e.width, c.width);
                }
            if (!found)
                merged.columns.push_back(c);
        }
        if (merged.uniqueColumn.isEmpty())
            merged.uniqueColumn = existing.uniqueColumn;
        merged.indexes = existing.indexes;
        for (const QStringList& index : table.indexes)
            if (std::find(merged.indexes.begin(), merged.indexes.end(), index) == merged.indexes.end())
                merged.indexes.push_back(index);
    }
    DeclareTable(merged);
}

} // namespace objects::venue
