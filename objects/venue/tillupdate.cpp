/*
 * Keeps the queue of updates waiting for each till, written both through TTillUpdate objects and
 * through named procedures that insert and mark rows in SQL. A row carries a payload in one of two
 * columns, chosen by its content, and reading puts it back into IDList either way. Waiting rows
 * are taken by falling priority and then by ID, and the Updating mark follows a row from waiting
 * to being sent, after which it is deleted or set back to waiting. Receipts are cut into several
 * rows that are stored in one transaction, so their pieces stand in the queue together and in
 * order.
 */
#include "objects/venue/tillupdate.h"

#include "framework/bo/boservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "objects/venue/location.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTillUpdate* TillUpdateRef = nullptr;

namespace {
// True for digits, commas, minus signs and spaces, and also for an empty payload. These characters
// are the same in Latin-1 and text, so moving such a payload to the text column loses nothing.
bool isNumberPayload(const QByteArray& b) {
    for (char c : b)
        if (!((c >= '0' && c <= '9') || c == ',' || c == '-' || c == ' '))
            return false;
    return true;
}
} // namespace

const TKindDecl<TTillUpdate>& TTillUpdate::Kind() {
    using R = TTillUpdate;
    // IDList and Data are two columns for the one IDList field. On writing,
    // TillUpdatePayloadColumns fills at most one of them: "12,15" goes to Data, while a payload
    // with a letter goes to IDList as bytes. Data's copy and clear steps are empty because
    // IDList's entry already handles the field. Created takes the clock's time at each write and
    // has no reader, so it is not available from a loaded object.
    static const TKindDecl<R> k{
        kTillUpdateTable,
        {Reference<&R::Till>("TillID"), Column<&R::UpdateTypeID>("UpdateTypeID"), Column<&R::Updating>("Updating"),
         Custom<R>(
             "IDList", TColumnKind::Blob, 0,
             [](const R& u) { return SqlBlob(TillUpdatePayloadColumns(u.IDList).bytes); },
             [](R& u, const TFieldValue& f) { u.IDList = f.AsBytes(); },
             [](R& to, const R& from) { to.IDList = from.IDList; }, [](R& u) { u.IDList.clear(); }),
         Column<&R::Priority>("Priority"),
         // A row whose IDList holds no bytes keeps its payload here.
         Custom<R>(
             "Data", TColumnKind::Text, 0,
             [](const R& u) { return SqlText(TillUpdatePayloadColumns(u.IDList).text); },
             [](R& u, const TFieldValue& f) {
                 // Depends on IDList standing before Data in this list: the bytes are read first,
                 // and the text fills in when there were none. In the other order the empty bytes
                 // would wipe the text.
                 if (u.IDList.isEmpty())
                     u.IDList = f.AsString().toLatin1();
             },
             [](R&, const R&) {}, [](R&) {}),
         Custom<R>(
             "Created", TColumnKind::DateTime, 0,
             [](const R&) { return SqlDate(platform::toDateTimeValue(platform::clock().now())); }, nullptr,
             [](R&, const R&) {}, [](R&) {})}};
    return k;
}

TTillUpdate::TTillUpdate() : TKindObject(TillUpdateRef) { Till.LoadFromReferenceFlag = false; }

// Loads the till on first use, by SQL and not from the shared till reference. An ID of 0 loads
// nothing and answers the empty till.
TTill& TTillUpdate::GetTill() {
    if (!Till.DB->IsLoaded() && Till.ID != 0) {
        Till.LoadFromReferenceFlag = false;
        Till.Load();
    }
    return Till;
}

bool TTillUpdate::TillIDExistsInIDList(const QString& list) const { return NumberInList(Till.ID, list); }

// Fills ExtraData with the price level IDs of the till's location. A till without a location
// leaves both extra fields as they were, so earlier values stay.
void TTillUpdate::DetermineExtraData() {
    const qint32 location = TillLocationIDByLogicalID(GetTill().LogicalID);
    if (location == 0)
        return;
    ExtraData = LocationPriceLevelIDListByID(location);
    ExtraData2.clear();
}

