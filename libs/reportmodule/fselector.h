#pragma once
// The list selector frame of the report form and its selector dialog.
//
// A frame shows a caption and an "All" box. Unchecking the box opens the
// selector dialog beside the mouse pointer (the report form does that, it
// knows the limit and the report); the entries marked there and accepted
// land in the frame's hidden list ltbSelected, each with its attached data,
// and the frame's hint names them. The hint shows in the selectors' hint
// colour for 5 seconds.

#include <vector>
#include <QDialog>
#include <QFrame>
#include <QMetaType>

#include "libs/reportmodule/reportlists.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace reportmodule {

// The data hung on a combo, list or tree item that carries an ID (held in
// the item's user role).
struct TAttachedData {
    int32_t ID = 0;
    int32_t MLU = 0;
    int32_t PLV = 0;
    QString STR;
};

// The attached data of an item (all 0 when it has none).
TAttachedData AttachedData(const QVariant& itemData);
// Appends text with new attached data (ID, MLU, PLV, empty text) at its
// place in the case-insensitive order of the sorted control.
void AddComboItem(QComboBox* combo, const QString& text, int32_t id, int32_t mlu, int32_t plv);
void AddListItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu, int32_t plv);
// The index of the first item of that ID; else of the last item of ID 0;
// else 0.
int ComboIndexOfID(QComboBox* combo, int32_t id);
// Fills a sorted control in one pass: the entries are ordered first, then
// added (a list of thousands of clerks is not sorted in by insertion).
void FillSorted(QComboBox* combo, std::vector<std::pair<QString, int32_t>> entries);
void FillSorted(QListWidget* list, std::vector<std::pair<QString, int32_t>> entries);

class TTfmeListSelector : public QFrame {
    Q_OBJECT
public:
    explicit TTfmeListSelector(QWidget* parent);

    QFrame* Panel1;
    QLabel* Label1;
    QCheckBox* chbAll;
    QListWidget* ltbSelected;

    // The source pick list and the form's count of it.
    std::vector<ReportListItem>* sourceList = nullptr;
    int* countField = nullptr;
    int spare1 = 0, spare2 = 0;

    QString caption() const;
};

// Prepares the frame in the All state and shows it.
void SetupListSelector(TTfmeListSelector* frame, std::vector<ReportListItem>* list, const QString& caption,
                       int* countField);

class TfrmSelector : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelector(QWidget* parent);

    QListWidget* ltbAvailable;
    QFrame* Panel2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    bool Accepted = false;

    void btnOKClick();
    void btnCancelClick();
    void ltbAvailableClick();
};

// Fills ltbAvailable: every entry whose ID is above 0 (for the price levels
// of report 21, every entry whose ID is neither 0 nor 11).
void FillListBoxFromList(QListWidget* list, const std::vector<ReportListItem>& items, int count,
                         bool priceLevelsOfReport21);

} // namespace reportmodule

Q_DECLARE_METATYPE(reportmodule::TAttachedData)
