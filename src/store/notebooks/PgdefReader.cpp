/*
 * Reads a notebook definition, a pgdef XML document, into NoteData with pugixml. readPgdefFile
 * loads the whole file with stdio, refuses text that is not UTF-8, and hands the rest to
 * readPgdefText. That parses the text with blanks kept and walks pgdef/book for the notebook
 * fields, pages/page_item for the pages and symbols/symbol for the symbols. Reading is lenient: a
 * path step with no match, or more than one, yields a null node that later steps pass through. An
 * unreadable number becomes 0.
 */
#include "store/notebooks/PgdefReader.h"

#include "platform/Trace.h"

#include <QStringDecoder>
#include <pugixml.hpp>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <locale.h>

namespace quorvel::store {

namespace {

// A path step goes on only when it finds exactly one child of that name.
pugi::xml_node onlyChild(const pugi::xml_node& node, const char* name)
{
    // pugixml returns null nodes from lookups on a null node. A chain such as
    // onlyChild(onlyChild(root, "book"), "title") therefore just yields null when an earlier step
    // failed.
    pugi::xml_node found;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name)) {
        // A second match makes the step ambiguous, so it yields a null node as if nothing had been
        // found.
        if (found)
            return {};
        found = child;
    }
    return found;
}

std::size_t childCount(const pugi::xml_node& node, const char* name)
{
    std::size_t count = 0;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

// Character content exactly as written: the element's own text and CDATA children, blanks kept.
std::string elementText(const pugi::xml_node& element)
{
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Comments and child elements are skipped, so "<t>a<b/> c</t>" gives "a c".
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

// A decimal integer with an optional sign and nothing else, within 64 bits; anything else is 0.
std::int64_t readInteger(std::string_view text)
{
    // from_chars accepts no plus sign, so one is stripped by hand. "+-5" is then refused rather
    // than read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks and stops at the first non-digit. " 5", "5 " and "12a" therefore
    // all become 0, as does a value beyond 64 bits.
    if (error != std::errc{} || end != text.data() + text.size())
        return 0;
    return value;
}

locale_t cLocale()
{
    // The locale is made once and kept for the whole run, so parsing does not depend on the
    // process locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

bool isLeadingBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The whole text as one single-precision number in the C locale, whatever locale Qt installed;
// a leading blank or anything after the number makes it 0.
float readFloat(const char* text)
{
    // strtof_l would skip leading blanks itself, so they are refused first, as readInteger does.
    if (*text == '\0' || isLeadingBlank(*text))
        return 0;
    char* end = nullptr;
    const float value = strtof_l(text, &end, cLocale());
    // "1.5" reads as 1.5, while "1,5" stops at the comma and becomes 0.
    if (end == text || *end != '\0')
        return 0;
    return value;
}

void readInteger(const pugi::xml_node& element, std::int64_t& into)
{
    // A missing element leaves the field at its initial value, while a present but unreadable one
    // sets it to 0.
    if (element)
        into = readInteger(elementText(element));
}

void readFloat(const pugi::xml_node& node, const char* attribute, float& into)
{
    // Attributes follow the same rule: an absent one keeps the value, an unreadable one gives 0.
    if (const pugi::xml_attribute value = node.attribute(attribute))
        into = readFloat(value.value());
}

std::string joinedId(std::int64_t section, std::int64_t owner, std::int64_t book, std::int64_t last)
{
    // Section 3, owner 27, book 1001 and 5 give "3_27_1001_5".
    return std::to_string(section) + '_' + std::to_string(owner) + '_' + std::to_string(book) + '_' +
           std::to_string(last);
}

bool isUtf8(std::string_view text)
{
    // Only the error flag matters here, and any invalid byte sequence raises it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// Plain stdio: a stream reading a folder or failing halfway would throw.
std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // The deleter is fclose, so the file is closed on every return.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    // fread returns 0 both at end of file and on an error, and ferror below tells the two apart.
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get()))
        text.append(buffer, count);
    if (std::ferror(file.get()))
        return std::nullopt;
    return text;
}

} // namespace

