// The Category section's lines: X (auto insert), Y (auto sort), J (group),
// G and GC (category), with their export.
//
//   eX, "ON"|"OFF"          eY, "ON"|"OFF"
//   eJ, ID (1-15), "Name"   dJ, ID | -1
//   eG, ID, "Name" {, "Modifier"}, Default modifier, Link1, Link2, f, i, a, n, "Group"
//   eGC, ID, "Name", Link1, Link2, f, i, a, n, "Group"   (modifiers kept)
//   dG, ID | -1 | "Name"
// Links: l<PLU 1-19999>, lC<category>, l"Category", l"none", l20000.
#include <cstring>
#include <vector>

#include "localdb/writers.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::CategoryStruct;
using tillstore::GroupStruct;
using tillstore::Record;
using tillstore::StoreKind;

constexpr int32_t MaxGroup = 15;
constexpr int32_t MaxCategoryField = 255;
constexpr int MaxModifiers = 50;
constexpr uint16_t NoLink = 20000;

// A quoted text as the export writes it: escapes decoded, then cut.
tillstore::ListStruct& storeOf(StoreKind k) { return tillstore::RecordStores::instance()->store(k); }
tillstore::ListStruct& categories() { return storeOf(StoreKind::Category); }
tillstore::ListStruct& groups() { return storeOf(StoreKind::Group); }

RplResult readOnOff(RplLine& line, uint8_t (tillstore::SystemSettingsStruct::*get)() const,
                    void (tillstore::SystemSettingsStruct::*set)(uint8_t)) {
    if (line.mode == ModeDelete) return RplResult::Accepted;
    const char* c = line.cursor;
    int16_t on = -1;
    ReadRPLKeyword(on, c, "on", nullptr, "ON");
    if (*line.cursor == '\0' || *line.cursor == '\n') on = 1;
    int16_t off = -1;
    if (on < 0) {
        c = line.cursor;
        ReadRPLKeyword(off, c, "off", nullptr, "OFF");
    }
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const uint8_t now = (s.*get)();
    if (on >= 0 && now == 0) {
        (s.*set)(1);
        line.run->systemRequest = true;
    } else if (on < 0 && off >= 0 && now == 1) {
        (s.*set)(0);
        line.run->systemRequest = true;
    }
    return RplResult::Accepted;
}

uint16_t groupNamed(const QByteArray& name, uint16_t other = 0) {
    const tillstore::ListStruct& g = groups();
    int32_t cursor;
    g.First(cursor);
    while (uint8_t* r = g.Next(cursor)) {
        const platform::ByteView v(r, GroupStruct::Size);
        if (v.u16(0) != 0 && v.u16(0) != other && v.rawText(3, 17) == name) return v.u16(0);
    }
    return 0;
}

// Groups close up behind a deleted one.
void compactGroups() {
    tillstore::ListStruct& g = groups();
    std::vector<QByteArray> kept;
    for (uint32_t n = 0; n < g.Capacity(); ++n) {
        uint8_t* r = nullptr;
        g.GetRecordPointer(n, r);
        if (r && platform::ByteView(r, GroupStruct::Size).u16(0) != 0)
            kept.emplace_back(reinterpret_cast<const char*>(r), GroupStruct::Size);
    }
    g.FreeRecords();
    for (const QByteArray& r : kept) g.AddRecord(r.constData(), r.constData(), true);
}

