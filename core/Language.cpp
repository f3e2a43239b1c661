/*
 * Finds the game's language in lang.xml on first demand and keeps it for later calls, until
 * resetLanguage makes the next call read the file again. Names are matched without regard to case,
 * and anything unrecognised becomes English. The window title is looked up through the same cached
 * code.
 */
#include "core/Language.h"

#include "core/Memory.h"
#include "core/XmlTableReader.h"

#include <cstring>
#include <strings.h>

namespace {

// One row per language code, so the rows must stay in the order of the codes.
struct LanguageNames {
    const char* shortName;
    const char* longName;
    const char* windowTitle;
};

// Indexed by language code.
const LanguageNames kLanguages[kLanguageCount] = {
    {"eng", "U.S. English", "Brolkhaven"}, {"fre", "French", "Brolkhaven"},  {"ita", "Italian", "Brolkhaven"},
    {"ger", "German", "Brolkhaven"},       {"spa", "Spanish", "Brolkhaven"}, {"dut", "Dutch", "Brolkhaven"},
    {"swe", "Swedish", "Brolkhaven"},
};

// The order in which languageFromName tries the short names.
const s32 kShortNameOrder[kLanguageCount] = {kLanguageEnglish, kLanguageGerman, kLanguageDutch,
                                             kLanguageSwedish, kLanguageFrench, kLanguageItalian,
                                             kLanguageSpanish};

constexpr u32 kCodeCapacity = 32;

s32 currentLanguage = kLanguageUndecided;

bool sameIgnoringCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

s32 languageFromShortName(const char* code)
{
    for (s32 language = 0; language < kLanguageCount; ++language)
        if (sameIgnoringCase(code, kLanguages[language].shortName))
            return language;
    return kLanguageEnglish;
}

} // namespace

s32 languageFromName(const char* text)
{
    if (!text)
        return kLanguageEnglish;
    for (s32 language : kShortNameOrder)
        if (sameIgnoringCase(text, kLanguages[language].shortName))
            return language;
    for (s32 language = 0; language < kLanguageCount; ++language)
        if (sameIgnoringCase(text, kLanguages[language].longName))
            return language;
    return kLanguageEnglish;
}

s32 getLanguage()
{
    if (currentLanguage != kLanguageUndecided)
        return currentLanguage;
    // Starts zeroed, so a file that sets no code leaves an empty string, which matches no short
    // name and gives English.
    char code[kCodeCapacity] = {};
    // The entry holds the address of code itself, so code must outlive the load below.
    const XmlFieldDesc fields[] = {
        {"code", reinterpret_cast<std::uintptr_t>(code), kXmlString, kCodeCapacity, nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    XmlElementDesc elements[] = {
        {"Language", fields, nullptr, 0, 1, nullptr, 0},
        {nullptr, nullptr, nullptr, 0, 0, nullptr, 0},
    };
    XmlTableReader reader;
    // A failed load is not cached: this call answers English and the next one tries the file
    // again.
    if (!loadXmlAttributeTable(reader, "lang.xml", elements, nullptr))
        return kLanguageEnglish;
    currentLanguage = languageFromShortName(code);
    return currentLanguage;
}

char* getWindowTitle()
{
    const s32 language = getLanguage();
    // A code outside the table falls back to row 0, English.
    const char* title = kLanguages[language >= 0 && language < kLanguageCount ? language : 0].windowTitle;
    // The extra byte is the terminator, which the copy below includes. Each call allocates a new
    // string that the caller owns.
    const u32 size = u32(std::strlen(title)) + 1;
    char* copy = static_cast<char*>(memAllocZeroed(size));
    std::memcpy(copy, title, size);
    return copy;
}

void resetLanguage()
{
    currentLanguage = kLanguageUndecided;
}
