// The batch kinds served from the objects folders' own stores (venue,
// stock, event and suite stores): each request, get and close goes to the
// kind's store, and a get converts the popped object (or a blank one) into
// the caller's record. Beside them: the location batch of an event, the
// report-list entries of one list, and the seat-assignment range pops.
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <QStringList>

#include "dataaccess/batches.h"
#include "dataaccess/ioconverter.h"
#include "dataaccess/module.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/stock/categorystore.h"
#include "objects/stock/groupstore.h"
#include "objects/stock/stockmini.h"
#include "objects/stock/stocktake.h"
#include "objects/stock/supplier.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/eventtype.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/venuestores.h"

namespace dataaccess {

using namespace io;
namespace venue = objects::venue;

namespace {

// One integer column of the row of a table named by its key (0 for none).
qint32 ColumnOf(const char* table, const char* column, qint32 id) {
    // Key 0 means no row here, so it is answered without a query. Converters can therefore pass
    // the keys of a blank object straight in, and a get at the end of a batch costs no lookups.
    if (id == 0)
        return 0;
    // The table and column names go into the text of the statement as they are, since names cannot
    // be bound as parameters; they must be literals from the code. Only the key is bound.
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select ") + QLatin1String(column) +
                                                              QStringLiteral(" from ") + QLatin1String(table) +
                                                              QStringLiteral(" where ID = ?"),
                                                          {framework::db::SqlInt(id)});
    // A query that gives nothing, one that fails and a row that is missing all come out as 0. A
    // caller cannot tell these from a stored 0, and the records use 0 for "none".
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->FieldByName(QLatin1String(column)).AsInteger() : 0;
}

// The logical ID of a row named by its key (0 for none).
qint32 LogicalIDOf(const char* table, qint32 id) { return ColumnOf(table, "LogicalID", id); }

} // namespace

// Copies the keypad's fields without a lookup. The keypad and its fast clerk key go out by logical
// ID, the terminal type by its row key, so a reader must not compare the two sorts of number.
void TIOConverter::IOKeypadFromKeypad(TIOView r, const venue::TKeypad& k) const {
    r.SetInt(TIOKeypad::LogicalID, k.LogicalID);
    r.SetText(TIOKeypad::Description, k.Description);
    r.SetInt(TIOKeypad::TermTypeID, k.TerminalType.ID);
    r.SetFlag(TIOKeypad::Sticky, k.Sticky);
    r.SetInt(TIOKeypad::FastClerkKeyLogicalID, k.FastClerkKey.LogicalID);
    r.SetFlag(TIOKeypad::KeypadEntry, k.KeypadEntry);
    r.SetFlag(TIOKeypad::Voids, k.Voids);
    r.SetFlag(TIOKeypad::CS, k.CS);
    r.SetInt(TIOKeypad::DefaultFinaliser, k.DefaultFinaliser);
}

void TIOConverter::IOMemberFromMember(TIOView r, const venue::TMember& m) const {
    r.SetInt(TIOMember::LogicalID, m.LogicalID);
    r.SetText(TIOMember::FullName, m.NameFull());
    // The member's type object is asked first, and tblMemberType is queried by row key only when
    // that object carries no logical ID. A member with neither gives 0 without a query.
    r.SetInt(TIOMember::MemberTypeID,
             m.MemberType.LogicalID != 0 ? m.MemberType.LogicalID : LogicalIDOf("tblMemberType", m.MemberType.ID));
    // This field of the record is filled with 0 whatever the member holds. It is still written, so
    // the caller's old bytes do not remain in it.
    r.SetInt(TIOMember::Zero, 0);
    // The address lines become one text with commas between them and no space added: the lines "1
    // High St" and "Leeds" give "1 High St,Leeds".
    r.SetText(TIOMember::HomeAddress, m.HomeAddress.join(QLatin1Char(',')));
    r.SetText(TIOMember::HomePhone, m.HomePhone);
    r.SetText(TIOMember::WorkPhone, m.WorkPhone);
    // A blank member, as left by a get that popped nothing, has both keys 0. It gets an empty till
    // name here without TillName being called.
    r.SetText(TIOMember::TillName, m.ID == 0 && m.LogicalID == 0 ? QString() : m.TillName());
}

// Type and status go out by row key, while event, clerk and member go out by logical ID. The
// event's is looked up in its table each time, so filling one tag can cost up to three queries.
void TIOConverter::IOTagFromTag(TIOView r, const venue::TTag& t) const {
    r.SetInt(TIOTag::LogicalID, t.LogicalID);
    r.SetText(TIOTag::Name, t.Name);
    r.SetInt(TIOTag::TagTypeID, t.TagType.ID());
    r.SetInt(TIOTag::TagStatusID, t.TagStatus.ID());
    r.SetInt(TIOTag::EventID, LogicalIDOf("tblEvent", t.Event.ID()));
    // IfMade may give null, so both pointers are tested before use. When there is no object, or it
    // has no logical ID, the lookup falls back on the row key that the tag's link holds.
    const venue::TClerk* clerk = t.Clerk.IfMade();
    const venue::TMember* member = t.Member.IfMade();
    r.SetInt(TIOTag::ClerkID, clerk && clerk->LogicalID != 0 ? clerk->LogicalID : LogicalIDOf("tblClerk", t.Clerk.ID()));
    r.SetInt(TIOTag::MemberID, member && member->LogicalID != 0 ? member->LogicalID : LogicalIDOf("tblMember", t.Member.ID()));
    r.SetDouble(TIOTag::Balance, t.Balance);
    r.SetDouble(TIOTag::CreditLimit, t.CreditLimit);
    r.SetDouble(TIOTag::StartDate, t.StartDate);
    r.SetDouble(TIOTag::EndDate, t.EndDate);
    r.SetFlag(TIOTag::History, t.NoHistory);
    r.SetText(TIOTag::MachineName, t.MachineName);
    // The history clerk field names the tag's own clerk by its row key.
    r.SetInt(TIOTag::HistoryClerkID, t.Clerk.ID());
}

// The record is a short form of the event. The progress state is an enumeration in the object and
// goes out through EventStateAsInteger, so the numbers callers see are set by that function and
// not by the order of the enumeration.
void TIOConverter::IOEventStubFromEvent(TIOView r, const objects::TEvent& e) const {
    r.SetInt(TIOEventStub::LogicalID, e.LogicalID);
    r.SetText(TIOEventStub::Description, e.Description);
    r.SetInt(TIOEventStub::EventTypeID, e.EventTypeID);
    r.SetDouble(TIOEventStub::TimeStart, e.TimeStart);
    r.SetDouble(TIOEventStub::TimeEnd, e.TimeEnd);
    r.SetInt(TIOEventStub::Progress, objects::EventStateAsInteger(e.ProgressState));
}

void TIOConverter::IOSeatAssignmentFromSeatAssignment(TIOView r, const venue::TSeatAssignment& s) const {
    r.SetInt(TIOSeatAssignment::ID, s.ID);
    r.SetText(TIOSeatAssignment::Description, s.Description);
    r.SetFlag(TIOSeatAssignment::SeatEnabled, s.SeatEnabled);
    r.SetFlag(TIOSeatAssignment::RowEnabled, s.RowEnabled);
    r.SetFlag(TIOSeatAssignment::SectionEnabled, s.SectionEnabled);
}

