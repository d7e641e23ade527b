#pragma once

#include <compare>
#include <string_view>
#include <tuple>

namespace tarnwick {

// The engine version a file was written by ("2018.1.6f1": major 2018, minor 1, patch 6, release
// type 'f', build 1). Parsed once from the file's version string; class layouts are chosen by it.
struct UnityVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    char type = 0; // a alpha, b beta, f final, p patch, c China, x experimental; 0 when absent
    int build = 0;

    // Reads the leading numbers of a version string; parts that are missing or not numbers stay 0
    // ("5.x.x" gives 5.0.0).
    static UnityVersion parse(std::string_view text);

    bool known() const { return major > 0; }
    // True when this version is `major.minor.patch` or later; release type and build are ignored.
    bool atLeast(int atLeastMajor, int atLeastMinor = 0, int atLeastPatch = 0) const {
        return std::tie(major, minor, patch) >= std::tuple<const int&, const int&, const int&>(
                                                    atLeastMajor, atLeastMinor, atLeastPatch);
    }
};

} // namespace tarnwick