// Without a TmgrTillUpdate as owner there is no condition at all. Each test here has its
// counterpart in Matches, and a change to one needs the same change in the other.
void TTillUpdateDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTillUpdate*>(OwnerManager());
    if (!m)
        return;
    const TfltTillUpdate& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("TillID"), f.TillIDList);
    if (f.Updating == bfFilterYes)
        lines.Add(QStringLiteral("  ( Updating = 'Y' )"));
    else if (f.Updating == bfFilterNo)
        lines.Add(QStringLiteral("  ( Updating <> 'Y' )"));
    // The two limits treat negative numbers differently: a minimum of 0 or less is no limit, while
    // a maximum of -1 is one and selects priorities of -1 and lower.
    if (f.MinimumPriority > 0)
        lines.Add(QStringLiteral("  ( Priority >= ? )"), {SqlInt(f.MinimumPriority)});
    if (f.MaximumPriority != 0)
        lines.Add(QStringLiteral("  ( Priority <= ? )"), {SqlInt(f.MaximumPriority)});
}

// The ID breaks ties, so rows of equal priority come in the order they were numbered. The row
// limit is added here because it has to follow the ordering in the statement, and its wording
// comes from the database's dialect.
void TTillUpdateDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("ORDER BY"));
    lines.Add(QStringLiteral("  Priority DESC, ID"));
    if (auto* m = dynamic_cast<TmgrTillUpdate*>(OwnerManager()); m && m->Filter.TopCount > 0)
        if (TDatabaseDirector* d = DatabaseDirector())
            lines.Add(d->Dialect().Limit(m->Filter.TopCount));
}

TmgrTillUpdate::TmgrTillUpdate() : TKindManager(TillUpdateRef) {}

// Applies the filter of GetWhereFilterSQL to an object in memory, with the same meaning for empty
// and zero fields.
bool TmgrTillUpdate::Matches(const TTillUpdate& u) const {
    if (!TObjectFilter::MatchBoolean(Filter.Updating, u.Updating))
        return false;
    if (!Filter.TillIDList.isEmpty() && !u.TillIDExistsInIDList(Filter.TillIDList))
        return false;
    if (Filter.MinimumPriority > 0 && u.Priority < Filter.MinimumPriority)
        return false;
    return Filter.MaximumPriority == 0 || u.Priority <= Filter.MaximumPriority;
}

// Compares the till by its database ID, not its LogicalID. When several rows fit, the first in the
// list is answered.
TTillUpdate* TmgrTillUpdate::ObjectByTillAndType(const TTill& till, qint32 kind) {
    return LoadedFirstWhere([&](const TTillUpdate& u) { return u.Till.ID == till.ID && u.UpdateTypeID == kind; });
}

// Gives a list in memory the order of the SQL select. Priorities 5, 5 and 7 with IDs 9, 3 and 12
// come out as IDs 12, 3, 9.
void TmgrTillUpdate::SortByPriorityDesc() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        auto* x = static_cast<const TTillUpdate*>(a);
        auto* y = static_cast<const TTillUpdate*>(b);
        if (x->Priority != y->Priority)
            return x->Priority > y->Priority ? -1 : 1;
        return x->ID < y->ID ? -1 : (x->ID > y->ID ? 1 : 0);
    });
}

// ---- receipts ----------------------------------------------------------------------

