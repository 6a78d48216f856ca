// The Clerk section's line C over the local Clerks table, and its export:
//   eC, ID (1-60000), "Name", "Address", "Home phone", "Other phone", Type, Password, DOB day, month, year
//   dC, ID | -1
// The date of birth is written for reading only: an import never changes it.
#include <QDateTime>
#include <mutex>

#include "localdb/writers.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/localtables.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "tillstore/clerkclock.h"
#include "tillstore/recordstores.h"
#include "tillstore/rowdataset.h"
#include "tillstore/staffrecords.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::ClerkStruct;
using tillstore::Record;

constexpr int32_t MaxClerk = 60000;

// The current row of a select on Clerks, the time stamp of "DOB" as a day
// number.
class ClerkRow : public tillstore::RowDataset {
public:
    explicit ClerkRow(platform::LocalQuery& q) : q_(q) {}
    void open() override {}
    QVariant value(const QString& column) const override {
        const QVariant v = q_.field(column);
        // A row written without its clocking columns (never clocked on) has
        // nulls there: read as 0, the file positions as unset.
        static const QStringList kept{QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("PhoneH"),
                                      QStringLiteral("PhoneW"), QStringLiteral("TAClockOnFilePos"),
                                      QStringLiteral("TAClockOffFilePos"), QStringLiteral("DOB")};
        if (v.isNull() && !kept.contains(column, Qt::CaseInsensitive)) return QVariant(0);
        if (column.compare(QLatin1String("DOB"), Qt::CaseInsensitive) != 0 || v.isNull()) return v;
        const QDateTime dt =
            v.typeId() == QMetaType::QDateTime ? v.toDateTime() : platform::timestampFromText(v.toString());
        return dt.isValid() ? QVariant(platform::toDateTimeValue(dt)) : QVariant(0.0);
    }
    void edit() override {}
    void setValue(const QString&, const QVariant&) override {}
    void post() override {}
    void cancel() override {}

private:
    platform::LocalQuery& q_;
};

// What a record saves, collected for one insert.
class CollectedRow : public tillstore::RowDataset {
public:
    void open() override {}
    QVariant value(const QString&) const override { return {}; }
    void edit() override { values.clear(); }
    void setValue(const QString& column, const QVariant& value) override {
        if (column.compare(QLatin1String("DOB"), Qt::CaseInsensitive) == 0)
            values.append({column, platform::fromDateTimeValue(value.toDouble())});
        else
            values.append({column, value});
    }
    void post() override {}
    void cancel() override { values.clear(); }
    QList<localdb::ColumnValue> values;
};

QByteArray rawOf(const QString& s) { return platform::toCp1252(s); }

// Loads the clerk's row; false when there is none. Throws on table errors.
bool loadClerk(platform::LocalQuery& q, uint16_t id, const ClerkStruct& clerk) {
    q.clear();
    q.add(QStringLiteral("select * from Clerks where ID = :id"));
    q.bind(QStringLiteral("id"), int(id));
    q.Open();
    const bool found = !q.eof();
    if (found) {
        ClerkRow row(q);
        clerk.LoadFromTable(row);
    }
    q.Close();
    return found;
}

void runStatement(platform::LocalQuery& q, const QString& text, const QList<localdb::ColumnValue>& binds = {}) {
    localdb::RunStatement(q, {text}, binds);
    localdb::FinishQuery(q);
}

