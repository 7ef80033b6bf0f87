// The maker's web service: the host behind the help, update and about links,
// and the organisation domain the application reports.
#pragma once

inline constexpr const char* kMakerServiceHost = "http://service.falkrin.com";
inline constexpr const char* kMakerDomain = "falkrin.com";
