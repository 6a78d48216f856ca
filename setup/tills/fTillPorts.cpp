// The till setup dialog's ports grid and category print list.
#include <QCheckBox>
#include <QGroupBox>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include "components/devicekinds.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "platform/printing.h"
#include "platform/translate.h"
#include "setup/tills/choicemodel.h"
#include "setup/tills/fTills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::TillPortStruct;
using tillstore::TillStruct;

namespace {

// The view lies over the caller's memory and copies nothing, so a setter called through it changes
// the record itself. The pointer must therefore stay valid for as long as the view is used.
TillStruct viewTillTillPorts(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }
TillPortStruct viewPort(uint8_t* p) { return TillPortStruct(platform::ByteView(p, TillPortStruct::Size)); }

// One plain device kind and its label. A port's device kind field can also hold a reference to a
// port on some till, packed as PortReferenceText unpacks it; such values are not in this table.
struct PortKind {
    uint32_t code;
    const char* text;
};
// The full list's order.
constexpr PortKind kPortKinds[] = {
    {0x11, "EFTPOS - Ostlake"}, {0x10, "EFTPOS - PT21"}, {0x64, "EFTPOS - PT11"}, {0x2, "Scanner"},
    {0x5, "Scale (GEC Avery A702)"}, {0x505, "Scale (TEC 4700)"}, {0x105, "Scale (Magellan 8-0028)"},
    {0xF, "RF clerk"}, {0x4, "Direct"}, {0x6, "Data input device"}, {0x3, "Display"}, {0x9, "Journal(Printer)"},
    {0x1, "Receipt(Printer)"}, {0x7, "Roziz(Printer)"}, {0x1E, "Monitor"}, {0x12, "Smartcard reader"},
    {0x13, "Unicard reader"}, {0x4D01, "Portable citizen receipt"}, {0x4D09, "Portable citizen journal"},
    {0x4E01, "Portable zebra receipt"}, {0x4E09, "Portable zebra journal"}, {0xCD01, "IR Citizen receipt"},
    {0xCD09, "IR Citizen journal"}, {0xCE01, "IR Zebra receipt"}, {0xCE09, "IR Zebra journal"}, {0x0, " <None>"},
};

// Codes outside the table, port references among them, give an empty string.
QString kindText(uint32_t code) {
    for (const PortKind& k : kPortKinds)
        if (k.code == code) return QString::fromLatin1(k.text);
    return {};
}

// The cast keeps all 32 bits, so a value whose top bit is set shows as negative but turns back
// into the same code when read as uint32_t.
void add(TfrmTills::Choices& out, uint32_t value, const QString& text) { out.push_back({int32_t(value), text}); }
void addKind(TfrmTills::Choices& out, uint32_t code) { add(out, code, kindText(code)); }

// Visits the till records in store order and stops at the first one with till id 0, so records
// behind it are not seen. A return inside the callback only ends the work on that one till; the
// walk itself goes on.
template <class F>
void forEachTillTillPorts(ListStruct& tills, F&& f) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        if (viewTillTillPorts(p).tillId() == 0) break;
        f(p);
    }
}

// Appends to whatever the combo already holds, which lets the Type column add references after the
// plain kinds.
void fill(components::TWideComboBox& combo, const TfrmTills::Choices& choices) {
    for (const components::ComboData& c : choices) components::AddComboItem(combo, c.Text, c.Value, 0, 0);
}

// These are the table's codes in decimal: 0x1E is 30, 0x10 is 16 and 0x64 is 100.
constexpr uint32_t cMonitor = 30, cPT21 = 16, cPT11 = 100;
// The Port column uses this limit to tell kinds that belong to a local port from those that do
// not. The Magellan scale, 0x105 or 261, is still within it, while a port reference has its device
// class from bit 16 up and so is at least 65536.
constexpr uint32_t LocalTypeLimit = 264;

} // namespace

// May be null when the grid has no current row; the callers here test for that.
uint8_t* TfrmTills::CurrentPort() const { return static_cast<uint8_t*>(ggPorts->GetCurrentItem()); }

