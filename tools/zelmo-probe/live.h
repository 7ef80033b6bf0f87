// zelmo-probe PATH: opens a serial port, asks for the device information and
// prints the parser's events as they arrive.
#pragma once

#include <string>

int RunLive(const std::string& path);
