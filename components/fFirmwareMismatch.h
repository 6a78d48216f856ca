#pragma once
// TfrmFirmwareMismatch: the modal warning that lists tills whose firmware
// differs from that of the tills they share data with. The till setup dialog
// adds each such till (AddTill) and shows the warning; the window changes
// nothing. One instance serves the program: closing hides it and empties its
// list, so the next warning lists only the tills added for it.
//
// Main thread only.

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tillstore {
class TillStruct;
}

namespace components {

class TfrmFirmwareMismatch : public QDialog {
    Q_OBJECT
public:
    // The program's instance, made on first use, owned by the owner given
    // then.
    static TfrmFirmwareMismatch* instance(QWidget* owner = nullptr);
    ~TfrmFirmwareMismatch() override;

    // "<name> (<till ID>)", carrying the till ID.
    void AddTill(const tillstore::TillStruct& till);

    QPlainTextEdit* Memo1 = nullptr;
    QListWidget* lbTills = nullptr;
    QPushButton* cmbOK = nullptr;

protected:
    void done(int result) override;

private:
    explicit TfrmFirmwareMismatch(QWidget* owner);
    void FormClose();
};

} // namespace components
