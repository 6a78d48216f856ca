#pragma once
// The application's datasource director: reads the back-office connection
// settings, creates and registers the director "GLOBAL", proves the
// connection and the database version at start-up (InitialiseConnection),
// identifies this workstation, and carries the typed wrappers of the back
// office's procedures and small queries. Each wrapper is a call {procedure,
// arguments}: its T-SQL text goes to the log and messages, its body runs in
// the procedure host on either engine (procedures.h).
//
// One thread at a time, like the director it serves.

#include <functional>
#include <memory>
#include <optional>
#include <QString>

#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "platform/hooks.h"

namespace framework::db {

// This computer's workstation row, found by its name or added: the
// business layer's workstation objects fill the slot at start-up, and
// DiscoverWorkstation asks it first (id 0: neither found nor written).
struct TWorkstationRow {
    qint64 id = 0;
    QString languageID;
};
platform::Hook<TWorkstationRow(const QString& computerName)>& WorkstationDiscovery();

// What the business layer tells of the system country's currency.
struct TSystemCurrency {
    QString name;
    std::function<QString(double amount, int places)> formatAmount;
    std::function<QString(double amount, int places)> displayAmount;
};
// The system country's currency as the back office's settings name it,
// answered by the country objects; none without a system country. A
// datasource whose own SystemCurrency is set asks that instead. Filled and
// emptied by the country kind's install steps; called on any thread.
platform::Hook<std::optional<TSystemCurrency>()>& SystemCountryCurrency();

class TdsdZavarUviager : public TDatasourceDirector {
public:
    TdsdZavarUviager();
    ~TdsdZavarUviager() override;

    TVeyraRegistryDirector ConnectionSettings;
    bool SkipVersionCheck = false;
    // Cleared by a start that runs in the background and tries again by
    // itself: a connection that fails, or a back office of another
    // version, is neither shown nor asked about (the start names it in the
    // journal), and one attempt is made.
    bool AskWhenUnreached = true;

    TQtDatabaseDirector* Global() const;

    bool InitialiseConnection() override;
    void SetupConnectionRegistrySettings(bool forceSetup);
    QString DatabaseVersion();
    bool ValidateDatabaseVersion();
    void AttemptServerStart() {}

    // Runs one statement on "GLOBAL"; answers the director's result.
    bool ExecuteQuery(const QString& sql, const TSqlValues& values = {});
    // Runs a procedure call on "GLOBAL" (the director name is not consulted).
    bool CallStoredProcedure(const TProcedureCall& call, const QString& directorName = QStringLiteral("GLOBAL"));
    bool CallStoredProcedureObjectTableUpdate(const QString& table);

    double SaleCurrencyShift(double amount) const { return amount / 100.0; }
    // The system country's currency when this datasource is told one;
    // otherwise the settings' (SystemCountryCurrency).
    std::function<std::optional<TSystemCurrency>()> SystemCurrency;
    std::optional<TSystemCurrency> CurrentSystemCurrency() const;
    QString SystemCurrencySymbol() const;
    QString SystemCurrencyDescription() const;
    QString SystemCurrencyFormatAmount(double amount) const { return SystemCurrencyFormatAmountPlaces(amount, -1); }
    QString SystemCurrencyFormatAmountPlaces(double amount, int places) const;
    QString SystemCurrencyDisplayAmount(double amount) const { return SystemCurrencyDisplayAmountPlaces(amount, -1); }
    QString SystemCurrencyDisplayAmountPlaces(double amount, int places) const;
    QString SystemWorkstationIPAddress() const;
    QString SystemWorkstationName() const { return WorkstationName; }
    qint64 SystemWorkstationID() const { return WorkstationID; }
    // The application version text "(v1.2.3.0)"; the version comes from the build.
    static QString ApplicationVersionString();

    // This computer's workstation row, found or made by InitialiseConnection.
    QString WorkstationName;
    QString WorkstationLanguage;
    qint64 WorkstationID = 0;
    bool DiscoverWorkstation();

