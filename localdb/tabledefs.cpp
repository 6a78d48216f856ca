/*
 * Describes the local tables as data: lists of column and index steps that other code can walk to
 * create or extend a table. build() writes the definitions with chained Def calls, each appending
 * to or marking the step list, and copies the results into one list. LocalTableDefinitions builds
 * that list on its first call and keeps it, and FindTableDefinition returns pointers into it. The
 * order of the calls matters, because some of them act on the step before them.
 */
#include "localdb/tabledefs.h"

namespace localdb {

using platform::FieldType;

namespace {

// Small builder so each table reads like its column list.
class Def {
public:
    // A table that gives only its name is not seeded and is not limited to the analysis edition.
    Def(const QString& name, Seeding seeding = Seeding::None, bool analysis = false) {
        d_.name = name;
        d_.seeding = seeding;
        d_.analysisEdition = analysis;
    }
    // Returns the builder itself so that calls can be chained. Types other than Char leave the
    // size at 0.
    Def& col(const QString& name, FieldType t, int size = 0) {
        d_.steps << TableStep{TableStep::Column, name, t, size, false};
        return *this;
    }
    Def& chr(const QString& name, int size) { return col(name, FieldType::Char, size); }
    Def& integer(const QString& name) { return col(name, FieldType::Integer); }
    Def& flt(const QString& name) { return col(name, FieldType::Float); }
    Def& ts(const QString& name) { return col(name, FieldType::TimeStamp); }
    Def& autoinc(const QString& name) { return col(name, FieldType::AutoInc); }
    Def& converted() {
        // Marks whatever step is last, so the call has to come directly after its column: after
        // ix() it would mark the index step and leave the column unmarked.
        d_.steps.last().convert = true;
        return *this;
    }
    Def& primary() {
        // The step carries no column name, so its place among the columns is all it records. Keep
        // that place when adding columns.
        d_.steps << TableStep{TableStep::PrimaryIndex, QString(), FieldType::Integer, 0, false};
        return *this;
    }
    // Secondary index on the column just declared.
    Def& ix() {
        // The name comes from the last step, so this has to follow a column directly: after
        // primary() the name would be empty.
        d_.steps << TableStep{TableStep::SecondaryIndex, d_.steps.last().name, FieldType::Integer, 0, false};
        return *this;
    }
    // Adds two steps: intIx("TillID") gives the integer column TillID and then an index named
    // TillID.
    Def& intIx(const QString& name) { return integer(name).ix(); }
    // Secondary index on a column declared earlier.
    Def& indexOn(const QString& field) {
        // The field is not compared with the columns declared so far, so its spelling has to match
        // one of them.
        d_.steps << TableStep{TableStep::SecondaryIndex, field, FieldType::Integer, 0, false};
        return *this;
    }
    // Copies the definition out. The chain works on a temporary Def that is gone when the
    // statement ends, so the list has to hold its own copy.
    operator TableDefinition() const { return d_; }

private:
    TableDefinition d_;
};

// Callers see the tables in the order written here. Text sizes have to agree with the cuts made
// where rows are saved, such as left(50) for a transfer's Code.
QList<TableDefinition> build() {
    QList<TableDefinition> t;
    // 1
    t << Def("tblToolButtons", Seeding::ToolButtons)
             .integer("ID").primary().chr("Name", 50).chr("Path", 255).integer("Displayed").integer("CXDefault")
             .integer("Posi").chr("IconPath", 255).integer("Type").chr("FunctionName", 255).integer("SQLDefault");
    // 2
    t << Def("Clerks")
             .integer("ID").primary().chr("Name", 100).chr("Address", 100).chr("PhoneH", 50).chr("PhoneW", 50)
             .integer("Type").integer("Password").integer("Mode").integer("ClockOnLocation")
             .integer("LastClockOnLocation").flt("TALastClockOn").integer("TAClockOnFilePos").flt("TALastClockOff")
             .integer("TAClockOffFilePos").integer("LastJobCode").flt("TALastRate").integer("DefaultJobType")
             .ts("DOB");
    // 3
    t << Def("tblTips")
             .autoinc("ID").primary().ts("DateTime").ix().integer("State").intIx("RefID").intIx("TillID")
             .integer("LocationID").integer("ClerkID").chr("CardNumber", 40).chr("ExpiryString", 40)
             .intIx("Authorisation").integer("SaleTotal").integer("Tendered").integer("TaxTotal")
             .integer("TipAmount").integer("PriorAuthAmount").integer("TipType").flt("TableID").converted();
    // 4
    t << Def("tblDrinkLog")
             .autoinc("ID").primary().ts("DateTime").ix().integer("State").intIx("RefID").intIx("TillID")
             .integer("LocationID").integer("ClerkID").chr("License", 40).chr("Issuer", 40).ts("DOB")
             .ts("Expiry").flt("Drinks");
    // 5
    t << Def("tblBootLog")
             .autoinc("ID").primary().ts("DateTime").ix().intIx("TillID").chr("Version", 40)
             .integer("LastSaleID").intIx("LastClerkID").integer("ResetType");
    // 6
    t << Def("tblSeat").autoinc("ID").primary().chr("Description", 40);
    // 7
    t << Def("tblSeatConfigItems", Seeding::SeatConfigItems).autoinc("ID").primary().chr("Description", 40);
    // 8
    t << Def("tblSeatConfig")
             .autoinc("ID").primary().intIx("SeatConfigID").intIx("SeatConfigItemID").integer("Enabled")
             .integer("SLength");
    // 9
    t << Def("tblSeatConfigRanges")
             .autoinc("ID").primary().intIx("SeatConfigID").chr("Start", 40).chr("Finish", 40);
    // 10
    t << Def("tblTakings")
             .autoinc("ID").primary().ts("DateTime").ix().intIx("TillID").integer("LocationID").intIx("ClerkID")
             .integer("Takings").integer("SaleID");
    // 11
    t << Def("tblClerkClockData")
             .autoinc("ID").primary().intIx("ClerkID").integer("TillID").integer("LocationID").integer("Type")
             .ts("DateTime").integer("JobTypeID").flt("PreviousHoursWorked").chr("JobDescription", 40)
             .flt("Rate").flt("OT_Hours1").flt("OT_Rate1").flt("OT_Hours2").flt("OT_Rate2");
    // 12
    t << Def("tblStockFamily").integer("ID").primary().chr("Name", 100);
    // 13 to 30: the analysis edition's tables
    t << Def("tblCustomer", Seeding::Customers, true)
             .integer("ID").primary().chr("Name", 50).chr("Address", 150).chr("PhoneH", 50).chr("PhoneW", 50)
             .intIx("MemberID").integer("MemberActive").flt("Points").converted().integer("MemberType")
             .integer("AccountActive").flt("Limit").flt("Balance");
    t << Def("tblMemberType", Seeding::MemberTypes, true).integer("ID").primary().chr("Name", 50);
    // Quantity is a float while QOH is an integer, which is why the stock code cuts its products
    // to whole units.
    t << Def("tblRecipeItems", Seeding::None, true)
             .autoinc("ID").primary().intIx("PLUID").intIx("IngredientID").flt("Quantity");
    // ID is a plain integer here, so SaveIngredientToDB puts the ingredient's own number among the
    // values it inserts.
    t << Def("tblIngredients", Seeding::None, true)
             .integer("ID").primary().chr("Name", 100).chr("UnitLabel", 100).flt("Cost").chr("TransferLabel", 100)
             .integer("TransferUnits");
    // ID has to stay auto-increment: SaveTransferToDB leaves it out for a new transfer and reads
    // back the number the row was given.
    t << Def("tblTransfer", Seeding::None, true)
             .autoinc("ID").primary().ts("DateTime").ix().intIx("ToLocationID").intIx("FromLocationID")
             .intIx("ClerkID").intIx("State").chr("Code", 50).chr("Notes", 255).integer("Stocktake");
    // One definition serves both names, so the two tables cannot drift apart in columns or
    // indexes.
    for (const char* name : {"tblTransferItem", "tblTransferItemTemp"})
        t << Def(QString::fromLatin1(name), Seeding::None, true)
                 .autoinc("ID").primary().intIx("TransferID").integer("IngredientID").integer("Quantity")
                 .integer("Variance");
    // The two indexed columns are the key the stock code searches by. No step declares the pair
    // unique; changeQOH keeps to one row per pair by updating before it inserts.
    t << Def("tblQOH", Seeding::None, true)
             .autoinc("ID").primary().intIx("LocationID").intIx("IngredientID").integer("QOH");
    {
        // A named builder instead of one chain, because the price columns are added by a loop.
        Def plu("tblPLU", Seeding::PLUs, true);
        plu.integer("ID").primary().chr("Description", 40).integer("CategoryID").chr("Barcode", 300);
        // Adds PLV1 to PLV50. With the four columns before them and Cost after them, the table has
        // 55 columns.
        for (int n = 1; n <= 50; ++n) plu.integer(QStringLiteral("PLV%1").arg(n));
        plu.integer("Cost");
        t << plu;
    }
    // This table and the next three share one shape and differ in their Seeding value, which
    // selects what a new table is filled with.
    t << Def("tblTill", Seeding::Tills, true).integer("ID").primary().chr("Description", 40);
    t << Def("tblGroup", Seeding::Groups, true).integer("ID").primary().chr("Description", 40);
    t << Def("tblLocation", Seeding::Locations, true).integer("ID").primary().chr("Description", 40);
    t << Def("tblMedia", Seeding::Media, true).integer("ID").primary().chr("Description", 40);
    t << Def("tblPLV", Seeding::PriceLevels, true)
             .integer("ID").primary().chr("Description", 40).integer("Alias").flt("Percentage").integer("PLV");
    t << Def("tblCategory", Seeding::Categories, true)
             .integer("ID").primary().chr("Description", 40).integer("GroupID").integer("Instruction");
    // TableID and the two points columns are marked, so an existing column of another type is
    // converted to a float.
    t << Def("tblSaleHeader", Seeding::None, true)
             .autoinc("ID").primary().ts("DateTime").ix().intIx("SaleID").intIx("TillID").intIx("LocationID")
             .integer("PLV").flt("TableID").converted().intIx("ClerkID").integer("MemberID").integer("AccountID")
             .flt("PreviousPoints").converted().flt("AwardedPoints").converted().integer("PreviousBalance");
    // ID numbers the row and SaleID is a separate, indexed column, so several item rows can carry
    // the same SaleID.
    t << Def("tblSaleItems", Seeding::None, true)
             .autoinc("ID").primary().intIx("SaleID").integer("PLU").flt("Quantity").integer("LinePrice")
             .integer("ClerkID").integer("PriceLevel").chr("StringPLU", 40).integer("LoyaltyMultiplier");
    t << Def("tblSaleMedia", Seeding::None, true)
             .autoinc("ID").primary().intIx("SaleID").integer("MediaID").integer("Amount");
    // 31 to 37
    t << Def("JobCode").integer("ID").primary().chr("Name", 100);
    t << Def("JobGroup").integer("ID").primary().chr("Name", 100);
    t << Def("JobCodeData")
             .integer("ID").primary().intIx("JobCodeID").intIx("ClerkID").chr("Name", 100).flt("Rate");
    t << Def("JobGroupData").integer("ID").primary().intIx("JobGroupID").intIx("JobCodeID");
    // The index belongs to DateTime, the column just before ix(); JobCodeID gets none here.
    t << Def("JobScheduleData")
             .integer("ID").primary().intIx("ClerkID").chr("Name", 100).integer("JobCodeID").ts("DateTime").ix();
    t << Def("ExceptionTypes")
             .integer("ID").primary().chr("Name", 255).chr("Path", 255).chr("Msg", 255).integer("Type").converted()
             .integer("PagerPort").chr("Pager", 255).integer("PrinterTill").integer("PrinterPort");
    // The primary step comes after all three columns, so ix() could no longer reach FamilyID or
    // PLUID; indexOn names them instead.
    t << Def("tblPLUFamily")
             .autoinc("ID").integer("FamilyID").integer("PLUID").primary()
             .indexOn("FamilyID").indexOn("PLUID");
    // 38, 39: the restaurant tables (open tabs) the table manager shows, and
    // the items booked on them
    t << Def("Tables").intIx("TableID").integer("Locked").integer("TillID");
    // Like Tables, this has neither an ID column nor a primary index. TableID repeats for each
    // item booked on the same table.
    t << Def("TableItems").intIx("TableID").integer("PLU").integer("Quantity").integer("Price");
    return t;
}

} // namespace

const QList<TableDefinition>& LocalTableDefinitions() {
    // Initialised once, even when several threads make the first call together. The list is const
    // from then on, so references and pointers into it hold until the program ends.
    static const QList<TableDefinition> defs = build();
    return defs;
}

// Letter case is ignored, so "TBLQOH" finds tblQOH. An unknown name gives null, which callers have
// to test for.
const TableDefinition* FindTableDefinition(const QString& name) {
    // Loops by reference, because the returned address has to be that of the list's entry and not
    // of a copy.
    for (const TableDefinition& d : LocalTableDefinitions())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

QList<platform::FieldDef> NewTableFields(const TableDefinition& def) {
    QList<platform::FieldDef> out;
    // Index steps drop out, and so does the convert flag, since a new table has no older column to
    // convert. The seven steps of tblQOH give four fields: ID, LocationID, IngredientID and QOH.
    for (const TableStep& s : def.steps)
        if (s.kind == TableStep::Column) out << platform::FieldDef{s.name, s.type, s.size};
    return out;
}

} // namespace localdb
