#pragma once
// The product dialog's controls for tests and benches that drive the form as
// the operator would: the form keeps them private to itself.

#include "setup/tills/fPLU.h"

namespace setup::tills {

struct PLUFormAccess {
    static PLUFormControls& Controls(TfrmPLU& form) { return form; }
};

} // namespace setup::tills

namespace testsupport {

inline setup::tills::PLUFormControls& PLUControls(setup::tills::TfrmPLU& form) {
    return setup::tills::PLUFormAccess::Controls(form);
}

} // namespace testsupport
