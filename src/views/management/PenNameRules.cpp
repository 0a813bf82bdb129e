/*
 * Applies the pen-name limits while typing, on confirm and on Return, counting characters as
 * grapheme clusters through characterCount. limitPenNameInput trims blanks and drops one trailing
 * grapheme per edit once the count passes the limit. confirmPenName and returnPenName check the
 * same two faults in opposite order, so a name that is both too long and blank, such as 25 spaces,
 * gets a different message key from each.
 */
#include "views/management/PenNameRules.h"

#include <QTextBoundaryFinder>

namespace quorvel::views {
namespace {

constexpr std::string_view kNameLimit = "Dialog_nameLimit";
constexpr std::string_view kEmptyName = "Dialog_emptyName";

// Spaces of every script and tabs; not line breaks.
bool isBlank(QChar character)
{
    return character.category() == QChar::Separator_Space || character == QLatin1Char('\t');
}

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Trimming stops at line breaks: "  Pen\t" becomes "Pen", but a leading newline stays.
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString withoutLastCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    // Stepping back one boundary from the end finds the start of the last grapheme, so an emoji or
    // an accented letter is removed whole.
    const qsizetype start = finder.toPreviousBoundary();
    // A negative result means there is no earlier boundary, as with empty text, which yields an
    // empty string.
    return start < 0 ? QString() : text.left(start);
}

bool tooLong(const QString& text)
{
    return characterCount(text) > penNameLimitCount;
}

bool blank(const QString& text)
{
    // Unlike trimmedBlanks, trimmed() also drops line breaks, so a name of newlines alone counts
    // as empty.
    return text.trimmed().isEmpty();
}

} // namespace

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Counts the boundaries after position 0: "abc" gives boundaries 1, 2 and 3, so 3; empty text
    // gives 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

PenNameEdit limitPenNameInput(const QString& text)
{
    PenNameEdit edit{text, false};
    // Only a leading whitespace character triggers the trim, so trailing blanks stay while the
    // first character is not blank.
    if (!edit.text.isEmpty() && edit.text.front().isSpace())
        edit.text = trimmedBlanks(edit.text);
    // One grapheme goes per call: a pasted name of 30 characters is left with 29, still over the
    // limit.
    if (tooLong(edit.text)) {
        edit.text = withoutLastCharacter(edit.text);
        edit.showLimit = true;
    }
    return edit;
}

PenNameVerdict confirmPenName(const QString& text)
{
    if (tooLong(text))
        return {false, kNameLimit};
    if (blank(text))
        return {false, kEmptyName};
    return {true, std::nullopt};
}

PenNameVerdict returnPenName(const QString& text)
{
    if (blank(text))
        return {false, kEmptyName};
    if (tooLong(text))
        return {false, kNameLimit};
    return {true, std::nullopt};
}

} // namespace quorvel::views