RplResult importGroup(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, 20000)) return RplResult::Malformed;
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    if (line.mode == ModeDelete) {
        platform::LocalQuery* q = AnalysisEditionQuery();
        if (id < 0) {
            groups().FreeRecords();
            if (q) localdb::ClearGroupsInDB(*q);
        } else if (id > 0 && id <= MaxGroup) {
            Record<GroupStruct> key;
            key.setNumber(uint16_t(id));
            if (groups().FindRecord(uint32_t(id))) {
                groups().DeleteRecord(key.data());
                compactGroups();
                Record<GroupStruct> empty;
                if (q) localdb::SaveGroupToDB(*q, empty.bytes(), id);
            }
        }
        tillstore::SetTerminalsCategoryFlag(tills);
        return RplResult::Accepted;
    }
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, 16) || name.isEmpty()) return RplResult::Malformed;
    if (id < 1 || id > MaxGroup) {
        ReportRPLLine("Invalid Group ID: #", line.number);
        return RplResult::Accepted;
    }
    if (groupNamed(name, uint16_t(id)) != 0) {
        ReportRPLLine("Duplicate Group Name: #", line.number);
        return RplResult::Accepted;
    }
    Record<GroupStruct> group;
    group.setNumber(uint16_t(id));
    group.bytes().setRawText(3, 17, name);
    const uint8_t* stored = groups().FindRecord(uint32_t(id));
    const bool same = stored && std::memcmp(stored, group.data(), GroupStruct::Size) == 0;
    if (!groups().AddRecord(group.data(), group.data(), true)) {
        ReportRPLLine("Invalid Group ID: #", line.number);
        return RplResult::Accepted;
    }
    if (!same) {
        tillstore::SetTerminalsCategoryFlag(tills);
        if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::SaveGroupToDB(*q, group.bytes(), id);
    }
    return RplResult::Accepted;
}

void deleteCategory(RplLine& line, uint16_t number) {
    line.run->deletedCategories[number / 8] |= uint8_t(0x80u >> (number % 8));
    uint8_t changed = 0;
    tillstore::ClearKeypadKeysOfType62(storeOf(StoreKind::Keypad), uint8_t(number), changed);
    if (changed) tillstore::SetTerminalsKeypadFlagForKind(tillstore::RecordStores::instance()->tills(), 0);
    Record<CategoryStruct> key;
    key.setNumber(number);
    categories().DeleteRecord(key.data());
    if (platform::LocalQuery* q = AnalysisEditionQuery()) {
        Record<CategoryStruct> empty;
        localdb::SaveCategoryToDB(*q, empty.bytes(), number);
    }
}

// Modifier keys (type 62: category in the high byte, modifier index in the
// low byte) that name a modifier the category no longer has become empty
// keys. Handheld keypads hold menus in those bytes and are passed over.
void ClearCategoryModifierKeys(tillstore::ListStruct& keypads, uint16_t category, uint16_t modifierCount,
                               tillstore::ListStruct& tills) {
    using tillstore::KeypadStruct;
    constexpr uint16_t ModifierKey = 62;
    std::vector<uint16_t> changed;
    {
        tillstore::GroupedWrites group(keypads);
        int32_t cursor;
        keypads.First(cursor);
        while (uint8_t* r = keypads.Next(cursor)) {
            const KeypadStruct kp(platform::ByteView(r, KeypadStruct::Size));
            if (kp.number() == 0 || kp.layoutType() == KeypadStruct::HandheldLayout) continue;
            bool any = false;
            for (int k = 0; k < KeypadStruct::KeyCount; ++k) {
                const tillstore::KeypadKey key = kp.key(k);
                if (key.keyType() != ModifierKey || (key.keyData() >> 8) != category ||
                    (key.keyData() & 0xFF) < modifierCount)
                    continue;
                key.setKeyType(0);
                key.setPrintLabel(QString());
                any = true;
            }
            if (!any) continue;
            const QByteArray copy(reinterpret_cast<const char*>(r), qsizetype(KeypadStruct::Size));
            keypads.PutRecord(kp.number(), copy.constData(), 0, 0, true);
            changed.push_back(kp.number());
        }
        group.Commit();
    }
    for (uint16_t number : changed) tillstore::SetTerminalsKeypadFlag(tills, number);
}

