// Where the maker lives on the web: the organisation domain the window
// registers and the host every help, update and about link points at.
#pragma once

inline constexpr char kMakerDomain[] = "zelmo.falkrin.com";
inline constexpr char kMakerServiceHost[] = "http://service.falkrin.com";