// Writes the same fields that IOReportListReportToReportListReport reads back. A field added to
// one of the two must be added to the other, or an entry that is fetched and then saved loses it.
void TIOConverter::IOReportListReportFromReportListReport(TIOView r, const venue::TReportListReport& e) const {
    r.SetInt(TIOReportListReport::ID, e.ID);
    r.SetInt(TIOReportListReport::ReportListID, e.ReportListID);
    r.SetText(TIOReportListReport::Description, e.Description);
    r.SetInt(TIOReportListReport::Data, e.Data);
    r.SetInt(TIOReportListReport::NodeIndex, e.NodeIndex);
    r.SetInt(TIOReportListReport::ParentNodeIndex, e.ParentNodeIndex);
}

// Carries both keys of the keypad key: the logical ID in LogicalID and the row key in ID. Key type
// and graphic are taken from links by row key.
void TIOConverter::IOKeypadKeyFromKeypadKey(TIOView r, const venue::TKeypadKey& k) const {
    r.SetInt(TIOKey::LogicalID, k.LogicalID);
    r.SetText(TIOKey::Description, k.Description);
    r.SetText(TIOKey::TillDescription, k.TillDescription);
    r.SetInt(TIOKey::KeyTypeID, k.KeyType.ID());
    r.SetDouble(TIOKey::DiscountAmount, k.DiscountAmount);
    r.SetInt(TIOKey::Spare, k.Spare);
    r.SetInt(TIOKey::Data, k.Data);
    r.SetFlag(TIOKey::HasPassword, k.HasPassword);
    r.SetText(TIOKey::PasswordText, k.PasswordText);
    r.SetInt(TIOKey::FontSize, k.FontSize);
    r.SetFlag(TIOKey::FontBold, k.FontBold);
    r.SetInt(TIOKey::FontColour, k.GetFontColourAsInteger());
    r.SetInt(TIOKey::Security, k.Security);
    r.SetInt(TIOKey::ID, k.ID);
    r.SetInt(TIOKey::KeypadGraphicID, k.KeypadGraphic.ID());
    r.SetInt(TIOKey::KeySize, k.KeySize);
}

// Node, sort and link type are written as text codes from the menu's own getters, not as numbers.
// The colour and graphic are plain integers of the menu node here, whereas a keypad key derives
// them from a colour getter and a link.
void TIOConverter::IOKeypadMenuFromKeypadMenu(TIOView r, const venue::TKeypadMenu& m) const {
    r.SetInt(TIOKeypadMenu::KeypadID, m.KeypadID);
    r.SetInt(TIOKeypadMenu::NodeIndex, m.NodeIndex);
    r.SetInt(TIOKeypadMenu::RootNodeIndex, m.RootNodeIndex);
    r.SetText(TIOKeypadMenu::NodeType, m.GetNodeTypeAsChar());
    r.SetInt(TIOKeypadMenu::ItemLogicalID, m.ItemLogicalID);
    r.SetText(TIOKeypadMenu::Description, m.Description);
    r.SetText(TIOKeypadMenu::SortType, m.GetSortTypeAsChar());
    r.SetFlag(TIOKeypadMenu::Sticky, m.Sticky);
    r.SetText(TIOKeypadMenu::LinkType, m.GetLinkTypeAsChar());
    r.SetInt(TIOKeypadMenu::LinkNodeIndex, m.LinkNodeIndex);
    r.SetText(TIOKeypadMenu::TillDescription, m.TillDescription);
    r.SetInt(TIOKeypadMenu::KeyTypeID, m.KeyTypeID);
    r.SetDouble(TIOKeypadMenu::DiscountAmount, m.DiscountAmount);
    r.SetInt(TIOKeypadMenu::Spare, m.Spare);
    r.SetInt(TIOKeypadMenu::Data, m.Data);
    r.SetFlag(TIOKeypadMenu::HasPassword, m.HasPassword);
    r.SetText(TIOKeypadMenu::PasswordText, m.PasswordText);
    r.SetInt(TIOKeypadMenu::FontSize, m.FontSize);
    r.SetFlag(TIOKeypadMenu::FontBold, m.FontBold);
    r.SetInt(TIOKeypadMenu::FontColourID, m.FontColourID);
    r.SetInt(TIOKeypadMenu::Security, m.Security);
    r.SetText(TIOKeypadMenu::MultiValues, m.MultiValues);
    r.SetInt(TIOKeypadMenu::KeypadGraphicID, m.KeypadGraphicID);
    r.SetInt(TIOKeypadMenu::KeySize, m.KeySize);
}

// The price list is flattened into one text by the stock object itself. The category is given by
// logical ID, already held in the object, so no query is needed for each item of what can be a
// long batch.
void TIOConverter::IOStockExtStubFromStockMini(TIOView r, const objects::TStockMini& s) const {
    r.SetInt(TIOStockExtStub::PLU, s.PLU);
    r.SetText(TIOStockExtStub::ShortDescription, s.ShortDescription);
    r.SetText(TIOStockExtStub::Description, s.Description);
    r.SetFlag(TIOStockExtStub::StringPLU, s.StringPLU);
    r.SetFlag(TIOStockExtStub::Base, s.Base);
    r.SetText(TIOStockExtStub::Prices, s.GetPriceListAsString());
    r.SetText(TIOStockExtStub::Barcodes, s.Barcode);
    r.SetInt(TIOStockExtStub::CategoryID, s.CategoryLogicalID);
    r.SetInt(TIOStockExtStub::ID, s.ID);
}

void TIOConverter::IOCategoryExtStubFromCategory(TIOView r, const objects::TStockCategory& c) const {
    r.SetInt(TIOCategoryExtStub::LogicalID, c.LogicalID);
    r.SetText(TIOCategoryExtStub::Description, c.Description);
    r.SetInt(TIOCategoryExtStub::GroupID, LogicalIDOf("tblGroup", c.GroupID));
    // A link that cannot be resolved leaves its field as the caller had it.
    try {
        // One target field serves two kinds of link, and the flag says which. A stock link to row
        // 12 gives the PLU of tblStock row 12 and true. An unknown link gives 0 and false. Any
        // other type is taken as a category link and gives that category's logical ID and false.
        const bool product = c.Link1.LinkType == objects::ltStock;
        r.SetInt(TIOCategoryExtStub::Link1Target,
                 c.Link1.LinkType == objects::ltUnknown ? 0
                 : product                              ? ColumnOf("tblStock", "PLU", c.Link1.LinkID)
                                                        : LogicalIDOf("tblCategory", c.Link1.LinkID));
        // Set after the target on purpose of order: if the lookup throws, neither the target nor
        // the flag is written, so the caller's pair still belongs together.
        r.SetFlag(TIOCategoryExtStub::Link1IsProduct, product);
    } catch (...) {
        // An unresolvable link leaves the caller's fields (see above).
    }
    // The second link has a try block of its own, so a failure on the first link does not keep
    // this one from being written.
    try {
        // This field can only name a category. A second link of another type, stock included, is
        // written as 0. The lookup runs before SetInt is entered, so a throw leaves the field
        // untouched.
        r.SetInt(TIOCategoryExtStub::Link2CategoryID,
                 c.Link2.LinkType == objects::ltCategory ? LogicalIDOf("tblCategory", c.Link2.LinkID) : 0);
    } catch (...) {
        // As above: the second link's field stays as the caller had it.
    }
    r.SetFlag(TIOCategoryExtStub::Fractional, c.Fractional);
    r.SetFlag(TIOCategoryExtStub::AutoAdd, c.AutoAdd);
    r.SetInt(TIOCategoryExtStub::Zero, 0);
    r.SetFlag(TIOCategoryExtStub::Instruction, c.Instruction);
    r.SetFlag(TIOCategoryExtStub::NonSale, c.NonSale);
    // The modifier texts are found by the category's row key, not by the logical ID that the
    // record carries.
    r.SetText(TIOCategoryExtStub::Modifiers, objects::CategoryModifierDescriptionList(c.ID));
}

