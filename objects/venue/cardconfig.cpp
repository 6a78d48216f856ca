/*
 * Maps the card approval settings and the card schemes to their tables and finds the scheme that
 * takes a card number. For a list, the DB class turns the manager's filter into SQL conditions,
 * while the manager's Matches applies the same filter to objects in memory, so a change to one
 * needs the same change in the other. The name and ID checks query the table through a short-lived
 * object. Both shared lists are null until InstallCardKinds has run and again after
 * RemoveCardKinds.
 */
#include "objects/venue/cardconfig.h"

#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCreditCardConfig* CreditCardConfigRef = nullptr;
TmgrCreditcardType* CreditcardTypeRef = nullptr;

namespace {
const QString kDefaultMask = QStringLiteral("____****____****");

} // namespace

// ---- configurations -----------------------------------------------------------

const TKindDecl<TCreditCardConfig>& TCreditCardConfig::Kind() {
    using C = TCreditCardConfig;
    static const TKindDecl<C> k{kCreditCardConfigTable,
                                {Column<&C::Code>("Code"), Column<&C::Description>("Description", 100),
                                 Column<&C::Mask>("Mask", 40), Column<&C::Path>("Path", 255),
                                 Column<&C::Directory>("Directory", 255), Column<&C::ItemCode>("ItemCode"),
                                 Column<&C::ItemText>("ItemText", 40), Column<&C::IsDefault>("IsDefault"),
                                 Column<&C::TerminalID>("TerminalID")},
                                {},
                                {.deletedByCode = true}};
    return k;
}

// Mask and ItemText have no starting value in the class; the Clear here gives a new object the
// defaults set in ClearRest.
TCreditCardConfig::TCreditCardConfig() : TKindObject(CreditCardConfigRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

// Code -1 stands for "no code": GetWhereSQL does not search by code while it holds.
void TCreditCardConfig::ClearRest() {
    Code = -1;
    Mask = kDefaultMask;
    ItemCode = 1;
    ItemText = QStringLiteral("SALE");
}

// An empty option leaves the object cleared. Otherwise the trimmed text becomes the ID to load: "
// 7 " gives 7, while "7a" is no integer and gives 0, with which Load is still called.
void TCreditCardConfig::LoadAsDefault() {
    Clear();
    const QString option = SystemOptionValueByID(kDefaultCardConfigOption);
    if (option.isEmpty())
        return;
    bool ok = false;
    const int id = option.trimmed().toInt(&ok);
    ID = ok ? id : 0;
    Load();
}

// The code is the search key only when the caller has set MatchByKey and a code other than -1; in
// other cases the base class writes its usual condition.
void TCreditCardConfigDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* c = dynamic_cast<TCreditCardConfig*>(OwnerObject()); c && c->MatchByKey && c->Code != -1)
        lines.Add(QStringLiteral("  (Code = ?)"), {SqlInt(c->Code)});
    else
        TKindDB::GetWhereSQL(lines);
}

// Without a manager of this kind there is no filter to read, and the condition list stays empty.
void TCreditCardConfigDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCreditCardConfig*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddSubstringCondition(lines, QStringLiteral("Description"), m->Filter.DescriptionLike);
}

// A configuration list reads the table through its filter.
TmgrCreditCardConfig::TmgrCreditCardConfig() : TKindManager(CreditCardConfigRef, false) {
    GUI->ShowRemovedAsInactive = true;
    Filter.Clear();
}

// An empty filter field lets every configuration through; when both are set, both must hold.
bool TmgrCreditCardConfig::Matches(const TCreditCardConfig& c) const {
    return (Filter.IDList.isEmpty() || NumberInList(c.ID, Filter.IDList)) &&
           (Filter.DescriptionLike.isEmpty() || TObjectFilter::MatchSubstring(Filter.DescriptionLike, c.Description));
}

// The comparison is exact and case-sensitive, unlike a search through DescriptionLike, which takes
// a part of the text.
TCreditCardConfig* TmgrCreditCardConfig::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TCreditCardConfig& c) { return c.Description == text; });
}