bool categoryNameTaken(const QByteArray& name, uint16_t number) {
    const tillstore::ListStruct& cats = categories();
    int32_t cursor;
    cats.First(cursor);
    while (uint8_t* r = cats.Next(cursor)) {
        const platform::ByteView v(r, CategoryStruct::Size);
        if (v.u16(0) != 0 && v.u16(0) != number && v.rawText(3, 17) == name) return true;
    }
    return false;
}

// Found or made by name; 0 when the store cannot hold it.
uint16_t categoryByName(const QByteArray& name) {
    Record<CategoryStruct> r;
    r.bytes().setRawText(3, 17, name);
    EnterCategoryList(r, categories());
    const uint8_t* stored = categories().FindRecord(r.number());
    if (r.number() == 0 || !stored || platform::ByteView(const_cast<uint8_t*>(stored), CategoryStruct::Size)
                                              .rawText(3, 17) != name)
        return 0;
    return r.number();
}

// One link field. False: malformed. Sets `plu` when the field names a PLU.
bool readLink(const char*& c, uint16_t& link, uint16_t& plu, bool& refused) {
    if (!SkipToRPLField(c)) return true;
    if (*c != 'l' && *c != 'L') return RPLFieldEnds(c) || (SkipToRPLField(c), true);
    ++c;
    if (*c == 'C' || *c == 'c') {
        ++c;
        int32_t n = 0;
        if (!ReadRPLInteger(n, c, MaxCategoryField)) return false;
        if (n > 0) link = uint16_t(NoLink + n);
        return true;
    }
    if (*c == '"') {
        QByteArray name;
        if (!ReadRPLEscapedText(name, c, 16)) return false;
        if (name.toLower() == "none") {
            link = NoLink;
        } else if (!name.isEmpty()) {
            const uint16_t n = categoryByName(name);
            if (n == 0) refused = true;
            link = uint16_t(NoLink + n);
        }
        return true;
    }
    int32_t n = -1;
    if (!ReadRPLInteger(n, c, 20000)) return false;
    if (n >= 1 && n < int32_t(NoLink))
        plu = uint16_t(n);
    else
        link = 0;
    return true;
}

// One flag letter field: on when the field starts with it.
void readFlag(const char*& c, uint8_t& flag, char letter) {
    if (!SkipToRPLField(c)) {
        flag = 0;
        return;
    }
    flag = (*c == letter || *c == char(letter - 'a' + 'A')) ? 1 : 0;
    while (*c != ',' && *c != '\n' && *c != '\0' && uint8_t(*c) != 255) ++c;
}