    // --- stored-procedure wrappers -------------------------------------
    bool StoredProc_sp_tblPurchaseDelivery_Clear();
    bool StoredProc_sp_tblPurchaseOrder_Clear();
    bool StoredProc_sp_tblSale_Clear();
    bool StoredProc_sp_tblStockTransfer_Clear();
    bool StoredProc_sp_tblStock_AllQtyClear();
    bool StoredProc_sp_tblCapturedSale_Next();
    bool StoredProc_sp_tblCapturedSale_Fail();
    bool StoredProc_sp_tblSale_ReprocessSales();
    bool StoredProc_sp_tblRepEventLocationStock_Taxes();
    bool StoredProc_sp_tblRepEventLocationStock_Clear();
    bool StoredProc_sp_tblRepPeriodLocationSale_Clear();
    bool StoredProc_main_ReindexDatabase();
    bool StoredProc_sp_ShrinkDatabase();
    bool StoredProc_sp_ShrinkLog();
    bool StoredProc_sp_tblSale_GroupSales();

    bool StoredProc_sp_tblStock_LinkChargeable(qint64 stockID, qint64 other);
    bool StoredProc_sp_tblStock_ClearLinkChargeable(qint64 stockID);
    bool StoredProc_sp_tblStockRecipe_Delete(qint64 stockID);
    bool StoredProc_sp_tblStock_RecipeCostReset(qint64 stockID);
    bool StoredProc_sp_tblEventLocationStock_StartQtyPost(qint64 i1, qint64 i2, qint64 i3, double f1);
    bool StoredProc_sp_tblEventLocationStock_StartQtyPostAuto(qint64 i1, qint64 i2, qint64 i3);
    bool StoredProc_sp_tblEventLocationStock_StartQtyPostAutoAll(qint64 eventID, const QString& director = {});
    bool StoredProc_sp_tblEventLocationStock_UnitPriceSet(qint64 eventID, qint64 locationID, const QString& director = {});
    bool StoredProc_sp_tblStock_AvgAdj(qint64 stockID, double f1, double f2);
    bool StoredProc_sp_tblEventLocationStock_PreTransferAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2);
    bool StoredProc_sp_tblEventLocationStock_EventTransferAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2);
    bool StoredProc_sp_tblLocationStock_QtyAdj(qint64 i1, qint64 i2, double f1);
    bool StoredProc_sp_tblTillOnline_Add(qint64 tillLogicalID, qint64 workstationID, platform::TDateTime time);
    bool StoredProc_sp_tblTillOnline_Delete(qint64 tillLogicalID);
    bool StoredProc_sp_tblTillOnline_DeleteHost(qint64 workstationID);
    bool StoredProc_sp_tblTillUpdate_Updating(const QString& updateID);
    bool StoredProc_sp_tblTillUpdate_UpdatedFail(qint64 updateID);
    bool StoredProc_sp_tblTillUpdate_UpdatedFailList(const QString& updateIDs);
    bool StoredProc_sp_tblTillUpdate_UpdatedPass(qint64 updateID);
    bool StoredProc_sp_tblTillUpdate_Add(qint64 kind, const QString& data);
    bool StoredProc_sp_tblTillUpdate_Reset(qint64 tillID);
    bool StoredProc_sp_tblTillUpdate_AddTill(qint64 tillID, qint64 kind, const QString& data);
    bool StoredProc_sp_tblTillUpdate_AddTill_Priority(qint64 tillID, qint64 kind, const QString& data, qint64 priority);
    bool StoredProc_sp_tblTillUpdate_AddKeypad(qint64 keypadID);
    bool StoredProc_sp_tblTillUpdate_AddLocation(qint64 locationID, qint64 kind);
    bool StoredProc_sp_tblTillUpdate_Delete(qint64 tillID, qint64 kind);
    bool StoredProc_sp_tblTillUpdate_AddStockFamily(qint64 familyID);
    bool StoredProc_sp_tblStockTake_Adjust(qint64 stockTakeID);
    bool StoredProc_sp_tblEventLocation_Adjust(qint64 i1, qint64 i2);
    bool StoredProc_sp_Log(const QString& s1, const QString& s2);
    bool StoredProc_sp_tblEventLocationTillStock_StoreTax(qint64 i1);
    bool StoredProc_sp_tblEventLocationTillStock_CalcTax(qint64 eventID, qint64 locationID, const QString& director = {});
    bool StoredProc_sp_tblEventLocationStock_Discount(qint64 eventID, qint64 locationID, const QString& director = {});
    bool StoredProc_sp_tblEventLocationStock_TillSoldValueTaxExc(qint64 eventID, qint64 locationID, const QString& director = {});
    bool StoredProc_sp_sp_tblEventLocationStock_TillSoldAdj(qint64 i1, qint64 i2, qint64 i3, double f1, double f2);
    bool StoredProc_sp_tblEventLocationTillStock_PriceLevelAdj(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5,
                                                               double f1, double f2, double f3, double f4, double f5);
    bool StoredProc_sp_tblEventTillClerkMedia_Adj2(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5, double f1,
                                                   double f2, platform::TDateTime t);
    bool StoredProc_sp_tblStockTake_Generate(qint64 stockTakeID);
    bool StoredProc_sp_tblStockTake_Generate_QOH(qint64 stockTakeID);
    bool StoredProc_sp_tblStockTake_Generate_LocationItems(qint64 stockTakeID, qint64 i2);
    bool StoredProc_sp_tblStockTake_Generate_LocationItems_SnapShot(qint64 stockTakeID);
    bool StoredProc_sp_tblStockTakeLocation_TakeSnapshot(qint64 stockTakeLocationID);
    bool StoredProc_sp_tblStockTake_TakeSnapshot(qint64 stockTakeID, const QString& s);
    bool StoredProc_sp_tblRepEventLocationTillStockTax_Generate(const QString& events, const QString& locations);
    bool StoredProc_sp_tblRepEventLocationStock_Generate(const QString& events, const QString& locations);
    bool StoredProc_sp_tblRepEventTypeLocationStock_Generate(const QString& s1, const QString& s2);
    bool StoredProc_sp_tblRepEventLocationSale_Generate(qint64 eventID);
    bool StoredProc_sp_tblRepPeriodLocationSale_Generate(qint64 dateRangeID);
    bool StoredProc_sp_tblRepLocationStockDate(platform::TDateTime t, const QString& s, qint64 i1, qint64 i2);
    bool StoredProc_sp_tblRepCreditCardSale_Generate(const QString& events, const QString& locations);
    bool StoredProc_sp_tblRepLocationGLCodePhysicalSales(const QString& s);
    bool StoredProc_sp_tblRepEventLocationTill_Generate(const QString& events);
    bool StoredProc_sp_tblReportCustomerPayment_Generate(qint64 customerID, platform::TDateTime from, platform::TDateTime to);
    bool StoredProc_sp_tblTagHistory_Insert(qint64 i1, qint64 i2, qint64 i3, platform::TDateTime t, double f);
    bool StoredProc_sp_tblStockCostHistory_Update(double cost, qint64 i);
    bool StoredProc_sp_tblSaleLogDetails(qint64 i1, qint64 i2, const QString& s);
    bool StoredProc_sp_tblEventLocationStock_Single(qint64 eventID, qint64 locationID, qint64 stockID, const QString& director = {});
    bool StoredProc_sp_tblStockFamilyFamily_Update(qint64 familyID, const QString& s);
    bool StoredProc_sp_tblStockFamilyGroup_Update(qint64 familyID, const QString& s);
    bool StoredProc_sp_tblStockFamilyCategory_Update(qint64 familyID, const QString& s);
    bool StoredProc_sp_tblStockFamilyStock_Update(qint64 familyID, const QString& s1, const QString& s2, const QString& s3,
                                                  const QString& s4);
    bool StoredProc_sp_tblEventTillOnline_Generate(qint64 eventID);
    bool StoredProc_sp_tblEventTillOnline_Delete(qint64 eventID);
    bool StoredProc_sp_Send_MSMQ(const QString& s1, const QString& s2);
    bool StoredProc_sp_ArchiveMoveEventByEventID(const QString& s1, const QString& s2, qint64 eventID,
                                                 platform::TDateTime t1, platform::TDateTime t2, bool flag);
    bool StoredProc_sp_ArchiveMoveEventDataByCutoffExtra(const QString& s1, const QString& s2, platform::TDateTime t1,
                                                         platform::TDateTime t2, const qint64 (&i)[10]);
    bool StoredProc_sp_textcopy(const QString& table, const QString& column, const QString& fileName,
                                const QString& whereClause, bool intoDatabase);

    qint64 StoredProc_sp_tblEventLocationTillStock_GetIDSingle(qint64 i1, qint64 i2, qint64 i3, qint64 i4);
    qint64 StoredProc_sp_tblCapturedSaleNew_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, qint64 i5, qint64 i6,
                                                   qint64 i7, qint64 i8, double f1, platform::TDateTime t,
                                                   const QString& s1, const QString& s2, double f2, double f3, double f4,
                                                   const QString& s3);
    qint64 StoredProc_sp_tblCapturedSaleNewItem_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, double f1, double f2,
                                                       double f3, double f4, double f5, const QString& s, double f6);
    qint64 StoredProc_sp_tblCapturedSaleNewTransaction_Insert(qint64 i1, qint64 i2, qint64 i3, qint64 i4, double f1,
                                                              double f2);

    // --- query and function wrappers -----------------------------------
    qint64 Query_tblCashroom_GetDropNumber(qint64 eventID, qint64 locationID, qint64 tillID);
    platform::TDateTime Query_tblTableStates_LastChanged(const QString& table);
    qint64 Query_tblEvent_LocationAndTime(qint64 locationID, platform::TDateTime time);
    qint64 Query_tblEvent_OpenEvents(qint64 eventID);
    qint64 Query_tblCapturedSaleNew_FailedCount();
    bool Query_tblCapturedSaleNew_ExistClerkLogicalID(qint64 clerkLogicalID);
    qint64 Query_tblSale_Number(qint64 saleID);
    qint64 Query_tblSale_TipLineExists(const QString& reference, platform::TDateTime date);
    qint64 Query_TABLEROWS(const QString& table);
    qint64 Query_tblTagHistory_GetLastTagCloseID(qint64 tagLogicalID, platform::TDateTime date, const QString& director);
    double Function_func_CustomerEsrowBalance(platform::TDateTime date, qint64 customerLogicalID);
    QString Function_func_GetDatabaseProperty(const QString& name);
    qint64 Function_func_GetDatabaseSize(qint64 i);
    bool Query_tblEventLocationStock_PhysicalSoldQty(qint64 eventID, qint64 locationID, qint64 stockID, double& qty);
    bool Query_AutoOrdersPendingTransfers(qint64 i, double& qty);
    bool Query_tblEventTypeLocationStock_ParLevel(qint64 typeID, qint64 locationID, qint64 stockID, double& par);
    bool Query_tblStockTransferItem_PreEventStockTransferQuantity(qint64 eventID, qint64 locationID, qint64 stockID,
                                                                  qint64 transferID, double& qty);
    bool Query_tblEventTaxPriceLevel_TaxExcPercent(qint64 eventID, qint64 priceLevelID, qint64 categoryID, double& fraction);
    bool Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory(qint64 eventID, qint64 taxLevelID,
                                                                     qint64 priceLevelID, qint64 categoryID,
                                                                     bool& isIncluded, bool& isGross, bool& isActive,
                                                                     double& percentage, bool& isAlternative);
    bool Query_Database_Exists(const QString& name, bool& exists);
    bool Query_tblClerkTypeAccessArea_Exists(qint64 clerkLogicalID, qint64 accessAreaID);
    bool Query_tblEventCustomer_GetSuiteEDOClosed(qint64 eventID, qint64 customerID);
    bool Query_tblStockTakeLocation_RequiresRefresh(qint64 stockTakeLocationID, qint64 familyID);
    bool Query_tblSaleTransaction_CCMatch(qint64 saleID, double amount);
    bool Query_tblEventLocation_Status(qint64 eventLocationID, const QString& status);
    void Query_tblCapturedSaleNew_SetState(qint64 capturedSaleID, const QString& state);
    bool Query_tblEventCustomer_SetSuiteEDOClosed(qint64 eventID, qint64 customerID, bool flag);
    qint64 Query_tblEventTillOnline_Count(qint64 eventID, bool refresh);
    bool Query_tblDrinkLog_Add(platform::TDateTime saleDate, platform::TDateTime dob, platform::TDateTime expiry,
                               qint64 refID, qint64 tillLogicalID, qint64 clerkLogicalID, const QString& licence,
                               const QString& issuer);
    qint64 Function_func_EventByDateLocation(platform::TDateTime date, qint64 locationID, bool create);
    QString Query_tblEvent_OpenEventIDs();
    QString Query_tblTagHistory_GetSaleID(qint64 firstID, platform::TDateTime date, const QString& director);
    qint64 Query_TotalSalesProcessing();
    QString Query_CreditCardTypesales(qint64 eventID, qint64 clerkID);
    double Query_tblDrinkLog_DrinksByHour(double hours, const QString& licence);
    bool Query_SystemLog(const QString&, const QString&) { return true; }

    // The open result of a call (a look-up); empty query status when it failed.
    std::unique_ptr<TBASEQuery> Lookup(const TProcedureCall& call, const QString& director = QStringLiteral("GLOBAL"));

private:
    void configureGlobal();
    qint64 idCall(const TProcedureCall& call, qint64 noRow);
};

// The query bodies this layer provides over tables of its own or that the
// wrappers' rules fix (drop number, open events, card match rows, table
// rows, table-state change time).
void RegisterFrameworkQueries();

} // namespace framework::db
