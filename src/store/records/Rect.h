#pragma once

namespace quorvel::store {

// A rectangle in page or view coordinates.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace quorvel::store