RplResult importCategory(RplLine& line, bool keepModifiers) {
    const char* c = line.cursor;
    int32_t id = 0;
    const char* peek = c;
    if (ReadRPLInteger(id, peek, 20000) && id != 0)
        c = peek;
    else
        id = 0;
    tillstore::ListStruct& cats = categories();
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    if (line.mode == ModeDelete) {
        if (id < 0) {
            if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::ClearCategoriesInDB(*q);
            std::vector<uint16_t> all;
            int32_t cursor;
            cats.First(cursor);
            while (uint8_t* r = cats.Next(cursor))
                if (uint16_t n = platform::ByteView(r, 2).u16(0)) all.push_back(n);
            for (uint16_t n : all) deleteCategory(line, n);
        } else if (id > 0) {
            if (id <= MaxCategoryField && cats.FindRecord(uint32_t(id))) deleteCategory(line, uint16_t(id));
        } else {
            QByteArray name;
            if (!ReadRPLEscapedText(name, c, 16)) return RplResult::Malformed;
            if (!name.isEmpty()) {
                Record<CategoryStruct> r;
                r.bytes().setRawText(3, 17, name);
                for (int32_t cursor = (cats.First(cursor), cursor); uint8_t* s = cats.Next(cursor);)
                    if (platform::ByteView(s, CategoryStruct::Size).rawText(3, 17) == name) {
                        deleteCategory(line, platform::ByteView(s, 2).u16(0));
                        break;
                    }
            }
        }
        return RplResult::Accepted;
    }
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, 16) || name.isEmpty()) return RplResult::Malformed;
    uint16_t number = 0;
    if (id == 0) {
        number = categoryByName(name);
        if (number == 0) {
            ReportRPLLine("Invalid Category ID: #", line.number);
            return RplResult::Accepted;
        }
    } else {
        // The store holds numbers below its capacity.
        if (id > MaxCategoryField || id >= int32_t(cats.Capacity())) {
            ReportRPLLine("Invalid Category ID: #", line.number);
            return RplResult::Accepted;
        }
        number = uint16_t(id);
    }
    const uint8_t* stored = cats.FindRecord(number);
    const uint32_t storedSize = stored ? cats.RecordSize(number) : 0;
    std::vector<uint8_t> existing(stored ? stored : nullptr, stored ? stored + storedSize : nullptr);
    Record<CategoryStruct> rec;
    if (stored) {
        rec.bytes().copyIn(0, stored, CategoryStruct::Size);
    } else {
        rec.Clear();
        rec.setModifierCount(0);
        rec.setNumber(number);
    }
    rec.bytes().setRawText(3, 17, name);
    if (categoryNameTaken(name, number)) {
        ReportRPLLine("Duplicate Category Name: #", line.number);
        return RplResult::Accepted;
    }
    const QByteArray before = rec.toByteArray();

    std::vector<QByteArray> modifiers;
    if (keepModifiers) {
        for (int i = 0; i < rec.modifierCount() && stored; ++i)
            modifiers.push_back(platform::ByteView(existing.data(), existing.size())
                                    .rawText(CategoryStruct::Size + CategoryStruct::ElementSize * size_t(i), 17));
    } else {
        while (int(modifiers.size()) < MaxModifiers) {
            const char* p = c;
            if (!SkipToRPLField(p) || *p != '"') break;
            QByteArray m;
            const char* q = c;
            if (!ReadRPLEscapedText(m, q, 16)) return RplResult::Malformed;
            if (m.isEmpty() || m.toLower() == "none") {
                c = q;
                break;
            }
            modifiers.push_back(m);
            c = q;
        }
        int32_t def = rec.defaultModifier();
        uint16_t d = uint16_t(def < 0 ? 0 : def > 20000 ? 20000 : def);
        // Without modifiers the link fields may follow the name at once.
        const char* p = c;
        const bool linkNext = SkipToRPLField(p) && (*p == 'l' || *p == 'L');
        if (!linkNext && !ReadRPLShort(d, c, 20000)) return RplResult::Malformed;
        // Written as stored: the export gives it back unchanged.
        if (modifiers.empty() || d >= MaxModifiers) d = 0;
        rec.setDefaultModifier(d);
        rec.setModifierCount(uint16_t(modifiers.size()));
    }
    uint16_t link1 = rec.firstLink(), link2 = rec.secondLink(), plu = 0;
    bool refused = false;
    if (!readLink(c, link1, plu, refused)) return RplResult::Malformed;
    if (plu) link1 = plu, link2 = 0;
    uint16_t plu2 = 0;
    if (!readLink(c, link2, plu2, refused)) return RplResult::Malformed;
    if (plu2) link1 = plu2, link2 = 0;
    if (refused) {
        ReportRPLLine("Invalid Category ID: #", line.number);
        return RplResult::Accepted;
    }
    rec.setFirstLink(link1);
    rec.setSecondLink(link2);
    uint8_t f = 0, i = 0, a = 0, n = 0;
    readFlag(c, f, 'f');
    readFlag(c, i, 'i');
    readFlag(c, a, 'a');
    readFlag(c, n, 'n');
    rec.setFractional(f);
    rec.setInstruction(i);
    rec.setAutoAdd(a);
    rec.setNonSale(n);
    QByteArray group;
    if (!ReadRPLEscapedText(group, c, 16)) return RplResult::Malformed;
    rec.setGroupNumber(group.isEmpty() ? 0 : groupNamed(group));

    // A new name alone is no change for the tills.
    const bool changed = !stored || before != rec.toByteArray();
    // Whole record with its modifiers: a new count needs a record of its size.
    Record<CategoryStruct> full(CategoryStruct::Size + CategoryStruct::ElementSize * modifiers.size());
    full.bytes().copyIn(0, rec.data(), CategoryStruct::Size);
    for (size_t m = 0; m < modifiers.size(); ++m)
        full.bytes().setRawText(CategoryStruct::Size + CategoryStruct::ElementSize * m, 16, modifiers[m]);
    if (stored && storedSize != full.size()) cats.DeleteRecord(full.data());
    cats.PutRecord(number, full.data(), 0, uint32_t(full.size()), true);
    ClearCategoryModifierKeys(storeOf(StoreKind::Keypad), number, uint16_t(modifiers.size()), tills);
    if (changed) {
        tillstore::SetTerminalsCategoryFlag(tills);
        if (platform::LocalQuery* q = AnalysisEditionQuery()) localdb::SaveCategoryToDB(*q, full.bytes(), number);
    }
    return RplResult::Accepted;
}

