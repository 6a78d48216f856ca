#include "dataaccess/ioconverter.h"

#include "framework/db/sqlvalue.h"
#include "objects/venue/taxlevel.h"

using framework::db::SqlInt;

namespace dataaccess {

using namespace objects::rows;
using namespace io;

namespace {
// Logical ID of the row with that key (0 for none).
template <class T>
qint32 logicalOf(qint32 id) {
    T row;
    return id != 0 && row.LoadByID(id) ? row.LogicalID() : 0;
}
// Row key of the row with that logical ID (0 for none).
template <class T>
qint32 idOf(qint32 logicalID) {
    T row;
    return logicalID != 0 && row.LoadByLogicalID(logicalID) ? row.ID : 0;
}
} // namespace

void TIOConverter::IOClerkFromClerk(TIOView r, const TClerkRecord& c) const {
    r.SetInt(TIOClerk::LogicalID, c.LogicalID());
    r.SetText(TIOClerk::FullName, c.FullName());
    r.SetInt(TIOClerk::ClerkTypeID, logicalOf<TClerkType>(c.Int(QStringLiteral("ClerkTypeID"))));
    r.SetInt(TIOClerk::Password, PasswordAsNumber(c.Text(QStringLiteral("Password"))));
    r.SetText(TIOClerk::Address, c.Text(QStringLiteral("Address")).split(QLatin1Char('\n')).join(QLatin1Char(',')));
    r.SetText(TIOClerk::PhoneHome, c.Text(QStringLiteral("PhoneHome")));
    r.SetText(TIOClerk::PhoneOther, c.Text(QStringLiteral("PhoneOther")));
}

void TIOConverter::IOClerkToClerk(TIOView r, TClerkRecord& c) const {
    c.Set(QStringLiteral("LogicalID"), r.Int(TIOClerk::LogicalID));
    // The record holds the composed name: it goes back as the last name.
    c.Set(QStringLiteral("FullName"), r.Text(TIOClerk::FullName));
    c.Set(QStringLiteral("ClerkTypeID"), idOf<TClerkType>(r.Int(TIOClerk::ClerkTypeID)));
    c.Set(QStringLiteral("Password"), QString::number(r.Int(TIOClerk::Password)));
    c.Set(QStringLiteral("Address"), r.Text(TIOClerk::Address).split(QLatin1Char(',')).join(QLatin1Char('\n')));
    c.Set(QStringLiteral("PhoneHome"), r.Text(TIOClerk::PhoneHome));
    c.Set(QStringLiteral("PhoneOther"), r.Text(TIOClerk::PhoneOther));
}

void TIOConverter::IOTillToTill(TIOView r, TTill& t) const {
    t.Set(QStringLiteral("LogicalID"), r.Int(TIOTill::LogicalID));
    t.Set(QStringLiteral("Description"), r.Text(TIOTill::Description));
    t.Set(QStringLiteral("LocationID"), idOf<TLocation>(r.Int(TIOTill::LocationID)));
    t.Set(QStringLiteral("TerminalTypeID"), r.Int(TIOTill::TerminalTypeID));
    t.Set(QStringLiteral("KeypadID"), idOf<TKeypad>(r.Int(TIOTill::KeypadID)));
    t.Set(QStringLiteral("Version"), QString::number(r.Int(TIOTill::Version)));
    t.Set(QStringLiteral("MemoryTotal"), r.Int(TIOTill::MemoryTotal));
    t.Set(QStringLiteral("MemoryAvailable"), r.Int(TIOTill::MemoryAvailable));
    t.SetFlag(QStringLiteral("Snoopy"), r.Flag(TIOTill::Snoopy));
    t.Set(QStringLiteral("RAMFile"), r.Text(TIOTill::RAMFile));
    t.Set(QStringLiteral("RAMVersion"), r.Int(TIOTill::RAMVersion));
}

void TIOConverter::IOCashMediaFromCashMedia(TIOView r, const TCashMedia& m) const {
    r.SetInt(TIOCashMedia::ID, m.LogicalID());
    r.SetText(TIOCashMedia::Description, m.Description());
}

void TIOConverter::IOLocationPriceLevelPeriodFromLocationPriceLevelPeriod(TIOView r,
                                                                         const TLocationPriceLevelPeriod& p) const {
    namespace R = TIOLocationPriceLevelPeriod;
    r.SetInt(R::ID, p.ID);
    r.SetInt(R::PriceLevelID, p.Int(QStringLiteral("PriceLevelID")));
    r.SetInt(R::StartDayOfWeek, p.Int(QStringLiteral("StartDayOfWeek")));
    r.SetInt(R::EndDayOfWeek, p.Int(QStringLiteral("EndDayOfWeek")));
    r.SetInt(R::StartTime, TimeAsSeconds(p.Float(QStringLiteral("StartTime"))));
    r.SetInt(R::EndTime, TimeAsSeconds(p.Float(QStringLiteral("EndTime"))));
    r.SetFlag(R::IsPermanent, p.Flag(QStringLiteral("IsPermanent")));
    r.SetFlag(R::IsActive, p.Flag(QStringLiteral("IsActive")));
}

void TIOConverter::IOLocationPriceLevelPeriodToLocationPriceLevelPeriod(TIOView r, TLocationPriceLevelPeriod& p) const {
    namespace R = TIOLocationPriceLevelPeriod;
    p.ID = r.Int(R::ID);
    p.Set(QStringLiteral("PriceLevelID"), r.Int(R::PriceLevelID));
    p.Set(QStringLiteral("StartDayOfWeek"), r.Int(R::StartDayOfWeek));
    p.Set(QStringLiteral("EndDayOfWeek"), r.Int(R::EndDayOfWeek));
    p.Set(QStringLiteral("StartTime"), SecondsAsTime(r.Int(R::StartTime)));
    p.Set(QStringLiteral("EndTime"), SecondsAsTime(r.Int(R::EndTime)));
    p.SetFlag(QStringLiteral("IsPermanent"), r.Flag(R::IsPermanent));
    p.SetFlag(QStringLiteral("IsActive"), r.Flag(R::IsActive));
}

void TIOConverter::IOTaxLevelFromTaxLevel(TIOView r, objects::venue::TTaxLevel& t) const {
    t.LoadSubjects();
    r.SetInt(TIOTaxLevel::LogicalID, t.LogicalID);
    r.SetText(TIOTaxLevel::Description, t.Description);
    r.SetInt(TIOTaxLevel::TaxStyleID, t.TaxStyle.ID);
    r.SetDouble(TIOTaxLevel::Rate, t.Rate);
    r.SetDouble(TIOTaxLevel::MinThreshold, t.MinThreshold);
    r.SetText(TIOTaxLevel::Categories, TaxLevelCategoryField(t.CategoriesEx ? t.CategoriesEx->GetLogicalIDList() : QString()));
    r.SetText(TIOTaxLevel::PriceLevels, t.PriceLevelsEx ? t.PriceLevelsEx->GetLogicalIDList() : QString());
    r.SetFlag(TIOTaxLevel::DisplayTax, t.DisplayTax);
    r.SetFlag(TIOTaxLevel::Active, t.Active);
}

} // namespace dataaccess