// Turns a packed port reference into text. The low 16 bits are the till id, the next 8 the device
// class and the top 8 the port. For 0x02010007 that is till 7, class 1, port 2: if that port has
// the description "Kitchen" the result is "Kitchen, (Receipt)", and without one, on a till named
// "Bar", it is "Bar(2, Receipt)". If no till has the id, the name part is empty.
QString TfrmTills::PortReferenceText(uint32_t reference, bool translateWord) const {
    const uint16_t till = uint16_t(reference & 0xFFFF);
    const uint8_t deviceClass = uint8_t(reference >> 16);
    const uint8_t portId = uint8_t(reference >> 24);
    const char* word = deviceClass == 1 ? "Receipt" : deviceClass == 9 ? "Journal" : deviceClass == 30 ? "Monitor"
                                                                                                     : "EFTPOS - PT21";
    const QString w = translateWord ? TranslateText(word) : QString::fromLatin1(word);
    QString name;
    QString description;
    if (ws_.Tills())
        forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct t = viewTillTillPorts(p);
            if (t.tillId() != till) return;
            name = t.name();
            // The loop does not stop at a match, so if two slots in use have the same port number
            // the later one gives the description.
            for (int k = 0; k < TillStruct::PortCount; ++k)
                if (t.port(k).inUse() != 0 && uint32_t(t.port(k).port()) == portId) description = t.port(k).description();
        });
    // An EFTPOS reference keeps the till name and port number even when the port has a
    // description.
    if (!description.isEmpty() && deviceClass != cPT21)
        return description + QStringLiteral(", (") + TranslateText(word) + QLatin1Char(')');
    const QString portText = portId == 10 ? QStringLiteral("Display") : QString::number(portId);
    return name + QLatin1Char('(') + portText + QStringLiteral(", ") + w + QLatin1Char(')');
}

// Looks through the tills for a port 1 to 3 in use with this kind. PortTypeChoices offers the PT11
// kind only when there is one, since EftposMasterChoices needs such a port to refer to.
bool TfrmTills::HasEftposPT21() const {
    bool found = false;
    if (ws_.Tills())
        forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct t = viewTillTillPorts(p);
            for (int k = 0; k < TillStruct::PortCount; ++k)
                if (t.port(k).inUse() != 0 && t.port(k).port() >= 1 && t.port(k).port() <= 3 &&
                    uint32_t(t.port(k).deviceKind()) == cPT21)
                    found = true;
        });
    return found;
}

// Lists the port numbers the given row may take on the current till. Local ports run from 1 to N,
// and the values just above them stand for "Remote" (N + 1) and "Windows printer" (N + 2); with N
// = 3 these are 4 and 5. Other methods test for the same two sums, so they must change together.
TfrmTills::Choices TfrmTills::PortIDChoices(uint8_t* portRecord) const {
    Choices out;
    uint8_t* tillRecord = CurrentTill();
    if (!tillRecord) return out;
    const TillStruct t = viewTillTillPorts(tillRecord);
    const uint8_t K = t.deviceType();
    const int N = LocalPortCount();
    const uint32_t own = portRecord ? uint32_t(viewPort(portRecord).port()) : 0;
    for (int i = 1; i <= N; ++i) {
        bool used = false;
        for (int k = 0; k < TillStruct::PortCount; ++k) {
            const TillPortStruct p = t.port(k);
            // The row is told apart from its neighbours by address, because the port views lie
            // over the till's own memory.
            if (p.inUse() != 0 && p.bytes().data() != portRecord && uint32_t(p.port()) == uint32_t(i)) used = true;
        }
        // A port taken by another row is left out, but the row's own number stays so that its cell
        // can still show it. With N = 3, port 2 taken elsewhere and this row on port 1, the list
        // is 1 and 3.
        if (used && own != uint32_t(i)) continue;
        QString text = QStringLiteral("Port ") + QString::number(i);
        if (K == 15 && i == 1) text = QStringLiteral("Local Port");
        if (K == 9 && i == 3) text = QStringLiteral("Rovane");
        add(out, uint32_t(i), text);
    }
    // The values from here on are offered even if another row of the till already has them.
    if (components::DeviceKindOf(K).remotePorts) {
        add(out, uint32_t(N + 1), QStringLiteral("Remote"));
        add(out, uint32_t(N + 2), QStringLiteral("Windows printer"));
    }
    if (K == 13) add(out, 10, QStringLiteral("Display"));
    return out;
}

