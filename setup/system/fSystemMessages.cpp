// "Till priority messages": the user-defined messages of the local table
// ExceptionTypes, each with the action the server takes when a till sends
// it. The page loads the rows into a memory-only list; OK writes back the
// records marked changed, row by row, inside the save's transaction: a
// record whose ID became 0 deletes the row of its slot, any other updates
// or inserts it.
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/writers.h"
#include "platform/cp1252.h"
#include "platform/serialport.h"
#include "sales/pager.h"
#include "setup/system/fSystem.h"
#include "setup/system/opendrawer.h"
#include "links/ethernetlinks.h"
#include "tillstore/tilltexts.h"
#include "tillstore/activetills.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/rowdataset.h"
#include "tillstore/tillrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ExceptionTypeStruct;
using tillstore::ListStruct;

namespace {

// Used both as the bound table name for the update and insert helpers and as text joined into the
// select and delete statements.
const QString Table = QStringLiteral("ExceptionTypes");

// The current row of an open select, as the record's loader reads it.
class QueryRow : public tillstore::RowDataset {
public:
    // Holds a reference, so an instance may live no longer than the query callback that supplies
    // q. The writing methods do nothing; value() alone carries data, straight from the query's
    // current row.
    explicit QueryRow(platform::LocalQuery& q) : q_(q) {}
    void open() override {}
    QVariant value(const QString& column) const override { return q_.field(column); }
    void edit() override {}
    void setValue(const QString&, const QVariant&) override {}
    void post() override {}
    void cancel() override {}

private:
    platform::LocalQuery& q_;
};

// What the record's saver writes, collected for one bound statement.
class CollectedRow : public tillstore::RowDataset {
public:
    void open() override {}
    QVariant value(const QString&) const override { return {}; }
    // Starting an edit empties the list, so one object never mixes columns of two records. post()
    // leaves the values in place because the caller reads them after the saver has returned.
    void edit() override { values.clear(); }
    void setValue(const QString& column, const QVariant& value) override { values.append({column, value}); }
    void post() override {}
    void cancel() override { values.clear(); }
    QList<localdb::ColumnValue> values;
};

// One radio button of the action group. code is the number stored in the record's Type; page is an
// index into pgeUDMAction, so it must match the order in which Build adds the pages. Several
// actions may share a page: codes 2 and 4 both use page 2.
struct Action {
    const char* text;
    int32_t code;
    int page;   // 0 activity window, 1 launch, 2 printer, 3 pager, 4 door
};
// Array order is display order. An ampersand marks the keyboard shortcut of the button. The two
// pager entries must stay at the end, because FillAtCreation drops them by shortening the count.
constexpr Action Actions[] = {{"No Action", 0, 0},
                              {"&Send to the activity window", 5, 0},
                              {"&Launch application", 1, 1},
                              {"S&end to printer", 2, 2},
                              {"&PLU notes", 4, 2},
                              {"Open door", 6, 4},
                              {"Display Loyalty Points(Loyalty Node only)", 7, 0},
                              {"Send to &pager", 3, 3},
                              {"Send key  data to pa&ger", 8, 3}};
constexpr int PagerActions = 2;   // the last two, offered with the pager option on
// The device type a till must have to be listed on the door page.
constexpr uint8_t DoorOpener = 11;
// Pager ports are the COM numbers that have a communication port slot.
constexpr int PagerPorts = 11;

// The result is a view on the bytes at p, not a copy: setters called on it, even on a temporary,
// change the record inside the list. p must be non-null and point at ExceptionTypeStruct::Size
// bytes that outlive the view.
ExceptionTypeStruct recordOf(void* p) {
    return ExceptionTypeStruct(platform::ByteView(static_cast<uint8_t*>(p), ExceptionTypeStruct::Size));
}

// A typed till or port number; 0 when the text is not one.
int32_t typedNumber(const QComboBox* box) {
    // In an editable box the text can differ from the selected item once the user types. The
    // item's number counts only while the text is still that item's own. With "Bar(12)" selected
    // the result is 12; overtyped with "15" it is 15; cut to "Bar(1" it does not parse and gives
    // 0.
    if (box->currentIndex() >= 0 && box->currentText() == box->itemText(box->currentIndex()))
        return SelectedNumber(box);
    bool ok = false;
    const int32_t n = box->currentText().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Selects the item carrying the number, or shows the bare number when the box has no such item.
// typedNumber reads that text back as the same number, so a till or port missing from the list
// survives a visit to its row.
void selectOrShow(QComboBox* box, int32_t number) {
    const int at = tillstore::ComboBoxFindID(box, number);
    if (at >= 0) box->setCurrentIndex(at);
    else {
        // Must come before setEditText: dropping the selection of an editable box also clears its
        // text.
        box->setCurrentIndex(-1);
        box->setEditText(QString::number(number));
    }
}

// Grid rows point at records owned by messages_, and the panel edits one record at a time: showRow
// copies the active record into the widgets and leaveRow copies them back when the row is left.
// Nothing reaches the database before the Messages step of Save, which finds its work by the
// changed flag in each record.
class MessagesPage : public SystemPage {
public:
    explicit MessagesPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {41}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggUDMList = new TOvcCustomTable1(tab);
        ggUDMList->setObjectName(QStringLiteral("ggUDMList"));
        lay->addWidget(ggUDMList, 1);
        auto* panel = new QVBoxLayout;
        memUDMMsg = new QPlainTextEdit(tab);
        memUDMMsg->setObjectName(QStringLiteral("memUDMMsg"));
        panel->addWidget(new QLabel(QStringLiteral("&Message"), tab));
        panel->addWidget(memUDMMsg);
        rdgUDMAction = new QGroupBox(QStringLiteral("&Action"), tab);
        rdgUDMAction->setObjectName(QStringLiteral("rdgUDMAction"));
        // Installed empty here so that FillAtCreation can add its buttons through layout(), which
        // would be null without it.
        new QVBoxLayout(rdgUDMAction);
        panel->addWidget(rdgUDMAction);
        pgeUDMAction = new QStackedWidget(tab);
        pgeUDMAction->setObjectName(QStringLiteral("pgeUDMAction"));
        // Adds a named page to the stack and returns its form layout. The order of the calls below
        // fixes the page indexes: 0 activity window, 1 launch, 2 printer, 3 pager, 4 door. A page
        // inserted in between would shift the indexes in Actions.
        auto page = [&](const char* name) {
            auto* w = new QWidget;
            w->setObjectName(QString::fromLatin1(name));
            pgeUDMAction->addWidget(w);
            return new QFormLayout(w);
        };
        page("tabUDMATW");
        QFormLayout* launch = page("tabUDMLaunch");
        txtApplication = new QLineEdit;
        txtApplication->setObjectName(QStringLiteral("txtApplication"));
        // The path can't be typed; it changes through the file choice behind btnUDM or when
        // showRow loads another record.
        txtApplication->setReadOnly(true);
        btnUDM = new QPushButton(QStringLiteral("..."));
        btnUDM->setObjectName(QStringLiteral("btnUDM"));
        launch->addRow(QStringLiteral("Application"), txtApplication);
        launch->addRow(btnUDM);
        QFormLayout* printer = page("tabUDMPrinter");
        cbxUDMPrinterTill = editableCombo("cbxUDMPrinterTill");
        cbxUDMPrinterPort = editableCombo("cbxUDMPrinterPort");
        printer->addRow(QStringLiteral("Till"), cbxUDMPrinterTill);
        printer->addRow(QStringLiteral("Port"), cbxUDMPrinterPort);
        Button3 = new QPushButton(QStringLiteral("Test"));
        Button3->setObjectName(QStringLiteral("Button3"));
        printer->addRow(Button3);
        QObject::connect(Button3, &QPushButton::clicked, Button3, [this] { Button3Click(); });
        QFormLayout* pager = page("tabUDMPager");
        cbxUDMPager = new QComboBox;
        cbxUDMPager->setObjectName(QStringLiteral("cbxUDMPager"));
        txtUDMPager = new QLineEdit;
        txtUDMPager->setObjectName(QStringLiteral("txtUDMPager"));
        // The same limit as the cut in leaveRow, so initialisation text typed here is not
        // shortened when stored.
        txtUDMPager->setMaxLength(255);
        pager->addRow(QStringLiteral("Port"), cbxUDMPager);
        pager->addRow(QStringLiteral("Pager Initialisation"), txtUDMPager);
        Button2 = new QPushButton(QStringLiteral("Test"));
        Button2->setObjectName(QStringLiteral("Button2"));
        pager->addRow(Button2);
        QObject::connect(Button2, &QPushButton::clicked, Button2, [this] { Button2Click(); });
        QFormLayout* door = page("tabUDMDoor");
        cbxUDMDoorTill = editableCombo("cbxUDMDoorTill");
        door->addRow(QStringLiteral("Door controller"), cbxUDMDoorTill);
        Button4 = new QPushButton(QStringLiteral("Test"));
        Button4->setObjectName(QStringLiteral("Button4"));
        door->addRow(Button4);
        QObject::connect(Button4, &QPushButton::clicked, Button4, [this] { Button4Click(); });
        panel->addWidget(pgeUDMAction);
        lay->addLayout(panel, 1);
        // Comes last because the handlers connect to widgets created above, among them btnUDM and
        // cbxUDMPrinterTill.
        wire();
    }

    void FillAtCreation() override {
        // With the pager option off, 9 entries less 2 leave 7, and the buttons for codes 3 and 8
        // are not created.
        const int count = int(std::size(Actions)) - (s_.settings.pagerActions() != 0 ? 0 : PagerActions);
        for (int i = 0; i < count; ++i) {
            auto* r = new QRadioButton(QString::fromLatin1(Actions[i].text), rdgUDMAction);
            r->setObjectName(QStringLiteral("rdgUDMAction%1").arg(Actions[i].code));
            rdgUDMAction->layout()->addWidget(r);
            actions_.push_back({r, Actions[i].code, Actions[i].page});
            // toggled also fires for the button being switched off, so the page follows only the
            // one switched on. i is captured by value because the loop variable is gone by the
            // time of a click.
            QObject::connect(r, &QRadioButton::toggled, r, [this, i](bool on) {
                if (on) pgeUDMAction->setCurrentIndex(Actions[i].page);
            });
        }
    }

    void Show(const ListItem&) override {
        // Loading happens once for each page object. A second call returns here, which keeps edits
        // already made in the list.
        if (messages_) return;
        // Keeps leaveRow from copying the still unrelated panel contents into a record should the
        // grid change rows during the load.
        loading_ = true;
        int32_t cursor;
        s_.tills().First(cursor);
        while (uint8_t* p = s_.tills().Next(cursor)) {
            const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
            // A record with till number 0 ends the walk, so anything behind it is not listed.
            if (t.tillId() == 0) break;
            const QString text = QStringLiteral("%1(%2)").arg(t.name()).arg(t.tillId());
            tillstore::AddComboBoxItem(cbxUDMPrinterTill, text, t.tillId());
            // Every till is offered for printing, while the door box takes just the door openers.
            // Both show the name with the number behind it, for example "Bar(12)".
            if (t.deviceType() == DoorOpener) tillstore::AddComboBoxItem(cbxUDMDoorTill, text, t.tillId());
        }
        fillPagerPorts();
        messages_ = tillstore::MakeMemoryOnlyList(ExceptionTypeStruct::Code);
        ggUDMList->ClearList();
        if (s_.data()) {
            try {
                components::ForEachBoundRow(s_.data()->qryGeneral, {QStringLiteral("select * from ") + Table,
                                                                    QStringLiteral("order by ID")},
                                            {}, [&](platform::LocalQuery& q) {
                                                QueryRow row(q);
                                                tillstore::Record<ExceptionTypeStruct> r;
                                                r.LoadFromTable(row);
                                                // Loaded rows start as unchanged; otherwise Save
                                                // would write every row of the table back.
                                                r.setChanged(0);
                                                messages_->PutRecord(r.ID(), r.data(), 0, ExceptionTypeStruct::Size);
                                                // The grid gets the address of the copy inside the
                                                // list, looked up after the put. The local r ends
                                                // with this callback, so its own address would
                                                // dangle.
                                                if (r.ID() != 0) ggUDMList->AddTList(r.ID(), messages_->FindRecord(r.ID()));
                                            });
            } catch (const std::exception& e) {
                // Rows read before the error stay in the list and in the grid, and the page goes
                // on with them.
                d_.Warn(QString::fromUtf8(e.what()), Tr("Error"));
            }
        }
        loading_ = false;
        ggUDMList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) {
            // The panel is otherwise read when the user moves to another row, so the row still
            // active at OK has to be collected here. This must precede the Messages step, or its
            // last edits would not be marked as changed.
            leaveRow(ggUDMList->GetCurrentItem());
            ggUDMList->CommitChanges();
        }
        if (step != SaveStep::Messages || !messages_ || !s_.data()) return;
        ListStruct* messages = messages_.get();
        platform::LocalQuery* q = &s_.data()->qryGeneral;
        // The callback holds plain pointers to the list and the query, so both must still exist
        // whenever it runs.
        save.commit.writeTables([messages, q] {
            // Slots count from 1; the slot is the key a record is stored under, while its own ID
            // may have been set to 0 by a deletion. That is why the lookups below bind slot and
            // not r.ID().
            for (uint32_t slot = 1; slot < messages->Capacity(); ++slot) {
                uint8_t* p = nullptr;
                if (!messages->GetRecordPointer(slot, p) || !p) continue;
                const ExceptionTypeStruct r = recordOf(p);
                if (r.changed() == 0) continue;
                bool found = false;
                // Whether the row exists decides between update and insert, since the changed flag
                // is the same for edited and added records.
                components::ForEachBoundRow(*q, {QStringLiteral("select ID from ") + Table, QStringLiteral("where ID = :id")},
                                            {{QStringLiteral("id"), int(slot)}},
                                            [&](platform::LocalQuery&) { found = true; });
                if (found && r.ID() == 0) {
                    components::ExecBound(*q, {QStringLiteral("delete from ") + Table, QStringLiteral("where ID = :id")},
                                          {{QStringLiteral("id"), int(slot)}});
                    continue;
                }
                // A message added and deleted again before the save has no row and needs none. If
                // slot 9 was added and then removed, found is false and the ID is 0, so nothing is
                // written.
                if (!found && r.ID() == 0) continue;
                CollectedRow row;
                r.SaveToTable(row);
                // The record's columns are collected first and then bound in one statement: an
                // existing row is addressed by its slot, a new one is inserted with the values as
                // they stand.
                if (found) localdb::UpdateRow(*q, Table, row.values, QStringLiteral("ID"), int(slot));
                else localdb::InsertRow(*q, Table, row.values);
                localdb::FinishQuery(*q);
            }
            return true;
        });
    }