// The record's ID field is the list's logical ID, so it goes to LogicalID and the row key l.ID is
// left alone. AddReportList relies on this: it converts a second time after loading and must not
// lose the key of the loaded row.
void TIOConverter::IOReportListToReportList(TIOView r, venue::TReportList& l) const {
    l.LogicalID = r.Int(TIOReportList::ID);
    l.Description = r.Text(TIOReportList::Description);
}

// Overwrites the entry's row key as well as its data. A caller that has settled the key beforehand
// has to put it back afterwards, as AddReportListReport does.
void TIOConverter::IOReportListReportToReportListReport(TIOView r, venue::TReportListReport& e) const {
    e.ID = r.Int(TIOReportListReport::ID);
    e.ReportListID = r.Int(TIOReportListReport::ReportListID);
    // The entry may hold a list object beside the plain number. Its key is kept equal to
    // ReportListID so that the two do not name different lists when the entry is saved.
    if (e.ReportList)
        e.ReportList->ID = e.ReportListID;
    e.Description = r.Text(TIOReportListReport::Description);
    e.Data = r.Int(TIOReportListReport::Data);
    e.NodeIndex = r.Int(TIOReportListReport::NodeIndex);
    e.ParentNodeIndex = r.Int(TIOReportListReport::ParentNodeIndex);
}

namespace {
// The port's till: its owning till, else the till of its TillID (none: 0
// and no description).
std::pair<qint32, QString> TillOfPort(const venue::TTillPort& p) {
    // A till object counts as present when either of its keys is non-zero. One with both keys 0 is
    // treated as blank, and the search goes on with TillID.
    if (p.Till && (p.Till->ID != 0 || p.Till->LogicalID != 0))
        return {p.Till->LogicalID, p.Till->Description};
    if (p.TillID == 0)
        return {0, QString()};
    // TillID is an integer, so joining it to the statement as text cannot change the statement's
    // form. Logical ID and description are read in one query because the stub record needs both.
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select LogicalID, Description from tblTill where ID = ") +
                                                          QString::number(p.TillID));
    // A TillID whose row cannot be read gives the same answer as no till at all, so the port's
    // record is still filled with its other fields.
    if (!q || !q->IsSuccessful() || q->IsEmpty())
        return {0, QString()};
    return {q->FieldByName(QStringLiteral("LogicalID")).AsInteger(), q->FieldByName(QStringLiteral("Description")).AsString()};
}
} // namespace

// Takes the port by non-const reference, unlike the stub form, because loading the subjects
// changes the port. The till's description is looked up too but has no field in this record.
void TIOConverter::IOTillPortFromTillPort(TIOView r, venue::TTillPort& p) const {
    r.SetInt(TIOTillPort::ListPosition, p.ListPosition);
    r.SetInt(TIOTillPort::TillID, TillOfPort(p).first);
    r.SetInt(TIOTillPort::PortNumber, p.PortNumber);
    r.SetInt(TIOTillPort::PortTypeID, p.PortType.ID);
    r.SetInt(TIOTillPort::BaudRate, p.BaudRate);
    r.SetInt(TIOTillPort::PDS, p.PDS);
    r.SetInt(TIOTillPort::Delay, p.Delay);
    r.SetInt(TIOTillPort::Timeout, p.Timeout);
    r.SetFlag(TIOTillPort::CTS, p.CTS);
    r.SetFlag(TIOTillPort::RTS, p.RTS);
    // Only a port with a row key has its categories loaded. For a blank port, or when no category
    // list results, the Categories field is not written and keeps what the caller had in it.
    if (p.ID != 0) {
        p.LoadSubjects();
        if (p.Categories)
            r.SetText(TIOTillPort::Categories, p.Categories->GetLogicalIDList());
    }
    r.SetInt(TIOTillPort::PortType2ID, p.PortType2.ID);
    r.SetFlag(TIOTillPort::ErrorDetection, p.ErrorDetection);
}

void TIOConverter::IOTillPortStubFromTillPort(TIOView r, const venue::TTillPort& p) const {
    // Both values come from a single call, so the port's till is looked up at most once for each
    // record.
    const auto [till, description] = TillOfPort(p);
    r.SetInt(TIOTillPortStub::ListPosition, p.ListPosition);
    r.SetInt(TIOTillPortStub::TillID, till);
    r.SetText(TIOTillPortStub::TillDescription, description);
    r.SetInt(TIOTillPortStub::PortNumber, p.PortNumber);
    r.SetInt(TIOTillPortStub::PortTypeID, p.PortType.ID);
}

namespace {

// One kind on one store: the store numbers and holds the batches, the fill
// converts what a get pops.
template <class TStore, class TObject>
class TStoreKind : public TBatchKind {
public:
    using Fill = std::function<void(TIOView, TObject&)>;
    // The store is kept by reference and must outlive the kind. recordSize is the number of bytes
    // a caller's buffer must have, since Get lays its view over the buffer with that size.
    TStoreKind(TStore& store, int recordSize, Fill fill) : store_(store), size_(recordSize), fill_(std::move(fill)) {}
    int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) override {
        // A refused list ends the request before the store is touched, and the caller gets 0,
        // which is no batch.
        if (ListRefused(requestName, list))
            return 0;
        // Keypad keys, keypad menus and till ports have requests of their
        // own (below); their stores take no plain whole or set request.
        if (list) {
            // The call is chosen at compile time by what the store offers. A store with a
            // two-argument CreateStakSet learns whether the list holds row keys; one with only the
            // one-argument form never sees byDatabaseID. Changing the signature in a store
            // therefore switches the branch silently instead of failing to build.
            if constexpr (requires { store_.CreateStakSet(*list, byDatabaseID); })
                return store_.CreateStakSet(*list, byDatabaseID);
            else if constexpr (requires { store_.CreateStakSet(*list); })
                return store_.CreateStakSet(*list);
        } else {
            // A null list asks for everything. The test in the requires clause keeps the class
            // compiling for stores whose CreateStak needs an argument, such as the keypad or till
            // a batch belongs to.
            if constexpr (requires { store_.CreateStak(); })
                return store_.CreateStak();
        }
        // Reached when the store has no call that fits the request. The answer is 0, the same as
        // for a refused list.
        return 0;
    }
    // The pop comes first, and the fill runs whether or not it found something, so at the end of a
    // batch the caller's record is overwritten with the values of a blank object. The result, not
    // the record, tells the end. With a null record the object is still popped and is then
    // dropped.
    bool Get(int32_t batch, void* record) override {
        TObject object;
        const bool ok = store_.PopStak(batch, &object);
        if (record)
            fill_(TIOView(record, size_), object);
        return ok;
    }
    bool Close(int32_t batch) override { return store_.CloseStack(batch); }
    // Only raises the store's mark; nothing is read again at this point, and batches already
    // handed out are not touched here.
    void Reload() override { store_.ReloadMark = true; }
    // The module's finalisation: a module initialised again starts as a
    // new one, without batches and without a reload request.
    void ClearAll() override {
        store_.ClearList();
        store_.ReloadMark = false;
    }

private:
    // Not owned. The stores outlive the kinds because they are function statics, here in Store or
    // on the objects side.
    TStore& store_;
    int size_;
    Fill fill_;
};

