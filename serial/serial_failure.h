// What refused or ended a port session, for its owner to tell the user:
// the step that failed and the system's reason (errno). Plain data, so the
// serial layer stays free of any user interface.
#pragma once

struct SerialFailure {
    enum class Step {
        None,       // nothing failed
        Open,       // open() of the device path
        LineSetup,  // speed or raw 8N1 mode (termios)
        Read,       // the receive thread's read or poll
        Write,      // the send thread's write or poll
        NoAnswer,   // the device gave no identity within the give-up time
    };
    Step step = Step::None;
    int error = 0;  // errno of the failed call; 0 for None and NoAnswer

    bool failed() const { return step != Step::None; }
};
