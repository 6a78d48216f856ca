#include "objects/suites/suitepantry.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

TmgrSuitePantry* SuitePantryRef = nullptr;

TSuitePantry::TSuitePantry() {
    DB = std::make_unique<TSuitePantryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuitePantryRef;
    LoadFromReferenceFlag = SuitePantryRef != nullptr;
}

QString TSuitePantry::GetSuitePrinterTypeAsString() const {
    return PrinterType == 0 ? QStringLiteral("W") : PrinterType == 1 ? QStringLiteral("T") : QString();
}

bool TSuitePantry::PrintsDockets() const {
    return PrinterType == 1 || (!PrinterPath.isEmpty() && ReceiptPrinter);
}

TStockFamily& TSuitePantry::GetStockFamily() {
    if (StockFamily.ID != 0 && StockFamily.ID != familyLoaded_) {
        const qint32 id = StockFamily.ID;
        StockFamily.Load();
        if (StockFamily.ID == 0)
            StockFamily.ID = id;
        familyLoaded_ = id;
    }
    return StockFamily;
}

venue::TTill& TSuitePantry::GetTill() {
    if (Till.ID != 0 && Till.ID != tillLoaded_) {
        const qint32 id = Till.ID;
        Till.Load();
        if (Till.ID == 0)
            Till.ID = id;
        tillLoaded_ = id;
    }
    return Till;
}

void TSuitePantry::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuitePantry*>(source)) {
        Description = s->Description;
        PrinterPath = s->PrinterPath;
        ReceiptPrinter = s->ReceiptPrinter;
        StockFamily.Assign(&s->StockFamily);
        PrinterType = s->PrinterType;
        Till.Assign(&s->Till);
        PrinterTrailer = s->PrinterTrailer;
        familyLoaded_ = s->familyLoaded_;
        tillLoaded_ = s->tillLoaded_;
    }
}

void TSuitePantry::Clear() {
    TBASEObject::Clear();
    Description.clear();
    PrinterPath.clear();
    ReceiptPrinter = false;
    StockFamily.Clear();
    PrinterType = 0;
    Till.Clear();
    PrinterTrailer.clear();
    familyLoaded_ = tillLoaded_ = 0;
}

void TSuitePantryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "PrinterPath", "ReceiptPrinter", "StockFamilyID", "PrinterType", "TillID", "PrinterTrailer"})
        lines.Add(QString::fromLatin1(c));
}

void TSuitePantryDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* p = static_cast<TSuitePantry*>(OwnerObject());
    lines.AddValue(SqlText(p->Description));
    lines.AddValue(SqlText(p->PrinterPath));
    lines.AddValue(SqlBool(p->ReceiptPrinter));
    lines.AddValue(SqlInt(p->StockFamily.ID));
    lines.AddValue(SqlText(p->GetSuitePrinterTypeAsString()));
    lines.AddValue(SqlInt(p->Till.ID));
    lines.AddValue(SqlText(p->PrinterTrailer));
}

void TSuitePantryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* p = static_cast<TSuitePantry*>(OwnerObject());
    p->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    p->PrinterPath = query.FieldByName(QStringLiteral("PrinterPath")).AsString();
    p->ReceiptPrinter = query.FieldByName(QStringLiteral("ReceiptPrinter")).AsString() == QLatin1String("Y");
    p->StockFamily.Clear();
    p->StockFamily.ID = query.FieldByName(QStringLiteral("StockFamilyID")).AsInteger();
    p->SetSuitePrinterTypeAsString(query.FieldByName(QStringLiteral("PrinterType")).AsString());
    p->Till.Clear();
    p->Till.ID = query.FieldByName(QStringLiteral("TillID")).AsInteger();
    p->PrinterTrailer = query.FieldByName(QStringLiteral("PrinterTrailer")).AsString();
}

void TSuitePantryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuitePantry*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSuitePantryDB::GetAuditDeleteSQL(TSQLStrings& lines) { SoftDeleteLines(*this, lines); }

void TSuitePantryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuitePantry*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    if (m->Filter.ReceiptPrinter != bfUnfiltered)
        lines.Add(QStringLiteral("  ReceiptPrinter = ?"), {SqlBool(m->Filter.ReceiptPrinter == bfFilterYes)});
}

TmgrSuitePantry::TmgrSuitePantry() {
    DB = std::make_unique<TSuitePantryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuitePantryRef;
    LoadFromReferenceFlag = SuitePantryRef != nullptr;
}

void TmgrSuitePantry::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TSuitePantry*>(object);
    if (!p || (!Filter.IDList.isEmpty() && !NumberInList(p->ID, Filter.IDList)) || !Filter.MatchReceiptPrinter(*p))
        return;
    Add()->Assign(p);
}

bool SuitePantryNameExists(qint32 id, const QString& name) {
    TSuitePantry probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuitePantryKind() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, T = TColumnKind::Text;
    DeclareOwnTable({kSuitePantryTable,
                     {C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("PrinterPath"), T, 255},
                      C{QStringLiteral("ReceiptPrinter"), T, 1}, C{QStringLiteral("StockFamilyID"), I},
                      C{QStringLiteral("PrinterType"), T, 1}, C{QStringLiteral("TillID"), I},
                      C{QStringLiteral("PrinterTrailer"), T}},
                     {}, {}});
    if (!SuitePantryRef) {
        SuitePantryRef = new TmgrSuitePantry();
        SuitePantryRef->SetAsReference();
    }
}

void RemoveSuitePantryKind() {
    delete SuitePantryRef;
    SuitePantryRef = nullptr;
}

} // namespace objects::suites