// A kind whose store takes every row whatever the list (price levels): the
// list is applied as the batch hands its records out, by the identifier
// at 0 of each record.
class TListedKind : public TBatchKind {
public:
    // Takes over the inner kind, which does the real work. recordSize sizes the scratch record and
    // the copy to the caller, so it must cover what the inner fill writes.
    TListedKind(std::unique_ptr<TBatchKind> inner, int recordSize) : inner_(std::move(inner)), size_(recordSize) {}
    int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) override {
        // The list is still passed down, so the inner kind can refuse it; a refusal comes back as
        // 0 and no keys are stored. The lock is taken only after this call, so a slow store does
        // not hold up gets on other batches.
        const int32_t batch = inner_->Request(requestName, list, byDatabaseID);
        std::lock_guard<std::mutex> g(lock_);
        // Drops keys left under the same number, so that a batch which reuses a number cannot
        // inherit an earlier batch's list.
        lists_.erase(batch);
        // A null or empty list stores no keys, and Get then hands out all rows.
        if (batch > 0 && list && !list->isEmpty()) {
            std::set<qint32>& keys = lists_[batch];
            // The text "3,,7" gives the keys 3 and 7, since empty parts are skipped. A part that
            // is no number reads as 0 and adds the key 0. A text of commas alone leaves the set
            // empty, which Get treats like no list.
            for (const QString& k : list->split(QLatin1Char(','), Qt::SkipEmptyParts))
                keys.insert(k.toInt());
        }
        return batch;
    }
    bool Get(int32_t batch, void* record) override {
        // The keys are copied under the lock and used after it is released, so the inner store is
        // never called with the lock held and a Close in between cannot pull the set away from the
        // loop.
        std::set<qint32> keys;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (auto it = lists_.find(batch); it != lists_.end())
                keys = it->second;
        }
        std::vector<uint8_t> scratch(size_t(size_), 0);
        // Pops until a wanted record turns up. With the keys 2 and 5 and a store holding 1, 2, 3,
        // 5, the first get drops 1 and returns 2, the second drops 3 and returns 5, and the third
        // meets the end.
        for (;;) {
            // Without keys the caller's record goes straight to the inner kind, and the loop ends
            // in its first round.
            if (keys.empty())
                return inner_->Get(batch, record);
            // Each round starts from zeros, so nothing of a record that was passed over, such as
            // the tail of a longer description, is copied out with the next one.
            std::memset(scratch.data(), 0, scratch.size());
            const bool ok = inner_->Get(batch, scratch.data());
            // The loop stops at the end of the batch or at a wanted identifier. The end has to be
            // tested first: the scratch record then holds blank values, and their identifier 0
            // could otherwise be looked up as if it were a row.
            if (!ok || keys.count(TIOView(scratch.data(), size_).Int(TIOStub2::ID))) {
                if (ok && record)
                    std::memcpy(record, scratch.data(), scratch.size());
                // At the end the inner kind is asked once more, now with the caller's own record.
                // This gives the caller the same blank record that an unlisted batch leaves at its
                // end. The scratch record is not copied in that case.
                return ok ? true : inner_->Get(batch, record);
            }
        }
    }
    bool Close(int32_t batch) override {
        {
            // The keys go before the inner close, while the number still belongs to this batch.
            // Done the other way round, a new request given the same number in between could lose
            // its keys.
            std::lock_guard<std::mutex> g(lock_);
            lists_.erase(batch);
        }
        return inner_->Close(batch);
    }
    void Reload() override { inner_->Reload(); }
    void ClearAll() override {
        {
            // The lock covers the map alone and is released before the inner kind clears its
            // store, as in Request, Get and Close.
            std::lock_guard<std::mutex> g(lock_);
            lists_.clear();
        }
        inner_->ClearAll();
    }

private:
    std::unique_ptr<TBatchKind> inner_;
    int size_;
    // Guards lists_ only. The inner kind is called without it, so it gives the store no
    // protection.
    std::mutex lock_;
    // Holds an entry only for batches asked for with a non-empty list; a batch number that is not
    // found means no filter.
    std::map<int32_t, std::set<qint32>> lists_;
};

// One store for each type, made on first use and kept until the program ends. The batch kinds and
// the free functions below reach the same object through it, so a batch requested by
// KeypadMenuBatchRequest can be read and closed through the KeypadMenu kind. The template sits in
// an unnamed namespace, so another source file could not reach these stores by repeating it.
template <class S>
S& Store() {
    static S s;
    return s;
}

// Stock: a request that fails is reported as the request's own failure and
// answers 0, and each request, failed or not, clears the reload mark, so a
// reload counts for the next stock request only.
class TStockKind : public TBatchKind {
public:
    int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) override {
        // The refusal test is inside the callable, so a refused list also passes through Run and
        // clears the reload mark like any other request.
        return Run(requestName, [&] {
            if (ListRefused(requestName, list))
                return 0;
            return list ? store().CreateStakSet(*list, byDatabaseID) : store().CreateStak();
        });
    }
    // Static, so that the saleable and supplied requests, which have no list and no kind object at
    // hand, follow the same rules for failure and reload.
    template <class F>
    static int32_t Run(const QString& requestName, F make) {
        int32_t batch = 0;
        try {
            batch = make();
        } catch (const std::exception& e) {
            // The exception stops here: its text is passed on as the failure of the named request,
            // and the caller sees only 0.
            RequestFailed(requestName, QString::fromLocal8Bit(e.what()));
            batch = 0;
        } catch (...) {
            // Something thrown that is not a std::exception has no text to pass on, so the failure
            // is reported with an empty one.
            RequestFailed(requestName, QString());
            batch = 0;
        }
        // Comes after the request, so that the store still finds the mark raised while it builds
        // the batch. Cleared any earlier, the reload would be lost.
        store().ReloadMark = false;
        return batch;
    }
    // Behaves like Get of the store kinds: the record is filled even when nothing was popped, and
    // the result tells whether it holds an item.
    bool Get(int32_t batch, void* record) override {
        objects::TStockMini object;
        const bool ok = store().PopStak(batch, &object);
        if (record)
            TIOConverter().IOStockExtStubFromStockMini(TIOView(record, TIOStockExtStub::Size), object);
        return ok;
    }
    bool Close(int32_t batch) override { return store().CloseStack(batch); }
    void Reload() override { store().ReloadMark = true; }
    void ClearAll() override { store().ClearList(); }
    // The same object as Store gives anywhere else in this namespace. It is a static function so
    // that Run can use it without an instance.
    static objects::TStockMiniStakkum& store() { return Store<objects::TStockMiniStakkum>(); }
};

// The object type appears only inside the type of the fill, where the compiler cannot deduce it.
// Calls therefore name both types, and a plain lambda can be passed as the fill.
template <class TStore, class TObject>
std::unique_ptr<TBatchKind> Kind(TStore& store, int size, typename TStoreKind<TStore, TObject>::Fill fill) {
    return std::make_unique<TStoreKind<TStore, TObject>>(store, size, std::move(fill));
}

// Kinds whose record is an identifier and a description.
template <class TStore, class TObject>
std::unique_ptr<TBatchKind> StubKind(TStore& store, qint32 (*key)(const TObject&)) {
    // Works for any object type that has a Description. The key is a function pointer captured by
    // value, so the fill does not depend on anything in the caller's frame.
    return Kind<TStore, TObject>(store, TIOStub2::Size, [key](TIOView r, TObject& o) {
        r.SetInt(TIOStub2::ID, key(o));
        r.SetText(TIOStub2::Description, o.Description);
    });
}
// RowKey and LogicalKey decide which number a stub kind shows as its identifier. Swapping one for
// the other compiles without complaint but changes the meaning of the numbers callers store.
template <class T>
qint32 RowKey(const T& o) {
    return o.ID;
}
template <class T>
qint32 LogicalKey(const T& o) {
    return o.LogicalID;
}

// The logical ID of a location a stub names: its own when it has one, else
// that of the row its ID names (0 for none).
qint32 LocationLogicalID(const venue::TLocationStub& s) { return s.LogicalID != 0 ? s.LogicalID : LogicalIDOf("tblLocation", s.ID); }

