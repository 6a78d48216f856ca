#pragma once
// A program folder with the record stores and the settings block the
// communications, credit and member dialogs work on: tills 1, 2 and 3 with
// nothing pending, PLUs 5 ("Beer"), 7 ("Wine") and 10 ("Cola"), the serial
// device map and modem list the test writes, and no activity sink.

#include <gtest/gtest.h>
#include <QDir>
#include <QVariant>

#include "components/recordgrid.h"
#include "platform/activity.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "links/atmodem.h"
#include "links/mainlinks.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace commstest {

struct CommsSite {
    testsupport::TempProgramFolder folder;

    CommsSite() {
        platform::SettingsStore::reset();
        // The links' settings as a start reads them, not as a dialog's OK in
        // an earlier test left them.
        links::ReadLinkSettings();
        platform::takeUnsunkActivity();
        // A blank block, as a fresh start reads none: the defaults leave
        // many fields as an earlier test in this process set them.
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s = tillstore::SystemSettingsStruct();
        s.SetDefaults();
        EXPECT_TRUE(tillstore::SaveSystemSettings(s));
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        for (uint16_t id : {1, 2, 3}) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(id);
            r.setName(QStringLiteral("Till %1").arg(id));
            stores().tills().AddRecord(r.data(), r.data(), false);
        }
        const std::pair<uint16_t, const char*> plus[] = {{5, "Beer"}, {7, "Wine"}, {10, "Cola"}};
        for (auto [n, name] : plus) {
            tillstore::Record<tillstore::ProdStruct> r;
            r.Construct();
            r.Clear();
            r.setNumber(n);
            r.setDescription(QLatin1String(name));
            stores().store(tillstore::StoreKind::PLU).PutRecord(n, r.data(), 0, tillstore::ProdStruct::Size);
        }
    }
    ~CommsSite() { tillstore::RecordStores::install(nullptr); }

    tillstore::RecordStores& stores() const { return *tillstore::RecordStores::instance(); }
    void serialPorts(const QStringList& names) const {
        for (const QString& n : names)
            platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), n,
                                                           QStringLiteral("/dev/null"));
    }
    void modems(const QStringList& names) const {
        int port = 1;
        for (const QString& n : names)
            platform::SettingsStore::machine().writeInteger(QLatin1String(links::AtModemDevice::ModemsKey), n, port++);
    }
    // The settings file as the next start reads it.
    tillstore::SystemSettingsStruct settingsFile() const {
        tillstore::SystemSettingsStruct b;
        const QByteArray bytes = folder.read(QFileInfo(tillstore::SystemSettingsPath()).fileName());
        EXPECT_EQ(bytes.size(), int(tillstore::SystemSettingsStruct::Size));
        std::memcpy(b.data(), bytes.constData(), std::min<size_t>(size_t(bytes.size()), tillstore::SystemSettingsStruct::Size));
        return b;
    }
    tillstore::TillStruct till(uint16_t id) const {
        return tillstore::TillStruct(platform::ByteView(stores().tills().FindRecord(id), tillstore::TillStruct::Size));
    }
};

inline int rowOfKey(components::TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) return int(i) + 1;
    return 0;
}
inline bool editCell(components::TOvcCustomTable1* grid, int row, int col, const QVariant& v) {
    return grid->model()->setData(grid->model()->index(row - 1, col), v, Qt::EditRole);
}
inline QString cellText(components::TOvcCustomTable1* grid, int row, int col) {
    return grid->model()->index(row - 1, col).data().toString();
}
inline std::vector<uint32_t> rowKeys(components::TOvcCustomTable1* grid) {
    std::vector<uint32_t> keys;
    for (components::GridRow* r : grid->RowList) keys.push_back(r->Key);
    return keys;
}

} // namespace commstest
