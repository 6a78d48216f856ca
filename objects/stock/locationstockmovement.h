#pragma once
// Location stock movements (tblLocationStockMovement) as business objects:
// a quantity of one stock item that moved at one location, with the till,
// clerk, time and movement type. The object also carries, in memory only,
// what a sale line needs on its way (media, member, price level, amount,
// sale and account numbers, the event) and writes the short receipt text
// of a line.
//
// The table is the one the data-access movement rows of stockkinds.h write
// on the sale road: both take their columns from the one declaration
// there; the object stores the first seven, the quantity with two
// decimals, and the database makes the ID.
//
// Linked objects are held by value and loaded from their own references
// when a row is read; a linked ID that names no row leaves that object with
// the ID and empty fields. Events and customers sit above the stock
// objects: the movement holds them by ID, the event with the text and the
// loaded mark its caller gives.
//
// Threads: an object belongs to the thread that uses it.

#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/stock/movementtype.h"
#include "objects/stock/stock.h"
#include "objects/venue/clerk.h"
#include "objects/venue/location.h"
#include "objects/venue/media.h"
#include "objects/venue/suite.h"
#include "objects/venue/till.h"

class QComboBox;

namespace framework::db {
struct TProcedureCall;
}

namespace objects {

inline const QString kLocationStockMovementTable = QStringLiteral("tblLocationStockMovement");
// The movement type whose receipt lines show the quantity negated, and the
// one whose media lines are employee-sale transactions.
constexpr qint32 kMovementTypeNegatedReceipt = 3;
constexpr qint32 kMovementTypeEmployeeSale = 18;

// The event of a movement, as the caller that loaded it gives it.
struct TMovementEvent {
    qint32 ID = 0;
    // True when the event was read from the database.
    bool Loaded = false;
    QString DisplayText;
    void Clear() { *this = TMovementEvent(); }
};

class TLocationStockMovement;

class TLocationStockMovementDB : public framework::bo::TKindDB<TLocationStockMovement> {
public:
    using TKindDB::TKindDB;
    framework::bo::TIDGenerationType DBDIDGenType() override { return framework::bo::TIDGenerationType::itAutoNumberIdentity; }
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
    // The linked objects of the rows, once the rows are read.
    void ObjectsLoaded() override;
    // The procedure call of a media line, with the query's failure raised.
    void RunCall(const framework::db::TProcedureCall& call);
};

class TLocationStockMovement : public framework::bo::TKindObject<TLocationStockMovement, TLocationStockMovementDB> {
public:
    static const framework::bo::TKindDecl<TLocationStockMovement>& Kind();
    TLocationStockMovement();
    venue::TLocation Location;
    // Created, cleared and copied only.
    venue::TLocation SecondLocation;
    TStock Stock;
    venue::TClerk Clerk;
    // The employee an employee sale is made for.
    venue::TClerk Member;
    venue::TTill Till;
    // The media of a transaction line.
    venue::TMedia Media;
    double MoveDate = 0;
    TMovementType MovementType;
    // Base units, as the caller gives it; stored with two decimals.
    double Quantity = 0;
    qint32 AccountID = 0;
    qint32 EmployeeSaleID = 0;
    qint32 SaleNumber = 0;
    TMovementEvent Event;
    qint32 PriceLevelID = 0;
    // The price of a sale line, the amount of a transaction line.
    double Amount = 0;
    bool IsStockLine = true;
    // True: the quantity replaces the current figure; false: it adds to it.
    bool QuantityIsTotal = true;
    // Created, cleared and copied only.
    QString ExtraText;
    qint32 ExtraNumber = 0;
    venue::TSuite Suite;
    qint32 CustomerID = 0;

    void Load() override;
    // "location,stock" by their descriptions.
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    // Write nothing: the sale item and the employee sale are not this
    // unit's rows.
    void SaveSaleItem() {}
    void SaveEmployeeSale() {}
    // An employee-sale media line (movement type 18) books its amount to
    // the employee sale through the back office's procedure; any other
    // type does nothing. Throws "Error executing query; …" when the call
    // fails.
    void SaveTransaction();
    // The call SaveTransaction makes.
    framework::db::TProcedureCall TransactionCall() const;

    // Receipts: the caller owns the list. The header and a line with its
    // header empty the list first; a line without header appends. Each
    // throws "<name> : nil parameter." without a list.
    bool WriteReceipt(QStringList* lines) { return WriteReceiptDetailed(lines, true); }
    bool WriteReceiptHeader(QStringList* lines) { return WriteReceiptDetailedHeader(lines); }
    bool WriteReceiptDetailed(QStringList* lines, bool withHeader);
    bool WriteReceiptDetailedHeader(QStringList* lines);
    bool WriteReceiptSummary(QStringList*) { return false; }
    // The item line: four blanks, the short description in 20 characters,
    // a blank and the quantity right-aligned in at least ten.
    QString ReceiptLine() const;

protected:
    // What the movement holds beyond its row: the second location, the
    // employee, the media, the sale's figures, the event and the suite.
    void AssignRest(const TLocationStockMovement& s) override;
    void ClearRest() override;
};

// Attaches the object and adds no columns; combo boxes get nothing.
class TmgrLocationStockMovement : public framework::bo::TKindManager<TLocationStockMovement, TLocationStockMovementDB> {
public:
    TmgrLocationStockMovement();
    // Loads the manager; movements have no code, so none is found.
    TLocationStockMovement* ObjectByCode(const QString& code);
};

extern TmgrLocationStockMovement* LocationStockMovementRef;

// A movement is known by its location: true when a movement other than ID
// is at a location of that description, or of that logical ID.
bool LocationNameExists(qint32 id, const QString& name);
bool LocationLogicalIDExists(qint32 id, qint32 logicalID);

void InstallLocationStockMovementKind();
void RemoveLocationStockMovementKind();

} // namespace objects