// Lists the kinds a row may take, chosen by its port number. Port N + 1 gets references to
// printers and monitors on the tills, port N + 2 the two plain printer kinds, port 1 of device
// type 15 the IR and portable printers, and other ports the general list. The port number must
// therefore be set before the kind.
TfrmTills::Choices TfrmTills::PortTypeChoices(uint8_t* portRecord) const {
    Choices out;
    uint8_t* tillRecord = CurrentTill();
    if (!tillRecord || !portRecord) return out;
    const TillStruct selected = viewTillTillPorts(tillRecord);
    const TillPortStruct port = viewPort(portRecord);
    const uint8_t K = selected.deviceType();
    const int N = LocalPortCount();
    const uint32_t id = uint32_t(port.port());
    if (id == uint32_t(N + 1)) {
        const bool local = mniLocalPrinters->isChecked();
        forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct other = viewTillTillPorts(p);
            for (int k = 0; k < TillStruct::PortCount; ++k) {
                const TillPortStruct op = other.port(k);
                const uint32_t pid = uint32_t(op.port());
                // Ports 4 to 9 are passed over, as are slots not in use.
                if (op.inUse() == 0 || !((pid >= 1 && pid <= 3) || pid >= 10)) continue;
                const uint32_t type = uint32_t(op.deviceKind());
                std::vector<uint32_t> refs;
                // The low byte marks a printer, so portable and IR printers count too: 0x4D01 ends
                // in 01 and 0xCE09 in 09.
                if ((type & 0xFF) == 1 || (type & 0xFF) == 9) {
                    // A printer can be named as receipt or as journal whichever kind it has now;
                    // port 10, the display, can only be named as journal.
                    if (pid != 10) refs.push_back(PortReference(other.tillId(), 1, uint8_t(pid)));
                    refs.push_back(PortReference(other.tillId(), 9, uint8_t(pid)));
                } else if (type == cMonitor) {
                    refs.push_back(PortReference(other.tillId(), 30, uint8_t(pid)));
                }
                for (uint32_t ref : refs) {
                    // With the local printers option checked, tills of another area are skipped.
                    // If the selected till is in area 2, tills in area 2 or 0 stay and one in area
                    // 3 goes. The reference this row already holds is kept in any case, so that
                    // its cell does not lose its text.
                    if (local && ref != uint32_t(port.deviceKind()) && other.areaNumber() != 0 &&
                        other.areaNumber() != selected.areaNumber())
                        continue;
                    add(out, ref, PortReferenceText(ref, false));
                }
            }
        });
        return out;
    }
    if (id == uint32_t(N + 2)) {
        addKind(out, 1);
        addKind(out, 9);
        return out;
    }
    if (K == 15 && id == 1) {
        for (uint32_t c : {0xCD01u, 0xCD09u, 0xCE01u, 0xCE09u, 0x4D01u, 0x4D09u, 0x4E01u, 0x4E09u}) addKind(out, c);
        return out;
    }
    for (uint32_t c : {0x4D01u, 0x4D09u, 0x4E01u, 0x4E09u}) addKind(out, c);
    // The display port gets only the four portable printers above and the journal added at the
    // end.
    if (id != 10) {
        for (uint32_t c : {0x2u, 0x5u, 0x105u, 0xFu}) addKind(out, c);
        if (K == 12) addKind(out, 0x505);
        // The card readers and EFTPOS kinds are offered on port 2 alone.
        if (id == 2) {
            for (uint32_t c : {0x12u, 0x13u, 0x11u, 0x10u}) addKind(out, c);
            if (HasEftposPT21()) addKind(out, cPT11);
        }
        for (uint32_t c : {0x4u, 0x6u, 0x3u, 0x1u, 0x7u, 0x1Eu, 0x0u}) addKind(out, c);
    }
    addKind(out, 9);
    return out;
}

// Port 3 with kind 11 starts at 9600; other rows can go down to 1200. A null record gives the full
// list, which is how the Baud column asks for it when it is not filling a single row.
TfrmTills::Choices TfrmTills::BaudChoices(uint8_t* portRecord) const {
    Choices out;
    const bool limited = portRecord && viewPort(portRecord).port() == 3 && viewPort(portRecord).deviceKind() == 11;
    if (!limited)
        for (uint32_t b : {1200u, 2400u, 4800u}) add(out, b, QString::number(b));
    for (uint32_t b : {9600u, 19200u, 115200u}) add(out, b, QString::number(b));
    return out;
}

// Lists the printers and monitors that can back up this row's printer. A row that is not a
// printer, or that is on the remote port, gets just the empty choice.
TfrmTills::Choices TfrmTills::SecondaryPrinterChoices(uint8_t* portRecord) const {
    Choices out;
    add(out, 0, QStringLiteral(" <None>"));
    if (!portRecord || !ws_.Tills()) return out;
    const TillPortStruct port = viewPort(portRecord);
    const uint32_t type = uint32_t(port.deviceKind());
    if (port.port() == LocalPortCount() + 1 || ((type & 0xFF) != 1 && (type & 0xFF) != 9)) return out;
    forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
        const TillStruct t = viewTillTillPorts(p);
        for (int k = 0; k < TillStruct::PortCount; ++k) {
            const TillPortStruct op = t.port(k);
            if (op.inUse() == 0 || op.port() < 1 || op.port() > 3) continue;
            const uint32_t ot = uint32_t(op.deviceKind());
            // Here the whole kind is compared, not its low byte, so a portable printer such as
            // 0x4D01 may have a secondary printer but is not offered as one.
            if (ot == 1 || ot == 9) {
                for (uint8_t c : {uint8_t(1), uint8_t(9)}) {
                    const uint32_t ref = PortReference(t.tillId(), c, uint8_t(op.port()));
                    add(out, ref, PortReferenceText(ref, false));
                }
            } else if (ot == cMonitor) {
                const uint32_t ref = PortReference(t.tillId(), 30, uint8_t(op.port()));
                add(out, ref, PortReferenceText(ref, false));
            }
        }
    });
    return out;
}

