#pragma once

#include "platform/NotificationCenter.h"

#include <string>
#include <vector>

namespace quorvel::fakes {

// Keeps the names posted on a centre, in order.
class PostedNames {
public:
    PostedNames(platform::NotificationCenter& center, std::vector<std::string> names)
    {
        for (auto& name : names)
            observers_.emplace_back(center, name, [this, name](const platform::Notification&) { posted.push_back(name); });
    }
    std::vector<std::string> posted;

private:
    std::vector<platform::ScopedObserver> observers_;
};

} // namespace quorvel::fakes
