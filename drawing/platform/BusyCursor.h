// The platform's busy cursor over the program's windows while long work runs on the one user-
// interface thread (reading, writing, printing or pasting a large picture): shown from the
// object's construction to its destruction, so it goes also when the work fails, before the
// error box comes up. Dialogs the handler shows run outside it.
#pragma once

namespace doodle {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // How many times the cursor has been shown so far, for tests of the handlers.
    static int timesShown();
};

}  // namespace doodle