RplResult importClerk(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxClerk)) return RplResult::Malformed;
    if (id == 0 || id > MaxClerk || (id < 0 && line.mode != ModeDelete)) {
        ReportRPLLine("Invalid Clerk ID: #", line.number);
        return RplResult::Accepted;
    }
    platform::LocalDatabase* db = tillstore::ClerkDatabase();
    if (!db) return RplResult::Malformed;
    platform::LocalQuery q(*db);
    if (line.mode == ModeDelete) {
        try {
            if (id < 0)
                runStatement(q, QStringLiteral("delete from Clerks"));
            else
                runStatement(q, QStringLiteral("delete from Clerks where ID = :id"), {{QStringLiteral("id"), id}});
        } catch (const std::exception&) {
            return RplResult::Malformed;
        }
        return RplResult::Accepted;
    }

    const uint16_t number = uint16_t(id);
    Record<ClerkStruct> clerk;
    bool existed = false;
    try {
        existed = loadClerk(q, number, clerk);
    } catch (const std::exception&) {
        return RplResult::Malformed;
    }
    if (!existed) {
        clerk.Clear();
        clerk.setID(number);
    }
    const QString name0 = clerk.Name(), address0 = clerk.Address(), home0 = clerk.PhoneH(), other0 = clerk.PhoneW();
    const int32_t type0 = clerk.Type();
    const uint32_t password0 = clerk.Password();

    QByteArray name = rawOf(name0);
    if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
    name = name.trimmed();
    QByteArray address = rawOf(address0), home = rawOf(home0), other = rawOf(other0);
    if (!ReadRPLEscapedText(address, c, 100) || !ReadRPLEscapedText(home, c, 20) || !ReadRPLEscapedText(other, c, 20)) return RplResult::Malformed;
    uint32_t type = uint32_t(type0), password = password0;
    if (!ReadRPLUnsigned(type, c, 20000) || !ReadRPLUnsigned(password, c, 9999999)) return RplResult::Malformed;
    clerk.setName(platform::fromCp1252(name));
    clerk.setAddress(platform::fromCp1252(address));
    clerk.setPhoneH(platform::fromCp1252(home));
    clerk.setPhoneW(platform::fromCp1252(other));
    clerk.setType(int32_t(type));
    clerk.setPassword(password);

    // A new clerk's row is written whole once the line has been read, so a
    // malformed line leaves no row behind; a stored clerk keeps the columns
    // the line does not carry (date of birth, clocking).
    try {
        if (existed) {
            runStatement(q,
                         QStringLiteral("update Clerks set Name = :n, Address = :a, PhoneH = :h, PhoneW = :w, "
                                        "Type = :t, Password = :p where ID = :id"),
                         {{QStringLiteral("n"), clerk.Name()},
                          {QStringLiteral("a"), clerk.Address()},
                          {QStringLiteral("h"), clerk.PhoneH()},
                          {QStringLiteral("w"), clerk.PhoneW()},
                          {QStringLiteral("t"), clerk.Type()},
                          {QStringLiteral("p"), qlonglong(clerk.Password())},
                          {QStringLiteral("id"), int(number)}});
        } else {
            CollectedRow row;
            clerk.SaveToTable(row);
            localdb::InsertRow(q, QStringLiteral("Clerks"), row.values);
            localdb::FinishQuery(q);
        }
    } catch (const std::exception&) {
        return RplResult::Malformed;
    }
    if (!existed || clerk.Name() != name0 || clerk.Address() != address0 || clerk.PhoneH() != home0 ||
        clerk.PhoneW() != other0 || clerk.Type() != type0 || clerk.Password() != password0)
        tillstore::SetTerminalsClerkFlag(tillstore::RecordStores::instance()->tills(), number);
    return RplResult::Accepted;
}

void writeClerkSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Clerk",
        {"Clerks = <e,d>C, ID (1-60000), \"Name\" (16 characters), Address (upto 100 characters), Home Phone # "
         "(upto 20 characters), Other Phone # (upto 20 characters), Clerk Type ID, Password (0-0xFFFFFFFF), DOB "
         "Day(1-31), DOB Month(1-12), DOB Year (1899-CurrentYear)",
         "Delete all = dC, -1"});
    if (platform::LocalDatabase* db = tillstore::ClerkDatabase()) {
        std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
        platform::LocalQuery q(*db);
        try {
            q.add(QStringLiteral("select * from Clerks order by ID"));
            q.Open();
            while (!q.eof()) {
                Record<ClerkStruct> clerk;
                clerk.Clear();
                ClerkRow row(q);
                clerk.LoadFromTable(row);
                int year = 0, month = 0, day = 0;
                platform::decodeDate(clerk.DOB(), year, month, day);
                QByteArray text = QString::asprintf("eC,%5u, ", unsigned(clerk.ID())).toLatin1();
                text += QuotedRPLText(rawOf(clerk.Name())) + ", " + QuotedRPLText(rawOf(clerk.Address())) + ", " +
                        QuotedRPLText(rawOf(clerk.PhoneH())) + ", " + QuotedRPLText(rawOf(clerk.PhoneW()));
                text += QString::asprintf(", %lu, %lu, %hu, %hu, %hu", (unsigned long)uint32_t(clerk.Type()),
                                          (unsigned long)clerk.Password(), (unsigned short)day,
                                          (unsigned short)month, (unsigned short)year)
                            .toLatin1();
                AppendRPLLine(out, text);
                q.Next();
            }
        } catch (const std::exception&) {
            // The section ends where the table failed; the export goes on.
        }
        q.Close();
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterClerkLineKind() {
    RegisterRPLLineKind("C", SectionBit(SectionClerk), FullResetOnDelete::WhenAccepted, importClerk);
}

void RegisterClerkExportSection() { RegisterRPLExportSection(RplExportSection::Clerk, writeClerkSection); }

} // namespace setup::rpl
