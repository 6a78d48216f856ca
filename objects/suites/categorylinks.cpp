/*
 * Maps three link tables onto one shared link class and edits a list of links through the logical
 * IDs of their categories. Setting a list by numbers only marks links removed or adds new ones in
 * memory; SaveForOwner then puts the owner on each link and writes the list. The template members
 * are compiled here for the three link kinds alone.
 */
#include "objects/suites/categorylinks.h"

#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

void TCategoryLink::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCategoryLink*>(source))
        PrinterTypeID = s->PrinterTypeID;
}

void TCategoryLink::Clear() {
    TBASEObject::Clear();
    PrinterTypeID = 1;
}

// The owner is the list's (a copy keeps its own, a clear drops it); the
// category is copied out of the categories as the row is read.
const TKindDecl<TSuiteDiscountCategoryEx>& TSuiteDiscountCategoryEx::Kind() {
    using L = TSuiteDiscountCategoryEx;
    // The owner column has to stay first: the list's companion takes the first entry of ColumnList
    // as the column it compares with the owner's ID. This holds for the other two link kinds as
    // well.
    static const TKindDecl<L> k{QStringLiteral("tblSuiteDiscountCategoryEx"),
                                {framework::bo::Owner<&TCategoryLink::Owner, L>("SuiteDiscountID"),
                                 venue::StockCategoryColumn<&TCategoryLink::Category, L>()},
                                {{}, {}, {}, {{QStringLiteral("SuiteDiscountID")}}}};
    return k;
}

// As the discount's, with the printer type (copied and cleared by the link).
const TKindDecl<TSuiteFamilyCategory>& TSuiteFamilyCategory::Kind() {
    using L = TSuiteFamilyCategory;
    static const TKindDecl<L> k{QStringLiteral("tblSuiteFamilyCategory"),
                                {framework::bo::Owner<&TCategoryLink::Owner, L>("SuiteFamilyID"),
                                 venue::StockCategoryColumn<&TCategoryLink::Category, L>(),
                                 Column<&TCategoryLink::PrinterTypeID, L>("PrinterTypeID", 0, crKept)},
                                {{}, {}, {}, {{QStringLiteral("SuiteFamilyID")}}}};
    return k;
}

const TKindDecl<TSuitePantryCategory>& TSuitePantryCategory::Kind() {
    using L = TSuitePantryCategory;
    static const TKindDecl<L> k{QStringLiteral("tblSuitePantryCategory"),
                                {framework::bo::Owner<&TCategoryLink::Owner, L>("SuitePantryID"),
                                 venue::StockCategoryColumn<&TCategoryLink::Category, L>()},
                                {{}, {}, {}, {{QStringLiteral("SuitePantryID")}}}};
    return k;
}

// Gives the numbers in list order, such as 3,7. Links marked removed are still in the list and are
// included.
template <class T>
QString TCategoryLinkList<T>::GetLogicalIDList() const {
    QStringList out;
    auto g = this->LockList();
    for (const auto& o : this->GetList())
        out << QString::number(static_cast<T*>(o.get())->Category.LogicalID);
    return out.join(QLatin1Char(','));
}

// Makes the list match the numbers in the text. With links to 3 and 5, the text "03,7" keeps 3,
// marks 5 removed and adds 7; an empty text marks every link removed.
template <class T>
void TCategoryLinkList<T>::SetLogicalIDList(const QString& text) {
    QList<qint32> wanted;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto n = ListNumber(piece); n && *n != 0)
            wanted << *n;
    {
        // This lock ends with the block, before the loop below starts adding links to the same
        // list.
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (!wanted.contains(static_cast<T*>(o.get())->Category.LogicalID))
                o->SetRemoved();
            else if (o->IsRemoved())
                o->SetUnRemoved(); // asked for again: the link stays
    }
    // Numbers that already have a link return at once in the call, and so does a number given
    // twice, since its first pass made the link.
    for (qint32 n : wanted)
        AddCategoryStubByLogicalID(n);
    this->SetChanged();
}

template <class T>
void TCategoryLinkList<T>::AddCategoryStubByLogicalID(qint32 logicalID) {
    if (this->FirstWhere([&](const T& l) { return l.Category.LogicalID == logicalID; }))
        return;
    T* l = this->Add();
    l->Owner = Owner;
    l->Category.Clear();
    l->Category.LogicalID = logicalID;
    // The cleared category has no ID, so the lookup has to go by the logical ID set above.
    l->Category.MatchByKey = true;
    venue::LoadStockCategory(l->Category);
}

// The links store the owner's ID, so the owner must have been saved, and have its ID, before this
// is called.
template <class T>
void TCategoryLinkList<T>::SaveForOwner() {
    {
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            static_cast<T*>(o.get())->Owner = Owner;
    }
    this->Save();
}

// The member bodies are in this source file, so a further link kind needs its own line here or it
// will not link.
template class TCategoryLinkList<TSuiteDiscountCategoryEx>;
template class TCategoryLinkList<TSuiteFamilyCategory>;
template class TCategoryLinkList<TSuitePantryCategory>;

void InstallCategoryLinkTables() {
    DeclareOwnTable(TSuiteDiscountCategoryEx::Kind().Table());
    DeclareOwnTable(TSuiteFamilyCategory::Kind().Table());
    DeclareOwnTable(TSuitePantryCategory::Kind().Table());
}

} // namespace objects::suites
