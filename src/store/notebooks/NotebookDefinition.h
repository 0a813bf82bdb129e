#pragma once

#include "store/records/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace quorvel::store {

// One action symbol of a notebook: a rectangle on a page that carries a command.
struct SymbolData {
    std::string id;  // section_owner_book_pageId, shared by every symbol of the page
    std::int64_t page = 0;
    std::int64_t pageId = 0;
    std::string cmdName;
    std::string cmdAction;
    std::string cmdParam;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool checked = true;
    bool isEnabled = true;

    // Reads one <symbol> element of a pgdef document.
    static SymbolData makeSymbolData(const pugi::xml_node& symbol, std::int64_t section,
                                     std::int64_t owner, std::int64_t book);
};

// One page of a notebook. x2 and y2 are its full width and height; the crop margins are insets
// from its four edges.
struct PageData {
    std::string id;  // section_owner_book_pageId
    std::int64_t pageId = 0;
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    float crop_margin_left = 0;
    float crop_margin_right = 0;
    float crop_margin_top = 0;
    float crop_margin_bottom = 0;
    bool bg_disabled = false;

    // Reads one <page_item> element of a pgdef document.
    static PageData makePageData(const pugi::xml_node& pageItem, std::int64_t startPage,
                                 std::int64_t section, std::int64_t owner, std::int64_t book);

    // Placing symbols on the cropped page. Computed in single precision, as the page is stored.
    std::optional<double> croppedAspectRatio() const;
    std::optional<Rect> normalizedRect(const SymbolData& symbol) const;
    std::optional<Rect> scaledRect(const SymbolData& symbol, double width, double height) const;
    Rect cropRect() const;
    float fitScale(double width, double height) const;

private:
    float croppedWidth() const;
    float croppedHeight() const;
};

// A notebook definition read from a pgdef document; kept in memory only.
struct NoteData {
    std::string id;  // section_owner_book_segmentId
    std::string version;
    std::string title;
    std::int64_t section = 0;
    std::int64_t owner = 0;
    std::int64_t book = 0;
    std::int64_t startPage = 0;
    std::int64_t segmentId = 0;
    std::vector<PageData> pageList;
    std::vector<SymbolData> symbolList;
    std::optional<Rect> paperSize;

    // Reads a parsed pgdef document; never fails, missing parts keep their initial values.
    static NoteData parsePgdefDocument(const pugi::xml_node& document);
};

} // namespace quorvel::store