// Online tills: the record is the till's logical ID.
void FillTillOnline(TIOView r, venue::TTill& t) {
    // The view for this kind is just one 32-bit integer long, so the description must not be
    // written to it and goes to the log instead.
    r.SetInt(TIOStub2::ID, t.LogicalID);
    // Runs on each get that has a record, including the last one, which logs an empty description
    // because its till is blank.
    globalinterface().Log(QStringLiteral("TillOnlineBatchGet : TillDesc=") + t.Description);
}

} // namespace

// Clerk types: the mask has bit (access level logical ID - 1) for each of
// the type's access levels, read with the type.
void TIOConverter::IOClerkTypeFromClerkType(TIOView r, venue::TClerkType& t) const {
    // For a type with the access levels 1 and 3 the mask has bits 0 and 2 set: 1 + 4 = 5.
    r.SetInt(TIOClerkType::LogicalID, t.LogicalID);
    r.SetText(TIOClerkType::Description, t.Description);
    // A type without a row key has no stored levels to ask for, so its mask is 0 and
    // AccessLevelsAsInteger is not called.
    r.SetInt(TIOClerkType::AccessMask, t.ID != 0 ? t.AccessLevelsAsInteger() : 0);
}

// Location and keypad go out by logical ID and can each cost a query, the location only when its
// stub holds no logical ID. The terminal type stays a row key, and the three modes are turned into
// integers by the till's own getters.
void TIOConverter::IOTillFromTill(TIOView r, venue::TTill& t) const {
    r.SetInt(TIOTill::LogicalID, t.LogicalID);
    r.SetText(TIOTill::Description, t.Description);
    r.SetInt(TIOTill::LocationID, LocationLogicalID(t.Location));
    r.SetInt(TIOTill::TerminalTypeID, t.TerminalType.ID);
    r.SetInt(TIOTill::KeypadID, LogicalIDOf("tblKeypad", t.KeypadID()));
    r.SetInt(TIOTill::JournalMode, t.GetJournalModeAsInteger());
    r.SetInt(TIOTill::ReceiptMode, t.GetReceiptModeAsInteger());
    r.SetInt(TIOTill::DrawerMode, t.GetDrawerModeAsInteger());
    r.SetFlag(TIOTill::MagStripe, t.MagStripe);
    r.SetFlag(TIOTill::ExclusiveUpdate, t.ExclusiveUpdate);
    r.SetInt(TIOTill::Version, t.Version);
    r.SetInt(TIOTill::MemoryTotal, t.MemoryTotal);
    r.SetInt(TIOTill::MemoryAvailable, t.MemoryAvailable);
    r.SetFlag(TIOTill::Snoopy, t.Snoopy);
    r.SetText(TIOTill::RAMFile, t.RAMFile);
    r.SetInt(TIOTill::RAMVersion, t.RAMVersion);
    r.SetInt(TIOTill::DoorDelay, t.DoorDelay);
    // The description is read back from the record, so the log shows what the caller received and
    // not what the object held.
    globalinterface().Log(QStringLiteral("TillBatchGet : TillDesc=") + r.Text(TIOTill::Description));
}

// Locations: the location's own settings, its master till (by logical ID)
// and workstation, the description of the location it copies and its link
// lists as the lists give them.
void TIOConverter::IOLocationFromLocation(TIOView r, venue::TLocation& l) const {
    r.SetInt(TIOLocation::LogicalID, l.LogicalID);
    r.SetInt(TIOLocation::CopiedLogicalID, l.CopiedLogicalID);
    r.SetText(TIOLocation::CopiedDescription, l.GetCopiedDescription());
    // The key is tested before the till is fetched, so a location without a master till loads none
    // and gives 0.
    r.SetInt(TIOLocation::MasterTillID, l.MasterTill.ID() != 0 ? l.GetMasterTill().LogicalID : 0);
    r.SetInt(TIOLocation::MasterWorkstationID, l.MasterWorkstation.ID());
    r.SetText(TIOLocation::MasterWorkstationName, l.MasterWorkstationName);
    // Must come before the link lists below: they are read from the location's subjects, which
    // this call brings in.
    l.ActivateSubjects(true, false);
    // A list that the location does not hold gives an empty text, so all the list fields can be
    // written without a test at each one.
    const auto list = [&l](const auto* links) { return links ? links->GetLogicalIDList() : QString(); };
    // The manager type and the link constant have to name the same list. The type is stated by
    // hand in each of these calls, so a new list needs both changed together.
    r.SetText(TIOLocation::PriceLevels, list(venue::LocationLinksOf<venue::TmgrLocationPriceLevel>(l, venue::kLocationPriceLevelLinks)));
    r.SetText(TIOLocation::MemberTypes, list(venue::LocationLinksOf<venue::TmgrLocationMemberType>(l, venue::kLocationMemberTypeLinks)));
    r.SetText(TIOLocation::MemberTypePriceLevels,
              list(venue::LocationLinksOf<venue::TmgrLocationMemberTypePriceLevel>(l, venue::kLocationMemberTypePriceLevelLinks)));
    r.SetText(TIOLocation::Categories, list(venue::LocationLinksOf<venue::TmgrLocationCategory>(l, venue::kLocationCategoryLinks)));
    r.SetText(TIOLocation::ClerkTypes, list(venue::LocationLinksOf<venue::TmgrLocationClerkType>(l, venue::kLocationClerkTypeLinks)));
    r.SetText(TIOLocation::LocationTypes,
              list(venue::LocationLinksOf<venue::TmgrLocationLocationType>(l, venue::kLocationLocationTypeLinks)));
    r.SetText(TIOLocation::Keypads, list(venue::LocationLinksOf<venue::TmgrLocationKeypad>(l, venue::kLocationKeypadLinks)));
    r.SetText(TIOLocation::Description, l.Description);
    r.SetText(TIOLocation::LongDescription, l.LongDescription);
    r.SetInt(TIOLocation::MemberLookupMode, l.GetMemberLookupModeAsInteger());
    r.SetInt(TIOLocation::DataInputMode, l.GetDataInputModeAsInteger());
    r.SetText(TIOLocation::DataInputMask, l.DataInputMask);
    // Both transfer locations are stubs that may hold only a row key, in which case the logical ID
    // is read from tblLocation.
    r.SetInt(TIOLocation::TransferFromLocationID, LocationLogicalID(l.TransferFromLocation));
    r.SetInt(TIOLocation::ClerkMode, l.GetClerkModeAsInteger());
    r.SetInt(TIOLocation::IdleMode, l.GetIdleModeAsInteger());
    r.SetText(TIOLocation::IdleText, l.IdleText);
    r.SetInt(TIOLocation::IdleDelay, l.IdleDelay);
    r.SetFlag(TIOLocation::Scrollable, l.Scrollable);
    r.SetInt(TIOLocation::ScrollRate, l.ScrollRate);
    r.SetInt(TIOLocation::CashHigh, l.CashHigh);
    r.SetFlag(TIOLocation::ShowRunningTotal, l.ShowRunningTotal);
    r.SetFlag(TIOLocation::ItemOverride, l.ItemOverride);
    r.SetText(TIOLocation::HeaderText, l.HeaderText);
    r.SetText(TIOLocation::TrailerText, l.TrailerText);
    r.SetText(TIOLocation::InEscapeSequence, l.InEscapeSequence);
    r.SetText(TIOLocation::OutEscapeSequence, l.OutEscapeSequence);
    r.SetFlag(TIOLocation::PrintGroupHeader, l.PrintGroupHeader);
    // Price level, stock family, seat assignment and promotion item are written as row keys,
    // unlike the locations and the master till in this record.
    r.SetInt(TIOLocation::DefaultPriceLevelID, l.DefaultPriceLevel.ID);
    r.SetFlag(TIOLocation::DataAccount, l.DataAccount);
    r.SetInt(TIOLocation::StockFamilyID, l.StockFamily.ID);
    r.SetFlag(TIOLocation::HasWorksheet, l.HasWorksheet);
    r.SetFlag(TIOLocation::Retail, l.Retail);
    r.SetFlag(TIOLocation::Warehouse, l.Warehouse);
    r.SetInt(TIOLocation::EnableTip, l.EnableTip);
    r.SetInt(TIOLocation::TransferFromLocationID2, LocationLogicalID(l.TransferFromLocation2));
    r.SetFlag(TIOLocation::IsVending, l.IsVending);
    r.SetFlag(TIOLocation::IsPortable, l.IsPortable);
    r.SetInt(TIOLocation::SeatAssignmentID, l.SeatAssignment.ID);
    r.SetInt(TIOLocation::PromotionItemID, l.PromoItem.ID);
    r.SetFlag(TIOLocation::CompulsoryPriceLevels, l.CompulsoryPriceLevels);
    r.SetFlag(TIOLocation::PrintStandsheet, l.PrintStandsheet);
}