std::vector<std::unique_ptr<TTillUpdate>> ReceiptRows(const TTill& till, const QString& text, int printer) {
    std::vector<std::unique_ptr<TTillUpdate>> rows;
    // The printer number becomes a single leading digit of each payload, so two-digit numbers
    // cannot be carried.
    if (printer < 0 || printer > 9) {
        LogLine(QStringLiteral("Till update"),
                QStringLiteral("Receipt for till %1 not queued: printer %2 is not 0 to 9").arg(till.LogicalID).arg(printer));
        return rows;
    }
    const QByteArray digit = QByteArray::number(printer);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype n = text.size() - pos;
        // A printer escape is a backslash and two hex digits, and a cut must not fall inside one.
        // If the last character of a full piece is a backslash, the piece ends one earlier; if the
        // one before it is, two earlier. The whole escape then opens the next piece. The final
        // piece needs no such test, as nothing follows it.
        if (n > kReceiptChunk) {
            n = kReceiptChunk;
            if (text[pos + kReceiptChunk - 1] == QLatin1Char('\\'))
                n = kReceiptChunk - 1;
            else if (text[pos + kReceiptChunk - 2] == QLatin1Char('\\'))
                n = kReceiptChunk - 2;
        }
        auto u = std::make_unique<TTillUpdate>();
        // Copies the till into the row, so the row does not depend on the caller's object.
        u->Till.Assign(&till);
        u->UpdateTypeID = tuPrinterText;
        // The digit is repeated in each piece, so each row names its printer by itself. Characters
        // outside Latin-1 do not survive this conversion.
        u->IDList = digit + text.mid(pos, n).toLatin1();
        u->Updating = false;
        // All pieces share one priority, so the queue's order falls back to the ID and keeps the
        // text in sequence.
        u->Priority = kReceiptPriority;
        u->SetNew();
        rows.push_back(std::move(u));
        pos += n;
    }
    return rows;
}

namespace {
// Rows 1.. of a receipt inside the transaction that saved row 0: on SQLite
// one prepared insert, kept in the connection's statement cache, runs for
// every row with that row's own values (the columns, order and values are
// those of the row's own save, its creation time included). The table was
// marked dirty by row 0's save and the write lock is held, so nothing else
// of a save is owed per row. PostgreSQL keeps the full save per row: there a
// write in a transaction runs under the director's statement savepoint.
bool saveRestOnKeptInsert(std::vector<std::unique_ptr<TTillUpdate>>& rows) {
    // Row 0 is already saved by the caller; with no further row there is nothing left to do.
    if (rows.size() < 2)
        return true;
    TQtDatabaseDirector* d = QtDirectorOf(*rows.front()->DB);
    std::shared_ptr<TStatementCache> statements = d ? d->ThreadStatements() : nullptr;
    if (!d || !statements || d->Dialect().Backend() != TBackend::SQLite) {
        for (size_t i = 1; i < rows.size(); ++i) {
            rows[i]->Save();
            if (rows[i]->DB->IsSaveErr())
                return false;
        }
        return true;
    }
    TSQLStrings shape;
    // The second row serves as the pattern: its insert text is run for the later rows too, so they
    // must produce the same columns in the same order.
    rows[1]->DB->GetCreateSQL(shape);
    if (shape.IsRefused() || shape.IsEmpty())
        return false;
    const QString text = shape.Lines.join(QLatin1Char('\n'));
    // The insert's values are its column list's own, then the row's.
    TSQLStrings columns;
    // The insert's parameters are the column list's values followed by the row's values. The first
    // part is the same for each row and is kept aside, so later rows build just the second part.
    rows[1]->DB->SetFieldStrings(columns);
    const TSqlValues columnValues = columns.Values;
    QSqlDatabase db = d->ThreadConnection();
    const TSqlDialect& dialect = d->Dialect();
    TSqlValues values;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (i == 1) {
            // The pattern row's complete values came with its statement, so they are used as they
            // are.
            values = shape.Values;
        } else {
            values = columnValues;
            TSQLStrings given;
            rows[i]->DB->SetObjectStrings(given);
            if (given.IsRefused())
                return false;
            values.insert(values.end(), std::make_move_iterator(given.Values.begin()),
                          std::make_move_iterator(given.Values.end()));
        }
        TWriteAnswer write;
        std::unique_ptr<QSqlQuery> q;
        try {
            // Throws before q is set when the insert fails, so no statement goes back to the cache
            // in that case.
            q = ExecCachedStatement(db, dialect, text, values, *statements, nullptr, false, &write);
        } catch (const TDbException& e) {
            LogLine(QStringLiteral("Till update"), QStringLiteral("Receipt row not stored: ") + e.error.message);
            return false;
        }
        // The row count has to be read before finish() ends the statement and the query is handed
        // back for the next row.
        const int affected = write.ran ? write.rowsAffected : q->numRowsAffected();
        q->finish();
        statements->Return(text, std::move(q), {});
        // An insert that did not add exactly one row fails the receipt as a whole.
        if (affected != 1)
            return false;
    }
    return true;
}

