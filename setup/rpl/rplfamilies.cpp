// The Category section's family lines over the local tables, and their export:
//   eSF, ID (1-255), "Name"        dSF, ID | -1          (tblStockFamily)
//   eFI, Family ID, PLU ID         dFI, Family ID, PLU ID | -1   (tblPLUFamily)
// Families go to the tills only through the PLU lists of their locations:
// a new family item flags its PLU and drops the family's cached PLU list,
// which the next update builds again.
#include <functional>
#include <mutex>

#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "localdb/writers.h"
#include "platform/cp1252.h"
#include "platform/localtables.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/recordstores.h"
#include "updates/plusources.h"

namespace setup::rpl {

namespace {

constexpr int32_t MaxFamily = 255;
constexpr int32_t Int32Max = 0x7FFFFFFF;

platform::LocalQuery* generalQuery() {
    localdb::LocalData* data = localdb::ProgramLocalData();
    return data ? &data->qryGeneral : nullptr;
}

void run(platform::LocalQuery& q, const QStringList& lines, const QList<localdb::ColumnValue>& binds = {}) {
    try {
        localdb::RunStatement(q, lines, binds);
    } catch (...) {
        localdb::FinishQuery(q);
        throw;
    }
    localdb::FinishQuery(q);
}

// Statements whose failure the line passes over.
void runIgnoringErrors(platform::LocalQuery& q, const QStringList& lines, const QList<localdb::ColumnValue>& binds) {
    try {
        run(q, lines, binds);
    } catch (const std::exception&) {
    }
}

// The cached PLU lists of families read tblPLUFamily; a change there drops them.
void dropFamilyList(int family) {
    std::lock_guard<std::recursive_mutex> lock(updates::PLUListLock());
    if (family < 0) {
        for (int f = 0; f <= MaxFamily; ++f) updates::DropFamilyPLUList(f);
    } else {
        updates::DropFamilyPLUList(family);
    }
}

RplResult importFamily(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, Int32Max)) return RplResult::Malformed;
    if (id == 0 || id > MaxFamily || (id < 0 && line.mode != ModeDelete)) {
        ReportRPLLine("Invalid ID!", line.number);
        return RplResult::Accepted;
    }
    platform::LocalQuery* q = generalQuery();
    if (!q) return RplResult::Malformed;
    if (line.mode == ModeDelete) {
        try {
            if (id < 0) {
                run(*q, {QStringLiteral("delete from tblStockFamily")});
                run(*q, {QStringLiteral("delete from tblPLUFamily")});
            } else {
                run(*q, {QStringLiteral("delete from tblStockFamily where ID = :id")}, {{QStringLiteral("id"), id}});
                runIgnoringErrors(*q, {QStringLiteral("delete from tblPLUFamily"), QStringLiteral("where FamilyID = :id")},
                                  {{QStringLiteral("id"), id}});
            }
        } catch (const std::exception&) {
            return RplResult::Malformed;
        }
        dropFamilyList(id < 0 ? -1 : id);
        return RplResult::Accepted;
    }
    try {
        q->clear();
        q->add(QStringLiteral("select Name from tblStockFamily where ID = :id"));
        q->bind(QStringLiteral("id"), id);
        q->Open();
        const bool found = !q->eof();
        QByteArray name = found ? platform::toCp1252(q->field(QStringLiteral("Name")).toString()) : QByteArray();
        q->Close();
        if (!found)
            run(*q, {QStringLiteral("insert into tblStockFamily (ID, Name) values (:id, '')")},
                {{QStringLiteral("id"), id}});
        // A missing or unquoted name keeps the stored one.
        QByteArray given = name;
        if (ReadRPLQuotedText(given, c, 16 * 3 + 4)) {
            UnescapeRPLText(given);
            name = given.left(16).trimmed();
        }
        run(*q, {QStringLiteral("update tblStockFamily set Name = :name where ID = :id")},
            {{QStringLiteral("name"), platform::fromCp1252(name)}, {QStringLiteral("id"), id}});
    } catch (const std::exception&) {
        q->Close();
        return RplResult::Malformed;
    }
    return RplResult::Accepted;
}

RplResult importFamilyItem(RplLine& line) {
    const char* c = line.cursor;
    int32_t family = 0, plu = 0;
    if (!ReadRPLInteger(family, c, MaxFamily) || !ReadRPLInteger(plu, c, 20000)) return RplResult::Malformed;
    platform::LocalQuery* q = generalQuery();
    if (!q) return RplResult::Malformed;
    const QList<localdb::ColumnValue> binds{{QStringLiteral("family"), family}, {QStringLiteral("plu"), plu}};
    if (line.mode == ModeDelete) {
        if (family < 0)
            runIgnoringErrors(*q, {QStringLiteral("delete from tblPLUFamily")}, {});
        else
            runIgnoringErrors(*q,
                              {QStringLiteral("delete from tblPLUFamily"),
                               QStringLiteral("where FamilyID = :family and PLUID = :plu")},
                              binds);
        dropFamilyList(family < 0 ? -1 : family);
        return RplResult::Accepted;
    }
    try {
        q->clear();
        q->add(QStringLiteral("select ID from tblPLUFamily"));
        q->add(QStringLiteral("where FamilyID = :family and PLUID = :plu"));
        q->bind(QStringLiteral("family"), family);
        q->bind(QStringLiteral("plu"), plu);
        q->Open();
        const bool exists = !q->eof();
        q->Close();
        if (exists) return RplResult::Accepted;
        run(*q, {QStringLiteral("insert into tblPLUFamily (FamilyID, PLUID) values (:family, :plu)")}, binds);
    } catch (const std::exception&) {
        q->Close();
        return RplResult::Malformed;
    }
    dropFamilyList(family);
    if (plu > 0 && plu < 20000)
        FlagTillsForPLU(line.run, uint16_t(plu));
    return RplResult::Accepted;
}

} // namespace

void AppendRPLFamilyLines(QByteArray& out) {
    platform::LocalQuery* q = generalQuery();
    const auto rows = [&](const QString& select, const std::function<void()>& row) {
        if (!q) return;
        try {
            q->clear();
            q->add(select);
            q->Open();
            while (!q->eof()) {
                row();
                q->Next();
            }
        } catch (const std::exception&) {
        }
        q->Close();
    };
    rows(QStringLiteral("select ID, Name from tblStockFamily order by ID"), [&] {
        AppendRPLLine(out, QString::asprintf("eSF,%5u, ", q->field(QStringLiteral("ID")).toUInt()).toLatin1() +
                               QuotedRPLText(platform::toCp1252(q->field(QStringLiteral("Name")).toString())));
    });
    AppendRPLLine(out, "");
    rows(QStringLiteral("select FamilyID, PLUID from tblPLUFamily order by ID"), [&] {
        AppendRPLLine(out, QString::asprintf("eFI,%5u, %5u", q->field(QStringLiteral("FamilyID")).toUInt(),
                                             q->field(QStringLiteral("PLUID")).toUInt())
                               .toLatin1());
    });
    AppendRPLLine(out, "");
}

void RegisterFamilyLineKinds() {
    const uint16_t section = SectionBit(SectionCategory);
    RegisterRPLLineKind("SF", section, FullResetOnDelete::WhenAccepted, importFamily);
    RegisterRPLLineKind("FI", section, FullResetOnDelete::WhenAccepted, importFamilyItem);
}

} // namespace setup::rpl
