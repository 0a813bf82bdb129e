#pragma once

#include "pen/wire/Dot.h"
#include "store/notebooks/NotebookDefinition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::bridge {

// Whoever acts on the action symbols of a page: told of the symbol the pen tapped.
class ActionProtocol {
public:
    virtual ~ActionProtocol() = default;
    virtual void performAction(const store::SymbolData& symbol) = 0;
};

// The action symbols of one page shown on one or more displays. A plain record: nothing in the
// program makes one yet.
struct ActionHelper {
    std::weak_ptr<ActionProtocol> delegate;
    pen::PageInfo pageInfo;
    std::optional<std::vector<store::SymbolData>> symbolsInPage;
    bool symbolFlag = false;
    // Sizes fixed for an instance.
    double startPosition = 0;
    double itemWidth = 0;
    double spacing = 0;
    std::uint32_t mainID = 0;
    std::uint32_t maxDisplays = 0;  // fixed for an instance
    std::vector<std::uint32_t> onlineDisplays;
    std::uint32_t displayCount = 0;
    std::vector<std::uint32_t> displays;
    int lastScreenWidth = 0;
    int lastScreenHeight = 0;
    int fisrtScreenWidth = 0;
    int firstScreenHeight = 0;
    bool isMainScreen = false;
};

} // namespace quorvel::bridge
