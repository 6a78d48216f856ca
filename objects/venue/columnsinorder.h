#pragma once
// A loader's columns of a query's current row, read by place.
//
// A loader reads the same columns of every row of a result in the same
// order. TColumnsInOrder keeps, per loader and thread, the result's column
// names and where each name asked for was found, so that on the rows after
// the first a name asked for at the same turn is read by its place instead
// of being looked up. A name is found as FieldByName finds it: as the result
// spells it first, then regardless of case; the first of a name wins. A name
// the result lacks, or a query with no current row, goes to FieldByName,
// which reports it as before; so does a row whose loader was entered again
// for another result while it was being read.
//
// A list's load reads the rows of one result one after another. A row read
// as the next of such a list (nextOfList) of the query the previous row was
// read from, with no new statement of the loader's (NewStatement) since, is
// known to be of the same result, and its column names are not compared
// again; any other row compares them.
//
//   thread_local TColumnsInOrder columns;
//   TColumnsInOrder::TRow row(columns, query);
//   x = row("LogicalID").AsInteger();

#include <utility>
#include <vector>

#include <QStringList>

#include "framework/db/query.h"

namespace objects {

class TColumnsInOrder {
public:
    class TRow {
    public:
        TRow(TColumnsInOrder& columns, const framework::db::TBASEQuery& query, bool nextOfList = false);
        // The column of this name; names are plain characters that live as
        // long as the program (literals).
        framework::db::TFieldValue operator()(const char* name);

    private:
        TColumnsInOrder& columns_;
        const framework::db::TBASEQuery& query_;
        bool placed_ = false;
        size_t turn_ = 0;
        unsigned generation_ = 0;
    };

    // The loader builds a statement: the next result may be a new one at the
    // place of the query read last.
    void NewStatement() { ++statement_; }

private:
    int placeOf(const char* name) const;
    QStringList names_;                              // the result's column names
    std::vector<std::pair<const char*, int>> asked_; // name asked at each turn, its place
    // Counts the results taken up, so that a row whose loader is entered
    // again for another result before it has read all its columns goes on
    // by name.
    unsigned generation_ = 0;
    // The query the last row was read from, and the statement count then.
    const framework::db::TBASEQuery* lastQuery_ = nullptr;
    unsigned lastStatement_ = 0;
    unsigned statement_ = 0;
};

} // namespace objects
