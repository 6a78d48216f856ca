/*
 * Builds a new record grid or tree-list wrapper on each call, under unmangled, exported names that
 * a run-time symbol look-up can find.
 */
#include "libs/gridpackage/gridpackage.h"

#include "components/recordgrid.h"
#include "components/treelistwrapper.h"

#define GRENNET_EXPORT extern "C" __attribute__((visibility("default")))

GRENNET_EXPORT components::TOvcCustomTable1* GrennetCreateGrid(QWidget* parent) {
    return new components::TOvcCustomTable1(parent);
}

GRENNET_EXPORT components::TreeListWrapper* GrennetCreateTreeListWrapper() { return new components::TreeListWrapper(); }