// Only a local PT11 row gets references, one for each PT21 port found on the tills. A PT21 on port
// 2 of till 7 becomes 0x02100007, with class 0x10 in the middle.
TfrmTills::Choices TfrmTills::EftposMasterChoices(uint8_t* portRecord) const {
    Choices out;
    if (portRecord && ws_.Tills() && viewPort(portRecord).port() != LocalPortCount() + 1 &&
        uint32_t(viewPort(portRecord).deviceKind()) == cPT11)
        forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct t = viewTillTillPorts(p);
            for (int k = 0; k < TillStruct::PortCount; ++k) {
                const TillPortStruct op = t.port(k);
                if (op.inUse() != 0 && op.port() >= 1 && op.port() <= 3 && uint32_t(op.deviceKind()) == cPT21) {
                    const uint32_t ref = PortReference(t.tillId(), uint8_t(cPT21), uint8_t(op.port()));
                    add(out, ref, PortReferenceText(ref, false));
                }
            }
        });
    // "None" is added only when nothing was found, so a PT11 row has no empty choice once a PT21
    // exists.
    if (out.empty()) add(out, 0, QStringLiteral(" <None>"));
    return out;
}

// Sets up the ports grid through callbacks that run later, when the grid asks for them. Each edit
// comes back through OnFlagUpdate to portsChanged, and PortRowChange keeps the category list and
// the visible columns in step with the row. PortRowChange addresses columns by position, so adding
// or moving a column here means changing the numbers there.
void TfrmTills::wirePorts() {
    TOvcCustomTable1* g = ggPorts;
    g->SupressSort = true;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        if (stores_) {
            // (The location copy is made by the first change to a location.)
            ws_.TakeTills();
        }
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    // Full lists show every stored value; the per-row lists (loading 0) are
    // what the row may take.
    auto printerReferences = [this](TfrmTills::Choices& out, bool monitors) {
        if (!ws_.Tills()) return;
        const int N = LocalPortCount();
        forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct t = viewTillTillPorts(p);
            for (int k = 0; k < TillStruct::PortCount; ++k) {
                const TillPortStruct op = t.port(k);
                // Unlike SecondaryPrinterChoices, which stops at port 3, this takes the ports up
                // to the current N.
                if (op.inUse() == 0 || op.port() < 1 || op.port() > N) continue;
                const uint32_t type = uint32_t(op.deviceKind());
                if ((type & 0xFF) == 1 || (type & 0xFF) == 9) {
                    // Both forms are listed whatever the port's kind is now, because a stored
                    // reference may use either one.
                    for (uint8_t c : {uint8_t(1), uint8_t(9)}) {
                        const uint32_t ref = PortReference(t.tillId(), c, uint8_t(op.port()));
                        add(out, ref, PortReferenceText(ref, true));
                    }
                } else if (type == cMonitor && monitors) {
                    const uint32_t ref = PortReference(t.tillId(), 30, uint8_t(op.port()));
                    add(out, ref, PortReferenceText(ref, true));
                }
            }
        });
    };
    // The helper is captured by value, since these callbacks run after wirePorts has returned and
    // its locals are gone.
    g->OnDefineColumns = [this, printerReferences](TOvcCustomTable1* grid) {
        // The number after the component type is the field's byte offset in the port record, as
        // the CTS column's own pointer arithmetic on 22 shows.
        grid->AddCellComponent(
            TranslateText("Port"), components::wpCombobox, 2, 60,
            [this](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                if (loading == 0) return fill(combo, PortIDChoices(static_cast<uint8_t*>(item)));
                const int N = LocalPortCount();
                uint8_t* t = CurrentTill();
                if (t && viewTillTillPorts(t).deviceType() == 15)
                    components::AddComboItem(combo, TranslateText("Local Port"), 1, 0, 0);
                else
                    for (int i = 1; i <= N; ++i)
                        components::AddComboItem(combo, TranslateText("Port") + QLatin1Char(' ') + QString::number(i), i, 0, 0);
                // The full list holds these three for any device type, while PortIDChoices offers
                // them only where the type has them.
                components::AddComboItem(combo, TranslateText("Remote"), N + 1, 0, 0);
                components::AddComboItem(combo, TranslateText("Windows printer"), N + 2, 0, 0);
                components::AddComboItem(combo, TranslateText("Display"), 10, 0, 0);
            },
            {}, {},
            [this](TOvcCustomTable1* grid, uint32_t, void* item, bool&) {
                if (!item) return;
                const TillPortStruct port = viewPort(static_cast<uint8_t*>(item));
                const int N = LocalPortCount();
                const uint32_t type = uint32_t(port.deviceKind());
                const bool remote = port.port() > N;
                // A kind that does not fit the new side is cleared: a receipt printer, kind 1,
                // moved to port N + 1 goes back to 0, and so does a port reference moved to port
                // 1. The category options start afresh with it, keeping just 253, "<Category from
                // remote>", for a remote port or 0, "<All>", for a local one.
                if ((remote && type <= LocalTypeLimit) || (!remote && type > LocalTypeLimit)) {
                    port.setDeviceKind(0);
                    for (unsigned n = 0; n < 256; ++n) port.setOption(n, false);
                    port.setOption(remote ? 253 : 0, true);
                }
                grid->Refresh_All();
                // The false flag means the row is only shown anew: no warning is asked and the
                // till's printer modes stay as they are.
                PortRowChange(static_cast<uint8_t*>(item), false);
            });
        grid->AddCellComponent(
            TranslateText("Type"), components::wpCombobox, 6, 200,
            [this, printerReferences](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                if (loading == 0) return fill(combo, PortTypeChoices(static_cast<uint8_t*>(item)));
                for (const PortKind& k : kPortKinds)
                    components::AddComboItem(combo, TranslateText(k.text), int32_t(k.code), 0, 0);
                TfrmTills::Choices refs;
                printerReferences(refs, true);
                // Remote ports may name a display port's journal too.
                if (ws_.Tills())
                    forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
                        const TillStruct t = viewTillTillPorts(p);
                        // These are the display journals that PortTypeChoices offers to a remote
                        // port; printerReferences stops at port N and does not reach them.
                        for (int k = 0; k < TillStruct::PortCount; ++k)
                            if (t.port(k).inUse() != 0 && t.port(k).port() >= 10 &&
                                ((uint32_t(t.port(k).deviceKind()) & 0xFF) == 1 || (uint32_t(t.port(k).deviceKind()) & 0xFF) == 9)) {
                                const uint32_t ref = PortReference(t.tillId(), 9, uint8_t(t.port(k).port()));
                                add(refs, ref, PortReferenceText(ref, true));
                            }
                    });
                fill(combo, refs);
            },
            {}, {},
            [this](TOvcCustomTable1*, uint32_t, void* item, bool&) {
                if (!item) return;
                const TillPortStruct port = viewPort(static_cast<uint8_t*>(item));
                // Choosing either IR Zebra kind also sets the baud rate; PortRowChange then
                // redraws that cell.
                if (port.deviceKind() == 0xCE09 || port.deviceKind() == 0xCE01) port.setBaudRate(19200);
                PortRowChange(static_cast<uint8_t*>(item), true);
            });
        grid->AddCellComponent(
            TranslateText("Printers"), components::wpStringCombobox, 85, 200,
            [](components::TWideComboBox& combo, uint32_t, void*, int) {
                components::AddComboItem(combo, QString(), 0, 0, 0);
                int n = 1;
                for (const QString& name : platform::serverPrinterNames())
                    components::AddComboItem(combo, name, n++, 0, 0);
            },
            {}, {}, {}, {}, true, {}, 256);
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 68, 200, {}, {}, {}, {}, {}, true,
                               {}, 16);
        grid->AddCellComponent(TranslateText("Baud"), components::wpCombobox, 10, 60,
                               [this](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                                   fill(combo, BaudChoices(loading == 0 ? static_cast<uint8_t*>(item) : nullptr));
                               });
        // The header stands for parity, data bits and stop bits, so value 1 is even parity, 7 data
        // bits and 1 stop bit.
        const int pds = grid->AddCellComponent(TranslateText("P/D/S"), components::wpWordCombobox, 14, 60);
        grid->AddOnToCellComponent(pds, 0, TranslateText("None/8/1"));
        grid->AddOnToCellComponent(pds, 1, TranslateText("Even/7/1"));
        grid->AddCellComponent(
            TranslateText("CTS"), components::wpCheckbox, 22, 30, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                uint8_t* t = CurrentTill();
                if (!item || !t) return;
                const TillPortStruct port = viewPort(static_cast<uint8_t*>(item));
                const bool local = port.port() >= 1 && port.port() <= LocalPortCount();
                // Fetching the cell also corrects the record: CTS is set to 0 unless the port is
                // local and is either port 3 or on a till of device type 2. With N = 3 and another
                // device type, port 3 keeps its value and port 2 loses it.
                if (!((port.port() == 3 || viewTillTillPorts(t).deviceType() == 2) && local)) port.setCts(0);
                *field = static_cast<uint8_t*>(item) + 22;
            },
            [](TOvcCustomTable1*, uint32_t, const components::GridCell& cell, void* item) {
                if (item) static_cast<uint8_t*>(item)[22] = uint8_t(cell.i);
            },
            {}, {}, true,
            [this](uint32_t, void* item) {
                uint8_t* t = CurrentTill();
                if (!item || !t) return true;
                const TillPortStruct port = viewPort(static_cast<uint8_t*>(item));
                const bool local = port.port() >= 1 && port.port() <= LocalPortCount();
                // The exact opposite of the condition under which the field callback above keeps
                // the value. The two must change together, or a value could be entered that the
                // next fetch sets back to 0.
                return !((port.port() == 3 || viewTillTillPorts(t).deviceType() == 2) && local);
            });
        grid->AddCellComponent(
            TranslateText("RTS"), components::wpCheckbox, 23, 30, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                if (!item) return;
                const TillPortStruct port = viewPort(static_cast<uint8_t*>(item));
                // RTS follows from the port number and is written again on each fetch. With N = 3,
                // ports 2 and 3 get 1, and ports 1 and 4 get 0.
                port.setRts(port.port() > 1 && port.port() <= LocalPortCount() ? 1 : 0);
                *field = static_cast<uint8_t*>(item) + 23;
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; });
        grid->AddCellComponent(TranslateText("Delay"), components::wpNumerical, 18, 40);
        grid->AddCellComponent(TranslateText("Timeout"), components::wpNumerical, 20, 55);
        grid->AddCellComponent(
            TranslateText("Secondary printer"), components::wpCombobox, 60, 200,
            [this, printerReferences](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                if (loading == 0) return fill(combo, SecondaryPrinterChoices(static_cast<uint8_t*>(item)));
                TfrmTills::Choices refs;
                // A stored 0 needs an entry of its own here, as printerReferences lists only real
                // ports.
                add(refs, 0, TranslateText(" <None>"));
                printerReferences(refs, true);
                fill(combo, refs);
            });
        grid->AddCellComponent(TranslateText("Error detection"), components::wpCheckboxWORD, 16, 80);
        grid->AddCellComponent(
            TranslateText("EFTPOS - PT21"), components::wpCombobox, 64, 200,
            [this](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                if (loading == 0) return fill(combo, EftposMasterChoices(static_cast<uint8_t*>(item)));
                TfrmTills::Choices refs;
                add(refs, 0, TranslateText(" <None>"));
                const int N = LocalPortCount();
                if (ws_.Tills())
                    forEachTillTillPorts(*ws_.Tills(), [&](uint8_t* p) {
                        const TillStruct t = viewTillTillPorts(p);
                        for (int k = 0; k < TillStruct::PortCount; ++k)
                            if (t.port(k).inUse() != 0 && t.port(k).port() >= 1 && t.port(k).port() <= N &&
                                uint32_t(t.port(k).deviceKind()) == cPT21) {
                                const uint32_t ref = PortReference(t.tillId(), uint8_t(cPT21), uint8_t(t.port(k).port()));
                                add(refs, ref, PortReferenceText(ref, true));
                            }
                    });
                fill(combo, refs);
            });
    };
    // Takes the first free slot in the current till's record; nothing is allocated, so the row
    // lives as long as that record. If id stays 0 and item null, no row was added, either because
    // there is no till or because the slots are full.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        uint8_t* r = CurrentTill();
        if (!r || viewTillTillPorts(r).tillId() == 0) return;
        const uint8_t kind = viewTillTillPorts(r).deviceType();
        // The number of slots that may be used depends on the device type: one for 2, 8 and 11,
        // none for 10 and 253, ten for the rest.
        const int S = (kind == 2 || kind == 8 || kind == 11) ? 1 : (kind == 10 || kind == 253) ? 0 : 10;
        for (int k = 0; k < S; ++k) {
            const TillPortStruct port = viewTillTillPorts(r).port(k);
            if (port.inUse() != 0) continue;
            // Clearing has to come before the in-use mark, which it would otherwise wipe. The mark
            // is the slot number plus one, so it is never 0: with slots 0 and 1 taken, slot 2 gets
            // mark and id 3.
            port.Clear();
            port.setInUse(uint16_t(k + 1));
            id = uint32_t(k + 1);
            item = port.bytes().data();
            return;
        }
    };
    // The slot belongs to the till's record, so it is wiped and not freed.
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (item) viewPort(static_cast<uint8_t*>(item)).Clear();
    };
    g->OnFlagUpdate = [this](uint32_t, void*, int) {
        portsChanged();
        return true;
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
        PortRowChange(static_cast<uint8_t*>(item), false);
    };
}

