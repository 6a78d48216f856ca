#pragma once
// A program folder with fresh record stores, the side files an import run
// opens, a few tills (some online), a recording till queue and the activity
// lines with their flags, for RPL import runs.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/activity.h"
#include "platform/files.h"
#include "setup/rpl/rplimport.h"
#include "setup/rpl/tilltextfile.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/activetills.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/workrecords.h"

namespace rplfixture {

struct ActivityLine {
    QString text;
    platform::ActivityFlags flags;
};

// The disk is not synced: the runs' whole-file writes stay atomic (temporary
// file and rename) and the tests run at memory speed.
struct UnsyncedFiles : platform::FileLayer {
    bool sync(int) override { return true; }
    bool syncFolder(const QString&) override { return true; }
};

class RplRunTest : public ::testing::Test {
protected:
    RplRunTest() : tradingDate_(tillstore::TradingDateStruct::Size, 0) {
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettings().SetDefaults();
        tillstore::SystemSettings().setUpdateOptions(255);
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::EnsureLevyFile();
        int handle = tillstore::OpenProgramFile(setup::rpl::TillTextFileName(), O_RDWR | O_CREAT,
                                                platform::ShareMode::Exclusive);
        setup::rpl::ExtendTillTextFile(handle);
        platform::files().close(handle);
        home.write(tillstore::ButtonUpdateFileName(), {});
        setup::rpl::RplServices().tradingDate = [this] {
            return tillstore::TradingDateStruct(
                platform::ByteView(reinterpret_cast<uint8_t*>(tradingDate_.data()), tradingDate_.size()));
        };
        setup::rpl::RplServices().quitProgram = [this] { ++quits; };
        platform::setActivitySink([this](const QString& text, const platform::ActivityFlags& flags) {
            lines.push_back({text, flags});
        });
        for (uint16_t id : {11, 12, 13}) tillfakes::addTill(tills(), id);
        tillstore::InstallActiveTills(&online_, nullptr);
    }
    ~RplRunTest() override {
        tillstore::InstallActiveTills(nullptr, nullptr);
        platform::setActivitySink(nullptr);
        setup::rpl::RplServices().tradingDate = nullptr;
        setup::rpl::RplServices().quitProgram = nullptr;
        setup::rpl::RegisterBuiltInRPLLineKinds();
        tillstore::RecordStores::install(nullptr);
        tillstore::SystemSettings().SetDefaults();
    }

    tillstore::ListStruct& tills() { return tillstore::RecordStores::instance()->tills(); }
    tillstore::ListStruct& store(tillstore::StoreKind k) { return tillstore::RecordStores::instance()->store(k); }
    tillstore::TillStruct till(uint16_t id) {
        return tillstore::TillStruct(platform::ByteView(tills().FindRecord(id), tillstore::TillStruct::Size));
    }
    void goOnline(uint16_t id) {
        tillstore::SRMStruct e;
        online_.TillOnline(e, id, 0, false, 0, QString());
    }

    // Writes the file and imports it as the timer's and FTP's entry does.
    QString rpl(const QByteArray& content, const QString& name = QStringLiteral("Corvix.rpl")) {
        home.write(name, content);
        return home.file(name);
    }
    void runFile(const QByteArray& content) { setup::rpl::RunRPLFile(rpl(content)); }

    // The shown and journalled lines (not the transient ones).
    QStringList journalled() const {
        QStringList out;
        for (const ActivityLine& l : lines)
            if (!l.flags.transient) out << l.text;
        return out;
    }
    QStringList transient() const {
        QStringList out;
        for (const ActivityLine& l : lines)
            if (l.flags.transient) out << l.text;
        return out;
    }
    QByteArray tillText() const { return home.read(setup::rpl::TillTextFileName()); }

    UnsyncedFiles unsynced_;
    platform::ScopedFileLayer unsyncedInForce_{&unsynced_};
    testsupport::TempProgramFolder home;
    std::vector<ActivityLine> lines;
    tillfakes::RecordingQueue queue;
    QByteArray tradingDate_;
    int quits = 0;

private:
    tillstore::TActiveTills online_{tillstore::TActiveTills::OnlineList};
};

} // namespace rplfixture