// Stores the pieces of a receipt for one till in a single transaction, so a failure part way does
// not leave half a receipt to print. An empty list of rows, from an empty text or a printer number
// outside 0 to 9, answers true without touching the database.
bool queueReceipt(const TTill& target, const QString& text, int printer) {
    auto rows = ReceiptRows(target, text, printer);
    if (rows.empty())
        return true;
    const bool ok = InOneTransaction(*rows.front()->DB, [&] {
        // The first row goes through the full save (the write lock, the
        // retries while the file is busy, the table's dirty mark).
        rows.front()->Save();
        if (rows.front()->DB->IsSaveErr())
            return false;
        return saveRestOnKeptInsert(rows);
    });
    if (!ok)
        LogLine(QStringLiteral("Till update"),
                QStringLiteral("Receipt for till %1 not queued: the queue refused it").arg(target.LogicalID));
    return ok;
}
} // namespace

// With searchPorts off, the receipt goes to the given printer of this till. With it on, the
// printer argument is not used: the till's ports are walked and each printer port gets its own
// copy, or just the first with stopAtFirst. The answer is false as soon as one copy could not be
// stored; a till with no port list answers true.
bool TillUpdateSendReceipt(TTill& till, const QString& text, bool searchPorts, bool stopAtFirst, int printer) {
    if (!searchPorts)
        return queueReceipt(till, text, printer);
    till.ActivateSubjects(true, true);
    if (!till.Ports)
        return true;
    bool stored = true;
    const qint32 terminal = till.TerminalType.ID;
    std::vector<const TTillPort*> ports;
    // Held until the function returns, so the port list stays unchanged while the receipts are
    // being stored.
    auto g = till.Ports->LockList();
    for (const auto& o : till.Ports->GetList()) {
        auto* p = static_cast<const TTillPort*>(o.get());
        if (p->IsRemoved())
            continue;
        // Such a port stands for a printer on another till. Its port type encodes the printer
        // kind, that till's logical number and the port there, and the receipt is queued for that
        // till and port instead of this one.
        if (IsRemoteTillPort(p->PortNumber, terminal)) {
            const TRemotePortType remote = DecodeRemotePortType(p->PortType.ID);
            if (!IsPrinterKind(remote.kind))
                continue;
            const TTill* target = TillRef ? TillRef->ObjectByLogicalID(remote.tillLogicalID) : nullptr;
            if (!target) {
                LogLine(QStringLiteral("Till update"),
                        QStringLiteral("Receipt of till %1 not queued for port %2: no till %3")
                            .arg(till.LogicalID)
                            .arg(p->PortNumber)
                            .arg(remote.tillLogicalID));
                // An unknown till is logged and passed over. It does not turn the answer to false,
                // and it does not count as the first printer for stopAtFirst.
                continue;
            }
            // The call stands before the && on purpose: with stored first, one failure would keep
            // the remaining printers from being tried.
            stored = queueReceipt(*target, text, remote.portNumber) && stored;
        } else {
            if (!IsPrinterKind(p->PortType.ID))
                continue;
            stored = queueReceipt(till, text, p->PortNumber) && stored;
        }
        // Reached after an attempt to queue, whether it succeeded or not; skipped ports have
        // already continued.
        if (stopAtFirst)
            break;
    }
    return stored;
}