// The record's ID is the logical ID of the medium, not its row key.
void TIOConverter::IOMediaStubFromMedia(TIOView r, venue::TMedia& m) const {
    r.SetInt(TIOMediaStub::ID, m.LogicalID);
    r.SetText(TIOMediaStub::Description, m.Description);
}


// Fills the map with one kind for each name. The names are what BatchKind is asked for, as with
// "Location" further down, so renaming one here breaks its users at run time and not at build
// time. Store type, object type, record size and fill must agree in each entry.
void AddStoreBatchKinds(std::map<QString, std::unique_ptr<TBatchKind>>& m) {
    // The fills capture this converter by value because they live on in the map after this
    // function has returned; a reference to it would dangle.
    const TIOConverter c;
    // A name that is already in the map has its kind replaced and the earlier one destroyed.
    auto add = [&](const char* name, std::unique_ptr<TBatchKind> kind) { m[QLatin1String(name)] = std::move(kind); };

    add("ClerkType", Kind<venue::TClerkTypeStakkum, venue::TClerkType>(Store<venue::TClerkTypeStakkum>(),
                                                                        TIOClerkType::Size,
                                                                        [c](TIOView r, venue::TClerkType& o) { c.IOClerkTypeFromClerkType(r, o); }));
    add("Till", Kind<venue::TTillStakkum, venue::TTill>(Store<venue::TTillStakkum>(), TIOTill::Size,
                                                        [c](TIOView r, venue::TTill& o) { c.IOTillFromTill(r, o); }));
    // Served from a store of its own, apart from the Till kind, although both pop the same object
    // type. A batch number from one means nothing to the other.
    add("TillOnline", Kind<venue::TTillOnlineStakkum, venue::TTill>(Store<venue::TTillOnlineStakkum>(),
                                                                     int(sizeof(int32_t)), FillTillOnline));
    add("Location",
        Kind<venue::TLocationStakkum, venue::TLocation>(Store<venue::TLocationStakkum>(), TIOLocation::Size,
                                                        [c](TIOView r, venue::TLocation& o) { c.IOLocationFromLocation(r, o); }));
    add("Media", Kind<venue::TMediaStakkum, venue::TMedia>(Store<venue::TMediaStakkum>(), TIOStub2::Size,
                                                        [c](TIOView r, venue::TMedia& o) { c.IOMediaStubFromMedia(r, o); }));

    add("Keypad", Kind<venue::TKeypadStakkum, venue::TKeypad>(Store<venue::TKeypadStakkum>(), TIOKeypad::Size,
                                                [c](TIOView r, venue::TKeypad& o) { c.IOKeypadFromKeypad(r, o); }));
    add("Member", Kind<venue::TMemberStakkum, venue::TMember>(Store<venue::TMemberStakkum>(), TIOMember::Size,
                                                [c](TIOView r, venue::TMember& o) { c.IOMemberFromMember(r, o); }));
    add("Tag", Kind<venue::TTagStakkum, venue::TTag>(Store<venue::TTagStakkum>(), TIOTag::Size, [c](TIOView r, venue::TTag& o) { c.IOTagFromTag(r, o); }));
    add("TagType", Kind<venue::TTagTypeStakkum, venue::TTagType>(Store<venue::TTagTypeStakkum>(), TIOTagType::Size, [](TIOView r, venue::TTagType& o) {
            r.SetInt(TIOTagType::ID, o.ID);
            r.SetText(TIOTagType::Description, o.Description);
            r.SetFlag(TIOTagType::HasCredit, o.HasCredit);
        }));
    add("TagStatus",
        Kind<venue::TTagStatusStakkum, venue::TTagStatus>(Store<venue::TTagStatusStakkum>(), TIOTagStatus::Size, [](TIOView r, venue::TTagStatus& o) {
            r.SetInt(TIOTagStatus::ID, o.ID);
            r.SetText(TIOTagStatus::Description, o.Description);
            r.SetFlag(TIOTagStatus::IsActive, o.IsActive);
        }));
    add("TaxLevel", Kind<venue::TTaxLevelStakkum, venue::TTaxLevel>(Store<venue::TTaxLevelStakkum>(), TIOTaxLevel::Size,
                                                      [c](TIOView r, venue::TTaxLevel& o) { c.IOTaxLevelFromTaxLevel(r, o); }));
    add("TaxStyle",
        Kind<venue::TTaxStyleStakkum, venue::TTaxStyle>(Store<venue::TTaxStyleStakkum>(), TIOTaxStyle::Size, [](TIOView r, venue::TTaxStyle& o) {
            r.SetInt(TIOTaxStyle::ID, o.ID);
            r.SetText(TIOTaxStyle::Description, o.Description);
        }));
    // The kind serves get, close, reload and clearing. Its batches come from
    // KeypadKeyBatchRequest, which needs a keypad and uses the same store; the same split holds
    // for the keypad menus and till ports below.
    add("KeypadKey", Kind<venue::TKeypadKeyStakkum, venue::TKeypadKey>(
                         Store<venue::TKeypadKeyStakkum>(), TIOKey::Size,
                         [c](TIOView r, venue::TKeypadKey& o) { c.IOKeypadKeyFromKeypadKey(r, o); }));
    add("KeypadMenu", Kind<venue::TKeypadMenuStakkum, venue::TKeypadMenu>(
                          Store<venue::TKeypadMenuStakkum>(), TIOKeypadMenu::Size,
                          [c](TIOView r, venue::TKeypadMenu& o) { c.IOKeypadMenuFromKeypadMenu(r, o); }));
    add("TillPort", Kind<venue::TTillPortStakkum, venue::TTillPort>(
                        Store<venue::TTillPortStakkum>(), TIOTillPort::Size,
                        [c](TIOView r, venue::TTillPort& o) { c.IOTillPortFromTillPort(r, o); }));
    add("TillPrompt", Kind<venue::TTillPromptStakkum, venue::TTillPrompt>(Store<venue::TTillPromptStakkum>(), TIOTillPrompt::Size,
                                                            [](TIOView r, venue::TTillPrompt& o) {
                                                                r.SetInt(TIOTillPrompt::LogicalID, o.LogicalID);
                                                                r.SetText(TIOTillPrompt::Description, o.Description);
                                                                r.SetText(TIOTillPrompt::Definition, o.Definition);
                                                            }));
    add("SeatAssignment",
        Kind<venue::TSeatAssignmentStakkum, venue::TSeatAssignment>(
            Store<venue::TSeatAssignmentStakkum>(), TIOSeatAssignment::Size,
            [c](TIOView r, venue::TSeatAssignment& o) { c.IOSeatAssignmentFromSeatAssignment(r, o); }));
    add("ReportListReport",
        Kind<venue::TReportListReportStakkum, venue::TReportListReport>(
            Store<venue::TReportListReportStakkum>(), TIOReportListReport::Size,
            [c](TIOView r, venue::TReportListReport& o) { c.IOReportListReportFromReportListReport(r, o); }));
    add("Event", Kind<objects::TEventStakkum, objects::TEvent>(
                     Store<objects::TEventStakkum>(), TIOEventStub::Size,
                     [c](TIOView r, objects::TEvent& o) { c.IOEventStubFromEvent(r, o); }));
    // This store is handed out by the objects side, as are those of suppliers and event types.
    // Taking Store of the same type instead would make a second, separate store with its own
    // batches and reload mark.
    add("Stocktake", Kind<objects::TStocktakeStakkum, objects::TStockTake>(
                         objects::StocktakeStakkum(), TIOStocktakeStub::Size, [](TIOView r, objects::TStockTake& o) {
                             r.SetInt(TIOStocktakeStub::ID, o.ID);
                             r.SetDouble(TIOStocktakeStub::DateDue, o.DateDue);
                         }));
    // The customer has a Name in place of a Description, so the common stub fill does not fit and
    // the two fields are set here. The identifier is the logical ID.
    add("Customer", Kind<objects::suites::TCustomerStakkum, objects::suites::TCustomer>(
                        Store<objects::suites::TCustomerStakkum>(), TIOCustomerStub::Size,
                        [](TIOView r, objects::suites::TCustomer& o) {
                            r.SetInt(TIOCustomerStub::ID, o.LogicalID);
                            r.SetText(TIOCustomerStub::Description, o.Name);
                        }));

    add("Supplier", StubKind<objects::TSupplierStakkum, objects::TSupplier>(objects::SupplierStakkum(), LogicalKey));
    add("EventType", StubKind<objects::suites::TEventTypeStakkum, objects::suites::TEventType>(
                         objects::suites::EventTypeStore(), RowKey));
    add("VolunteerGroup", StubKind<venue::TVolunteerGroupStakkum, venue::TVolunteerGroup>(
                              Store<venue::TVolunteerGroupStakkum>(), RowKey));
    add("Department",
        StubKind<venue::TDepartmentStakkum, venue::TDepartment>(Store<venue::TDepartmentStakkum>(), RowKey));
    add("GLCode", StubKind<venue::TGLCodeStakkum, venue::TGLCode>(Store<venue::TGLCodeStakkum>(), RowKey));
    add("LocationType", StubKind<venue::TLocationTypeStakkum, venue::TLocationType>(
                            Store<venue::TLocationTypeStakkum>(), LogicalKey));
    add("DiscountType", StubKind<venue::TDiscountTypeStakkum, objects::TDiscountType>(
                            Store<venue::TDiscountTypeStakkum>(), LogicalKey));
    // The stub kind is wrapped because its store ignores the list. The filter compares the
    // identifier in the record, which RowKey sets, so the list is matched against row keys.
    add("PriceLevel", std::make_unique<TListedKind>(StubKind<venue::TPriceLevelStakkum, objects::TPriceLevel>(
                                                        Store<venue::TPriceLevelStakkum>(), RowKey),
                                                    TIOPriceLevelStub::Size));
    add("ReportList",
        StubKind<venue::TReportListStakkum, venue::TReportList>(Store<venue::TReportListStakkum>(), LogicalKey));
    add("Stock", std::make_unique<TStockKind>());
    add("Category", Kind<objects::TCategoryStakkum, objects::TStockCategory>(
                        Store<objects::TCategoryStakkum>(), TIOCategoryExtStub::Size,
                        [c](TIOView r, objects::TStockCategory& o) { c.IOCategoryExtStubFromCategory(r, o); }));
    // Groups are identified by logical ID while the stock families that follow use the row key.
    add("Group", StubKind<objects::TGroupStakkum, objects::TGroup>(Store<objects::TGroupStakkum>(), LogicalKey));
    add("StockFamily", StubKind<objects::TStockFamilyStakkum, objects::TStockFamily>(
                           Store<objects::TStockFamilyStakkum>(), RowKey));
}

