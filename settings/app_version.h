// The program's version text, as --version, the about page and the
// application object give it (the project's version in CMakeLists.txt).
#pragma once

extern const char kApplicationVersion[];
