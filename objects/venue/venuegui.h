#pragma once
// The display companions of the staff, site, member, tax and till kinds:
// what a list row of each shows, what its code combo matches, and whether a
// removed one stays listed as inactive. InstallVenueKinds registers them
// before it makes the reference managers.
//
// The companions' own combo operations (beside the declared ones every
// companion has) take the object or list the companion serves. Each works
// on the main thread, within one update of the combo's items.

#include <QString>

class QComboBox;

namespace objects {
class TmgrPriceLevel;
}

namespace objects::venue {

class TDepartment;
class TmgrTagStatus;

void InstallVenueCompanions();

struct TLocationGUI {
    // Selects the first entry whose object is a location of that logical
    // ID; the selection stays when none is.
    static void SetComboBoxByLogicalID(QComboBox* box, qint32 logicalID);
};

struct TSuiteGUI {
    // Selects the first entry whose object is a suite of that logical ID;
    // the selection stays when none is.
    static void SetComboBoxByLogicalID(QComboBox* box, qint32 logicalID);
};

struct TPriceLevelGUI {
    // Clears the combo, adds the wildcard (no object), then every level of
    // the list in order (the list is not loaded) under the department's own
    // name for it when the department has one, else under its display
    // string; the wildcard is selected. The department's names are loaded
    // first; no department: every level under its own.
    static void LoadComboBoxWildcardWithDepartment(objects::TmgrPriceLevel& levels, QComboBox* box, const QString& wildcard,
                                                   TDepartment* department);
    // The same, then the level selected before is selected again; the
    // wildcard when it was selected, or when the level is no longer listed.
    static void LoadComboBoxWildcardWithDepartmentRemember(objects::TmgrPriceLevel& levels, QComboBox* box,
                                                           const QString& wildcard, TDepartment* department);
};

struct TTagStatusGUI {
    // Appends every status of the list in order under its description (the
    // combo is not cleared, the list not loaded).
    static void LoadComboBox(TmgrTagStatus& statuses, QComboBox* box);
    // Clears the combo, adds the wildcard (no object) and the visible
    // statuses, and selects the wildcard.
    static void LoadComboBoxWildcard(TmgrTagStatus& statuses, QComboBox* box, const QString& wildcard);
};

} // namespace objects::venue