// The batch lands in the same store as the other stock requests, so it is read and closed through
// the Stock kind. A failure gives 0, and the reload mark is cleared either way.
int32_t StockBatchRequestBySaleable() {
    return TStockKind::Run(QStringLiteral("StockBatchRequestBySaleable"),
                           [] { return TStockKind::store().CreateStakBySaleable(); });
}

// Differs from the saleable request only in the store call and in the name under which a failure
// is reported.
int32_t StockBatchRequestBySupplied() {
    return TStockKind::Run(QStringLiteral("StockBatchRequestBySupplied"),
                           [] { return TStockKind::store().CreateStakBySupplied(); });
}

namespace {
// The stored list of the number, read from the table; ID 0 when none.
void LoadReportListByNumber(venue::TReportList& list) {
    // The caller must have put the number into LogicalID beforehand. MatchByKey is raised for this
    // one load and lowered again, so that what the caller does next with the list does not run
    // with it.
    list.LoadFromReferenceFlag = false;
    list.MatchByKey = true;
    list.Load();
    list.MatchByKey = false;
}
} // namespace

// Adds a list or updates the one that already has its number. The result is the row key, not the
// number given in the record.
int32_t AddReportList(const void* record) {
    const TIOConverter c;
    // The record is the caller's: it is only read.
    TIOView r(const_cast<void*>(record), TIOReportList::Size);
    venue::TReportList list;
    // First conversion: it supplies the number by which the stored list is searched for.
    c.IOReportListToReportList(r, list);
    LoadReportListByNumber(list);
    // Second conversion: the load may have replaced the description with the stored one. If the
    // record says 12 and "Weekly" while row 12 holds "Daily", this puts "Weekly" back, and the
    // save then updates the loaded row. Without it the old text would be written again.
    c.IOReportListToReportList(r, list);
    list.SetChanged();
    list.Save();
    // A failed save is raised as an exception, so the caller does not take the key of an unsaved
    // list for a success.
    if (list.DB->IsSaveErr())
        throw framework::Exception(QStringLiteral("AddReportList : the report list was not saved."));
    return list.ID;
}

// Of the record only the number matters for finding the list. The result is the row key of the
// removed list, or 0 when there was none to remove.
int32_t DeleteReportList(const void* record) {
    const TIOConverter c;
    TIOView r(const_cast<void*>(record), TIOReportList::Size);
    venue::TReportList list;
    c.IOReportListToReportList(r, list);
    // The number 0 names no list, so it is turned away before the table is searched.
    if (list.LogicalID == 0)
        return 0;
    LoadReportListByNumber(list);
    if (list.ID == 0)
        return 0;
    // Taken before the removal, so the answer does not depend on what the save leaves in the
    // object.
    const qint32 id = list.ID;
    // Brings in the list's entries, so that they can be marked as removed together with the list.
    // Without this step they would not be there to mark.
    list.ActivateSubjects(true, true);
    if (list.Reports)
        list.Reports->SetAllRemoved();
    list.SetRemoved();
    list.Save();
    return id;
}