QByteArray linkText(uint16_t link) {
    // 0 and 20000 both mean no link; each is written as the form that
    // reads back as itself.
    if (link == 0) return "l20000";
    if (link == NoLink) return "l\"none\"";
    if (link <= NoLink) return "l" + QByteArray::number(link);
    const uint8_t* r = categories().FindRecord(uint32_t(link - NoLink));
    const QByteArray name = r ? platform::ByteView(const_cast<uint8_t*>(r), CategoryStruct::Size).rawText(3, 17)
                              : QByteArray();
    return "l" + QuotedRPLText(name);
}

void writeCategoryLine(QByteArray& out, const uint8_t* record, bool withLinks) {
    const tillstore::ListStruct& cats = categories();
    const uint16_t number = platform::ByteView(const_cast<uint8_t*>(record), 2).u16(0);
    const platform::ByteView v(const_cast<uint8_t*>(record), cats.RecordSize(number));
    const CategoryStruct cat(v);
    if (withLinks) {
        for (uint16_t link : {cat.firstLink(), cat.secondLink()}) {
            if (link <= NoLink || link - NoLink == number) continue;
            if (const uint8_t* linked = cats.FindRecord(uint32_t(link - NoLink))) writeCategoryLine(out, linked, false);
        }
    }
    QByteArray line = QString::asprintf("eG, %5hu, ", number).toLatin1() + QuotedRPLText(v.rawText(3, 17));
    const int count = cat.modifierCount();
    for (int m = 0; m < count; ++m)
        line += ", " + QuotedRPLText(v.rawText(CategoryStruct::Size + CategoryStruct::ElementSize * size_t(m), 17));
    if (count > 0) line += ", " + QByteArray::number(cat.defaultModifier());
    line += ", ";
    if (withLinks) line += linkText(cat.firstLink());
    line += ", ";
    if (withLinks) line += linkText(cat.secondLink());
    line += ", ";
    line += QByteArray(cat.fractional() ? "f" : "") + ", " + (cat.instruction() ? "i" : "") + ", " +
            (cat.autoAdd() ? "a" : "") + ", " + (cat.nonSale() ? "n" : "") + ", ";
    QByteArray group;
    if (cat.groupNumber() != 0) {
        int32_t cursor;
        groups().First(cursor);
        while (uint8_t* g = groups().Next(cursor))
            if (platform::ByteView(g, GroupStruct::Size).u16(0) == cat.groupNumber()) {
                group = platform::ByteView(g, GroupStruct::Size).rawText(3, 17);
                break;
            }
    }
    line += QuotedRPLText(group);
    AppendRPLLine(out, line);
}