// Queues one update for each till of each suite catering location, all with the same kind,
// priority and payload. A location without tills adds no row.
void TillUpdateSuiteCateringLocations(qint32 kind, qint32 priority, const QString& idList) {
    TmgrLocation locations;
    locations.Filter.SuiteCatering = bfFilterYes;
    locations.Load();
    std::vector<qint32> ids;
    {
        // The IDs are copied out first, so the location list is not locked during the till loads
        // and saves that follow.
        auto g = locations.LockList();
        for (const auto& o : locations.GetList())
            ids.push_back(o->ID);
    }
    for (qint32 location : ids) {
        TmgrTill tills;
        tills.Filter.LocationID = location;
        tills.Load();
        auto g = tills.LockList();
        for (const auto& o : tills.GetList()) {
            TTillUpdate u;
            u.Till.Assign(o.get());
            u.UpdateTypeID = kind;
            u.IDList = idList.toLatin1();
            u.Updating = false;
            u.Priority = priority;
            u.SetNew();
            u.Save();
        }
    }
}

// Turns written escapes into the characters they stand for and ends each line with CR LF. "\1B"
// becomes character 27 (1 * 16 + 11), and a backslash without two hex digits after it stays as
// written. An empty text gives an empty result, while "a" and "a" with a line break both give one
// line.
QString GetPrinterExcapeCharacterText(const QString& text) {
    const auto hex = [](QChar c) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return int(u - '0');
        if (u >= 'a' && u <= 'f')
            return int(u - 'a' + 10);
        if (u >= 'A' && u <= 'F')
            return int(u - 'A' + 10);
        // Marks a character that is no hex digit; the callers test for a value of 0 or more.
        return -1;
    };
    QString normal = text;
    // CR LF pairs go first; replacing single CRs first would turn each pair into two line breaks.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // A text ending in a line break has no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    // Escapes are decoded after the split, so a line feed written as "\0A" stays inside its line
    // and is not expanded to CR LF.
    for (const QString& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == QLatin1Char('\\') && i + 2 < line.size() && hex(line[i + 1]) >= 0 && hex(line[i + 2]) >= 0) {
                out += QChar(ushort(hex(line[i + 1]) * 16 + hex(line[i + 2])));
                // With the loop's own step this passes over all three characters of the escape.
                i += 2;
            } else {
                out += line[i];
            }
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

// ---- the queue's procedures ----------------------------------------------------------

namespace {
// An argument the caller left out reads as 0, or as an empty text in textArg, so the procedures
// below accept short argument lists.
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }
QString textArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toString() : QString(); }

// One row with its payload as text in Data (a row read back answers
// IDList's bytes when it holds any, else Data), its ID the table's own
// numbering, as a saved TTillUpdate's.
void queueRow(TProcContext& c, qint64 till, qint64 kind, const QString& data, qint64 priority) {
    // The row starts as waiting, with no bytes in IDList, so reading it back takes the payload
    // from Data. A failed insert is reported through the procedure's context.
    if (!c.Exec(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Updating, IDList, Priority, Data, Created) "
                               "values (?, ?, 'N', ?, ?, ?, ?)"),
                {SqlInt(till), SqlInt(kind), SqlBlob(QByteArray()), SqlInt(priority), SqlText(data),
                 SqlDate(platform::toDateTimeValue(platform::clock().now()))}))
        c.Fail(QStringLiteral("the till update was not stored"));
}

// Queues the same kind and payload at priority 0 for each till the select answers; the first
// column must be the till's ID. No matching till means no row.
void queueEach(TProcContext& c, const QString& select, const TSqlValues& values, qint64 kind, const QString& data) {
    const TRows tills = c.Select(select, values);
    for (const auto& row : tills.rows)
        queueRow(c, row.value(0).toLongLong(), kind, data, 0);
}

// The update kind a keypad change queues, its payload the keypad's ID.
constexpr qint64 kKeypadChange = 16;
} // namespace

// Decides which column holds a payload, the other staying empty: "5, 7" is kept as readable text,
// and anything with another character is kept as bytes. An empty payload leaves both empty.
TTillUpdatePayload TillUpdatePayloadColumns(const QByteArray& payload) {
    if (isNumberPayload(payload))
        return {QByteArray(), QString::fromLatin1(payload)};
    return {payload, QString()};
}

