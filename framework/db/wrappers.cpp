// The typed wrappers of the back office's procedures, queries and functions.
// Each builds its call: the procedure's name, its arguments and the T-SQL
// text the statement had (for the log and the messages); the body runs in
// the procedure host.
#include <cmath>

#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"

namespace framework::db {

namespace {
using V = TSqlValues;
// The pieces the written text is put together from. For arguments 5 and 7 kSep and kEnd give "5 ,
// 7 ; ", kTight gives "5, 7". They shape the text for the log and the messages, not the values
// that are bound.
const QString kSep = QStringLiteral(" , ");
const QString kEnd = QStringLiteral(" ; ");
const QString kTight = QStringLiteral(", ");

// The procedure's name is used twice: as the name the call goes by and inside the text after
// "execute". Wrappers whose text ends differently pass their own end, some of them an empty one.
TProcedureCall exec(const QString& proc, V args, const QString& sep = kSep, const QString& end = kEnd) {
    return PlainCall(proc, QStringLiteral("execute ") + proc + QLatin1Char(' '), std::move(args), sep, end);
}
// A statement without arguments, written as it stands.
TProcedureCall bare(const QString& proc, const QString& text) { return PlainCall(proc, text, {}, QString(), QString()); }
// The text declares @a, assigns the procedure's return value to it and leaves it to the tail to
// select it under the name ID. The caller supplies the tail, because its spacing and case differ
// between procedures.
TProcedureCall idCallText(const QString& proc, V args, const QString& tail) {
    return PlainCall(proc, QStringLiteral("DECLARE @a integer; execute @a = ") + proc + QLatin1Char(' '), std::move(args),
                     kTight, tail);
}
// For statements with numbered places: {0} stands for the first value of the list, {1} for the
// second. A number may appear twice or out of order, so the list order and the order in the text
// are independent. The name is the call's own, not a procedure on the server, and must match the
// one a body is registered under.
TProcedureCall query(const QString& name, const QString& templ, V args = {}) {
    return TemplateCall(name, templ, std::move(args));
}

// The whole part of a date-time is its day, so 45000.75 (six in the evening) becomes 45000.0, the
// start of that day.
platform::TDateTime midnight(platform::TDateTime t) { return std::floor(t); }
} // namespace

// Contains the return, so nothing placed after it in a function runs. The commas of a braced
// argument list get through the macro because they stand inside the parentheses of exec, PlainCall
// or TemplateCall; a braced list given to the macro directly would be split.
#define PLAIN(call) return CallStoredProcedure(call)

// The calls without arguments spell out their whole text instead of using exec, since their
// endings vary: none here, " ;" for sp_tblCapturedSale_Next and ";" for main_ReindexDatabase. The
// name is given once more on its own, and the two have to be changed together.
bool TdsdZavarUviager::StoredProc_sp_tblPurchaseDelivery_Clear() { PLAIN(bare(QStringLiteral("sp_tblPurchaseDelivery_Clear"), QStringLiteral("execute sp_tblPurchaseDelivery_Clear"))); }
bool TdsdZavarUviager::StoredProc_sp_tblPurchaseOrder_Clear() { PLAIN(bare(QStringLiteral("sp_tblPurchaseOrder_Clear"), QStringLiteral("execute sp_tblPurchaseOrder_Clear"))); }
bool TdsdZavarUviager::StoredProc_sp_tblSale_Clear() { PLAIN(bare(QStringLiteral("sp_tblSale_Clear"), QStringLiteral("execute sp_tblSale_Clear"))); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTransfer_Clear() { PLAIN(bare(QStringLiteral("sp_tblStockTransfer_Clear"), QStringLiteral("execute sp_tblStockTransfer_Clear"))); }
bool TdsdZavarUviager::StoredProc_sp_tblStock_AllQtyClear() { PLAIN(bare(QStringLiteral("sp_tblStock_AllQtyClear"), QStringLiteral("execute sp_tblStock_AllQtyClear"))); }
bool TdsdZavarUviager::StoredProc_sp_tblCapturedSale_Next() { PLAIN(bare(QStringLiteral("sp_tblCapturedSale_Next"), QStringLiteral("execute sp_tblCapturedSale_Next ;"))); }
bool TdsdZavarUviager::StoredProc_sp_tblCapturedSale_Fail() { PLAIN(bare(QStringLiteral("sp_tblCapturedSale_Fail"), QStringLiteral("execute sp_tblCapturedSale_Fail ;"))); }
bool TdsdZavarUviager::StoredProc_sp_tblSale_ReprocessSales() { PLAIN(bare(QStringLiteral("sp_tblSale_ReprocessSales"), QStringLiteral("execute sp_tblSale_ReprocessSales"))); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationStock_Taxes() { PLAIN(bare(QStringLiteral("sp_tblRepEventLocationStock_Taxes"), QStringLiteral("execute sp_tblRepEventLocationStock_Taxes ; "))); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationStock_Clear() { PLAIN(bare(QStringLiteral("sp_tblRepEventLocationStock_Clear"), QStringLiteral("execute sp_tblRepEventLocationStock_Clear ;"))); }
bool TdsdZavarUviager::StoredProc_sp_tblRepPeriodLocationSale_Clear() { PLAIN(bare(QStringLiteral("sp_tblRepPeriodLocationSale_Clear"), QStringLiteral("execute sp_tblRepPeriodLocationSale_Clear ;"))); }
bool TdsdZavarUviager::StoredProc_main_ReindexDatabase() { PLAIN(bare(QStringLiteral("main_ReindexDatabase"), QStringLiteral("execute main_ReindexDatabase;"))); }
bool TdsdZavarUviager::StoredProc_sp_ShrinkDatabase() { PLAIN(bare(QStringLiteral("sp_ShrinkDatabase"), QStringLiteral("execute sp_ShrinkDatabase;"))); }
bool TdsdZavarUviager::StoredProc_sp_ShrinkLog() { PLAIN(bare(QStringLiteral("sp_ShrinkLog"), QStringLiteral("execute sp_ShrinkLog;"))); }
bool TdsdZavarUviager::StoredProc_sp_tblSale_GroupSales() { PLAIN(bare(QStringLiteral("sp_tblSale_GroupSales"), QStringLiteral("execute sp_tblSale_GroupSales;"))); }

// Values go to a procedure by position. A body reads them as a[0], a[1] and so on, so changing the
// order or number of values in one of these lists means changing the body with it.
bool TdsdZavarUviager::StoredProc_sp_tblStock_LinkChargeable(qint64 stockID, qint64 other) { PLAIN(exec(QStringLiteral("sp_tblStock_LinkChargeable"), {SqlInt(stockID), SqlInt(other)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStock_ClearLinkChargeable(qint64 stockID) { PLAIN(exec(QStringLiteral("sp_tblStock_ClearLinkChargeable"), {SqlInt(stockID)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockRecipe_Delete(qint64 stockID) { PLAIN(exec(QStringLiteral("sp_tblStockRecipe_Delete"), {SqlInt(stockID)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStock_RecipeCostReset(qint64 stockID) { PLAIN(exec(QStringLiteral("sp_tblStock_RecipeCostReset"), {SqlInt(stockID)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_StartQtyPost(qint64 i1, qint64 i2, qint64 i3, double f1) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_StartQtyPost"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlFloat(f1)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_StartQtyPostAuto(qint64 i1, qint64 i2, qint64 i3) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_StartQtyPostAuto"), {SqlInt(i1), SqlInt(i2), SqlInt(i3)})); }
// The unnamed text parameter takes no part in the call; the procedure gets the event alone. The
// same holds for the other wrappers below with an unnamed parameter.
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_StartQtyPostAutoAll(qint64 eventID, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_StartQtyPostAutoAll"), {SqlInt(eventID)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_UnitPriceSet(qint64 eventID, qint64 locationID, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_UnitPriceSet"), {SqlInt(eventID), SqlInt(locationID)})); }
// The last value is a constant of the call, written as 1 without quotes, so the procedure receives
// four values for three parameters. The empty end leaves the text without a closing semicolon.
bool TdsdZavarUviager::StoredProc_sp_tblStock_AvgAdj(qint64 stockID, double f1, double f2) { PLAIN(exec(QStringLiteral("sp_tblStock_AvgAdj"), {SqlInt(stockID), SqlFloat(f1), SqlFloat(f2), SqlConst(QStringLiteral("1"))}, kSep, QString())); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_PreTransferAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_PreTransferAdj"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlFloat(f1), SqlFloat(f2)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_EventTransferAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_EventTransferAdj"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlFloat(f1), SqlFloat(f2)})); }
// Sends a constant 0 as the fourth value, where sp_tblStock_AvgAdj sends a constant 1.
bool TdsdZavarUviager::StoredProc_sp_tblLocationStock_QtyAdj(qint64 i1, qint64 i2, double f1) { PLAIN(exec(QStringLiteral("sp_tblLocationStock_QtyAdj"), {SqlInt(i1), SqlInt(i2), SqlFloat(f1), SqlConst(QStringLiteral("0"))}, kSep, QStringLiteral(";"))); }
// The list does not follow the parameter order: the time goes second and the workstation last.
bool TdsdZavarUviager::StoredProc_sp_tblTillOnline_Add(qint64 till, qint64 workstation, platform::TDateTime time) { PLAIN(exec(QStringLiteral("sp_tblTillOnline_Add"), {SqlInt(till), SqlDate(time), SqlInt(workstation)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillOnline_Delete(qint64 till) { PLAIN(exec(QStringLiteral("sp_tblTillOnline_Delete"), {SqlInt(till)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillOnline_DeleteHost(qint64 workstation) { PLAIN(exec(QStringLiteral("sp_tblTillOnline_DeleteHost"), {SqlInt(workstation)})); }
// This ID is a text and is written in quotes, while the UpdatedFail and UpdatedPass wrappers take
// a number.
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_Updating(const QString& id) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_Updating"), {SqlText(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_UpdatedFail(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_UpdatedFail"), {SqlInt(id)})); }
// The whole list travels as one text value; it is not split here.
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_UpdatedFailList(const QString& ids) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_UpdatedFailList"), {SqlText(ids)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_UpdatedPass(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_UpdatedPass"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_Add(qint64 kind, const QString& data) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_Add"), {SqlInt(kind), SqlText(data)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_Reset(qint64 till) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_Reset"), {SqlInt(till)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_AddTill(qint64 till, qint64 kind, const QString& data) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_AddTill"), {SqlInt(till), SqlInt(kind), SqlText(data)})); }
// The same first three values as sp_tblTillUpdate_AddTill, in the same order, with the priority
// added at the end.
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_AddTill_Priority(qint64 till, qint64 kind, const QString& data, qint64 priority) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_AddTill_Priority"), {SqlInt(till), SqlInt(kind), SqlText(data), SqlInt(priority)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_AddKeypad(qint64 keypad) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_AddKeypad"), {SqlInt(keypad)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_AddLocation(qint64 location, qint64 kind) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_AddLocation"), {SqlInt(location), SqlInt(kind)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_Delete(qint64 till, qint64 kind) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_Delete"), {SqlInt(till), SqlInt(kind)})); }
bool TdsdZavarUviager::StoredProc_sp_tblTillUpdate_AddStockFamily(qint64 family) { PLAIN(exec(QStringLiteral("sp_tblTillUpdate_AddStockFamily"), {SqlInt(family)})); }
// The procedure called is sp_tblStockTake_StockQtyAdj, so a search for its body must use that name
// and not the method's. The event location wrapper below likewise calls
// sp_tblEventLocation_StockQtyAdj.
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_Adjust(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblStockTake_StockQtyAdj"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocation_Adjust(qint64 i1, qint64 i2) { PLAIN(exec(QStringLiteral("sp_tblEventLocation_StockQtyAdj"), {SqlInt(i1), SqlInt(i2)})); }
// Written with a bare comma and a bare semicolon: for the texts a and b the arguments read
// 'a','b'; with no blanks between them.
bool TdsdZavarUviager::StoredProc_sp_Log(const QString& s1, const QString& s2) { PLAIN(exec(QStringLiteral("sp_Log"), {SqlText(s1), SqlText(s2)}, QStringLiteral(","), QStringLiteral(";"))); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationTillStock_StoreTax(qint64 i1) { PLAIN(exec(QStringLiteral("sp_tblEventLocationTillStock_StoreTax"), {SqlInt(i1)}, kSep, QStringLiteral(";"))); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationTillStock_CalcTax(qint64 e, qint64 l, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationTillStock_CalcTax"), {SqlInt(e), SqlInt(l)}, QStringLiteral(","), QStringLiteral(";"))); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_Discount(qint64 e, qint64 l, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_Discount"), {SqlInt(e), SqlInt(l)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_TillSoldValueTaxExc(qint64 e, qint64 l, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_TillSoldValueTaxExc"), {SqlInt(e), SqlInt(l)})); }
// The method's name has "sp_" twice, the procedure's name once.
bool TdsdZavarUviager::StoredProc_sp_sp_tblEventLocationStock_TillSoldAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_TillSoldAdj"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlFloat(f1), SqlFloat(f2)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationTillStock_PriceLevelAdj(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5, double f1, double f2, double f3, double f4, double f5) {
    // The procedure is the one ending in Adj2. Its seventh value is the product f1 * f2 and not f2
    // itself: with f1 = 3 and f2 = 2.5 it receives 3 and then 7.5. A caller that multiplies
    // beforehand would have f1 counted twice.
    PLAIN(exec(QStringLiteral("sp_tblEventLocationTillStock_PriceLevelAdj2"),
               {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlInt(i4), SqlInt(i5), SqlFloat(f1), SqlFloat(f1 * f2), SqlFloat(f3), SqlFloat(f4), SqlFloat(f5)}));
}
bool TdsdZavarUviager::StoredProc_sp_tblEventTillClerkMedia_Adj2(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5, double f1, double f2, platform::TDateTime t) {
    // The integers come first, then the two floats, then the time, the same order as the
    // parameters.
    PLAIN(exec(QStringLiteral("sp_tblEventTillClerkMedia_Adj2"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlInt(i4), SqlInt(i5), SqlFloat(f1), SqlFloat(f2), SqlDate(t)}));
}
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_Generate(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblStockTake_Generate"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_Generate_QOH(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblStockTake_Generate_QOH"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_Generate_LocationItems(qint64 id, qint64 i2) { PLAIN(exec(QStringLiteral("sp_tblStockTake_Generate_LocationItems"), {SqlInt(id), SqlInt(i2)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_Generate_LocationItems_SnapShot(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblStockTake_Generate_LocationItems_SnapShot"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTakeLocation_TakeSnapshot(qint64 id) { PLAIN(exec(QStringLiteral("sp_tblStockTakeLocation_TakeSnapshot"), {SqlInt(id)})); }
bool TdsdZavarUviager::StoredProc_sp_tblStockTake_TakeSnapshot(qint64 id, const QString& s) { PLAIN(exec(QStringLiteral("sp_tblStockTake_TakeSnapshot"), {SqlInt(id), SqlText(s)})); }
// Both arguments are texts, so each is written in quotes. The separator is the tight one while the
// end stays the default " ; ".
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationTillStockTax_Generate(const QString& e, const QString& l) { PLAIN(exec(QStringLiteral("sp_tblRepEventLocationTillStockTax_Generate"), {SqlText(e), SqlText(l)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationStock_Generate(const QString& e, const QString& l) { PLAIN(exec(QStringLiteral("sp_tblRepEventLocationStock_Generate"), {SqlText(e), SqlText(l)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventTypeLocationStock_Generate(const QString& s1, const QString& s2) { PLAIN(exec(QStringLiteral("sp_tblRepEventLocationStock_Generate"), {SqlText(s1), SqlText(s2)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationSale_Generate(qint64 e) { PLAIN(exec(QStringLiteral("sp_tblRepEventLocationSale_Generate"), {SqlInt(e)})); }
bool TdsdZavarUviager::StoredProc_sp_tblRepPeriodLocationSale_Generate(qint64 r) { PLAIN(exec(QStringLiteral("sp_tblRepPeriodLocationSale_Generate"), {SqlInt(r)})); }
// The date leads the list, ahead of the text and the two integers.
bool TdsdZavarUviager::StoredProc_sp_tblRepLocationStockDate(platform::TDateTime t, const QString& s, qint64 i1, qint64 i2) { PLAIN(exec(QStringLiteral("sp_tblRepLocationStockDate"), {SqlDate(t), SqlText(s), SqlInt(i1), SqlInt(i2)})); }
bool TdsdZavarUviager::StoredProc_sp_tblRepCreditCardSale_Generate(const QString& e, const QString& l) { PLAIN(exec(QStringLiteral("sp_tblRepCreditCardSale_Generate"), {SqlText(e), SqlText(l)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblRepLocationGLCodePhysicalSales(const QString& s) { PLAIN(exec(QStringLiteral("sp_tblRepLocationGLCodePhysicalSales"), {SqlText(s)})); }
bool TdsdZavarUviager::StoredProc_sp_tblRepEventLocationTill_Generate(const QString& e) { PLAIN(exec(QStringLiteral("sp_tblRepEventLocationTill_Generate"), {SqlText(e)})); }
bool TdsdZavarUviager::StoredProc_sp_tblReportCustomerPayment_Generate(qint64 c, platform::TDateTime from, platform::TDateTime to) { PLAIN(exec(QStringLiteral("sp_tblReportCustomerPayment_Generate"), {SqlInt(c), SqlDate(from), SqlDate(to)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblTagHistory_Insert(qint64 i1, qint64 i2, qint64 i3, platform::TDateTime t, double f) { PLAIN(exec(QStringLiteral("sp_tblTagHistory_Insert"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlDate(t), SqlFloat(f)}, kSep, QString())); }
// The cost comes before the integer, unlike most of the wrappers here, which lead with an integer.
bool TdsdZavarUviager::StoredProc_sp_tblStockCostHistory_Update(double cost, qint64 i) { PLAIN(exec(QStringLiteral("sp_tblStockCostHistory_Update"), {SqlFloat(cost), SqlInt(i)}, kSep, QString())); }
bool TdsdZavarUviager::StoredProc_sp_tblSaleLogDetails(qint64 i1, qint64 i2, const QString& s) { PLAIN(exec(QStringLiteral("sp_tblSaleLogDetails"), {SqlInt(i1), SqlInt(i2), SqlText(s)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblEventLocationStock_Single(qint64 e, qint64 l, qint64 s, const QString&) { PLAIN(exec(QStringLiteral("sp_tblEventLocationStock_Single"), {SqlInt(e), SqlInt(l), SqlInt(s)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblStockFamilyFamily_Update(qint64 f, const QString& s) { PLAIN(exec(QStringLiteral("sp_tblStockFamilyFamily_Update"), {SqlInt(f), SqlText(s)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblStockFamilyGroup_Update(qint64 f, const QString& s) { PLAIN(exec(QStringLiteral("sp_tblStockFamilyGroup_Update"), {SqlInt(f), SqlText(s)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblStockFamilyCategory_Update(qint64 f, const QString& s) { PLAIN(exec(QStringLiteral("sp_tblStockFamilyCategory_Update"), {SqlInt(f), SqlText(s)}, kTight)); }
// One integer followed by four texts. An empty text still goes out as a value, so the positions of
// the later ones do not move.
bool TdsdZavarUviager::StoredProc_sp_tblStockFamilyStock_Update(qint64 f, const QString& s1, const QString& s2, const QString& s3, const QString& s4) { PLAIN(exec(QStringLiteral("sp_tblStockFamilyStock_Update"), {SqlInt(f), SqlText(s1), SqlText(s2), SqlText(s3), SqlText(s4)}, kTight)); }
bool TdsdZavarUviager::StoredProc_sp_tblEventTillOnline_Generate(qint64 e) { PLAIN(exec(QStringLiteral("sp_tblEventTillOnline_Generate"), {SqlInt(e)})); }
bool TdsdZavarUviager::StoredProc_sp_tblEventTillOnline_Delete(qint64 e) { PLAIN(exec(QStringLiteral("sp_tblEventTillOnline_Delete"), {SqlInt(e)})); }
bool TdsdZavarUviager::StoredProc_sp_Send_MSMQ(const QString& s1, const QString& s2) { PLAIN(exec(QStringLiteral("sp_Send_MSMQ"), {SqlText(s1), SqlText(s2)}, kTight, QStringLiteral(";"))); }
bool TdsdZavarUviager::StoredProc_sp_ArchiveMoveEventByEventID(const QString& s1, const QString& s2, qint64 e, platform::TDateTime t1, platform::TDateTime t2, bool flag) {
    // The event number is sent as a text literal of its digits, so 42 is written '42' and not 42.
    // The flag is written 0 or 1, while the 'Y' or 'N' form belongs to SqlBool.
    PLAIN(exec(QStringLiteral("sp_ArchiveMoveEventByEventID"), {SqlText(s1), SqlText(s2), SqlIntText(e), SqlDate(t1), SqlDate(t2), SqlFlag(flag)}, kSep, QString()));
}
// The array reference makes the compiler insist on exactly ten integers. This text has no
// "execute" in front, so the call is put together with PlainCall and not with exec.
bool TdsdZavarUviager::StoredProc_sp_ArchiveMoveEventDataByCutoffExtra(const QString& s1, const QString& s2, platform::TDateTime t1, platform::TDateTime t2, const qint64 (&i)[10]) {
    PLAIN(PlainCall(QStringLiteral("sp_ArchiveMoveEventDataByCutoffExtra"), QStringLiteral("sp_ArchiveMoveEventDataByCutoffExtra "),
                    {SqlText(s1), SqlText(s2), SqlDate(t1), SqlDate(t2), SqlInt(i[0]), SqlInt(i[1]), SqlInt(i[2]), SqlInt(i[3]), SqlInt(i[4]), SqlInt(i[5]), SqlInt(i[8]), SqlInt(i[6]), SqlInt(i[7]), SqlInt(i[9])},
                    kSep, QString()));
}

bool TdsdZavarUviager::StoredProc_sp_textcopy(const QString& table, const QString& column, const QString& fileName,
                                              const QString& whereClause, bool intoDatabase) {
    const TVeyraRegistryDirector& s = ConnectionSettings;
    // The list order matches the numbers in the template below: 0 to 3 describe the connection, 4
    // to 7 say which table, column, file and row, and 8 gives the direction. The connection values
    // are read from ConnectionSettings at the time of each call.
    const V args{SqlText(s.FieldValue(QStringLiteral("ServerName"))), SqlText(s.FieldValue(QStringLiteral("DatabaseLogin"))),
                 SqlText(s.GetPassword()), SqlText(s.FieldValue(QStringLiteral("DatabaseName"))), SqlText(table),
                 SqlText(column), SqlText(fileName), SqlText(whereClause),
                 SqlText(intoDatabase ? QStringLiteral("I") : QStringLiteral("O"))};
    // The statement names each parameter, so a value is tied to its parameter by the number in
    // braces. A value inserted into the middle of the list would move every later number.
    PLAIN(TemplateCall(QStringLiteral("sp_textcopy"),
                       QStringLiteral("SET QUOTED_IDENTIFIER ON;  execute sp_textcopy @srvname = {0}, @login = {1}, "
                                      "@password = {2}, @dbname = {3}, @tbname = {4}, @colname = {5}, @filename = {6}, "
                                      "@whereclause = {7}, @direction = {8} ; "),
                       args));
}

qint64 TdsdZavarUviager::StoredProc_sp_tblEventLocationTillStock_GetIDSingle(qint64 i1, qint64 i2, qint64 i3, qint64 i4) {
    // The return value of the procedure is selected as ID, and that column is what the call is
    // built to answer.
    return idCall(idCallText(QStringLiteral("sp_tblEventLocationTillStock_GetIDSingle"), {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlInt(i4)}, QStringLiteral("; select @a AS ID")), 1);
}
qint64 TdsdZavarUviager::StoredProc_sp_tblCapturedSaleNew_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5, qint64 i6, qint64 i7, qint64 i8, double f1, platform::TDateTime t, const QString& s1, const QString& s2, double f2, double f3, double f4, const QString& s3) {
    return idCall(idCallText(QStringLiteral("sp_tblCapturedSaleNew_Insert"),
                             {SqlInt(i1), SqlDate(t), SqlInt(i2), SqlInt(i3), SqlInt(i4), SqlInt(i5), SqlInt(i6), SqlText(s1), SqlText(s2), SqlInt(i7), SqlFloat2(f1), SqlInt(i8), SqlFloat2(f2), SqlFloat2(f3), SqlFloat2(f4), SqlText(s3)},
                             QStringLiteral(" ; select @a as ID")), 0);
}
qint64 TdsdZavarUviager::StoredProc_sp_tblCapturedSaleNewItem_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, double f1, double f2, double f3, double f4, double f5, const QString& s, double f6) {
    return idCall(idCallText(QStringLiteral("sp_tblCapturedSaleNewItem_Insert"),
                             {SqlInt(i1), SqlInt(i2), SqlInt(i3), SqlInt(i4), SqlFloat2(f1), SqlFloat2(f2), SqlFloat2(f3), SqlFloat2(f4), SqlFloat2(f5), SqlText(s), SqlFloat2(f6)},
                             QStringLiteral(" ; select @a as ID")), 0);
}
qint64 TdsdZavarUviager::StoredProc_sp_tblCapturedSaleNewTransaction_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, double f1, double f2) {
    return idCall(idCallText(QStringLiteral("sp_tblCapturedSaleNewTransaction_Insert"),
                             {SqlInt(i1), SqlInt(i2), SqlFloat2(f1), SqlInt(i3), SqlInt(i4), SqlFloat(f2)},
                             QStringLiteral(" ; select @a as ID")), 0);
}

// --- look-ups ------------------------------------------------------------

namespace {
// The named field of the first row, or none (also after a failed run, which
// the director has reported).
std::optional<TFieldValue> first(TBASEQuery& q, const QString& field) {
    // The cursor is not moved, so the field comes from the row the query stands on. Call it before
    // any Next.
    if (!q.IsSuccessful() || q.IsEmpty() || !q.HasField(field))
        return std::nullopt;
    return q.FieldByName(field);
}
// The fallback covers a failed run, an empty answer and a missing column. A row whose field is
// null does not take it: that value goes through AsInt64. floatOr works the same way.
qint64 intOr(TBASEQuery& q, const QString& f, qint64 none) {
    const auto v = first(q, f);
    return v ? v->AsInt64() : none;
}
double floatOr(TBASEQuery& q, const QString& f, double none) {
    const auto v = first(q, f);
    return v ? v->AsFloat() : none;
}
} // namespace

// The maximum over no rows is null, which ISNULL turns into 0, so the first drop of a till at an
// event and location is 1; after a highest number of 4 comes 5. The number is worked out and not
// stored here. A failed run gives 1 as well.
qint64 TdsdZavarUviager::Query_tblCashroom_GetDropNumber(qint64 e, qint64 l, qint64 t) {
    auto q = Lookup(query(QStringLiteral("Query_tblCashroom_GetDropNumber"),
                          QStringLiteral("select ( ISNULL( max( DropNumber ), 0 ) + 1 ) as NewDropNumber from tblCashroom  where ( EventID = {0} ) and ( LocationID = {1} ) and ( TillID = {2} ) "),
                          {SqlInt(e), SqlInt(l), SqlInt(t)}));
    return intOr(*q, QStringLiteral("NewDropNumber"), 1);
}
platform::TDateTime TdsdZavarUviager::Query_tblTableStates_LastChanged(const QString& table) {
    auto q = Lookup(query(QStringLiteral("Query_tblTableStates_LastChanged"),
                          QStringLiteral("select ISNULL( LastUpdate, 0 ) as LastUpdate from tblTableStates where TableName = {0}"), {SqlText(table)}));
    const auto v = first(*q, QStringLiteral("LastUpdate"));
    // 0 stands for a table without a row as well as for a failed run.
    return v ? v->AsDateTime() : 0;
}
// An event matches when it started at or before t and either ends after t or has an EndTime below
// 1, which is treated as not ended. {1} is used twice for the one time value. When several events
// match, the first row counts, and the statement sets no order.
qint64 TdsdZavarUviager::Query_tblEvent_LocationAndTime(qint64 l, platform::TDateTime t) {
    auto q = Lookup(query(QStringLiteral("Query_tblEvent_LocationAndTime"),
                          QStringLiteral("select E.ID as EventID from tblEvent E, tblEventLocation EL, tblEventHistory EH where ( E.ID = EL.EventID and E.ID = EH.EventID ) and ( EL.LocationID = {0} ) and ( StartTime <= {1} ) and ((EndTime<1) or ( EndTime > {1} ) ) "),
                          {SqlInt(l), SqlDate(t)}));
    return intOr(*q, QStringLiteral("EventID"), 0);
}
// Counts the events in progress state 1 other than e itself. A count gives a row even when it
// finds nothing, so the fallback 0 is for a failed run.
qint64 TdsdZavarUviager::Query_tblEvent_OpenEvents(qint64 e) {
    auto q = Lookup(query(QStringLiteral("Query_tblEvent_OpenEvents"), QStringLiteral("select count(ID) as cnt from tblEvent where ID <> {0} and ProgressStateID = 1"), {SqlInt(e)}));
    return intOr(*q, QStringLiteral("cnt"), 0);
}
qint64 TdsdZavarUviager::Query_tblCapturedSaleNew_FailedCount() {
    auto q = Lookup(query(QStringLiteral("Query_tblCapturedSaleNew_FailedCount"), QStringLiteral("select count(ID) as CNT from tblCapturedSaleNew where ConvertState = 'F'")));
    return intOr(*q, QStringLiteral("CNT"), 0);
}
bool TdsdZavarUviager::Query_tblCapturedSaleNew_ExistClerkLogicalID(qint64 c) {
    // The column is called CNT but holds the ID of one matching row, and "top 1" stops at the
    // first. Any ID other than 0 therefore means that a row exists; the value is not a number of
    // rows.
    auto q = Lookup(query(QStringLiteral("Query_tblCapturedSaleNew_ExistClerkLogicalID"), QStringLiteral("select top 1 ID as CNT from tblCapturedSaleNew where ClerkLogicalID = {0}"), {SqlInt(c)}));
    return intOr(*q, QStringLiteral("CNT"), 0) != 0;
}
qint64 TdsdZavarUviager::Query_tblSale_Number(qint64 s) {
    auto q = Lookup(query(QStringLiteral("Query_tblSale_Number"), QStringLiteral("select SaleNumber from tblSale where ID = {0}"), {SqlInt(s)}));
    return intOr(*q, QStringLiteral("SaleNumber"), 0);
}
// The reference is compared with characters 7 to 22 of StringData, since SUBSTRING counts from 1
// and takes 16. The date is cut to midnight first, so that a sale from earlier on the same day is
// found. Sales of later days match too, as there is no upper limit.
qint64 TdsdZavarUviager::Query_tblSale_TipLineExists(const QString& ref, platform::TDateTime date) {
    auto q = Lookup(query(QStringLiteral("Query_tblSale_TipLineExists"),
                          QStringLiteral("select SaleID from tblSaleItem SI   left outer join tblStock S on (S.ID = SI.StockID)   left outer join tblSale SA on (SA.ID = SI.SaleID) where   S.PLU = 19502   and SUBSTRING(StringData, 7,16) = {0}  and SaleDate >= {1}"),
                          {SqlText(ref), SqlDate(midnight(date))}));
    return intOr(*q, QStringLiteral("SaleID"), 0);
}
qint64 TdsdZavarUviager::Query_TABLEROWS(const QString& table) {
    // Inside brackets a closing bracket is written twice, so the name a]b becomes [a]]b] in the
    // text.
    QString inner = table;
    inner.replace(QLatin1Char(']'), QLatin1String("]]"));
    // Filled by hand, because a template would write the name as a quoted text and a table name
    // cannot stand in quotes there. The name still goes into args as it came in, and the
    // registered body takes it from there.
    TProcedureCall call;
    call.name = QStringLiteral("Query_TABLEROWS");
    call.args = {SqlText(table)};
    call.text = QStringLiteral("select count(ID) as Rows from [") + inner + QLatin1Char(']');
    auto q = Lookup(call);
    return intOr(*q, QStringLiteral("Rows"), 0);
}
qint64 TdsdZavarUviager::Query_tblTagHistory_GetLastTagCloseID(qint64 tag, platform::TDateTime date, const QString& director) {
    // The date is {0} and the tag {1}, the reverse of the parameters. The tag is a logical ID,
    // matched through tblTag, and a sale exactly at the date does not count.
    auto q = Lookup(query(QStringLiteral("Query_tblTagHistory_GetLastTagCloseID"),
                          QStringLiteral("select TH.ID  from tblTagHistory TH      left outer join tblTag T on ( T.ID = TH.TagID ) where SaleDate > {0}  and PointsBefore = 0   and T.LogicalID = {1}"),
                          {SqlDate(date), SqlInt(tag)}),
                    director);
    if (!q->IsSuccessful() || q->IsEmpty())
        return 0;
    // Of several matching rows the last one is taken, where the other look-ups take the first. The
    // statement names no order, so "last" means last as the rows arrive.
    q->Last();
    return q->FieldByName(QStringLiteral("ID")).AsInt64();
}
double TdsdZavarUviager::Function_func_CustomerEsrowBalance(platform::TDateTime date, qint64 c) {
    // The customer is found by logicalid, and the function is given the ID of the row found. With
    // no such customer there is no row, and the balance comes out as 0.
    auto q = Lookup(query(QStringLiteral("Function_func_CustomerEsrowBalance"),
                          QStringLiteral("select dbo.func_CustomerEsrowBalance( {0}, ID) as Balance\nfrom tblCustomer where logicalid = {1}"),
                          {SqlDate(date), SqlInt(c)}));
    return floatOr(*q, QStringLiteral("Balance"), 0);
}
QString TdsdZavarUviager::Function_func_GetDatabaseProperty(const QString& name) {
    auto q = Lookup(query(QStringLiteral("Function_func_GetDatabaseProperty"), QStringLiteral("select dbo.func_GetDatabaseProperty({0}) as val;"), {SqlText(name)}));
    const auto v = first(*q, QStringLiteral("val"));
    // An empty text comes back for a failed run or a missing row, and also when the property
    // itself is empty; the three cannot be told apart.
    return v ? v->AsString() : QString();
}
qint64 TdsdZavarUviager::Function_func_GetDatabaseSize(qint64 i) {
    auto q = Lookup(query(QStringLiteral("Function_func_GetDatabaseSize"), QStringLiteral("select dbo.func_GetDatabaseSize({0}) as val;"), {SqlInt(i)}));
    return intOr(*q, QStringLiteral("val"), 0);
}
bool TdsdZavarUviager::Query_tblEventLocationStock_PhysicalSoldQty(qint64 e, qint64 l, qint64 s, double& qty) {
    // Cleared before the query, so a caller that ignores the answer reads 0 and not an old
    // quantity. The other look-ups with an output parameter do the same.
    qty = 0;
    // Location 0 asks for the whole event through another function, which takes two values. The
    // two forms go by different names, because a body reads its values by position and {1} is the
    // location in one and the stock item in the other.
    auto q = l != 0 ? Lookup(query(QStringLiteral("Query_tblEventLocationStock_PhysicalSoldQty"), QStringLiteral("select dbo.func_EventLocationStock_PhysicalSoldQty({0}, {1}, {2}) as PhysicalSoldQty"), {SqlInt(e), SqlInt(l), SqlInt(s)}))
                    : Lookup(query(QStringLiteral("Query_tblEventStock_PhysicalSoldQty"), QStringLiteral("select dbo.func_EventStock_PhysicalSoldQty({0}, {1}) as PhysicalSoldQty"), {SqlInt(e), SqlInt(s)}));
    const auto v = first(*q, QStringLiteral("PhysicalSoldQty"));
    if (v)
        qty = v->AsFloat();
    return bool(v);
}
bool TdsdZavarUviager::Query_AutoOrdersPendingTransfers(qint64 i, double& qty) {
    qty = 0;
    auto q = Lookup(query(QStringLiteral("Query_AutoOrdersPendingTransfers"), QStringLiteral("select dbo.func_AutoOrdersPendingTransfers({0}) as qty;"), {SqlInt(i)}));
    const auto v = first(*q, QStringLiteral("qty"));
    if (v)
        qty = v->AsFloat();
    return bool(v);
}
bool TdsdZavarUviager::Query_tblEventTypeLocationStock_ParLevel(qint64 t, qint64 l, qint64 s, double& par) {
    par = 0;
    // A row counts only when Active is 'Y'; a null Active is read as 'N'. An answer of false with
    // 0 means that no active row was found or the run failed, while true with 0 is a par level
    // that may really be 0.
    auto q = Lookup(query(QStringLiteral("Query_tblEventTypeLocationStock_ParLevel"),
                          QStringLiteral("select ParLevel from tblEventTypeLocationStock where ( EventTypeID = {0} ) and ( LocationID = {1} ) and ( StockID = {2} ) and ISNULL(Active,'N') = 'Y' "),
                          {SqlInt(t), SqlInt(l), SqlInt(s)}));
    const auto v = first(*q, QStringLiteral("ParLevel"));
    if (v)
        par = v->AsFloat();
    return bool(v);
}
bool TdsdZavarUviager::Query_tblStockTransferItem_PreEventStockTransferQuantity(qint64 e, qint64 l, qint64 s, qint64 t, double& qty) {
    qty = 0;
    // The statement is put together from parts, but the list keeps all four values in each case.
    // The numbers stay fixed that way: {1} and {3} simply do not appear in the text when their
    // condition is left out.
    QString templ = QStringLiteral("select Sum(  BaseUnitQty ) as TotalBaseUnitQty from tblStockTransferItem where ( StockID = {2} )   and ( StockTransferID in ( select ID from tblStockTransfer where ( DestEventID = {0} )   and ( DestEventPrecede = 'Y' ) ");
    // Location 0 sums the transfers to all locations of the event.
    if (l != 0)
        templ += QStringLiteral("  and ( DestLocationID = {1} ) ");
    // A positive t leaves that one transfer out of the sum; 0 or a negative number leaves none
    // out.
    if (t > 0)
        templ += QStringLiteral("  and ( ID <> {3} ) ");
    // Closes the inner select and the condition around it. Both brackets were opened in the first
    // part, so a further condition has to be added before this line.
    templ += QStringLiteral(") ) ");
    auto q = Lookup(query(QStringLiteral("Query_tblStockTransferItem_PreEventStockTransferQuantity"), templ, {SqlInt(e), SqlInt(l), SqlInt(s), SqlInt(t)}));
    const auto v = first(*q, QStringLiteral("TotalBaseUnitQty"));
    if (v)
        qty = v->AsFloat();
    // A sum without grouping gives one row even when nothing matches, so true says that the query
    // answered and not that a transfer was found.
    return bool(v);
}
bool TdsdZavarUviager::Query_tblEventTaxPriceLevel_TaxExcPercent(qint64 e, qint64 p, qint64 c, double& fraction) {
    fraction = 0;
    // The answer is a fraction and not a percentage: two active taxes of 10 and 5 that are not
    // included in the price give 0.15. An included tax, or one with any of the three active marks
    // off, adds 0.
    auto q = Lookup(query(QStringLiteral("Query_tblEventTaxPriceLevel_TaxExcPercent"),
                          QStringLiteral("select SUM( ( ( CASE WHEN  ETPL.IsIncluded <> 1 and  ETPL.IsTaxActive=1 and ETPL.IsPriceLevelActive=1 and  ETPL.IsCategoryActive=1  THEN ETPL.Percentage else 0 END ) / 100 ) ) as TaxExcPercent from tblEventTaxPriceLevel ETPL where ( ETPL.EventID = {0} ) and ( ETPL.PriceLevelID = {1} ) and ( CategoryID = {2} ) "),
                          {SqlInt(e), SqlInt(p), SqlInt(c)}));
    const auto v = first(*q, QStringLiteral("TaxExcPercent"));
    if (v)
        fraction = v->AsFloat();
    return bool(v);
}
bool TdsdZavarUviager::Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory(qint64 e, qint64 t, qint64 p, qint64 c, bool& inc, bool& gross, bool& active, double& pct, bool& alt) {
    // Set before the look-up, so that after an answer of false all five outputs hold false or 0.
    inc = gross = active = alt = false;
    pct = 0;
    auto q = Lookup(query(QStringLiteral("Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory"),
                          QStringLiteral("select IsAlternative, IsIncluded, IsGross, Percentage, ( CASE WHEN (IsTaxActive=1 and IsPriceLevelActive=1 and IsCategoryActive=1) THEN 'Y' ELSE 'N' END ) as IsActive from tblEventTaxPriceLevel where ( EventID = {0} ) and ( TaxLevelID = {1} ) and ( PriceLevelID = {2} ) and ( CategoryID = {3} ) and ( DiscountTypeID = 0 ) "),
                          {SqlInt(e), SqlInt(t), SqlInt(p), SqlInt(c)}));
    // IsIncluded serves as the test for the row as a whole. Once it is there, the other columns of
    // the same select are read without a check of their own, so they have to stay in the select
    // list.
    if (!first(*q, QStringLiteral("IsIncluded")))
        return false;
    inc = q->FieldByName(QStringLiteral("IsIncluded")).AsBoolean();
    gross = q->FieldByName(QStringLiteral("IsGross")).AsBoolean();
    // The statement works this out as 'Y' only when the tax, the price level and the category are
    // all active.
    active = q->FieldByName(QStringLiteral("IsActive")).AsBoolean();
    // Passed on as a percentage, 10 for ten percent, unlike the fraction from
    // Query_tblEventTaxPriceLevel_TaxExcPercent.
    pct = q->FieldByName(QStringLiteral("Percentage")).AsFloat();
    // Compared with 1 and not read as a Boolean, so a stored 2 counts as not alternative.
    alt = q->FieldByName(QStringLiteral("IsAlternative")).AsInt64() == 1;
    return true;
}
bool TdsdZavarUviager::Query_Database_Exists(const QString& name, bool& exists) {
    auto q = Lookup(query(QStringLiteral("Query_Database_Exists"), QStringLiteral("select * FROM master..sysdatabases where [name] = \n{0}"), {SqlText(name)}));
    // A failed run also gives false, so false does not prove that the database is missing.
    exists = q->IsSuccessful() && !q->IsEmpty();
    return exists;
}
bool TdsdZavarUviager::Query_tblClerkTypeAccessArea_Exists(qint64 clerk, qint64 area) {
    // With a clerk, the question is whether that clerk's type has the access area; the clerk is
    // given by logical ID. Clerk 0 asks whether the type of any clerk has it. The area is {0} in
    // both forms, though it is the second parameter.
    auto q = clerk != 0
                 ? Lookup(query(QStringLiteral("Query_tblClerkTypeAccessArea_Exists"), QStringLiteral("select count(*) as AccessCount from tblClerkTypeAccessArea where ( AccessAreaID = {0} ) and ClerkTypeID in ( select ClerkTypeID from tblClerk where LogicalID = {1} ) "), {SqlInt(area), SqlInt(clerk)}))
                 : Lookup(query(QStringLiteral("Query_tblClerkTypeAccessArea_ExistsAny"), QStringLiteral("select count(*) as AccessCount from tblClerkTypeAccessArea where ( AccessAreaID = {0} ) and ClerkTypeID in ( select ClerkTypeID from tblClerk) "), {SqlInt(area)}));
    return intOr(*q, QStringLiteral("AccessCount"), 0) > 0;
}
bool TdsdZavarUviager::Query_tblEventCustomer_GetSuiteEDOClosed(qint64 e, qint64 c) {
    auto q = Lookup(query(QStringLiteral("Query_tblEventCustomer_GetSuiteEDOClosed"), QStringLiteral("select SuiteEDOClosed from tblEventCustomer where ( EventID = {0} ) and ( CustomerID = {1} ) "), {SqlInt(e), SqlInt(c)}));
    const auto v = first(*q, QStringLiteral("SuiteEDOClosed"));
    // No row, a failed run and a stored false all answer false.
    return v && v->AsBoolean();
}
bool TdsdZavarUviager::Query_tblStockTakeLocation_RequiresRefresh(qint64 loc, qint64 family) {
    // Counts the items of the location that belong to the family and have stock type 'S'. Items
    // from outside the family are left out, so they do not cause a refresh by themselves.
    auto a = Lookup(query(QStringLiteral("Query_tblStockTakeLocation_ItemCount"),
                          QStringLiteral(" select count(ID) as cnt  from tblStockTakeLocationItem  where StockTakeLocationID = {0} and StockID in(    select StockID    from tblStockFamilyItem SF    left outer join tblStock S on (S.ID = SF.StockID)    where S.StockType = 'S' and SF.FamilyID = {1} )"),
                          {SqlInt(loc), SqlInt(family)}));
    // This local hides the helper function of the same name for the rest of the method, which is
    // why the second count is read through intOr.
    const qint64 first = intOr(*a, QStringLiteral("cnt"), 0);
    auto b = Lookup(query(QStringLiteral("Query_tblStockFamilyItem_StockCount"),
                          QStringLiteral(" select count(StockID) as cnt  from tblStockFamilyItem SF  left outer join tblStock S on (S.ID = SF.StockID)  where S.StockType = 'S' and SF.FamilyID = {0}"),
                          {SqlInt(family)}));
    // 12 items at the location against 14 in the family means a refresh; equal numbers mean none.
    // If both runs fail, both counts are 0 and the answer is false.
    return first != intOr(*b, QStringLiteral("cnt"), 0);
}
bool TdsdZavarUviager::Query_tblSaleTransaction_CCMatch(qint64 sale, double amount) {
    auto q = Lookup(query(QStringLiteral("Query_tblSaleTransaction_CCMatch"),
                          QStringLiteral("select Amount , M.LogicalID as LogID from tblSaleTransaction ST   left outer join tblMedia M on (M.ID = ST.MediaID) where   M.LogicalID in ( 65524, 3, 65503)   and SaleID = {0}"),
                          {SqlInt(sale)}));
    if (!q->IsSuccessful() || q->IsEmpty())
        return false;
    // The rows with logical media ID 65503 are added up in a pass of their own, because the total
    // has to be complete before the first payment is compared, wherever those rows stand.
    double tips = 0;
    for (q->First(); !q->GetEOF(); q->Next())
        if (q->FieldByName(QStringLiteral("LogID")).AsInt64() == 65503)
            tips += q->FieldByName(QStringLiteral("Amount")).AsFloat();
    // Goes back to the first row, as the pass above left the query at its end.
    for (q->First(); !q->GetEOF(); q->Next()) {
        if (q->FieldByName(QStringLiteral("LogID")).AsInt64() == 65503)
            continue;
        // The whole tip total is taken from each payment in turn: with payments of 60 and 30 and
        // tips of 10, the amounts 50 and 20 match. The difference must be under 0.02, so one cent
        // of deviation still passes and rounding in the floats does no harm.
        if (std::fabs(amount - (q->FieldByName(QStringLiteral("Amount")).AsFloat() - tips)) < 0.02)
            return true;
    }
    return false;
}
bool TdsdZavarUviager::Query_tblEventLocation_Status(qint64 id, const QString& status) {
    // The status is {1} although it comes first in the text, since the list starts with the ID.
    return CallStoredProcedure(query(QStringLiteral("Query_tblEventLocation_Status"), QStringLiteral("update tblEventLocation set Status = {1} where ID = {0}"), {SqlInt(id), SqlText(status)}));
}
void TdsdZavarUviager::Query_tblCapturedSaleNew_SetState(qint64 id, const QString& state) {
    CallStoredProcedure(query(QStringLiteral("Query_tblCapturedSaleNew_SetState"), QStringLiteral("update tblCapturedSaleNew set ConvertState = {1} where ID = {0}"), {SqlInt(id), SqlText(state)}));
}
// Finds the row, then inserts, updates or leaves it. An answer of false can mean a failed
// statement or that nothing had to be written, so it is not by itself a sign of an error.
bool TdsdZavarUviager::Query_tblEventCustomer_SetSuiteEDOClosed(qint64 e, qint64 c, bool flag) {
    auto q = Lookup(query(QStringLiteral("Query_tblEventCustomer_Find"),
                          QStringLiteral("select ID, SuiteEDOClosed from tblEventCustomer where ( EventID = {0} ) and ( CustomerID = {1} ) "), {SqlInt(e), SqlInt(c)}));
    if (!q->IsSuccessful())
        return false;
    // With no row for this event and customer, one is added whichever value the flag has, false
    // included.
    if (q->IsEmpty())
        return CallStoredProcedure(query(QStringLiteral("Query_tblEventCustomer_Insert"),
                                         QStringLiteral("insert into tblEventCustomer ( EventID, CustomerID, SuiteEDOClosed ) values ( {0}, {1}, {2} ) "),
                                         {SqlInt(e), SqlInt(c), SqlBool(flag)}));
    // The update goes by the ID of the row found, so it changes that row alone.
    const qint64 id = q->FieldByName(QStringLiteral("ID")).AsInt64();
    const bool stored = q->HasField(QStringLiteral("SuiteEDOClosed")) && q->FieldByName(QStringLiteral("SuiteEDOClosed")).AsBoolean();
    // The stored value is already the wanted one, so no update is run.
    if (stored == flag)
        return false;
    return CallStoredProcedure(query(QStringLiteral("Query_tblEventCustomer_Update"),
                                     QStringLiteral("update tblEventCustomer set SuiteEDOClosed = {1} where ( ID = {0} ) "), {SqlInt(id), SqlBool(flag)}));
}
qint64 TdsdZavarUviager::Query_tblEventTillOnline_Count(qint64 e, bool refresh) {
    if (refresh) {
        // The order of the two updates matters: all tills of the event are put offline first, then
        // those listed in tblTillOnline are put online. The other way round, the event's rows
        // would all end as 'N'.
        CallStoredProcedure(query(QStringLiteral("Query_tblEventTillOnline_SetOffline"), QStringLiteral("update tblEventTillOnline set Online = 'N' where EventID = {0}"), {SqlInt(e)}));
        // tblTillOnline holds logical till IDs while TillID is a row ID, so the match goes through
        // tblTill.
        CallStoredProcedure(query(QStringLiteral("Query_tblEventTillOnline_SetOnline"),
                                  QStringLiteral("update tblEventTillOnline set Online = 'Y' where TillID in (  select T.ID  from tblTillOnline O  join tblTill T on (T.LogicalID = O.TillLogicalID)  ) ")));
    }
    // The refresh flag is also the state that is counted: true counts the rows with 'Y', false
    // those with 'N'.
    auto q = Lookup(query(QStringLiteral("Query_tblEventTillOnline_Count"),
                          QStringLiteral("select count(EventID) as CNT from tblEventTillOnline where Online = {1} and EventID = {0}"), {SqlInt(e), SqlBool(refresh)}));
    return intOr(*q, QStringLiteral("CNT"), 0);
}
bool TdsdZavarUviager::Query_tblDrinkLog_Add(platform::TDateTime sale, platform::TDateTime dob, platform::TDateTime expiry, qint64 ref, qint64 till, qint64 clerk, const QString& licence, const QString& issuer) {
    CallStoredProcedure(query(QStringLiteral("Query_tblDrinkLog_Add"),
                              QStringLiteral(" DECLARE @TillID integer;  DECLARE @LocationID integer;  DECLARE @ClerkID integer; select  @TillID = ID,  @LocationID = LocationID   from tblTill where LogicalID = {4}  \nselect  @ClerkID =ID   from tblClerk where LogicalID = {5}  \n insert into tblDrinkLog (SaleDate, State, RefID, TillID, LocationID, ClerkID, Licence, Issuer, DOB, Expiry, Drinks) VALUES( {0}, 0, {3}, @TillID, @LocationID, @ClerkID, {6}, {7}, {1}, {2}, 0  ) "),
                              {SqlDate(sale), SqlDate(dob), SqlDate(expiry), SqlInt(ref), SqlInt(till), SqlInt(clerk), SqlText(licence), SqlText(issuer)}));
    return true;
}
qint64 TdsdZavarUviager::Function_func_EventByDateLocation(platform::TDateTime date, qint64 l, bool create) {
    auto q = Lookup(query(QStringLiteral("Function_func_EventByDateLocation"), QStringLiteral("select dbo.func_EventByDateLocation( {0}, {1} ) as EventID"), {SqlDate(date), SqlInt(l)}));
    const qint64 id = intOr(*q, QStringLiteral("EventID"), 0);
    // An event that was found is returned whatever create says, so one is made only where the
    // look-up gave 0.
    if (id != 0 || !create)
        return id;
    // A single value needs no separator, and this text has no "execute" in front.
    CallStoredProcedure(PlainCall(QStringLiteral("sp_tblEvent_CreateByDate"), QStringLiteral("sp_tblEvent_CreateByDate "), {SqlDate(date)}, QString(), QString()));
    // Looks again with create off, so the method calls itself once at most. If there is still no
    // event, the answer is 0.
    return Function_func_EventByDateLocation(date, l, false);
}
// Gives the IDs as one text such as "3, 8, 12", or an empty text when no event is open or the run
// failed. The loop starts at the row the query already stands on.
QString TdsdZavarUviager::Query_tblEvent_OpenEventIDs() {
    auto q = Lookup(query(QStringLiteral("Query_tblEvent_OpenEventIDs"), QStringLiteral("select ID  from tblEvent where ProgressStateID = 1")));
    QStringList ids;
    if (q->IsSuccessful())
        for (; !q->GetEOF(); q->Next())
            ids << QString::number(q->FieldByName(QStringLiteral("ID")).AsInt64());
    return ids.join(QStringLiteral(", "));
}
QString TdsdZavarUviager::Query_tblTagHistory_GetSaleID(qint64 firstID, platform::TDateTime date, const QString& director) {
    QString templ = QStringLiteral("select SaleID  from tblTagHistory  where SaleDate >= {0}");
    // The lower limit includes firstID itself. With 0 the condition is left out, but the value
    // stays in the list.
    if (firstID != 0)
        templ += QStringLiteral(" and ID >= {1}");
    auto q = Lookup(query(QStringLiteral("Query_tblTagHistory_GetSaleID"), templ, {SqlDate(date), SqlInt(firstID)}), director);
    QStringList ids;
    if (q->IsSuccessful())
        for (; !q->GetEOF(); q->Next())
            ids << QString::number(q->FieldByName(QStringLiteral("SaleID")).AsInt64());
    // One entry per history row, so a sale with several rows appears several times in the list.
    return ids.join(QStringLiteral(", "));
}
qint64 TdsdZavarUviager::Query_TotalSalesProcessing() {
    // The order here must match the names below, as the loop pairs them by index and runs to 4. In
    // the second statement a sale counts once, even when both an item and a transaction of it are
    // still unadjusted.
    const QString texts[] = {
        QStringLiteral("select count(ID) as CNT from tblCapturedSaleNew where ConvertState <> 'F'"),
        QStringLiteral("select count(*) as CNT from tblSale S where  exists ( select * from tblSaleItem where saleid = S.ID and ISNULL( Adjusted, 'N' ) = 'N' )  or exists ( select * from tblSaleTransaction where saleid = S.ID and ISNULL( Adjusted, 'N' ) = 'N' ) "),
        QStringLiteral("select count(*) as CNT from tblSaleItemGroup where ISNULL( Adjusted, 'N' ) = 'N' "),
        QStringLiteral("select count(*) as CNT from tblSaleTransactionGroup where ISNULL( Adjusted, 'N' ) = 'N' "),
    };
    const char* names[] = {"Query_TotalSalesProcessing_Captured", "Query_TotalSalesProcessing_Sales",
                           "Query_TotalSalesProcessing_ItemGroups", "Query_TotalSalesProcessing_TransactionGroups"};
    qint64 total = 0;
    for (int i = 0; i < 4; ++i) {
        auto q = Lookup(query(QString::fromLatin1(names[i]), texts[i]));
        // A count whose run failed adds 0, so the total is then too low and not missing.
        total += intOr(*q, QStringLiteral("CNT"), 0);
    }
    return total;
}
QString TdsdZavarUviager::Query_CreditCardTypesales(qint64 e, qint64 c) {
    // The card type is found by length and by the leading digits: SUBSTRING from position 0 with
    // length 5 yields the first four characters, and these must lie between LowerLimit and
    // UpperLimit, both included.
    auto q = Lookup(query(QStringLiteral("Query_CreditCardTypesales"),
                          QStringLiteral("  select COUNT(CCT.Description) as cnt, CCT.Description,SUM(ST.Amount) as amnt  from tblSale S    left outer join tblSaleTransaction ST on (ST.SaleID = S.ID)    join tblCreditCardType CCT on (CCT.CardLength = LEN(S.CreditCard))  where eventid = {0} and ClerkID = {1}    and ISNULL(CreditCard,'') <> ''     and ST.MediaID in (select ID from tblMedia where IsCreditCard = 'Y')    and    (         cast(SUBSTRING(S.CreditCard,0,5) as integer) >= LowerLimit         and cast(SUBSTRING(S.CreditCard,0,5) as integer) <= UpperLimit    )  Group by CCT.Description;"),
                          {SqlInt(e), SqlInt(c)}));
    QString out;
    if (q->IsSuccessful())
        for (; !q->GetEOF(); q->Next())
            out += QString::number(q->FieldByName(QStringLiteral("cnt")).AsInt64()).rightJustified(5, QLatin1Char(' ')) +
                   QStringLiteral("x ") + q->FieldByName(QStringLiteral("Description")).AsString().leftJustified(16, QLatin1Char(' ')) +
                   (QStringLiteral("$") + QString::number(q->FieldByName(QStringLiteral("amnt")).AsFloat(), 'f', 2)).rightJustified(14, QLatin1Char(' ')) +
                   QStringLiteral("\n");
    return out;
}
double TdsdZavarUviager::Query_tblDrinkLog_DrinksByHour(double hours, const QString& licence) {
    // A date-time counts days, so 6 hours back is 0.25 less. The time is that of the local machine
    // and not of the server.
    const platform::TDateTime from = platform::toDateTimeValue(QDateTime::currentDateTime()) - hours / 24.0;
    auto q = Lookup(query(QStringLiteral("Query_tblDrinkLog_DrinksByHour"),
                          QStringLiteral("select SUM( ISNULL(Drinks,0)) as cnt from tblDrinkLog   where Licence = {0} and SaleDate >= {1}"), {SqlText(licence), SqlDate(from)}));
    return floatOr(*q, QStringLiteral("cnt"), 0);
}

// --- bodies over tables whose statements this layer fixes ------------------

void RegisterFrameworkQueries() {
    // A body is found by its name, so this text must equal the one the wrapper gives. The values
    // arrive in the order of the wrapper's list and are bound to the "?" marks in turn. The column
    // name NewDropNumber has to stay, because the wrapper reads it by that name.
    RegisterReadProcedure(QStringLiteral("Query_tblCashroom_GetDropNumber"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select ( COALESCE( max( DropNumber ), 0 ) + 1 ) as NewDropNumber from tblCashroom "
                                       "where ( EventID = ? ) and ( LocationID = ? ) and ( TillID = ? )"),
                        {a[0], a[1], a[2]});
    });
    RegisterReadProcedure(QStringLiteral("Query_tblTableStates_LastChanged"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = ?"), {a[0]});
    });
    // Ordered by ID, so that the list the wrapper builds comes out the same each time for the same
    // events.
    RegisterReadProcedure(QStringLiteral("Query_tblEvent_OpenEventIDs"), [](TProcContext& c, const TSqlValues&) {
        return c.Select(QStringLiteral("select ID from tblEvent where ProgressStateID = 1 order by ID"));
    });
    RegisterReadProcedure(QStringLiteral("Query_TABLEROWS"), [](TProcContext& c, const TSqlValues& a) {
        // A table name cannot be bound as a value, so it goes into the text, delimited by the
        // dialect. It is the plain name from args and not the bracketed one from the written text.
        return c.Select(QStringLiteral("select count(ID) as Rows from ") + c.Dialect().DelimitedIdentifier(a[0].value.toString()));
    });
    // The wrapper reads the first row only; the order by ID fixes which one that is when several
    // rows match.
    RegisterReadProcedure(QStringLiteral("Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory"),
                          [](TProcContext& c, const TSqlValues& a) {
                              return c.Select(QStringLiteral("select IsAlternative, IsIncluded, IsGross, Percentage, ( CASE WHEN "
                                                             "( IsTaxActive = 1 and IsPriceLevelActive = 1 and IsCategoryActive = 1 ) "
                                                             "THEN 'Y' ELSE 'N' END ) as IsActive from tblEventTaxPriceLevel "
                                                             "where ( EventID = ? ) and ( TaxLevelID = ? ) and ( PriceLevelID = ? ) "
                                                             "and ( CategoryID = ? ) and ( DiscountTypeID = 0 ) order by ID"),
                                              {a[0], a[1], a[2], a[3]});
                          });
    RegisterReadProcedure(QStringLiteral("Query_tblSaleTransaction_CCMatch"), [](TProcContext& c, const TSqlValues& a) {
        // The condition on M.LogicalID also drops transactions without a medium, in spite of the
        // outer join. The order does not change the wrapper's answer, since it adds up the tips
        // before it compares.
        return c.Select(QStringLiteral("select Amount, M.LogicalID as LogID from tblSaleTransaction ST "
                                       "left outer join tblMedia M on (M.ID = ST.MediaID) "
                                       "where M.LogicalID in ( 65524, 3, 65503 ) and SaleID = ? order by ST.ID"),
                        {a[0]});
    });
}

} // namespace framework::db
