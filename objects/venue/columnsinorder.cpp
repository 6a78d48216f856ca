/*
 * Reads a row's columns by remembered place. Building a TRow checks the kept column names against
 * its query and replaces them if they differ; each call then takes one turn, whose entry gives the
 * place. A changed generation sends an older row back to lookup by name.
 */
#include "objects/venue/columnsinorder.h"

#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects {

TColumnsInOrder::TRow::TRow(TColumnsInOrder& columns, const TBASEQuery& query, bool nextOfList)
    : columns_(columns), query_(query) {
    if (!query.GetActive() || query.GetEOF())
        return;
    placed_ = true;
    const bool sameResult = nextOfList && &query == columns.lastQuery_ && columns.lastStatement_ == columns.statement_ &&
                            columns.names_.size() == query.FieldCount();
    columns.lastQuery_ = &query;
    columns.lastStatement_ = columns.statement_;
    if (!sameResult && !SameColumnNames(columns.names_, query)) {
        columns.names_.clear();
        for (int i = 0; i < query.FieldCount(); ++i)
            columns.names_ << query.FieldName(i);
        // The places were found among the old names; kept, they would point at wrong columns.
        columns.asked_.clear();
        ++columns.generation_;
    }
    generation_ = columns.generation_;
}

int TColumnsInOrder::placeOf(const char* name) const {
    const QLatin1String wanted(name);
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i] == wanted)
            return i;
    const QString lower = QString(wanted).toLower();
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].toLower() == lower)
            return i;
    return -1;
}

TFieldValue TColumnsInOrder::TRow::operator()(const char* name) {
    if (!placed_ || generation_ != columns_.generation_)
        return FieldByLatin1Name(query_, name);
    auto& asked = columns_.asked_;
    const size_t turn = turn_++;
    if (turn >= asked.size())
        asked.resize(turn + 1, {nullptr, -1});
    // Pointers are compared, not text: an equal name at another address is merely looked up again.
    // A row that skips a column shifts the later turns, whose entries are then refilled.
    if (asked[turn].first != name)
        asked[turn] = {name, columns_.placeOf(name)};
    const int place = asked[turn].second;
    if (place < 0)
        return FieldByLatin1Name(query_, name);
    return query_.Field(place);
}

} // namespace objects