void RegisterTillUpdateProcedures() {
    // Arguments are the update kind and the payload; the row is queued for all tills in tblTill.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_Add"), [](TProcContext& c, const TSqlValues& a) {
        queueEach(c, QStringLiteral("select ID from tblTill order by ID"), {}, intArg(a, 0), textArg(a, 1));
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddTill"), [](TProcContext& c, const TSqlValues& a) {
        queueRow(c, intArg(a, 0), intArg(a, 1), textArg(a, 2), 0);
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddTill_Priority"), [](TProcContext& c, const TSqlValues& a) {
        queueRow(c, intArg(a, 0), intArg(a, 1), textArg(a, 2), intArg(a, 3));
        return TRows{};
    });
    // The keypad's ID is used twice, to find the tills that use the keypad and as the payload
    // telling them which one changed.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddKeypad"), [](TProcContext& c, const TSqlValues& a) {
        queueEach(c, QStringLiteral("select ID from tblTill where KeypadID = ? order by ID"), {SqlInt(intArg(a, 0))},
                  kKeypadChange, QString::number(intArg(a, 0)));
        return TRows{};
    });
    // Arguments are the location and the update kind. The payload is empty.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddLocation"), [](TProcContext& c, const TSqlValues& a) {
        queueEach(c, QStringLiteral("select ID from tblTill where LocationID = ? order by ID"), {SqlInt(intArg(a, 0))},
                  intArg(a, 1), QString());
        return TRows{};
    });
    // Removes the till's rows of this kind whatever their Updating mark, including rows being
    // sent.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_Delete"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblTillUpdate where TillID = ? and UpdateTypeID = ?"),
               {SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))});
        return TRows{};
    });
    // Rows being sent go back to waiting: one till's, or every till's for 0.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_Reset"), [](TProcContext& c, const TSqlValues& a) {
        // A missing argument also reads as 0 and so resets the rows of all tills.
        if (intArg(a, 0) == 0)
            c.Exec(QStringLiteral("update tblTillUpdate set Updating = 'N'"));
        else
            c.Exec(QStringLiteral("update tblTillUpdate set Updating = 'N' where TillID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    // The delivery marks: a row handed to a till is updating; passed, it
    // goes; failed, it waits again.
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_Updating"), [](TProcContext& c, const TSqlValues& a) {
        // The ID arrives as text here and may have spaces around it. Text that is no number
        // becomes ID 0.
        c.Exec(QStringLiteral("update tblTillUpdate set Updating = 'Y' where ID = ?"), {SqlInt(textArg(a, 0).trimmed().toLongLong())});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_UpdatedPass"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblTillUpdate where ID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_UpdatedFail"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("update tblTillUpdate set Updating = 'N' where ID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillUpdate_UpdatedFailList"), [](TProcContext& c, const TSqlValues& a) {
        // Entries that are not numbers are skipped and the rest still go back to waiting: "12,
        // x,15" resets rows 12 and 15.
        for (const QString& id : textArg(a, 0).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 v = id.trimmed().toLongLong(&ok);
            if (ok)
                c.Exec(QStringLiteral("update tblTillUpdate set Updating = 'N' where ID = ?"), {SqlInt(v)});
        }
        return TRows{};
    });
}

// A queue row has no description of its own, so the name is looked up in tblTill through the row's
// TillID. The row with the given id does not count.
bool TillUpdateNameExists(qint32 id, const QString& description) {
    TTillUpdate probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("TillID"), QStringLiteral("tblTill"), QStringLiteral("Description"),
                                        SqlText(description), id);
}

void InstallTillUpdateKind() {
    RegisterTillUpdateProcedures();
    // The handler's load of waiting rows by priority stays as quick while
    // the rows already sent pile up.
    DeclareMergedTable({kTillUpdateTable, {}, {}, {{QStringLiteral("Priority")}, {QStringLiteral("TillID")}}});
    // Made after the table is declared. The TTillUpdate and TmgrTillUpdate constructors pass this
    // pointer on to their base classes.
    MakeReference<TmgrTillUpdate>(TillUpdateRef);
}

void RemoveTillUpdateKind() {
    delete TillUpdateRef;
    // Cleared so that objects built later do not receive the address of the deleted manager.
    TillUpdateRef = nullptr;
}

} // namespace objects::venue