// Reports an edit of the current till's ports to the working stores and then to the till display.
// Without a current till it does nothing.
void TfrmTills::portsChanged() {
    uint8_t* r = CurrentTill();
    if (!r) return;
    ws_.PortsEdited(r);
    showEdited(r);
}

// Brings the rest of the dialog into line with one port row. The Type column passes changeMark as
// true after an edit, which allows the warning and the changes to the till; row moves and port
// changes pass false. A null record is replaced by the blank clearedPort_, so the code below can
// read a port in either case, while the category options are written only if record is set.
void TfrmTills::PortRowChange(uint8_t* record, bool changeMark) {
    const TillPortStruct port = viewPort(record ? record : clearedPort_.data());
    uint8_t* tillRecord = CurrentTill();
    const int N = LocalPortCount();
    const uint32_t type = uint32_t(port.deviceKind());
    const uint32_t id = uint32_t(port.port());
    if (type == cMonitor) ws_.MonitorPortShown(tillRecord);
    // The test also protects the subtraction: with no active row, 0 - 1 would wrap to a huge
    // unsigned row number. Cells 4 and 5 are Baud and P/D/S.
    if (ggPorts->ActiveRow() >= 1) {
        ggPorts->Refresh_Cell(uint32_t(ggPorts->ActiveRow() - 1), 4);
        ggPorts->Refresh_Cell(uint32_t(ggPorts->ActiveRow() - 1), 5);
    }
    if (changeMark && tillRecord) {
        const TillStruct t = viewTillTillPorts(tillRecord);
        // Only the plain kinds 1 and 9 change the till's modes; a portable receipt printer,
        // 0x4D01, leaves them alone.
        if (type == 1) t.setReceiptMode(2);
        if (type == 9) t.setJournalMode(2);
        ggTillList->Refresh_All();
    }
    // The kinds are the scanner (2), two of the scales (5 and 261, which is 0x105) and the RF
    // clerk (15). A refusal sets the kind to 0, which is why it is read again as typeNow
    // afterwards and type is not used from there on.
    if (changeMark && id == 1 && (type == 2 || type == 5 || type == 261 || type == 15)) {
        const QString text = TranslateText(
            "WARNING: Input devices can only be used with port 1 for firmware\r\nversions 5.83N or later.\r\nIf an "
            "input "
            "device is assigned, port 1 can still be used as a host port\r\nproviding connection is made within 10 "
            "seconds of power up.\r\nPort 1 contains no power on pin-9 and no hardware handshaking, as a\r\nresult "
            "networks using an ICM32 or ICM32+ should use large inter-\n\rcharacter delay for self powered scanners "
            "and "
            "a large port time-out.\r\n\r\nAre you sure you wish to continue?");
        if (!ask(TranslateText("Warning"), text)) {
            port.setDeviceKind(0);
            ggPorts->Refresh_All();
        }
    }
    // The category print list.
    const uint32_t typeNow = uint32_t(port.deviceKind());
    // The list is for ports that print or display by category. The top byte of a reference is its
    // port, so 0x0A090007, the display journal of till 7, passes through the test for 10.
    const bool shown = id == 10 || id == uint32_t(N + 1) || id == uint32_t(N + 2) || (typeNow >> 24) == 10 ||
                       (typeNow & 0xFF) == 1 || (typeNow & 0xFF) == 9 || typeNow == cMonitor;
    auto remove = [&](int value) {
        if (int i = categoryChecks_->rowOfId(value); i >= 0) categoryChecks_->removeEntry(i);
    };
    auto insertTop = [&](int value, const QString& text) {
        // Each new entry goes to row 0, so the one inserted last ends on top, and the calls below
        // run from the bottom entry to the top one. An entry already present is neither moved nor
        // doubled.
        if (categoryChecks_->rowOfId(value) < 0) categoryChecks_->insertEntry(0, {text, value, false});
    };
    // When the list is to be hidden and the group does not exist, it is left alone.
    if (shown || grpCategory.get()) grpCategory->setVisible(shown);
    if (!shown) {
        remove(253);
    } else if (id == 10 || (typeNow >> 24) == 10) {
        // The display and references to it do not offer "<All>", "<Totals>" or "<Voided Items>"; a
        // reference to it still gets the choice to follow the remote port's categories.
        for (int v : {0, 255, 254}) remove(v);
        if (id == 10) remove(253);
        else insertTop(253, TranslateText("<Category from remote>"));
    } else if (id == uint32_t(N + 1)) {
        insertTop(254, TranslateText("<Voided Items>"));
        insertTop(255, TranslateText("<Totals>"));
        insertTop(0, QStringLiteral(" ") + TranslateText(" <All>"));
        insertTop(253, TranslateText("<Category from remote>"));
        // Bits 16 to 23 of a reference hold the device class, so this is a remote port newly
        // pointed at a monitor. Its options are reset so that only 253, "<Category from remote>",
        // is on.
        if (changeMark && ((typeNow >> 16) & 0xFF) == cMonitor && record) {
            portsChanged();
            for (unsigned n = 0; n < 256; ++n) port.setOption(n, n == 253);
        }
    } else {
        if (changeMark && typeNow == cMonitor && record) portsChanged();
        remove(253);
        insertTop(254, TranslateText("<Voided Items>"));
        insertTop(255, TranslateText("<Totals>"));
        insertTop(0, QStringLiteral(" ") + TranslateText(" <All>"));
    }
    // Must follow the inserts above, which add their entries unchecked; this sets the ticks from
    // the current port's options.
    LoadCategoryChecks();
    // Columns that only some ports use.
    auto show = [this](int col, bool on) {
        if (col < ggPorts->ColCount()) ggPorts->view()->setColumnHidden(col, !on);
    };
    const bool printer = typeNow == 1 || typeNow == 9;
    // Column numbers count from 0 in the order wirePorts adds them: 2 is Printers, 10 Secondary
    // printer, 11 Error detection and 12 EFTPOS - PT21.
    show(2, id == uint32_t(N + 2));
    show(10, printer);
    // Error detection needs a till of device type 2 with code version 585 or higher, as well as a
    // plain receipt or journal printer.
    show(11, tillRecord && viewTillTillPorts(tillRecord).deviceType() == 2 && viewTillTillPorts(tillRecord).codeVersion() >= 585 && printer);
    show(12, typeNow == cPT11);
    // The last column fills what the others leave, now that they changed.
    ggPorts->GenericResize(false);
}

