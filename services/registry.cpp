#include "services/registry.h"

namespace services {

namespace {

platform::SettingsStore& store(RegHive hive) { return platform::SettingsStore::of(hive); }

using K = RegValueDefault;
constexpr auto M = platform::SettingsRoot::Machine;
constexpr auto U = platform::SettingsRoot::User;

const RegValueDefault kDefaults[] = {
    {"System Settings", M, "SystemNoTillResets", K::Integer, 0},
    {"System Settings", M, "SystemNoRAMUpdates", K::Integer, 0},
    {"System Settings", M, "SystemTrayEnabled", K::Integer, 0},
    {"System Settings", M, "SystemTrayUserInterfaceDisabled", K::Integer, 0},
    {"System Settings", M, "ForceDeviceOnline", K::Integer, 0},
    {"System Settings", M, "SplitATW", K::Integer, 0},
    {"System Settings", M, "ATWPanelAlign", K::Integer, 5},
    {"System Settings", M, "ATWUpdatePanelAlign", K::Integer, 4},
    {"System Settings", M, "ATWPanelHeight", K::Integer, 250},
    {"System Settings", M, "ATWPanelWidth", K::Integer, 250},
    {"System Settings", M, "ATWUpdatePanelHeight", K::Integer, 250},
    {"System Settings", M, "ATWUpdatePanelWidth", K::Integer, 250},
    {"System Settings", M, "SystemECMCount", K::Integer, 10},
    {"System Settings", M, "SystemAllowNewECMs", K::Integer, 1},
    {"System Settings", M, "SystemSupportECMs", K::Integer, 1},
    {"System Settings", M, "SystemStatusbarResetTime", K::Integer, 0},
    {"System Settings", M, "SystemStatusbarLastReset", K::CurrencyValue, 0},
    {"System Settings", M, "SystemSaleStatsSales", K::Integer, 0},
    {"System Settings", M, "SystemSaleStatsSaleTotal", K::Float, 0},
    {"System Settings", M, "TillManagerPageIndex", K::Integer, 0},
    {"System Settings", M, "BootTill", K::Integer, 0},
    {"System Settings", M, "BootClerk", K::Integer, 0},
    {"System Settings", M, "Seat PLU", K::Integer, 0},
    {"System Settings", M, "SystemFTPSalesMarker", K::Integer, 0},
    {"System Settings", M, "CC_CreditFile", K::Text, 0},
    {"System Settings", M, "CC_CreditBatch", K::Text, 0},
    {"System Settings", M, "SMTP Server", K::Text, 0},
    {"System Settings", M, "LastSExportFile", K::Text, 0},
    {"System Settings", M, "LastExportFile", K::Text, 0},
    {"System Settings", M, "LastImportFile", K::Text, 0},
    {"TimeAttendance", M, "M_Schema", K::Integer, 0},
    {"TimeAttendance", M, "OT_Schema", K::Integer, 0},
    {"TimeAttendance", M, "SalesType", K::Integer, 0},
    {"TimeAttendance", M, "M_AutoClockOut", K::Integer, 0},
    {"TimeAttendance", M, "M_Email", K::Text, 0},
    {"TimeAttendance", M, "TradingName", K::Text, 0},
    {"TimeAttendance", M, "M_Interval", K::Float, 0},
    {"TimeAttendance", M, "M_Hours1", K::Float, 0},
    {"TimeAttendance", M, "M_Hours2", K::Float, 0},
    {"TimeAttendance", M, "M_Age1", K::Float, 0},
    {"TimeAttendance", M, "M_Age2", K::Float, 0},
    {"TimeAttendance", M, "M_Start1", K::Float, 0},
    {"TimeAttendance", M, "M_Start2", K::Float, 0},
    {"TimeAttendance", M, "M_Finish1", K::Float, 0},
    {"TimeAttendance", M, "M_Finish2", K::Float, 0},
    {"TimeAttendance", M, "OT_Hours", K::Float, 0},
    {"TimeAttendance", M, "OT_Rate", K::Float, 0},
    {"TimeAttendance", M, "OT_Hours2", K::Float, 0},
    {"TimeAttendance", M, "OT_Rate2", K::Float, 0},
    {"TimeAttendance", M, "FE_Cost", K::Float, 0},
    {"TimeAttendance", M, "FE_Duration", K::Float, 0},
    {"TimeAttendance", M, "OT_Warning", K::Float, 0},
    {"PrinterError", M, "OtherPrinter", K::Integer, 0},
    {"StatusBar", U, "zpnlCom", K::Integer, 60},
    {"StatusBar", U, "zpnlEthernet", K::Integer, 90},
    {"StatusBar", U, "zpnlTillsOnline", K::Integer, 90},
    {"StatusBar", U, "zpnlSales", K::Integer, 50},
    {"StatusBar", U, "zpnlTransactions", K::Integer, 50},
    {"StatusBar", U, "zpnlTransactionsPSec", K::Integer, 50},
};

} // namespace

QString RegSectionKey(const QString& section) {
    return QStringLiteral("\\Software\\Kelvo POS\\Corvix\\") + section + QStringLiteral("\\");
}

QString ReadRegString(const QString& name, const QString& section, RegHive hive) {
    return store(hive).readString(RegSectionKey(section), name).value_or(QString());
}

bool WriteRegString(const QString& name, const QString& value, const QString& section, RegHive hive) {
    return store(hive).writeString(RegSectionKey(section), name, value);
}

int32_t ReadRegInteger(const QString& name, const QString& section, RegHive hive, int32_t defaultValue) {
    return store(hive).readInteger(RegSectionKey(section), name).value_or(defaultValue);
}

bool WriteRegInteger(const QString& name, int32_t value, const QString& section, RegHive hive) {
    return store(hive).writeInteger(RegSectionKey(section), name, value);
}

Currency ReadRegCurrency(const QString& name, const QString& section, RegHive hive, Currency defaultValue) {
    return store(hive).readCurrency(RegSectionKey(section), name).value_or(defaultValue);
}

bool WriteRegCurrency(const QString& name, Currency value, const QString& section, RegHive hive) {
    return store(hive).writeCurrency(RegSectionKey(section), name, value);
}

double ReadRegFloat(const QString& name, const QString& section, RegHive hive) {
    return store(hive).readDouble(RegSectionKey(section), name).value_or(0.0);
}

bool WriteRegFloat(const QString& name, double value, const QString& section, RegHive hive) {
    return store(hive).writeDouble(RegSectionKey(section), name, value);
}

const RegValueDefault* RegValueDefaults(int& count) {
    count = int(std::size(kDefaults));
    return kDefaults;
}

int32_t RegIntegerDefault(const QString& section, const QString& name) {
    for (const auto& d : kDefaults)
        if (d.kind == RegValueDefault::Integer && section == QLatin1String(d.section) &&
            name == QLatin1String(d.name))
            return d.integerDefault;
    return 0;
}

} // namespace services