void writeCategorySection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(
        out, "Category",
        {"Auto Insert = eX, \"ON\" or \"OFF\"", "Auto Sort = eY, \"ON\" or \"OFF\"",
         "Groups = <e,d>J, ID (1-16), \"Name\" {16 characters}", "Delete all = dJ, -1",
         "Categories = <e,d>G, ID (1-255), \"Name\" (16 characters) {, Modifier Description (16 characters)}, Default "
         "Modifier (Index i.e 1-# of Modifiers), L\"Category Description\"or L(PLU ID 1-20000) or L\"none\" (for no "
         "link) or L20000 (for no link), L\"Category Description\" or L\"none\" (for no link) or L20000 (for no link), "
         "f(to turn fractional on, blank to turn it off), i(to turn instruction on, blank to turn it off), a(to turn "
         "auto add on, blank to turn it off), n(to turn non sale on, blank to turn it off), \"Group Description\"",
         "Categories without clearing existing modifiers = <e,d>GC, ID (1-255), \"Name\" (16 characters), "
         "L\"Category Description\" or L(PLU ID 1-20000) or L\"none\" (for no link) or L20000 (for no link), "
         "L\"Category Description\" or L\"none\" (for no link) or L20000 (for no link), f(to turn fractional on, "
         "blank to turn it off), i(to turn instruction on, blank to turn it off), a(to turn auto add on, blank to "
         "turn it off), n(to turn non sale on, blank to turn it off), \"Group Description\"",
         "Delete all categories = dG, -1",
         "Note: {} = able to be repeated, Category links must exist otherwise the category will be created "
         "automatically with the first available id.",
         "", "Families = <e,d>SF, ID (1-255), \"Name\" (16 characters)",
         "Family Items = <e,d>FI, FamilyID(1-255), PLUID (1-20000)"});
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    AppendRPLLine(out, QByteArray("eX, ") + (s.groupAutoInsert() == 1 ? "\"ON\"" : "\"OFF\""));
    AppendRPLLine(out, QByteArray("eY, ") + (s.groupAutoSort() == 1 ? "\"ON\"" : "\"OFF\""));
    AppendRPLLine(out, "");
    int counted = 0;
    int32_t cursor;
    groups().First(cursor);
    while (uint8_t* g = groups().Next(cursor)) {
        const platform::ByteView v(g, GroupStruct::Size);
        if (v.u16(0) == 0) continue;
        AppendRPLLine(out, QString::asprintf("eJ, %i, ", ++counted).toLatin1() + QuotedRPLText(v.rawText(3, 17)));
    }
    AppendRPLLine(out, "");
    categories().First(cursor);
    while (uint8_t* r = categories().Next(cursor))
        if (platform::ByteView(r, 2).u16(0) != 0) writeCategoryLine(out, r, true);
    AppendRPLLine(out, "");
    // Families and family items live in local tables of their own.
    AppendRPLFamilyLines(out);
}

} // namespace

void RegisterCategoryLineKinds() {
    const uint16_t section = SectionBit(SectionCategory);
    RegisterRPLLineKind("X", section, FullResetOnDelete::Never, [](RplLine& l) {
        return readOnOff(l, &tillstore::SystemSettingsStruct::groupAutoInsert,
                         &tillstore::SystemSettingsStruct::setGroupAutoInsert);
    });
    RegisterRPLLineKind("Y", section, FullResetOnDelete::Never, [](RplLine& l) {
        return readOnOff(l, &tillstore::SystemSettingsStruct::groupAutoSort,
                         &tillstore::SystemSettingsStruct::setGroupAutoSort);
    });
    RegisterRPLLineKind("J", section, FullResetOnDelete::Never, importGroup);
    RegisterRPLLineKind("G", section, FullResetOnDelete::Never, [](RplLine& l) { return importCategory(l, false); });
    RegisterRPLLineKind("GC", section, FullResetOnDelete::WhenAccepted,
                        [](RplLine& l) { return importCategory(l, true); });
}

void RegisterCategoryExportSection() { RegisterRPLExportSection(RplExportSection::Category, writeCategorySection); }

} // namespace setup::rpl