// Rebuilds the whole list, so the ticks have to be loaded again afterwards. An entry's id is also
// the number of the option bit it stands for in a port record. Without stores only the three fixed
// entries are listed.
void TfrmTills::LoadCategoryList() {
    std::vector<CheckListModel::Entry> entries{{QStringLiteral(" ") + TranslateText(" <All>"), 0},
                                               {TranslateText("<Totals>"), 255},
                                               {TranslateText("<Voided Items>"), 254}};
    entries.reserve(3 + 252);   // the categories listed are 1 to 252
    if (stores_) {
        ListStruct& cats = stores_->store(tillstore::StoreKind::Category);
        int32_t cursor;
        cats.First(cursor);
        while (uint8_t* p = cats.Next(cursor)) {
            // Numbers 0 and 253 to 255 are the ids of the special entries, so a category with one
            // of them is left out; 252 is the highest listed. Entry 253 itself is not added here
            // but by PortRowChange, where the port calls for it.
            const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
            if (c.number() != 0 && c.number() < 253)
                entries.push_back({NumberedChoiceText(c.name(), c.number()), c.number()});
        }
    }
    categoryChecks_->setEntries(std::move(entries));
}

// Ticks each entry whose option bit is set in the current port. With no current port, all ticks
// are cleared.
void TfrmTills::LoadCategoryChecks() {
    uint8_t* record = CurrentPort();
    categoryChecks_->setChecks([&](int id) { return record && viewPort(record).option(unsigned(id)); });
}

