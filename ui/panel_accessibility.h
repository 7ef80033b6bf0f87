// The panel's icons as assistive technology (AT-SPI, what Orca reads) sees
// them: named, focusable controls with a menu, read with their current state.
#pragma once

// Installs the factory for the sensor and display icons. Call before the
// first icon exists; calling again does nothing.
void InstallPanelAccessibility();