    void AfterImport() override {}
    void Close() override { ggUDMList->ClearList(); }

    TOvcCustomTable1* ggUDMList = nullptr;
    QPlainTextEdit* memUDMMsg = nullptr;
    QGroupBox* rdgUDMAction = nullptr;
    QStackedWidget* pgeUDMAction = nullptr;
    QLineEdit *txtApplication = nullptr, *txtUDMPager = nullptr;
    QPushButton* btnUDM = nullptr;
    QComboBox *cbxUDMPrinterTill = nullptr, *cbxUDMPrinterPort = nullptr, *cbxUDMPager = nullptr,
              *cbxUDMDoorTill = nullptr;
    QPushButton* Button4 = nullptr;   // the door test
    QPushButton* Button3 = nullptr;   // the printer test
    QPushButton* Button2 = nullptr;   // the pager test

private:
    struct ActionButton {
        QRadioButton* button;
        int32_t code;
        int page;
    };

    static QComboBox* editableCombo(const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    }

    void wire() {
        TOvcCustomTable1* g = ggUDMList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            // The list is keyed by ID, so editing this column has to move the record from the old
            // key to the new one, not just change the field. Without a list the callback answers
            // 0.
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) { return messages_ ? MoveKeyedRecord(*messages_, o, n) : 0; });
            grid->AddCellComponent(Tr("Description"), components::wpString, 8, 160, {}, {}, {}, {}, {}, true, {}, 254);
        };
        // id and item are cleared first, so each early return reports that nothing was added: when
        // the list is not loaded yet, or when InitNew leaves the ID at 0.
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            if (!messages_) return;
            tillstore::Record<ExceptionTypeStruct> r;
            r.Clear();
            r.InitNew(*messages_);
            if (r.ID() == 0) return;
            // Marks the record before it is put into the list, so Save inserts it even if the user
            // edits nothing further.
            r.setChanged(1);
            messages_->PutRecord(r.ID(), r.data(), 0, ExceptionTypeStruct::Size);
            id = r.ID();
            item = messages_->FindRecord(id);
        };
        // The record stays in its slot with ID 0 instead of being removed, because the slot number
        // is what tells Save which table row to delete.
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            recordOf(item).setID(0);
            recordOf(item).setChanged(1);
        };
        g->OnFlagUpdate = [](uint32_t, void* item, int) {
            if (item) recordOf(item).setChanged(1);
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { showRow(item); };
        // The grid hands over the item being left while the panel still shows it, which is the
        // moment to collect its edits.
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) { leaveRow(item); };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
        QObject::connect(btnUDM, &QPushButton::clicked, btnUDM, [this] {
            const QString start = txtApplication->text();
            const QString chosen = d_.ChooseFile ? d_.ChooseFile(start, QStringLiteral("Executable (*.EXE)"))
                                                 : QString();
            // Covers both a cancelled choice and a dialog without a file chooser set; the present
            // path stays.
            if (chosen.isEmpty()) return;
            txtApplication->setText(chosen);
            // Setting the text from code does not mark the row by itself, so the active row is
            // flagged here.
            ggUDMList->FlagActiveUpdate(1, false);
        });
        // activated fires for a choice by the user and not for setCurrentIndex, so showRow fills
        // the port list itself. The port is read before the refill because the refill clears the
        // box. With port 2 shown, a new till that has printer port 2 gets that item selected;
        // otherwise "2" stays as typed text.
        QObject::connect(cbxUDMPrinterTill, &QComboBox::activated, cbxUDMPrinterTill, [this](int) {
            const int32_t port = typedNumber(cbxUDMPrinterPort);
            FillPrinterPortList(typedNumber(cbxUDMPrinterTill));
            selectOrShow(cbxUDMPrinterPort, port);
        });
    }

    // The printer ports of a till: its enabled peripheral ports 1 to 3 that
    // drive a receipt or journal printer, by port number. A till missing
    // from the copy has none.
    void FillPrinterPortList(int32_t tillId) {
        ClearNumberedCombo(cbxUDMPrinterPort);
        // The test for a positive number comes before the cast, which would turn a negative one
        // into a huge key.
        uint8_t* p = tillId > 0 ? s_.tills().FindRecord(uint32_t(tillId)) : nullptr;
        if (!p) return;
        const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
        for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
            const tillstore::TillPortStruct port = t.port(k);
            const int32_t number = port.port();
            // The number checked is the one stored in the port entry, not the loop index k, so
            // entries may be in any order.
            if (port.inUse() == 0 || number < 1 || number > 3) continue;
            const char* kind = port.deviceKind() == 9 ? "Journal" : port.deviceKind() == 1 ? "Receipt" : nullptr;
            if (!kind) continue;
            tillstore::AddComboBoxItem(cbxUDMPrinterPort, QStringLiteral("%1(%2)").arg(Tr(kind)).arg(number), number);
        }
    }

    // The pager test: CR, the initialisation text, CR, the message, CR on the
    // chosen pager port. The pager worker writes it (20 ms a character), so
    // nothing here waits; no port chosen sends nothing, and like the Part's
    // test it reports nothing either way.
    void Button2Click() {
        const int32_t port = SelectedNumber(cbxUDMPager);
        // Also stops on the "None" entry, which carries the number 0.
        if (port <= 0) return;
        sales::QueuePagerFrame(port, sales::SerialTextFrame(txtUDMPager->text(),
                                                            platform::toCp1252(memUDMMsg->toPlainText())));
    }

    // The printer test: the message text goes at once to the chosen port of
    // the chosen till when that till is online.
    void Button3Click() {
        // Tests use what the panel shows now, so a message can be tried before it is saved.
        const QString text = memUDMMsg->toPlainText();
        const int32_t port = typedNumber(cbxUDMPrinterPort);
        const int32_t till = typedNumber(cbxUDMPrinterTill);
        // The till number is narrowed to 16 bits further down. Without the upper limit a typed
        // 65537 would become 1 and address another till.
        if (till <= 0 || till > 0xFFFF) {
            d_.Warn(Tr("Invalid Till ID"), Tr("Error"));
            return;
        }
        if (port <= 0) {
            d_.Warn(Tr("Invalid Printer Port"), Tr("Error"));
            return;
        }
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        // FindTill fills endpoint, so it may be used only after this check has passed. There may
        // also be no table of online tills, which counts as offline.
        if (!online || !online->FindTill(uint16_t(till), endpoint)) {
            d_.Warn(Tr("Till is currently offline"), Tr("Error"));
            return;
        }
        // The port number sent is one higher than the one shown: printer port 1 goes out as 2.
        tillstore::SendLocalPortText(nullptr, uint16_t(till), endpoint, 1, links::DefaultTillDeviceType(), port + 1,
                                     text);
        d_.Warn(Tr("Printer Message Sent"), Tr("Confirmation"));
    }

    // The door test: the chosen door opener (or the typed till number)
    // opens its door when it is online.
    void Button4Click() {
        const int32_t till = typedNumber(cbxUDMDoorTill);
        // Same range as in the printer test, for the same narrowing to 16 bits.
        if (till <= 0 || till > 0xFFFF) {
            d_.Warn(Tr("Invalid Till ID"), Tr("Error"));
            return;
        }
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online || !online->FindTill(uint16_t(till), endpoint)) {
            d_.Warn(Tr("Door opener is currently offline"), Tr("Error"));
            return;
        }
        SendOpenDrawerByID(uint16_t(till), endpoint);
        d_.Warn(Tr("Door open message sent"), Tr("Confirmation"));
    }

    // Serial ports of the machine whose communication port slot (1 to 11)
    // is free. A port is present when its device exists.
    void fillPagerPorts() {
        ClearNumberedCombo(cbxUDMPager);
        for (int n = 1; n <= PagerPorts; ++n) {
            const QString device = platform::SerialPort::deviceForComNumber(n);
            if (device.isEmpty() || !QFileInfo::exists(device)) continue;
            // A port type other than 0 means the slot is already configured for a device, so that
            // port is not offered.
            if (s_.settings.portSlot(n).portType() != 0) continue;
            tillstore::AddComboBoxItem(cbxUDMPager, QStringLiteral("%1 %2").arg(Tr("Port")).arg(n), n);
        }
        // Leaves the box with one entry of number 0, which the pager test treats as no port.
        if (cbxUDMPager->count() == 0) tillstore::AddComboBoxItem(cbxUDMPager, Tr("None"), 0);
    }

    int32_t selectedAction() const {
        for (const ActionButton& a : actions_)
            if (a.button->isChecked()) return a.code;
        // With no button checked the result equals the code of "No Action".
        return 0;
    }

    void showRow(void* item) {
        if (!item) return;
        const ExceptionTypeStruct r = recordOf(item);
        loading_ = true;
        // A Type without a button falls back to the first entry, "No Action". The null case arises
        // when FillAtCreation has not run yet.
        const ActionButton* chosen = actions_.empty() ? nullptr : &actions_[0];
        for (const ActionButton& a : actions_)
            if (a.code == r.Type()) chosen = &a;
        if (chosen) {
            chosen->button->setChecked(true);
            // Set explicitly because toggled stays silent when the chosen button was already
            // checked.
            pgeUDMAction->setCurrentIndex(chosen->page);
        }
        memUDMMsg->setPlainText(r.Msg());
        txtApplication->setText(r.Path());
        txtUDMPager->setText(r.Pager());
        cbxUDMPager->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxUDMPager, r.PagerPort()));
        selectOrShow(cbxUDMPrinterTill, r.PrinterTill());
        // The ports depend on the till and filling clears the port box, so this has to run before
        // the stored port is selected.
        FillPrinterPortList(r.PrinterTill());
        selectOrShow(cbxUDMPrinterPort, r.PrinterPort());
        // The record has one till field for both purposes, so the printer box and the door box
        // show the same number; leaveRow decides which of them is read back.
        selectOrShow(cbxUDMDoorTill, r.PrinterTill());
        loading_ = false;
    }

    // Compares the panel with the record field by field and marks the record only on a real
    // difference, so just browsing through rows causes no writes. Without an item, or during
    // loading, the panel does not belong to a record and is ignored.
    void leaveRow(void* item) {
        if (!item || loading_) return;
        const ExceptionTypeStruct r = recordOf(item);
        bool changed = false;
        // The plain text editor has no length limit of its own, so the text is cut to the 254
        // characters the Description column also allows.
        const QString msg = memUDMMsg->toPlainText().left(254);
        if (msg != r.Msg()) r.setMsg(msg), changed = true;
        const QString path = txtApplication->text().left(255);
        if (path != r.Path()) r.setPath(path), changed = true;
        const QString pager = txtUDMPager->text().left(255);
        if (pager != r.Pager()) r.setPager(pager), changed = true;
        const int32_t pagerPort = SelectedNumber(cbxUDMPager);
        const int32_t printerPort = typedNumber(cbxUDMPrinterPort);
        const int32_t action = selectedAction();
        if (action != r.Type()) r.setType(action), changed = true;
        // Type is read after the new action has been stored, so a switch from printing (2) to
        // opening a door (6) already takes the till from the door box.
        const int32_t till = typedNumber(r.Type() == 6 ? cbxUDMDoorTill : cbxUDMPrinterTill);
        // The difference must be worked out before the setters below overwrite the old values.
        if (pagerPort != r.PagerPort() || printerPort != r.PrinterPort() || till != r.PrinterTill()) changed = true;
        r.setPagerPort(pagerPort);
        r.setPrinterPort(printerPort);
        r.setPrinterTill(till);
        if (!changed) return;
        r.setChanged(1);
        // The flag in the record serves Save; the grid keeps its own mark for the row, found by
        // the record's ID.
        if (components::GridRow* row = RowOfKey(ggUDMList, r.ID())) ggUDMList->FlagUpdate(row->Changed, row->Key, row->Item, 1, false);
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    // Null until the first Show, which the handlers and Save test for. Owns the memory the grid
    // items point into, so replacing it would invalidate those items.
    std::unique_ptr<ListStruct> messages_;
    // Filled in FillAtCreation. The buttons belong to rdgUDMAction, so these pointers are valid as
    // long as that group box exists.
    std::vector<ActionButton> actions_;
    bool loading_ = false;
};

} // namespace

// The page keeps a reference to d and to its state, so d must outlive the returned object.
std::unique_ptr<SystemPage> MakeMessagesPage(TfrmSystem& d) { return std::make_unique<MessagesPage>(d); }

} // namespace setup::system