// Copies the tick of the clicked row into the matching option bit of the current port and marks
// the till as changed.
void TfrmTills::categoryClicked(int row) {
    uint8_t* record = CurrentPort();
    if (!record || !CurrentTill() || row < 0) return;
    const unsigned bit = unsigned(categoryChecks_->idAt(row));
    const bool on = categoryChecks_->checkedAt(row);
    // If the tick already agrees with the record there is nothing to store, and the till must not
    // be marked as changed.
    if (viewPort(record).option(bit) == on) return;
    viewPort(record).setOption(bit, on);
    categoriesChanged_ = true;
    ggTillListFlagUpdate(viewTillTillPorts(CurrentTill()).tillId(), CurrentTill(), 0);
}

// Sets or clears the options of all listed entries at once. Bits whose entry is not in the list
// keep their value, for example 253 on a local printer port.
void TfrmTills::selectAllClicked() {
    uint8_t* record = CurrentPort();
    if (!record || !CurrentTill()) return;
    categoryChecks_->setChecks([&](int id) {
        // The callback does two jobs in one pass: it writes the option bit and returns the tick to
        // show.
        viewPort(record).setOption(unsigned(id), selectAll_);
        return selectAll_;
    });
    // selectAll_ holds what this click has just done, so the caption names the opposite, and the
    // flag is turned over only after that for the next click.
    components::SetCaption(btnSelectAll, selectAll_ ? QStringLiteral("Un&select all") : QStringLiteral("&Select all"));
    selectAll_ = !selectAll_;
    categoriesChanged_ = true;
    ggTillListFlagUpdate(viewTillTillPorts(CurrentTill()).tillId(), CurrentTill(), 0);
}

} // namespace setup::tills
