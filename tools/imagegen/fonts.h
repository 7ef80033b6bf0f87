#pragma once

#include <QString>

// Loads the CJK font from its file, so that every machine renders the titles
// with the same glyphs regardless of its fontconfig setup. Returns the family
// name, or an empty string when the file cannot be loaded.
QString loadTitleFontFamily();