PageData PageData::makePageData(const pugi::xml_node& pageItem, std::int64_t startPage,
                                std::int64_t section, std::int64_t owner, std::int64_t book)
{
    PageData page;
    // The page number is offset by the notebook's start page, so number 2 with start page 10 gives
    // pageId 12. Without the attribute, pageId stays 0.
    if (const pugi::xml_attribute number = pageItem.attribute("number")) {
        // A sum beyond 64 bits counts as unreadable.
        if (__builtin_add_overflow(readInteger(number.value()), startPage, &page.pageId))
            page.pageId = 0;
    }
    page.id = joinedId(section, owner, book, page.pageId);
    readFloat(pageItem, "x1", page.x1);
    readFloat(pageItem, "x2", page.x2);
    readFloat(pageItem, "y1", page.y1);
    readFloat(pageItem, "y2", page.y2);

    if (const pugi::xml_attribute margin = pageItem.attribute("crop_margin")) {
        std::string_view parts[4];
        std::size_t count = 0;
        std::string_view rest = margin.value();
        // Splits "left,right,top,bottom" on commas as views into the attribute, without copying.
        // "10,10,20,20" gives four parts, while three or five parts leave every margin at 0.
        for (;;) {
            const std::size_t comma = rest.find(',');
            if (count == 4)
                return page;  // a fifth part
            parts[count++] = rest.substr(0, comma);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (count != 4)
            return page;
        // Each part on its own, as a terminated copy (short enough to stay off the heap).
        page.crop_margin_left = readFloat(std::string(parts[0]).c_str());
        // An empty part, as in "10,,20,20", reads as 0 like any other unreadable number.
        page.crop_margin_right = readFloat(std::string(parts[1]).c_str());
        page.crop_margin_top = readFloat(std::string(parts[2]).c_str());
        page.crop_margin_bottom = readFloat(std::string(parts[3]).c_str());
    }
    // pugixml gives an empty value for a missing attribute, so only the exact text "true" sets the
    // flag.
    page.bg_disabled = std::string_view(pageItem.attribute("bg_disabled").value()) == "true";
    return page;
}

SymbolData SymbolData::makeSymbolData(const pugi::xml_node& element, std::int64_t section,
                                      std::int64_t owner, std::int64_t book)
{
    SymbolData symbol;
    if (const pugi::xml_attribute page = element.attribute("page"))
        symbol.page = readInteger(page.value());
    if (const pugi::xml_attribute pageName = element.attribute("page_name"))
        symbol.pageId = readInteger(pageName.value());
    // The id is built from page_name, not from page.
    symbol.id = joinedId(section, owner, book, symbol.pageId);
    // The command is read only when the symbol has exactly one <command>. Otherwise its three
    // fields stay empty.
    if (const pugi::xml_node command = onlyChild(element, "command")) {
        symbol.cmdName = command.attribute("name").value();
        symbol.cmdAction = command.attribute("action").value();
        symbol.cmdParam = command.attribute("param").value();
    }
    readFloat(element, "x", symbol.x);
    readFloat(element, "y", symbol.y);
    readFloat(element, "width", symbol.width);
    readFloat(element, "height", symbol.height);
    return symbol;
}

NoteData NoteData::parsePgdefDocument(const pugi::xml_node& document)
{
    NoteData note;
    // Every later lookup starts from root. A document without exactly one <pgdef> therefore yields
    // a NoteData holding only initial values.
    const pugi::xml_node root = onlyChild(document, "pgdef");
    if (const pugi::xml_attribute version = root.attribute("version"))
        note.version = version.value();

    const pugi::xml_node book = onlyChild(root, "book");
    if (const pugi::xml_node title = onlyChild(book, "title"))
        note.title = elementText(title);
    readInteger(onlyChild(book, "section"), note.section);
    readInteger(onlyChild(book, "owner"), note.owner);
    readInteger(onlyChild(book, "code"), note.book);
    readInteger(onlyChild(book, "start_page"), note.startPage);
    if (const pugi::xml_attribute sequence = onlyChild(book, "segment_info").attribute("current_sequence"))
        note.segmentId = readInteger(sequence.value());
    note.id = joinedId(note.section, note.owner, note.book, note.segmentId);

    const pugi::xml_node pages = onlyChild(root, "pages");
    // Counting first reserves exactly the room that the loop below fills.
    note.pageList.reserve(childCount(pages, "page_item"));
    for (pugi::xml_node item = pages.child("page_item"); item; item = item.next_sibling("page_item"))
        note.pageList.push_back(PageData::makePageData(item, note.startPage, note.section, note.owner, note.book));

    const pugi::xml_node symbols = onlyChild(root, "symbols");
    note.symbolList.reserve(childCount(symbols, "symbol"));
    for (pugi::xml_node item = symbols.child("symbol"); item; item = item.next_sibling("symbol"))
        note.symbolList.push_back(SymbolData::makeSymbolData(item, note.section, note.owner, note.book));

    // The first symbol whose command param is "crop_area_common" gives the paper size, and any
    // later ones are ignored. Without such a symbol, paperSize stays empty.
    for (const SymbolData& symbol : note.symbolList) {
        if (symbol.cmdParam == "crop_area_common") {
            note.paperSize = Rect{symbol.x, symbol.y, symbol.width, symbol.height};
            break;
        }
    }
    return note;
}

void loadPgdefText(pugi::xml_document& document, std::string_view text)
{
    // Blank-only text is kept because an element's text counts exactly as written.
    constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // The text is read as UTF-8 whatever its declaration says. readPgdefFile checks the encoding
    // first, but readPgdefText does not.
    document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
}

NoteData readPgdefText(std::string_view text)
{
    pugi::xml_document document;
    loadPgdefText(document, text);
    return NoteData::parsePgdefDocument(document);
}

std::optional<NoteData> readPgdefFile(const std::filesystem::path& path)
{
    const auto text = readWholeFile(path);
    if (!text) {
        platform::trace("Failed to read PgdefString:", path.string(), "cannot be read");
        return std::nullopt;
    }
    if (!isUtf8(*text)) {
        platform::trace("Failed to read PgdefString:", path.string(), "is not UTF-8 text");
        return std::nullopt;
    }
    // Once past the two checks, the result is always a NoteData, because readPgdefText has no
    // failing path.
    return readPgdefText(*text);
}

} // namespace quorvel::store
