// zelmo-probe --decode: received chunks as hex lines in, JSON events out.
#pragma once

#include <istream>
#include <ostream>

// Returns the exit code: 0, or 2 at the first line that is not hex bytes.
int RunDecode(std::istream& in, std::ostream& out, std::ostream& err);