int32_t AddReportListReport(const void* record) {
    const TIOConverter c;
    TIOView r(const_cast<void*>(record), TIOReportListReport::Size);
    venue::TReportListReport entry;
    entry.LoadFromReferenceFlag = false;
    // First conversion: it brings in the row key, which decides between changing an entry and
    // adding one.
    c.IOReportListReportToReportListReport(r, entry);
    if (entry.ID != 0) {
        entry.Load();
        // A row key that names no entry adds a new one.
        if (!entry.DB->IsLoaded())
            entry.ID = 0;
    }
    // Holds the settled key across the second conversion, which writes the record's key into the
    // entry again. If the record says 40 and no such entry exists, the key here is 0; the
    // conversion sets 40, and the line after it returns the entry to 0 so that it is added as new.
    const qint32 id = entry.ID;
    c.IOReportListReportToReportListReport(r, entry);
    entry.ID = id;
    entry.SetChanged();
    entry.Save();
    if (entry.DB->IsSaveErr())
        throw framework::Exception(QStringLiteral("AddReportListReport : the entry was not saved."));
    // Read after the save, so that for an added entry it is the key the entry has by then.
    return entry.ID;
}

// Takes the entry's row key. It answers with that same key when the entry was found and 0 when it
// was not, so a repeated delete gives 0.
int32_t DeleteReportListReport(int32_t id) {
    if (id == 0)
        return 0;
    venue::TReportListReport entry;
    entry.LoadFromReferenceFlag = false;
    entry.ID = id;
    entry.Load();
    // The load confirms that the row exists; only then is the removal marked and saved.
    if (!entry.DB->IsLoaded())
        return 0;
    entry.SetRemoved();
    entry.Save();
    return id;
}

int32_t LocationBatchRequestByEvent(int32_t eventLogicalID) {
    // The event read with its subjects: its stands, and its forecast lines
    // rebuilt from its event type. An event without stands (or no such
    // event) gives an empty batch: 0 is no location's logical ID.
    QString list = QStringLiteral("0");
    // A select of min gives one row even when no event matches, so the test for an empty result
    // does not catch an unknown number by itself; the test for a positive key below is needed too.
    // Should several rows share the number, the lowest key is taken.
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select min(ID) from tblEvent where LogicalID = ?"),
                                                          {framework::db::SqlInt(eventLogicalID)});
    const qint32 id = q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInteger() : 0;
    if (id > 0) {
        objects::TEvent event;
        event.LoadFromReferenceFlag = false;
        event.ID = id;
        event.LoadFromDB();
        if (event.DB->IsLoaded()) {
            // The event's locations are among its subjects, so they are counted only after this
            // call.
            event.ActivateSubjects(true, false);
            // With no stands the text stays "0". An empty text must not take its place, since the
            // request relies on a list that names no location.
            if (event.Locations->GetCount() > 0)
                list = event.Locations->GetLocationLogicalIDList();
        }
    }
    // Goes through the Location kind, so the batch is read and closed like any other location
    // batch. The list holds logical IDs, hence false for the last argument.
    return BatchKind("Location").Request(QStringLiteral("LocationBatchRequestByEvent"), &list, false);
}

int32_t ReportListReportBatchRequestByReportList(int32_t reportListLogicalID) {
    // The list's row key, read from the table (no list: an empty batch).
    const qint32 id = [&] {
        auto q = globalinterface().Datasource().Global()->Run(
            QStringLiteral("select ID from tblReportList where LogicalID = ") + QString::number(reportListLogicalID));
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("ID")).AsInteger() : 0;
    }();
    // The key 0 is passed on as well, so a list that does not exist still gets its request made
    // and is not reported as a failure. The store is the one the ReportListReport kind reads from.
    return Store<venue::TReportListReportStakkum>().CreateStakByReportList(id);
}

namespace {
// A range text into the caller's buffer of kSeatRangeText bytes, zero-ended.
void CopyRangeText(char* buffer, const QString& text) {
    // The caller may leave out any of the texts by passing null for its buffer.
    if (!buffer)
        return;
    // Latin-1 takes one byte for each character, so the cut cannot split one. It leaves room for
    // the closing zero: a text of exactly kSeatRangeText characters loses its last one.
    const QByteArray bytes = text.toLatin1().left(kSeatRangeText - 1);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    // The size is at most kSeatRangeText - 1, so this index is the last byte of the buffer at the
    // furthest.
    buffer[bytes.size()] = '\0';
}
} // namespace

// Takes the next range off a seat-assignment batch and gives its start, end, description and
// length. The batch comes from the SeatAssignment kind's store.
bool SeatAssignmentRange(int level, int32_t batch, char* start, char* end, char* description, int32_t* length) {
    QString s, e, d;
    qint32 n = 0;
    auto& store = Store<venue::TSeatAssignmentStakkum>();
    // Level 2 pops a range of sections, level 1 a range of rows, and any other value a range of
    // seats.
    const bool ok = level == 2   ? store.PopStakSection(batch, s, e, d, n)
                    : level == 1 ? store.PopStakRow(batch, s, e, d, n)
                                 : store.PopStakSeat(batch, s, e, d, n);
    // When nothing is left, the buffers and the length keep what the caller had in them. This
    // differs from the batch kinds, which blank the record at the end.
    if (!ok)
        return false;
    CopyRangeText(start, s);
    CopyRangeText(end, e);
    CopyRangeText(description, d);
    if (length)
        *length = n;
    return true;
}

int32_t SeatAssignmentIDByLocationID(int32_t locationLogicalID) {
    auto q = globalinterface().Datasource().Global()->Run(
        QStringLiteral("select SeatAssignmentID from tblLocation where LogicalID = ") + QString::number(locationLogicalID));
    // A location that does not exist, a failed query and a stored 0 all give 0.
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("SeatAssignmentID")).AsInteger() : 0;
}

int32_t KeypadKeyBatchRequest(int32_t keypadLogicalID, const QString* list) {
    // The refusal is tested here because this request bypasses the Request method of the KeypadKey
    // kind, where the test would otherwise be made.
    if (ListRefused(QStringLiteral("KeypadKeyBatchRequestIDs"), list))
        return 0;
    auto& store = Store<venue::TKeypadKeyStakkum>();
    // A null list asks for all keys of the keypad; otherwise the list narrows them.
    return list ? store.CreateStakSet(keypadLogicalID, *list) : store.CreateStak(keypadLogicalID);
}

int32_t KeypadMenuBatchRequest(int32_t keypadLogicalID, const int32_t* rootNode) {
    auto& store = Store<venue::TKeypadMenuStakkum>();
    // The root node is a pointer so that node 0 can be asked for: null means the keypad's whole
    // menu, while a pointer to 0 means what lies under node 0.
    return rootNode ? store.CreateStakParentNode(keypadLogicalID, *rootNode) : store.CreateStak(keypadLogicalID);
}

// This and the two requests below number their batches in the one till port store, so each can be
// read either as full records through the TillPort kind or as stubs.
int32_t TillPortBatchRequestAll(int32_t tillLogicalID) { return Store<venue::TTillPortStakkum>().CreateStak(tillLogicalID); }
int32_t TillPortBatchRequestPrinters() { return Store<venue::TTillPortStakkum>().CreateStakPrinters(); }
int32_t TillPortBatchRequestPrimarySecondary(int32_t portTypeID, bool primary) {
    return Store<venue::TTillPortStakkum>().CreateStakPrimarySecondary(portTypeID, primary);
}
// Reads the same batches as the TillPort kind but fills the shorter stub record. Both ways pop
// from the batch, so a port fetched here is not given again by the other. The record is filled
// even at the end, and null skips a port.
bool TillPortBatchGetStub(int32_t batch, void* record) {
    venue::TTillPort port;
    const bool ok = Store<venue::TTillPortStakkum>().PopStak(batch, &port);
    if (record)
        TIOConverter().IOTillPortStubFromTillPort(TIOView(record, TIOTillPortStub::Size), port);
    return ok;
}

} // namespace dataaccess
