#pragma once
// A program folder with the stores the keypad editor works on: keypads 1
// "Bar" (Till layout), 2 "Lounge" (Till layout) and 4 "Touch" (touch
// layout 7), media 1 "Cash" and 65030 "Stock cash", and five tills: till 1
// (kind 1, keypad 2), till 2 (kind 1, keypad word 0x10002: keypad 2 in its
// low 16 bits), till 3 (kind 7, keypad 4), till 4 (kind 1, keypad 1) and
// till 5 (kind 9, keypad 12). Every store is written to its file; nothing
// is pending.

#include <gtest/gtest.h>
#include <memory>
#include <QByteArray>
#include <QFile>

#include "platform/bytes.h"
#include "platform/settings.h"
#include "setup/keypad/keypadeditor.h"
#include "tests/support/tempfolder.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

namespace keypadtest {

using tillstore::KeypadStruct;
using tillstore::ListStruct;

inline tillstore::TillStruct tillView(uint8_t* p) {
    return tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size));
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct KeypadSite {
    testsupport::TempProgramFolder folder;

    explicit KeypadSite(bool seedKeypads = true) {
        platform::SettingsStore::reset();
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        if (seedKeypads) {
            addKeypad(1, "Bar", 1);
            addKeypad(2, "Lounge", 1);
            addKeypad(4, "Touch", 7);
        }
        addMedium(1, "Cash");
        addMedium(65030, "Stock cash");
        struct T { uint16_t id; uint8_t kind; int32_t keypad; };
        for (T t : {T{1, 1, 2}, T{2, 1, 0x10002}, T{3, 7, 4}, T{4, 1, 1}, T{5, 9, 12}}) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(t.id);
            r.setName(QStringLiteral("Till %1").arg(t.id));
            r.setDeviceTypeByte(t.kind);
            r.setKeypadNumber(t.keypad);
            tills().AddRecord(r.data(), r.data(), false);
        }
        for (auto k : {tillstore::StoreKind::Keypad, tillstore::StoreKind::Till, tillstore::StoreKind::Media})
            EXPECT_TRUE(stores().store(k).SaveFile());
    }
    ~KeypadSite() { tillstore::RecordStores::install(nullptr); }

    void addKeypad(uint16_t number, const char* name, uint8_t layout) {
        tillstore::Record<KeypadStruct> k;
        k.InitNew(nullptr);
        k.setNumber(number);
        k.setName(QString::fromLatin1(name));
        k.setLayoutType(layout);
        k.ClearKeys();
        keypads().PutRecord(number, k.data());
    }
    void addMedium(uint16_t number, const char* name) {
        tillstore::Record<tillstore::MediaStruct> m;
        m.setNumber(number);
        m.setName(QString::fromLatin1(name));
        ListStruct& media = stores().media();
        if (media.IsKeyed()) media.PutRecord(number, m.data());
        else media.AddRecord(m.data(), m.data(), false);
    }

    tillstore::RecordStores& stores() const { return *tillstore::RecordStores::instance(); }
    ListStruct& tills() const { return stores().tills(); }
    ListStruct& keypads() const { return stores().store(tillstore::StoreKind::Keypad); }
    QString keypadFile() const { return keypads().FilePath(); }
    QString tillFile() const { return tills().FilePath(); }

    // The editor opened as the dialog opens it.
    std::unique_ptr<setup::keypad::TKeypadEditor> open() const {
        auto e = std::make_unique<setup::keypad::TKeypadEditor>(&stores());
        setup::keypad::ChoiceSources sources;
        sources.media = &stores().media();
        sources.settings = &tillstore::SystemSettings();
        e->Open(sources);
        return e;
    }
    // The list position of a keypad number.
    static int indexOf(const setup::keypad::TKeypadEditor& e, uint16_t number) {
        const auto& l = e.keypadList();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].number == number) return int(i);
        return -1;
    }
    // The stored record of a keypad in a store.
    static tillstore::Record<KeypadStruct> stored(const ListStruct& store, uint16_t number) {
        tillstore::Record<KeypadStruct> k;
        store.GetRecord(number, k.data());
        return k;
    }
};

// A press and release 5 pixels inside the cell that shows the key.
inline void clickKey(setup::keypad::TKeypadEditor& e, int key) {
    const setup::keypad::CellPos c = e.grid().FindExact(key);
    ASSERT_TRUE(c.valid()) << "key " << key << " is on the grid";
    e.ClickCell(c);
}

inline QPoint inside(const setup::keypad::TKeypadEditor& e, int key) {
    const setup::keypad::CellPos c = e.grid().FindExact(key);
    const setup::keypad::KeyCell& cell = e.grid().at(c);
    return {cell.left + 5, cell.top + 5};
}

} // namespace keypadtest