// ---- card types ---------------------------------------------------------------

const TKindDecl<TCreditcardType>& TCreditcardType::Kind() {
    using T = TCreditcardType;
    static const TKindDecl<T> k{kCreditcardTypeTable,
                                {Column<&T::Description>("Description", 100), Column<&T::UpperLimit>("UpperLimit"),
                                 Column<&T::LowerLimit>("LowerLimit"), Column<&T::CardLength>("CardLength")},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TCreditcardType::TCreditcardType() : TKindObject(CreditcardTypeRef) { GUI->ShowRemovedAsInactive = true; }

// With limits 4000 to 4999 and CardLength 16, a 16-character number starting 4111 passes, and one
// starting 5111 or having 15 characters does not. Both limits are included. Characters after the
// fourth count only towards the length, so a blank there makes the number longer.
bool TCreditcardType::ValidateCardNumber(const QString& number) const {
    bool ok = false;
    int prefix = number.left(4).toInt(&ok);
    // Only digits read as a number (a sign or blank does not).
    for (QChar c : number.left(4))
        if (!c.isDigit())
            ok = false;
    if (!ok)
        prefix = 0;
    return number.size() == CardLength && LowerLimit <= prefix && prefix <= UpperLimit;
}

TCreditcardTypeDB::TCreditcardTypeDB(TABSTRACTObject* owner) : TKindDB(owner) {
    UnusedIDLow = 20000;
    UnusedIDHigh = 1000000;
}

// Both ends of the range are valid: 20000 and 1000000 are returned as they are, 19999 becomes 0.
qint32 TCreditcardTypeDB::GenerateNewIDFromStoredProcedure() {
    const qint32 id = GetFirstUnusedID();
    return id >= UnusedIDLow && id <= UnusedIDHigh ? id : 0;
}

void TCreditcardTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCreditcardType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrCreditcardType::TmgrCreditcardType() : TKindManager(CreditcardTypeRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrCreditcardType::Matches(const TCreditcardType& t) const {
    return Filter.IDList.isEmpty() || NumberInList(t.ID, Filter.IDList);
}

// Where two types overlap in range and have the same length, their order in the list decides.
TCreditcardType* TmgrCreditcardType::ObjectByCardNumber(const QString& number) {
    return LoadedFirstWhere([&](const TCreditcardType& t) { return t.ValidateCardNumber(number); });
}

TCreditcardType* TmgrCreditcardType::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TCreditcardType& t) { return t.Description == text; });
}

// The probe is neither loaded nor saved; it only lends its DB object to the query.
bool CreditCardConfigNameExists(qint32 id, const QString& description) {
    TCreditCardConfig probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

// Mind the order: otherID is the value searched for in the ID column, and id is passed on in the
// same place as in the name checks.
bool CreditCardConfigIDExists(qint32 id, qint32 otherID) {
    TCreditCardConfig probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("ID"), SqlInt(otherID), id);
}

bool CreditcardTypeNameExists(qint32 id, const QString& description) {
    TCreditcardType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallCardKinds() {
    DeclareKindTable<TCreditCardConfig>();
    DeclareKindTable<TCreditcardType>();
    // A second call finds the pointer set and keeps the existing list.
    if (!CreditCardConfigRef) {
        CreditCardConfigRef = new TmgrCreditCardConfig();
        CreditCardConfigRef->LoadFromReferenceFlag = false;
        CreditCardConfigRef->SetAsReference();
    }
    MakeReference<TmgrCreditcardType>(CreditcardTypeRef);
}

// The pointers go back to null so that a later InstallCardKinds builds the configuration list
// again instead of keeping a deleted one.
void RemoveCardKinds() {
    delete CreditcardTypeRef;
    CreditcardTypeRef = nullptr;
    delete CreditCardConfigRef;
    CreditCardConfigRef = nullptr;
}

} // namespace objects::venue
