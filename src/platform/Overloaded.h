#pragma once

namespace quorvel::platform {

// One visitor of several lambdas, for std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace quorvel::platform
